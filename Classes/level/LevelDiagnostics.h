// LevelDiagnostics — what a level parse let pass or mended, each with the line of the file it was reading.
#pragma once

#include <string>
#include <thread>
#include <vector>

class LevelDiagnostics {
public:
    struct Entry {
        int line = 0; // counted from 1; 0 for the file as a whole
        std::string message;
    };

    // While it lives, every warning logged on this thread is kept here with the line the level parsers
    // were reading when it was logged. The log level must let warnings through.
    LevelDiagnostics();
    ~LevelDiagnostics();
    LevelDiagnostics(const LevelDiagnostics&) = delete;
    LevelDiagnostics& operator=(const LevelDiagnostics&) = delete;

    const std::vector<Entry>& getEntries() const { return _entries; }

    // The parsers say which line they are on (counted from 1; 0 once they judge the file as a whole), so
    // their warnings point at it. Cheap enough to call for every line of every parse.
    static void setLine(int line);

private:
    int _sink = 0;
    std::thread::id _thread;
    std::vector<Entry> _entries;
};
