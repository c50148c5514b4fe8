// fuzz_replay_file — a replay file (--replay) through the replay reader: it reads or says why, and what
// it reads stays within what a replay can hold.
#include "FuzzSupport.h"

#include "host/automation/ReplayFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    ReplayFile file;
    std::string error;
    if (!file.read(fuzzsupport::asText(data, size), error)) {
        if (error.empty()) {
            std::abort(); // a refused replay must say why
        }
        return 0;
    }
    // Steps never run backwards or past any game, and the game is never left in the background.
    long last = -1;
    bool away = false;
    for (const ReplayEvent& e : file.getEvents()) {
        if (e.step < last || e.step > ReplayFile::kMaxSteps) {
            std::abort();
        }
        last = e.step;
        away = e.kind == "background" ? true : e.kind == "foreground" ? false : away;
    }
    if (away || file.getLastStep() > ReplayFile::kMaxSteps || file.getHeader().hashEvery < 1) {
        std::abort();
    }
    // The header it read writes a first line that reads back to the same header.
    ReplayFile again;
    if (!again.read(ReplayFile::headerLine(file.getHeader()), error) ||
        ReplayFile::headerLine(again.getHeader()) != ReplayFile::headerLine(file.getHeader())) {
        std::abort();
    }
    return 0;
}
