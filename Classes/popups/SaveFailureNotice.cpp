// SaveFailureNotice — a notice that waits for a screen to show it on, then shows it once.
#include "popups/SaveFailureNotice.h"

#include "app/ScreenFlow.h"
#include "app/ScreenLayer.h"
#include "data/GameData.h"
#include "engine/actions/Scheduler.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "popups/PopupMessageBox.h"

namespace {

// Keeps one notice text until a screen can show it: post() tries at once through showNow(), and
// when that declines, a repeating timer tries again. An empty text means nothing is waiting, which
// is how the timer knows to stop.
std::string gWaiting;
// The scheduler's key for the wait; any fixed address will do as its target.
const char kWaitKey[] = "saveFailureNotice";
constexpr float kWaitInterval = 0.25f;

bool showNow() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildByTag(PopupMessageBox::kTag)) {
        return false;
    }
    ScreenLayer* screen = nullptr;
    for (int tag : {KScreenTagMainMenu, KScreenTagSelectLevel, KScreenTagGame}) {
        if (auto* layer = dynamic_cast<ScreenLayer*>(scene->getChildByTag(tag))) {
            screen = layer;
            break;
        }
    }
    // Any next screen other than -1 means this one is being left, and the box would go with it.
    if (!screen || screen->getNextScreen() != -1) {
        return false;
    }
    engine::RefPtr<PopupMessageBox> box = PopupMessageBox::create(scene, PopupMessageBox::kTag, gWaiting, 0,
                                                                  PopupMessageBox::kModeNotice, nullptr);
    if (!box) {
        return false;
    }
    box->show();
    // Cleared only once the box is up, so every earlier return keeps the text for another try.
    gWaiting.clear();
    return true;
}

} // namespace

void SaveFailureNotice::registerNotice() {
    GameData::setSaveFailureHandler([](const std::string& text) { post(text); });
}

void SaveFailureNotice::post(const std::string& text) {
    // A newer text replaces one still waiting; only the latest is shown.
    gWaiting = text;
    if (showNow()) {
        return;
    }
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->schedule(
        kWaitKey, kWaitKey,
        [](float) {
            // Emptiness is tested first: a later post() may have shown the text already, and
            // showNow() would then open a blank box.
            if (gWaiting.empty() || showNow()) {
                engine::Director::getInstance()->getScheduler()->unschedule(kWaitKey, kWaitKey);
            }
        },
        kWaitInterval, engine::kRepeatForever, 0, false);
}

void SaveFailureNotice::resetForTesting() {
    gWaiting.clear();
}
