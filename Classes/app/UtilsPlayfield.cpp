// Utils — the bubble pictures and overlays, nearest-bubble queries and guide positions on the grid.
#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BubbleType.h"
#include "playfield/GridBubble.h"

#include <cmath>
#include <limits>

using namespace engine;

// Types that share a picture here are told apart by configBubbleEffect: gold, silver and pandora
// all return "bubble_coin" and differ only in the overlay sequence played on top. The two thunder
// types match in both places, so they look the same on screen.
std::string Utils::getBubbleFrameName(int type) {
    switch (type) {
    case BubbleType::Red:
        return "bubble_red";
    case BubbleType::Yellow:
        return "bubble_yellow";
    case BubbleType::Green:
        return "bubble_green";
    case BubbleType::Blue:
        return "bubble_blue";
    case BubbleType::Purple:
        return "bubble_purple";
    case BubbleType::Orange:
        return "bubble_orange";
    case BubbleType::Rainbow:
        return "bubble_rainbow";
    case BubbleType::Stone:
        return "bubble_stone";
    case BubbleType::Thunder:
    case BubbleType::ChainThunder:
        return "bubble_thunder";
    case BubbleType::Curse:
        return "bubble_curse";
    case BubbleType::Bomb:
        return "bubble_bomb";
    case BubbleType::PowerClear:
        return "bubble_power_clear";
    case BubbleType::CoinGold:
    case BubbleType::CoinSilver:
    case BubbleType::Pandora:
        return "bubble_coin";
    default:
        // The diamond is drawn by its overlay alone; unknown types show the empty bubble.
        return "bubble_none";
    }
}

std::string Utils::getLineDotFrameName(int type) {
    switch (type) {
    case BubbleType::Red:
        return "line_dot_red";
    case BubbleType::Yellow:
        return "line_dot_yellow";
    case BubbleType::Green:
        return "line_dot_green";
    case BubbleType::Blue:
        return "line_dot_blue";
    case BubbleType::Purple:
        return "line_dot_purple";
    case BubbleType::Orange:
        return "line_dot_orange";
    case BubbleType::Rainbow:
        return "line_dot_rainbow";
    case BubbleType::Bomb:
        return "line_dot_bomb";
    default:
        return "line_dot_white";
    }
}

namespace {

// A child centred on its parent sprite.
AnimSprite* addCentredChild(AnimSprite* parent, const char* frame, int z) {
    // The RefPtr holds the child only until this function returns. After that the pointer handed
    // back relies on the parent keeping the child, so callers must not release it.
    RefPtr<AnimSprite> child = AnimSprite::createWithSpriteFrameName(frame);
    if (!child) {
        return nullptr;
    }
    const Size s = parent->getContentSize();
    child->setPosition(Vec2(s.width / 2, s.height / 2));
    parent->addChild(child.get(), z);
    return child.get();
}

void playLoopingSequence(AnimSprite* sprite, const char* prefix, int frames, float interval) {
    sprite->setupSpriteSequence(prefix, frames);
    sprite->playSequence(interval, true);
}

} // namespace

