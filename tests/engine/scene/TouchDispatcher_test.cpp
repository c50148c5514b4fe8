// TouchDispatcher: priority order, claiming, swallowing, hidden handlers and changes during dispatch.
#include "engine/scene/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;

namespace {

// Test handler that writes "name.event" into a log shared by the recorders of one test, so
// comparing a single vector checks who was called and in what order. The log is borrowed and must
// outlive the recorder.
struct Recorder : TouchDelegate {
    std::string name;
    std::vector<std::string>* log;
    bool claim = true;
    std::function<void()> onBegin;
    Recorder(std::string n, std::vector<std::string>* l, bool c = true)
        : name(std::move(n)), log(l), claim(c) {}
    bool onTouchBegan(Touch*) override {
        log->push_back(name + ".began");
        // Runs before the claim is returned, so whatever it changes happens while the dispatcher
        // is still handing out this touch.
        if (onBegin) {
            onBegin();
        }
        return claim;
    }
    void onTouchMoved(Touch*) override { log->push_back(name + ".moved"); }
    void onTouchEnded(Touch*) override { log->push_back(name + ".ended"); }
};

} // namespace

TEST(TouchDispatcher, PriorityThenArrivalAndSwallowingStopsTheRest) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Recorder game("game", &log), hud("hud", &log), popup("popup", &log, false);
    d.addTargetedDelegate(&game, 0, true);
    d.addTargetedDelegate(&hud, -3, true);
    // Asked first at -10, it returns false and so gets no moved or ended. The hud at -3 then
    // claims and swallows, which keeps the touch from the game at 0.
    d.addTargetedDelegate(&popup, -10, true); // first in line, but does not claim
    d.touchBegan(1, {10, 10});
    d.touchMoved(1, {12, 10});
    d.touchEnded(1, {12, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"popup.began", "hud.began", "hud.moved", "hud.ended"}));
}

TEST(TouchDispatcher, NonSwallowingClaimerSharesTheTouch) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Recorder first("first", &log), second("second", &log);
    // Equal priorities, so the order of registration decides who is asked first.
    d.addTargetedDelegate(&first, 0, false);
    d.addTargetedDelegate(&second, 0, true);
    d.touchBegan(1, {0, 0});
    d.touchEnded(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"first.began", "second.began", "first.ended", "second.ended"}));
}

TEST(TouchDispatcher, HandlersMayRegisterAndRemoveDuringDispatch) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Recorder a("a", &log, false), b("b", &log), late("late", &log);
    // a (0) is called before b (1). It removes b before its turn and adds a handler that sorts
    // ahead of itself; neither may hear of touch 1.
    a.onBegin = [&] {
        d.removeDelegate(&b);
        d.addTargetedDelegate(&late, -100, true);
    };
    d.addTargetedDelegate(&a, 0, true);
    d.addTargetedDelegate(&b, 1, true);
    d.touchBegan(1, {0, 0});
    d.touchEnded(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"a.began"}));
    log.clear();
    a.onBegin = nullptr;
    d.touchBegan(2, {0, 0});
    // At -100 the late handler is now asked first and swallows touch 2, so a logs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"late.began"}));
    EXPECT_EQ(d.getDelegateCount(), 2u);
}

TEST(TouchDispatcher, RemovedClaimerGetsNoEndAndUnknownTouchesAreIgnored) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Recorder a("a", &log);
    d.addTargetedDelegate(&a, 0, true);
    d.touchMoved(7, {0, 0}); // never began
    d.touchBegan(1, {0, 0});
    d.removeDelegate(&a);
    d.touchEnded(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"a.began"}));
}

TEST(TouchDispatcher, OffWhileTransitioning) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Recorder a("a", &log);
    d.addTargetedDelegate(&a, 0, true);
    d.setDispatchEvents(false);
    // A touch that begins while dispatch is off is claimed by nobody, so its end has no receiver
    // even after dispatch is back on.
    d.touchBegan(1, {0, 0});
    d.setDispatchEvents(true);
    d.touchEnded(1, {0, 0});
    EXPECT_TRUE(log.empty());
}
