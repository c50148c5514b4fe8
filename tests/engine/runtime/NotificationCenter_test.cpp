// NotificationCenter tests: delivery by name and target, and changes made by handlers during a post.
#include "engine/base/Ref.h"
#include "engine/runtime/NotificationCenter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::NotificationCenter;
using engine::Ref;

namespace {

// Posts notifications and compares what the handlers append to heard with the expected list, so
// order counts as well as delivery. The addresses of a, b and c serve as targets, and an observer
// is identified by its target together with the notification name. The centre is shared, so it is
// reset before and after each test. The later tests let handlers add, remove, post and reset while
// a post is still being delivered.
class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { NotificationCenter::resetForTesting(); }
    void TearDown() override { NotificationCenter::resetForTesting(); }
    // Fetched while the fixture is constructed, before SetUp resets the centre, so a reset must
    // leave this instance usable.
    NotificationCenter* nc = NotificationCenter::getInstance();
    std::vector<std::string> heard;
    int a = 0, b = 0, c = 0; // observer identities
};

TEST_F(NotificationCenterTest, DeliversByNameWithTheObjectAndRemovesByTarget) {
    Ref payload;
    Ref* received = nullptr;
    nc->addObserver(&a, "levelDone", [&](Ref* o) {
        heard.push_back("a");
        received = o;
    });
    // Same target and same name as the handler above, so the first one stays and a-twice is never
    // heard.
    nc->addObserver(&a, "levelDone", [&](Ref*) { heard.push_back("a-twice"); }); // ignored
    nc->addObserver(&b, "levelDone", [&](Ref*) { heard.push_back("b"); });
    // A post without an object hands the handler null, which is why the expected entry is
    // b-paused.
    nc->addObserver(&b, "paused", [&](Ref* o) { heard.push_back(o ? "b-paused-obj" : "b-paused"); });

    nc->postNotification("levelDone", &payload);
    nc->postNotification("paused");
    nc->postNotification("nobody-listens");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "b-paused"}));
    EXPECT_EQ(received, &payload);

    heard.clear();
    nc->removeObserver(&a, "levelDone");
    nc->removeObserver(&c, "levelDone"); // not registered: no effect
    nc->postNotification("levelDone");
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));

    heard.clear();
    // The target is registered under two names and one call takes both, so both posts below stay
    // silent.
    nc->removeAllObservers(&b);
    nc->postNotification("levelDone");
    nc->postNotification("paused");
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(nc->observerCount("levelDone"), 0u);
}

TEST_F(NotificationCenterTest, HandlersMayAddAndRemoveObserversDuringAPost) {
    // a removes itself and c; b adds a new observer d. c must be skipped, d hears only the next post.
    int d = 0;
    nc->addObserver(&a, "n", [&](Ref*) {
        heard.push_back("a");
        // This removes the observer whose handler is running. The next line still uses the
        // captures, so the handler must stay alive until it returns.
        nc->removeObserver(&a, "n");
        nc->removeAllObservers(&c);
    });
    nc->addObserver(&b, "n", [&](Ref*) {
        heard.push_back("b");
        // In the second post this runs again and registers the same target and name once more,
        // which is ignored, so d is heard once and not twice.
        nc->addObserver(&d, "n", [&](Ref*) { heard.push_back("d"); });
    });
    nc->addObserver(&c, "n", [&](Ref*) { heard.push_back("c"); });

    nc->postNotification("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    heard.clear();
    nc->postNotification("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"b", "d"}));
}

TEST_F(NotificationCenterTest, APostFromAHandlerAndAResetDuringAPostAreSafe) {
    nc->addObserver(&a, "outer", [&](Ref*) {
        heard.push_back("outer");
        // The inner post is delivered in full before this call returns, so inner follows outer
        // directly in the list.
        nc->postNotification("inner");
        // Empties the centre while outer is still being delivered: the handler of c is next in
        // line and must not be called any more.
        NotificationCenter::resetForTesting();
    });
    nc->addObserver(&b, "inner", [&](Ref*) { heard.push_back("inner"); });
    nc->addObserver(&c, "outer", [&](Ref*) { heard.push_back("outer-c"); });
    nc->postNotification("outer");
    EXPECT_EQ(heard, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(nc->observerCount("outer"), 0u);
}

} // namespace