void Utils::configBubbleEffect(AnimSprite* sprite, int type) {
    if (!sprite) {
        return;
    }
    switch (type) {
    case BubbleType::Thunder:
    case BubbleType::ChainThunder: {
        playLoopingSequence(sprite, "bubble_thunder_overlay", 3, 0.1f);
        AnimBody* body = sprite->playAnim();
        // Random periods keep a row of thunder bubbles from flickering in step.
        body->fade(1, 0.3f, randomFloatInRange(0.6f, 1.0f), AnimBody::PingPong, 0, AnimBody::Loop);
        // The draw lies in [0, 0.4), so the period lies in (0, 0.4] and can't be zero; a draw of
        // 0.1 gives 0.3 s. Both thunder draws advance the generator that randomIntInRange also
        // uses, so adding or dropping one shifts every later draw of a seeded run.
        const float zoomTime = 0.4f - randomFloatInRange(0, 0.4f);
        body->zoom(AnimBody::KZoomAxisXY, 1, 1.2f, zoomTime, AnimBody::PingPong, 0, AnimBody::Loop);
        break;
    }
    // Three layers stacked by z: a still glow, a smaller one pulsing between 1 and 1.5 times its
    // size, and the running arcs. A layer whose frame can't be created is skipped and the others
    // still show.
    case BubbleType::PowerClear: {
        addCentredChild(sprite, "bubble_power_overlay_lighting_big", 0);
        if (AnimSprite* small = addCentredChild(sprite, "bubble_power_overlay_lighting_small", 1)) {
            small->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.5f, 0.15f, AnimBody::PingPong, 0,
                                    AnimBody::Loop);
        }
        // The arcs have no still picture, so the child starts on the empty frame and the sequence
        // supplies what is seen.
        if (AnimSprite* arcs = addCentredChild(sprite, "bubble_none", 2)) {
            playLoopingSequence(arcs, "bubble_power_overlay_lighting", 5, 0.1f);
        }
        break;
    }
    case BubbleType::CoinGold:
        playLoopingSequence(sprite, "bubble_coin_gold", 4, 0.1f);
        break;
    case BubbleType::CoinSilver:
        playLoopingSequence(sprite, "bubble_coin_silver", 4, 0.1f);
        break;
    case BubbleType::CoinDiamond:
        playLoopingSequence(sprite, "bubble_coin_diamond", 5, 0.1f);
        break;
    case BubbleType::Pandora:
        playLoopingSequence(sprite, "bubble_pandora", 8, 0.2f);
        break;
    default:
        break;
    }
}

int Utils::getClosestBubbleIdx(Vec2 p, const std::vector<RefPtr<GridBubble>>& bubbles) {
    // Null entries are skipped but still counted, so the result indexes the caller's own list. A
    // list holding only nulls gives -1, like an empty one.
    int best = -1;
    float bestDist = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < bubbles.size(); ++i) {
        if (!bubbles[i]) {
            continue;
        }
        const float d = bubbles[i]->getWorldPos().distance(p);
        // Strictly closer only, so the first of equally near bubbles wins.
        if (best < 0 || d < bestDist) {
            best = static_cast<int>(i);
            bestDist = d;
        }
    }
    return best;
}

float Utils::getClosestBubbleDistance(Vec2 p, const std::vector<RefPtr<GridBubble>>& bubbles) {
    const int idx = getClosestBubbleIdx(p, bubbles);
    if (idx < 0) {
        return std::numeric_limits<float>::max();
    }
    return bubbles[static_cast<std::size_t>(idx)]->getWorldPos().distance(p);
}

// Each axis is decoded alone, first by size and then by sign. Sizes above 1 and below 10000 are
// taken as screen units already.
Vec2 Utils::mapGuideActionPosToScreen(Vec2 p, BubbleGroup* group) {
    const float a = getScreenAdaptSize();
    const float launcherY = a * 0.15625f;
    float x = p.x;
    float y = p.y;

    // The column is looked up in row 0 whatever row y names; 10003 gives the x of column 3.
    if (std::fabs(x) >= 10000) {
        // Without a grid there is no column to point at: keep the raw value out of harm's way at 0.
        x = group ? group->gridToWorldPoint(static_cast<int>(std::floor(x - 10000)), 0).x : 0;
    } else if (std::fabs(x) <= 1) {
        x = x * a;
    }
    // Runs after scaling: on a 480-wide screen -0.25 becomes -120, then 360, a quarter in from the
    // right.
    if (x < 0) {
        x = x + a;
    }

    // Must be tested before the 10000 case, which 20005 would also pass.
    if (std::fabs(y) >= 20000) {
        const float rowPart = y - std::floor(y);
        const float g = group ? group->gridToWorldPoint(0, static_cast<int>(std::floor(y - 20000))).y : 0;
        // The fraction of y lowers the midpoint. With the launcher at 75 and row 5 at 475, 20005.5
        // gives 275 - 17.77 = 257.23.
        y = launcherY + (g - launcherY) * 0.5f - rowPart * 35.54064f;
    } else if (std::fabs(y) >= 10000) {
        y = group ? group->gridToWorldPoint(0, static_cast<int>(std::floor(y - 10000))).y : 0;
    } else if (std::fabs(y) <= 1) {
        // Fractions of y are also of the width, not the height. At 480 x 720, -0.25 becomes -120
        // and then 600 below.
        y = y * a;
    }
    if (y < 0) {
        y = y + getScreenBounds().size.height;
    }
    return {x, y};
}
