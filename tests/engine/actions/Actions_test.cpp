// Actions: end values, sequences that carry time over, repeats, eases at their ends, pausing.
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Runs actions on a node inside a running scene, with time moved only by explicit Director ticks,
// so each test decides the exact frame lengths.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override {
        // Our references go before the Director is reset, so the reset lets go of the last ones.
        node = nullptr;
        scene = nullptr;
        Director::resetForTesting();
    }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.3 s gives 18 steps even if the product falls
        // just short of 18.
        int steps = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < steps; ++i) {
            Director::getInstance()->tick(1.0f / 60);
        }
    }
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

} // namespace

TEST_F(ActionsTest, IntervalActionsLandExactlyOnTheirTargets) {
    node->runAction(MoveTo::create(0.5f, {100, 50}));
    node->runAction(ScaleTo::create(0.25f, 2.0f, 3.0f));
    node->runAction(RotateBy::create(0.3f, 450));
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.2f));
    // The scale, turn and fade are over by 0.3 s while the 0.5 s move is still under way; the
    // second run takes it past its end.
    run(0.3f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3);
    // The angle is kept as it is, not wrapped to 90.
    EXPECT_FLOAT_EQ(node->getRotation(), 450);
    EXPECT_EQ(node->getOpacity(), 255);
    run(0.3f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceCarriesALongFrameIntoTheNextActionAndCallsBackOnce) {
    int calls = 0;
    node->runAction(Sequence::create({MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++calls; }),
                                      MoveBy::create(0.1f, {0, 10}), DelayTime::create(0.1f)}));
    Director::getInstance()->tick(0.15f); // covers the first move, the call-back and half the second
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    // The first move uses 0.1 s of the 0.15 s frame; the 0.05 s left is half of the second move,
    // so y is 5 of 10.
    EXPECT_NEAR(node->getPositionY(), 5, 1e-3);
    // Longer than the 0.15 s that remain, so the sequence must finish without overshooting or
    // calling back again.
    Director::getInstance()->tick(0.3f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverKeepsItsPeriodAndStopsWithTheNode) {
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++calls; })})));
    run(1.0f);
    EXPECT_EQ(calls, 4);
    node->stopAllActions();
    run(1.0f);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionsTest, EasesStartAndEndExactlyAndBackOvershoots) {
    // The curves are asked directly through ease(), so the wrapped move never runs and needs no
    // node.
    auto out = EaseBackOut::create(MoveTo::create(1, {1, 0}));
    EXPECT_FLOAT_EQ(out->ease(0), 0);
    EXPECT_FLOAT_EQ(out->ease(1), 1);
    EXPECT_GT(out->ease(0.7f), 1.0f);
    auto in = EaseBackIn::create(MoveTo::create(1, {1, 0}));
    EXPECT_LT(in->ease(0.3f), 0.0f);
    auto elastic = EaseElasticOut::create(MoveTo::create(1, {1, 0}));
    EXPECT_FLOAT_EQ(elastic->ease(0), 0);
    EXPECT_FLOAT_EQ(elastic->ease(1), 1);
    EXPECT_GT(elastic->ease(0.15f), 1.0f);
    auto elasticIn = EaseElasticIn::create(MoveTo::create(1, {1, 0}));
    EXPECT_FLOAT_EQ(elasticIn->ease(1), 1);
}

TEST_F(ActionsTest, PausedWithTheNodeAndRemoveSelfIsSafeMidSequence) {
    node->runAction(MoveBy::create(1, {60, 0}));
    run(0.5f);
    // Called directly, this pauses the node's actions while it stays a child of the scene: x holds
    // at 30, half of 60, until onEnter() resumes the other half.
    node->onExit();
    run(0.5f);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    node->onEnter();
    run(0.5f);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);

    int after = 0;
    Node* raw = node.get();
    node = nullptr; // the scene holds the last reference
    // With the test's own reference gone, RemoveSelf frees the node while its sequence is still
    // being stepped. After this, raw must not be used, so the checks go through the scene and the
    // counter.
    raw->runAction(Sequence::create({RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    run(0.1f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0); // the node went away, and its remaining actions with it
}
