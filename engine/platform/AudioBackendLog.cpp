// AudioBackendLog — ALSA's error printer replaced by one that writes the game's debug log.
#include "engine/platform/AudioBackendLog.h"

#include "engine/base/Log.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#endif

namespace engine {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {

// ALSA's error handler: where the message came from, an error number and a printf-style message.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void logAlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    ELOG_DEBUG("ALSA %s:%d (%s) %s%s%s", file ? file : "?", line, function ? function : "?", text,
               err ? ": " : "", err ? std::to_string(err).c_str() : "");
}

} // namespace
#endif

void routeAudioBackendMessages() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // SDL loads ALSA itself when it needs it; the same library is asked here, and kept loaded so the
    // handler stays in place for as long as SDL uses it.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) {
        return;
    }
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&logAlsaMessage);
    }
#endif
}

} // namespace engine
