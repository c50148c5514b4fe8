// What the player sees of the play field, checked by pixels on each screen profile: every bubble a level
// file places shows. Pictures go to build/play-shots for review.
#include "GameScreenTestFixture.h"

#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrameCache.h"
#include "playfield/BubbleType.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

using engine::Vec2;

namespace {

struct Window {
    int w, h;
};
const Window kProfiles[] = {{480, 800}, {640, 960}, {720, 1280}, {768, 1024}};

std::string windowName(const Window& win) {
    return std::to_string(win.w) + "x" + std::to_string(win.h);
}

std::string shotPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(FIZZLARK_BINARY_DIR) / "play-shots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

// The pixels of the last drawn frame over a disc of radius r around a world point, every 2 units.
std::vector<std::uint32_t> sampleDisc(testsupport::TestWorld& world, Vec2 centre, float r) {
    std::vector<std::uint32_t> out;
    for (float dy = -r; dy <= r; dy += 2) {
        for (float dx = -r; dx <= r; dx += 2) {
            if (dx * dx + dy * dy <= r * r) {
                out.push_back(world.pixelAtWorld(centre + Vec2(dx, dy)));
            }
        }
    }
    return out;
}

// The share of samples that differ clearly between two pictures of the same place.
float changedShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int changed = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = std::abs(testsupport::red(a[i]) - testsupport::red(b[i])) +
                      std::abs(testsupport::green(a[i]) - testsupport::green(b[i])) +
                      std::abs(testsupport::blue(a[i]) - testsupport::blue(b[i]));
        changed += d > 60 ? 1 : 0;
    }
    return a.empty() ? 0 : static_cast<float>(changed) / static_cast<float>(a.size());
}

// Row 0 full, so nothing falls; row 1 (shifted) and row 2 hold every special type a level file can place.
const char* const kSpecials = "1 2 3 4 5 6 1 2 3 4 5\n"
                              "7 100 101 102 103 104 105 106 107 108\n"
                              "109 1 2 3 4 5 6 1 2 3 4\n";

} // namespace

TEST_F(GameScreenTest, EverySpecialBubbleOfALevelFileShows) {
    for (const Window& win : kProfiles) {
        SCOPED_TRACE(windowName(win));
        useWindow(win.w, win.h);
        buildAndPlay(makeLevel(kSpecials));
        BubbleGroup* grid = screen->getBubbleGroup();
        world->draw();
        EXPECT_TRUE(world->screenshot(shotPath("specials-" + windowName(win))));
        std::vector<std::pair<GridBubble*, std::vector<std::uint32_t>>> shown;
        for (const auto& b : grid->findAllBubbles()) {
            if (!BubbleType::isColor(b->getType())) {
                shown.emplace_back(b.get(), sampleDisc(*world, b->getWorldPos(), 16));
            }
        }
        ASSERT_EQ(shown.size(), 11u);
        for (auto& [b, pixels] : shown) {
            b->setVisible(false);
        }
        world->draw();
        for (auto& [b, pixels] : shown) {
            EXPECT_GT(changedShare(pixels, sampleDisc(*world, b->getWorldPos(), 16)), 0.3f)
                << "type " << b->getType() << " at (" << b->getGridX() << ", " << b->getGridY() << ")";
            b->setVisible(true);
        }
    }
}

// A shot's centre turns one radius inside the play field's edges, so the side posts must stand right at
// those edges on every screen, the 3:4 tablets and tall 20:9 and 21:9 phones included: just outside each
// edge is post, just inside it is not, from the bumper field up to the grid's top.
TEST_F(GameScreenTest, SidePostsStandAtThePlayFieldEdges) {
    std::vector<Window> windows(std::begin(kProfiles), std::end(kProfiles));
    windows.insert(windows.end(), {{720, 1600}, {1080, 2520}});
    for (const Window& win : windows) {
        SCOPED_TRACE(windowName(win));
        useWindow(win.w, win.h);
        buildAndPlay(makeLevel("1 2 3 4 5 6 1 2 3 4 5\n"));
        auto* frames = engine::SpriteFrameCache::getInstance();
        std::vector<engine::Sprite*> posts;
        for (const auto& child : screen->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
            if (sprite && (sprite->isFrameDisplayed(frames->spriteFrameByName("theme_front_left")) ||
                           sprite->isFrameDisplayed(frames->spriteFrameByName("theme_front_right")))) {
                posts.push_back(sprite);
            }
        }
        ASSERT_EQ(posts.size(), 2u);
        // The HUD lies over the screen's edges on phones; only the posts are looked at.
        screen->getUILayer()->setVisible(false);
        const float w = Utils::getScreenAdaptSize();
        const float fieldLeft = (w - BubbleGroup::KPlayFieldWidth) / 2;
        const float fieldRight = w - fieldLeft;
        const float low = 0.45f * w;
        const float high = screen->getBubbleGroup()->getOrigin().y - 40;
        std::vector<Vec2> outside, inside;
        for (int k = 0; k <= 10; ++k) {
            const float y = low + (high - low) * static_cast<float>(k) / 10;
            outside.insert(outside.end(), {Vec2(fieldLeft - 6, y), Vec2(fieldRight + 6, y)});
            inside.insert(inside.end(), {Vec2(fieldLeft + 10, y), Vec2(fieldRight - 10, y)});
        }
        auto sample = [&](const std::vector<Vec2>& points) {
            std::vector<std::uint32_t> out;
            for (Vec2 p : points) {
                out.push_back(world->pixelAtWorld(p));
            }
            return out;
        };
        world->draw();
        EXPECT_TRUE(world->screenshot(shotPath("posts-" + windowName(win))));
        const auto outsideWith = sample(outside), insideWith = sample(inside);
        for (engine::Sprite* post : posts) {
            post->setVisible(false);
        }
        world->draw();
        EXPECT_GE(changedShare(outsideWith, sample(outside)), 0.9f) << "a post stands just outside each edge";
        EXPECT_EQ(changedShare(insideWith, sample(inside)), 0.0f) << "no post reaches into the field";
    }
}

