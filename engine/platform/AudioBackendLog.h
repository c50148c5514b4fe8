// AudioBackendLog — the sound system's own chatter goes to the game's log instead of the terminal.
#pragma once

namespace engine {

// Routes the messages ALSA prints on its own (a machine with no sound card prints a screenful when the
// audio device is opened) into the game's log at debug level. Call before the audio device is opened;
// does nothing where ALSA is not there.
void routeAudioBackendMessages();

} // namespace engine
