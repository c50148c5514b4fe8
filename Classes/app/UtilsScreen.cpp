// Utils — screen geometry every layout rests on, and the application-level requests of the host.
#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/ScreenLayer.h"
#include "app/ScreenRatio.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace {
// Both caches are filled on the first request and a negative value means not computed yet, so a
// window size that changes later goes unnoticed until resetScreenCachesForTesting puts -1 back.
// The director must therefore know its final window size before either getter runs.
int g_profile = -1;
float g_heightRatio = -1;
} // namespace

int Utils::calScreenRatioProfile(engine::Size size) {
    // The aspect is taken in single precision and compared with the midpoints between neighbouring
    // profiles, so a size sitting exactly on a midpoint picks the wider profile.
    float q = size.width / size.height;
    double dq = q;
    if (dq >= static_cast<double>(0.7083333730697632f)) {
        return KScreenRatioProfile3v4;
    }
    // Tests run from the widest profile to the narrowest, so each one only needs a lower bound:
    // 480 x 800 gives 0.6, fails here and lands in 10v16.
    if (dq >= static_cast<double>(0.6333333253860474f)) {
        return KScreenRatioProfile2v3;
    }
    if (dq >= static_cast<double>(0.5810304880142212f)) {
        return KScreenRatioProfile10v16;
    }
    return KScreenRatioProfile10v17;
}

int Utils::getScreenRatioProfile() {
    if (g_profile < 0) {
        g_profile = calScreenRatioProfile(getScreenBounds().size);
    }
    return g_profile;
}

engine::Rect Utils::getScreenBounds() {
    engine::Size s = engine::Director::getInstance()->getWinSize();
    return engine::Rect(0, 0, s.width, s.height);
}

float Utils::getScreenAdaptSize() {
    return getScreenBounds().size.width;
}

bool Utils::isScreenRatioBeyond23() {
    engine::Rect b = getScreenBounds();
    long h = static_cast<long>(std::floor(b.size.height));
    long w = static_cast<long>(std::floor(b.size.width));
    // Cross-multiplying compares h / w with 960 / 640 in whole numbers, so an exact 640 x 960
    // screen gives equal products and counts as not beyond.
    return h * 640 > w * 960;
}

float Utils::getScreenHeightRatio() {
    if (g_heightRatio < 0) {
        engine::Rect b = getScreenBounds();
        // The height is rescaled as if the window were 640 wide: 480 x 800 becomes about 1066.7,
        // and (1066.7 - 960) / 176 is about 0.61. The clamp keeps screens wider than 2:3 at 0, so
        // a computed ratio can't be mistaken for the negative marker.
        float h640 = b.size.height * 640 / b.size.width;
        g_heightRatio = (std::clamp(h640, 960.0f, 1136.0f) - 960.0f) / 176.0f;
    }
    return g_heightRatio;
}

float Utils::getAdaptFontScale(float x) {
    return x * getScreenAdaptSize() * engine::Director::getInstance()->getContentScaleFactor() / 480.0f;
}

float Utils::getArtScale() {
    // A width of 640 gives about 1.33, while 320 stays at 1.
    return std::max(1.0f, getScreenAdaptSize() / 480.0f);
}

void Utils::exitApp() {
    // Audio is shut down before the director, and skipped if there is no controller.
    if (AudioController* audio = AudioController::instace()) {
        audio->end();
    }
    engine::Director::getInstance()->end();
}

void Utils::startChallengeQuest() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        return;
    }
    engine::Node* gameChild = scene->getChildByTag(KScreenTagGame);
    if (gameChild) {
        if (auto* game = dynamic_cast<ScreenLayer*>(gameChild)) {
            ELOG("gameScreen startChallengeQuest");
            game->startChallengeQuest();
        }
        // A child with the game tag ends the search even when it is not a ScreenLayer, so the menu
        // is never asked while a game is present.
        return;
    }
    if (auto* menu = dynamic_cast<ScreenLayer*>(scene->getChildByTag(KScreenTagMainMenu))) {
        ELOG("mainScreen startChallengeQuest");
        menu->startChallengeQuest();
    }
}

std::vector<std::string> Utils::LoadResources(const std::string& name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string path = files->fullPathForFilename("level/" + name + ".txt");
    std::string text = files->getStringFromFile(path);
    std::vector<std::string> lines;
    // An empty file and an unreadable one look the same to the caller: no lines.
    if (text.empty()) {
        return lines;
    }
    return splitLines(text);
}

void Utils::resetScreenCachesForTesting() {
    g_profile = -1;
    g_heightRatio = -1;
}
