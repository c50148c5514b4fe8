// Application — the single registered application object.
#include "engine/runtime/Application.h"

namespace engine {
namespace {
Application* g_application = nullptr;
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    if (g_application == this) {
        g_application = nullptr;
    }
}

Application* Application::getInstance() {
    return g_application;
}

} // namespace engine
