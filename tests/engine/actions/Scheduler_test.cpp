// Scheduler: firing counts over long frames, delays and repeats, and changes made while it runs.
#include "engine/actions/Scheduler.h"

#include <gtest/gtest.h>

#include <memory>

using engine::Scheduler;

namespace {
int a, b, c; // stand-ins for timer targets
constexpr unsigned kForever = 0xFFFFFFFEu;
} // namespace

TEST(Scheduler, TimerFiresAsOftenAsElapsedTimeCovers) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        float frame;
        int frames;
        int expected;
    };
    const Case cases[] = {
        {0.1f, kForever, 0, 0.35f, 1, 3},    // one long frame still fires three times
        {0.1f, 2, 0, 0.05f, 20, 3},          // 1 + repeat firings, then gone
        {0.0f, 0, 0.5f, 0.1f, 10, 1},        // once after a delay
        {0.2f, kForever, 1.0f, 0.1f, 14, 3}, // delay first, then every 0.2 s
    };
    for (const Case& k : cases) {
        Scheduler s;
        int fired = 0;
        s.schedule(
            &a, "t", [&](float) { ++fired; }, k.interval, k.repeat, k.delay, false);
        for (int i = 0; i < k.frames; ++i) {
            s.update(k.frame);
        }
        EXPECT_EQ(fired, k.expected) << "interval " << k.interval << " delay " << k.delay;
    }
}

TEST(Scheduler, TimerMayCancelItselfOrOthersWhileFiring) {
    Scheduler s;
    int first = 0, second = 0;
    s.schedule(
        &a, "first",
        [&](float) {
            ++first;
            s.unschedule(&a, "first");
            s.unschedule(&b, "second");
        },
        0, kForever, 0, false);
    s.schedule(
        &b, "second", [&](float) { ++second; }, 0, kForever, 0, false);
    s.update(0.016f);
    s.update(0.016f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(s.getTimerCount(), 0u);
}

TEST(Scheduler, OwnerDestroyedInsideItsTimer) {
    // The callback frees the object whose timer it is; the scheduler must not touch it afterwards.
    Scheduler s;
    struct Owner {
        Scheduler* s;
        int* hits;
        ~Owner() { s->unscheduleAllForTarget(this); }
    };
    int hits = 0;
    auto owner = std::make_unique<Owner>(Owner{&s, &hits});
    Owner* raw = owner.get();
    s.schedule(
        raw, "boom",
        [&](float) {
            ++hits;
            owner.reset();
        },
        0.1f, kForever, 0, false);
    s.update(0.5f); // would fire five times; the first destroys the owner
    s.update(0.5f);
    EXPECT_EQ(hits, 1);
}

TEST(Scheduler, ReArmingTheRunningTimerStartsAFreshOne) {
    Scheduler s;
    int fired = 0;
    std::function<void(float)> arm = [&](float) {
        ++fired;
        s.schedule(&a, "next", arm, 0, 0, 0.5f, false);
    };
    s.schedule(&a, "next", arm, 0, 0, 0.5f, false);
    for (int i = 0; i < 45; ++i) {
        s.update(1.0f / 60);
    }
    EXPECT_EQ(fired, 1); // once at 0.5 s; the re-armed one is due at 1.0 s
    for (int i = 0; i < 16; ++i) {
        s.update(1.0f / 60);
    }
    EXPECT_EQ(fired, 2);
}

TEST(Scheduler, AddedDuringUpdateRunsFromNextFrameAndPauseHolds) {
    Scheduler s;
    int late = 0;
    s.scheduleUpdate(
        &a,
        [&](float) {
            s.scheduleUpdate(
                &b, [&](float) { ++late; }, false);
        },
        false);
    s.update(0.016f);
    EXPECT_EQ(late, 0);
    s.update(0.016f);
    EXPECT_EQ(late, 1);
    s.pauseTarget(&b);
    s.update(0.016f);
    EXPECT_EQ(late, 1);
    EXPECT_TRUE(s.isTargetPaused(&b));
    s.resumeTarget(&b);
    s.update(0.016f);
    EXPECT_EQ(late, 2);
    (void)c;
}
