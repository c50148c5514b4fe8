// RefusedStart — the refusal runs the game's own loop on one small scene of its own: no store is opened,
// nothing is written, and the window closes at the player's first click or key.
#include "host/desktop/RefusedStart.h"

#include "DesktopApp.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "jni/GameApp.h"
#include "jni/NativeEntryPoints.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

constexpr const char* kTitleFont = "font_popup_title.fnt";
constexpr const char* kTextFont = "font_challenge_mode_desp.fnt";

bool isInvisibleDriver(const char* driver) {
    const std::string_view d = driver ? driver : "";
    return d == "dummy" || d == "offscreen" || d == "evdev";
}

// The one screen: the letterbox's night blue, the title, the reason, the folder, how to close it.
class RefusedStartLayer : public engine::LayerColor {
public:
    static engine::RefPtr<RefusedStartLayer> create(const RefusedStart& what) {
        engine::RefPtr<RefusedStartLayer> layer(new RefusedStartLayer());
        if (!layer->initWith(what)) {
            return nullptr;
        }
        return layer;
    }

    bool onTouchBegan(engine::Touch*) override { return true; }
    void onTouchEnded(engine::Touch*) override { engine::Director::getInstance()->end(); }
    void onKeyBackClicked() override { engine::Director::getInstance()->end(); }

private:
    bool initWith(const RefusedStart& what) {
        const engine::Size size = engine::Director::getInstance()->getWinSize();
        if (!initWithColor({18, 22, 40, 255}, size.width, size.height)) {
            return false;
        }
        const float w = size.width;
        auto add = [&](const std::string& text, const char* font, float y, float scale) {
            if (auto label = engine::LabelBMFont::create(text, font, w * 0.86f / scale,
                                                         engine::TextAlignment::Center)) {
                label->setPosition({w / 2, y});
                label->setScale(scale);
                addChild(label);
            }
        };
        add(what.title, kTitleFont, size.height * 0.74f, 0.75f);
        add(what.reason, kTextFont, size.height * 0.55f, 0.8f);
        add(what.path, kTextFont, size.height * 0.38f, 0.7f);
        add("点击窗口或按 Esc 键关闭", kTextFont, size.height * 0.2f, 0.65f);
        setTouchEnabled(true);
        setKeypadEnabled(true);
        return true;
    }
};

bool fontsAt(const std::string& assetDir) {
    std::error_code ec;
    for (const char* font : {kTitleFont, kTextFont}) {
        if (!std::filesystem::is_regular_file(std::filesystem::path(assetDir) / font, ec)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool desktopDisplayAvailable(std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        return true; // the driver asked for is what the player wants, window or none
    }
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        // Asking SDL would only have each of its drivers complain on the terminal first.
        error =
            "no display to open the game's window on (DISPLAY and WAYLAND_DISPLAY are not set); --headless "
            "runs the game without one";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open the game's window on (") + SDL_GetError() +
                "); --headless runs the game without one";
        return false;
    }
    if (isInvisibleDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error =
            "no display to open the game's window on (DISPLAY and WAYLAND_DISPLAY are not set); --headless "
            "runs the game without one";
        return false;
    }
    // The connection stays open until the run ends (SDL_Quit): an X server with no other client resets
    // when its last one leaves, and a window asked for during that reset finds no display at all.
    return true;
}

RefusedStart refusedAlreadyRunning(const std::string& dataDir) {
    return {"泡泡猪乐园已经在运行了", "它正在使用同一个存档文件夹。\n请回到已经打开的游戏窗口。", dataDir};
}

RefusedStart refusedDataFolder(const std::string& dataDir) {
    return {"泡泡猪乐园没能启动", "存档文件夹无法使用：\n它可能是只读的，或者已经损坏。\n请检查这个文件夹：",
            dataDir};
}

RefusedStart refusedAssets(const std::string& assetDir) {
    return {"泡泡猪乐园没能启动", "游戏的图片、字体或声音文件不全。\n请重新安装游戏，或检查这个文件夹：",
            assetDir};
}

void showRefusedStart(const DesktopOptions& options, const std::string& assetDir, const RefusedStart& what,
                      const std::string& terminalLine) {
    if (options.headless) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || isInvisibleDriver(SDL_GetCurrentVideoDriver())) {
        return; // nobody can see a window: the terminal line is all there is
    }
    if (assetDir.empty() || !fontsAt(assetDir)) {
        // Without the game's fonts: a system box, in ASCII, which X's core fonts always draw.
        const std::string text = terminalLine + "\n\nFizzlark (" + what.path + ")";
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Fizzlark", text.c_str(), nullptr);
        return;
    }
    engine::FileUtils::getInstance()->setAssetRoot(assetDir);
    GameApp::setFirstSceneOverride([what] {
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        if (scene) {
            if (auto layer = RefusedStartLayer::create(what)) {
                scene->addChild(layer);
            }
        }
        return scene;
    });
    DesktopOptions shown = options;
    // A small window of the game's shape, not the remembered one: the folder it remembers may be the
    // very one that is refused.
    shown.width = 480;
    shown.height = 800;
    shown.sizeGiven = true;
    shown.fullscreen = false;
    {
        DesktopApp app(shown);
        app.forgetWindow();
        if (app.open()) {
            app.run();
        }
        engine::Director::resetForTesting();
        engine::SpriteFrameCache::resetForTesting();
        engine::TextureCache::resetForTesting();
        nativeShutdown();
    }
    GameApp::setFirstSceneOverride(nullptr);
}
