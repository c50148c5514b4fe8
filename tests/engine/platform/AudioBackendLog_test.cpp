// The sound system's own complaints (ALSA's, on a machine with no sound card) reach the game's log at
// debug level instead of the terminal.
#include "engine/base/Log.h"
#include "engine/platform/AudioBackendLog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

TEST(AudioBackendLog, AlsaMessagesGoToTheDebugLog) {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa) {
        GTEST_SKIP() << "ALSA is not installed here";
    }
    using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);
    auto open = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(open, nullptr);

    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    const engine::LogLevel before = engine::log::getLevel();
    engine::log::setLevel(engine::LogLevel::Debug);
    const int sink = engine::log::addSink(
        [&](engine::LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    engine::routeAudioBackendMessages();
    void* pcm = nullptr;
    // A device that cannot exist: ALSA says so through its error printer.
    EXPECT_NE(open(&pcm, "fizzlark_no_such_device", 0, 0), 0);
    engine::log::removeSink(sink);
    engine::log::setLevel(before);

    bool said = false;
    for (const auto& [level, line] : lines) {
        if (line.find("ALSA") != std::string::npos &&
            line.find("fizzlark_no_such_device") != std::string::npos) {
            said = true;
            EXPECT_EQ(level, engine::LogLevel::Debug) << line;
        }
    }
    EXPECT_TRUE(said) << "ALSA's message reached the log";
}
