// Node: z-order with arrival order, transforms through rotated and scaled parents, lifecycle and timers.
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The director is one shared instance, so each test that runs a scene would leave it for the next.
// TearDown clears it even when a test stops early on a failure. It runs after the test body's
// locals are destroyed, which matters to tests whose nodes hold pointers to those locals.
class NodeTest : public ::testing::Test {
protected:
    void TearDown() override { Director::resetForTesting(); }
};

// Records its lifecycle calls into a shared journal.
class Probe : public Node {
public:
    // The journal is borrowed, not owned: it has to outlive every lifecycle call the probe can
    // still receive. The callbacks use the pointer without a null check, so a probe must be made
    // here.
    static RefPtr<Probe> create(std::string name, std::vector<std::string>* journal) {
        auto p = createNode<Probe>();
        p->_name = std::move(name);
        p->_journal = journal;
        return p;
    }
    void onEnter() override {
        // The base class runs first, here and in the other overrides, so whatever it sets off is
        // journalled before this node's own entry.
        Node::onEnter();
        _journal->push_back(_name + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        _journal->push_back(_name + ".enterDone");
    }
    void onExitTransitionDidStart() override {
        Node::onExitTransitionDidStart();
        _journal->push_back(_name + ".exitStart");
    }
    void onExit() override {
        Node::onExit();
        _journal->push_back(_name + ".exit");
    }
    void cleanup() override {
        Node::cleanup();
        _journal->push_back(_name + ".cleanup");
    }

private:
    std::string _name;
    std::vector<std::string>* _journal = nullptr;
};

std::vector<int> tagsInOrder(Node* parent) {
    // Sorting first makes the result independent of the order the child list happened to be in.
    parent->sortAllChildren();
    std::vector<int> tags;
    for (const auto& c : parent->getChildren()) {
        tags.push_back(c->getTag());
    }
    return tags;
}

} // namespace

TEST_F(NodeTest, ZOrderIsStableByArrivalAndReorderMovesToTheBack) {
    auto root = Node::create();
    root->addChild(Node::create(), 1, 10);
    root->addChild(Node::create(), 0, 11);
    root->addChild(Node::create(), 1, 12);
    root->addChild(Node::create(), -1, 13);
    // Tags 10 and 12 share z 1 and keep the order they were added in; 13 (z -1) and 11 (z 0) come
    // before them.
    EXPECT_EQ(tagsInOrder(root), (std::vector<int>{13, 11, 10, 12}));
    // Re-ordering to the same z counts as a new arrival: it now draws last among its equals.
    root->reorderChild(root->getChildByTag(10), 1);
    EXPECT_EQ(tagsInOrder(root), (std::vector<int>{13, 11, 12, 10}));
}

