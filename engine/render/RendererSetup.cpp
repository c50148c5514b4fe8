// Renderer — which renderer a window gets (OpenGL on a graphics device, SDL's software one where the
// CPU would draw anyway) and the headless one.
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"

#include <cstring>
#include <filesystem>

namespace engine {
namespace {
// Whether the machine has a graphics device OpenGL could run on. Without one (a virtual display, a
// server) Mesa draws OpenGL on the CPU, a thread per core, and maps LLVM (some 60 MB) to do it, where
// SDL's own software renderer fills the same frame on one thread for a fraction of the memory.
bool hasGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("render", 0) == 0 ||
            entry.path().filename().string().rfind("card", 0) == 0) {
            return true;
        }
    }
    return std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return true;
#endif
}

// OpenGL that the CPU draws after all: a device exists, but the display does not use it (Xvfb, a
// remote X session).
bool isSoftwareOpenGl(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strcmp(info.name, "opengl") != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name =
        getString ? reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer") || std::strstr(name, "swrast"));
}

SDL_Renderer* createSoftwareWindowRenderer(SDL_Window* window) {
    // Straight to the window through X shared memory, not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

} // namespace

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
    if (!window) {
        ELOG_ERROR("Renderer: no window");
        return nullptr;
    }
    // Naming a driver turns SDL's command batching off unless it is asked for explicitly.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Renderer* r = nullptr;
    // SDL_RENDER_DRIVER in the environment picks the renderer itself.
    const bool chosenByUser = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
    if (!chosenByUser && !hasGraphicsDevice()) {
        r = createSoftwareWindowRenderer(window);
    }
    if (!r) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        // Vsync where the renderer offers it: presenting then waits for the display, which paces the loop.
        r = SDL_CreateRenderer(
            window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        if (r && !chosenByUser && isSoftwareOpenGl(r)) {
            SDL_DestroyRenderer(r);
            r = createSoftwareWindowRenderer(window);
        }
    }
    if (!r) {
        ELOG_WARN("Renderer: no OpenGL renderer (%s), trying the others", SDL_GetError());
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!r) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        ELOG_ERROR("Renderer: cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Renderer> self(new Renderer());
    self->_window = window;
    self->_renderer = r;
    if (!self->initCommon()) {
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        // The CPU fills every pixel of a software window: draw only what changed. FIZZLARK_FULL_FRAMES=1
        // draws every frame whole, to measure the difference or to rule the tracking out of a fault.
        const char* full = SDL_getenv("FIZZLARK_FULL_FRAMES");
        self->setDamageTracking((info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
                                !(full && std::strcmp(full, "1") == 0));
        // SDL's software renderer takes the vsync flag but never waits on the display: the loop's own
        // sleep paces it, and the log says so rather than send someone looking for a vsync that is not.
        const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        ELOG("Renderer: using %s, frame %dx%d, %s, %s", info.name, self->_frameW, self->_frameH,
             software ? "paced by the loop's sleep"
                      : ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? "vsync on" : "vsync off"),
             self->_damageTracking ? "redrawing what changed" : "full frames");
    }
    return self;
}

std::unique_ptr<Renderer> Renderer::createHeadless(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        ELOG_ERROR("Renderer: bad headless size %dx%d", width, height);
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        ELOG_ERROR("Renderer: cannot create a %dx%d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        ELOG_ERROR("Renderer: cannot create a software renderer: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    std::unique_ptr<Renderer> self(new Renderer());
    self->_surface = s;
    self->_renderer = r;
    if (!self->initCommon()) {
        return nullptr;
    }
    return self;
}

} // namespace engine
