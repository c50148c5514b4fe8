// TimeStamp — the local time as "20261222-200018", for files kept side by side (copies of stores).
#pragma once

#include <ctime>
#include <string>

namespace engine {

// The local time to the second, in a form that sorts by time and is safe in a file name.
inline std::string fileTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

} // namespace engine