TEST_F(NodeTest, WorldTransformComposesRotationWithNonUniformScale) {
    auto parent = Node::create();
    parent->setPosition(200, 300);
    parent->setRotation(90); // clockwise
    parent->setScaleX(2);
    parent->setScaleY(0.5f);
    auto child = Node::create();
    child->setPosition(10, 20);
    parent->addChild(child);
    // (10, 20) scaled to (20, 10), turned clockwise by 90° to (10, -20), moved by (200, 300).
    Vec2 w = child->convertToWorldSpace({0, 0});
    // A tolerance is needed because the sine and cosine of 90 degrees are not exact in floating
    // point.
    EXPECT_NEAR(w.x, 210, 1e-3);
    EXPECT_NEAR(w.y, 280, 1e-3);
    // The way back has to undo the same rotation and uneven scale, so the child's own origin must
    // return.
    Vec2 back = child->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST_F(NodeTest, AnchorPlacesContentAndIgnoringItUsesTheCorner) {
    auto n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(100, 100);
    // Half of 100 x 50 is taken from the position: 100 - 50 = 50 and 100 - 25 = 75.
    EXPECT_EQ(n->boundingBox(), Rect(50, 75, 100, 50));
    n->ignoreAnchorPointForPosition(true);
    EXPECT_EQ(n->boundingBox(), Rect(100, 100, 100, 50));
}

TEST_F(NodeTest, LeavingTheStagePausesTimersAndActionsAndEnteringResumes) {
    auto scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto n = Node::create();
    int ticks = 0;
    n->schedule(
        "tick", [&](float) { ++ticks; }, 0);
    Director::getInstance()->tick(1.0f / 60); // not on stage yet: paused
    EXPECT_EQ(ticks, 0);
    scene->addChild(n);
    Director::getInstance()->tick(1.0f / 60);
    EXPECT_EQ(ticks, 1);
    // Called directly, so the node stays a child of the scene and keeps its timer; only its
    // running state changes.
    n->onExit();
    Director::getInstance()->tick(1.0f / 60);
    EXPECT_EQ(ticks, 1);
    n->onEnter();
    Director::getInstance()->tick(1.0f / 60);
    EXPECT_EQ(ticks, 2);
    // Removing with cleanup cancels the timer for good.
    n->removeFromParent(true);
    EXPECT_FALSE(n->isScheduled("tick"));
}

TEST_F(NodeTest, NodeDestroyedByItsOwnTimerIsSafe) {
    auto scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* raw = nullptr;
    {
        // This reference ends with the block, leaving the node to the scene.
        auto n = Node::create();
        raw = n.get();
        scene->addChild(n);
    }
    int fired = 0;
    raw->schedule(
        "selfDestruct",
        [&fired, raw](float) {
            ++fired;
            raw->removeFromParent(true); // drops the last reference
        },
        0.1f);
    // One step spans five 0.1 s intervals, yet the callback may run only once. After it, raw
    // dangles, so the checks below look only at the counter and the scene.
    Director::getInstance()->tick(0.5f);
    Director::getInstance()->tick(0.5f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, CrossFadeRunsTheCallbacksInOrder) {
    std::vector<std::string> journal;
    auto a = Scene::create();
    auto aProbe = Probe::create("A", &journal);
    a->addChild(aProbe);
    Director* d = Director::getInstance();
    d->runWithScene(a);
    journal.clear();

    auto b = Scene::create();
    b->addChild(Probe::create("B", &journal));
    d->replaceSceneWithCrossFade(b, 0.5f);
    d->tick(1.0f / 60); // the transition comes on stage at the end of this step
    // Both scenes are on stage now: A has been told it is leaving but has not exited, and B has no
    // enterDone yet.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.exitStart", "B.enter"}));
    EXPECT_FALSE(d->getTouchDispatcher()->isDispatchEvents());
    // 40 steps of 1/60 s make about 0.67 s, enough to outlast the 0.5 s fade.
    for (int i = 0; i < 40; ++i) {
        d->tick(1.0f / 60);
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"A.exitStart", "B.enter", "A.exit", "A.cleanup", "B.enterDone"}));
    EXPECT_EQ(d->getRunningScene(), b.get());
    EXPECT_TRUE(d->getTouchDispatcher()->isDispatchEvents());
    EXPECT_FALSE(aProbe->isRunning());
    Director::resetForTesting(); // the probes write into this test's journal
}

TEST_F(NodeTest, ACrossFadeCutShortSendsTheHalfArrivedSceneAway) {
    std::vector<std::string> journal;
    Director* d = Director::getInstance();
    auto a = Scene::create();
    a->addChild(Probe::create("A", &journal));
    d->runWithScene(a);
    auto b = Scene::create();
    b->addChild(Probe::create("B", &journal));
    d->replaceSceneWithCrossFade(b, 0.5f);
    d->tick(1.0f / 60);
    auto c = Scene::create();
    c->addChild(Probe::create("C", &journal));
    // Drops the A.exitStart and B.enter already recorded, so what follows is only what the
    // interruption causes.
    journal.clear();
    d->replaceScene(c); // before the fade has finished
    d->tick(1.0f / 60);
    // A gets no second exitStart. B, which never got enterDone, still goes through the whole
    // leaving sequence, and C arrives fully in the same step because it has no fade.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.exit", "A.cleanup", "B.exitStart", "B.exit", "B.cleanup",
                                                 "C.enter", "C.enterDone"}));
    EXPECT_EQ(d->getRunningScene(), c.get());
    EXPECT_TRUE(d->getTouchDispatcher()->isDispatchEvents());
    // C is still running and its probe points at the journal, so it must leave the stage before
    // that local is destroyed.
    Director::resetForTesting();
}
