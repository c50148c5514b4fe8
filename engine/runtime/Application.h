// Application — the game's hooks that the host calls: launch, and going to and from the background.
#pragma once

namespace engine {

class Application {
public:
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object that exists, or null.
    static Application* getInstance();

    // Runs the launch; returns its result.
    bool run() { return applicationDidFinishLaunching(); }
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

protected:
    // Registers this object as the application; one exists at a time.
    Application();
};

} // namespace engine