// While the cannon reloads, the game can stop with the new bubble still at the foot of the barrel (a guide
// opening as play begins pauses it there): the player must still see which colour is loaded, there and
// once it has risen into the barrel. What shows is compared with the same bubble drawn in the open.
TEST_F(GameScreenTest, TheLoadedColourShowsThroughTheCannonHub) {
    for (const Window& win : kProfiles) {
        SCOPED_TRACE(windowName(win));
        useWindow(win.w, win.h);
        buildAndPlay(makeLevel("1 2 3 4 5 6 1 2 3 4 5\n"));
        Cannon* cannon = screen->getCannon();
        AnimBubble* loaded = cannon->getShootBubbleSprite();
        for (int colour = BubbleType::Red; colour <= BubbleType::Orange; ++colour) {
            SCOPED_TRACE("colour " + std::to_string(colour));
            cannon->setShootBubble(colour);
            for (const bool risen : {false, true}) {
                cannon->playReloadBubbleEffect();
                world->advance(risen ? 0.5 : 0);
                const Vec2 centre = loaded->convertToWorldSpaceAR(Vec2());
                // The reference stands a whole number of pixels higher, so both land on the pixel grid alike.
                const Vec2 px = world->renderer().designToPixel(centre);
                const float perUnit =
                    std::fabs(world->renderer().designToPixel(centre + Vec2(0, 100)).y - px.y) / 100;
                const Vec2 open = centre + Vec2(0, std::round(300 * perUnit) / perUnit);
                auto reference = AnimBubble::create(colour);
                reference->setPosition(open);
                screen->addChild(reference, 100);
                world->draw();
                if (!risen) {
                    EXPECT_TRUE(world->screenshot(
                        shotPath("loaded-" + std::to_string(colour) + "-" + windowName(win))));
                }
                const float hidden =
                    changedShare(sampleDisc(*world, centre, 18), sampleDisc(*world, open, 18));
                EXPECT_LT(hidden, risen ? 0.1f : 0.45f)
                    << (risen ? "in the barrel" : "at the foot of the barrel");
                reference->removeFromParent(true);
            }
        }
    }
}

namespace {
// Where a node's content lies in the world.
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    const Vec2 corners[] = {
        node->convertToWorldSpace(Vec2(0, 0)), node->convertToWorldSpace(Vec2(s.width, 0)),
        node->convertToWorldSpace(Vec2(0, s.height)), node->convertToWorldSpace(Vec2(s.width, s.height))};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (Vec2 c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}
} // namespace

// Tall phones (20:9, 21:9) and screens wider than 3:4 lay the game out in the part of the design the
// player sees: the top bar, the buttons at the sides and the waiting bubble with its counter lie inside
// it, and the item panel's toggle sits in its corner.
TEST_F(GameScreenTest, TheHudAndTheNextBubbleLieInsideWhatTheScreenShows) {
    const Window windows[] = {{720, 1280}, {720, 1600}, {1080, 2400}, {1080, 2520}, {800, 1000}, {1280, 720}};
    for (const Window& win : windows) {
        SCOPED_TRACE(windowName(win));
        useWindow(win.w, win.h);
        buildAndPlay(makeLevel("1 2 3 4 5 6 1 2 3 4 5\n"));
        GameUILayer* hud = screen->getUILayer();
        hud->updateShootModeUI(2);
        engine::Director* d = engine::Director::getInstance();
        const engine::Rect shown(d->getVisibleOrigin(), d->getVisibleSize());
        // Nothing of the screen's layout lies outside the frame, bar the sliver the profiles' own
        // shapes leave (a 720 x 1280 phone shows 854 of its 854.67 units of height).
        EXPECT_NEAR(shown.size.width, d->getWinSize().width, 0.01f);
        EXPECT_NEAR(shown.size.height, d->getWinSize().height, 0.7f);
        const struct {
            const char* name;
            const engine::Node* node;
        } parts[] = {
            {"score", hud->getScoreLabel()},
            {"level", hud->getLevelLabel()},
            {"pause button", hud->getPauseButton()->getContent()},
            {"switch button", hud->getSwitchButton()->getContent()},
            {"confirm button", hud->getConfirmButton()->getContent()},
            {"waiting bubble", screen->getNextBubble()->getFrontBubble()},
            {"shots left", screen->getNextBubble()->getCountText()},
        };
        for (const auto& part : parts) {
            ASSERT_NE(part.node, nullptr) << part.name;
            const engine::Rect box = worldBox(part.node);
            EXPECT_GE(box.getMinX(), shown.getMinX() - 0.01f) << part.name;
            EXPECT_LE(box.getMaxX(), shown.getMaxX() + 0.01f) << part.name;
            EXPECT_GE(box.getMinY(), shown.getMinY() - 0.01f) << part.name;
            EXPECT_LE(box.getMaxY(), shown.getMaxY() + 0.01f) << part.name;
        }
        // The item panel's toggle is a disc centred on the screen's bottom right corner.
        const engine::Rect toggle = worldBox(hud->getPowerItemPannel()->getArrowButton()->getContent());
        EXPECT_NEAR(toggle.getMidX(), shown.getMaxX(), 0.01f);
        EXPECT_NEAR(toggle.getMidY(), shown.getMinY(), 0.7f);
        world->draw();
        EXPECT_TRUE(world->screenshot(shotPath("hud-" + windowName(win))));
    }
}
