// Tune — a looping background tune read from the tune sheet and played by the synthesiser
#pragma once

#include "Synth.h"

#include <string>
#include <vector>

namespace synth {

struct Tune {
    std::string name;
    float bpm = 120.f;
    std::string lead = "chip";       // lead instrument: bell, chip, flute, pluck, marimba
    std::vector<std::string> chords; // one a bar: "C", "Am", "F#m", "Bb", "G7"
    std::vector<std::string> melody; // one token an eighth: note name, "." holds, "-" rests
    std::vector<std::string> bass;   // one bar of eighths: R root, 5 fifth, 8 octave, ".", "-"
    std::vector<std::string> arp;    // one bar of sixteenths: chord tone index 0..3, "-" rests
    std::string kick, snare, hat;    // one bar of sixteenths: "x" hits, "o" soft hits

    // Seconds of one bar (four beats).
    double barSeconds() const { return 240.0 / bpm; }
    // Renders the whole loop: every part, the room echo, normalised, silent at both ends.
    Track render() const;
};

// Reads every "tune NAME ... end" block of the sheet; false with a message on the first bad line.
bool parseTunes(const std::string& text, std::vector<Tune>& tunes, std::string& error);

} // namespace synth
