// The real executable, headless, using power items in a level with keys and a virtual controller only: I
// and Y open the item fan with the ring on its items, the aim keys walk them while the cannon keeps still,
// Enter and A use an owned item or open the shop on a "+" item's card, and I, Y, Escape and B shut the fan
// and give the keys back to the cannon. A game that used an item by keys replays to its result.
#include "GameDump.h"
#include "GameRun.h"
#include "rules/GameIds.h"
#include "support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int ownedCount(const nlohmann::json& dump, int type) {
    for (const auto& item : dump["player"]["items"]) {
        if (item["type"] == type) {
            return item["count"].get<int>();
        }
    }
    return -1;
}

// The fan's slots hold the rainbow, the bomb and the aim, from the top down.
constexpr int kRainbow = idOf(PowerItem::Rainbow), kBomb = idOf(PowerItem::Bomb), kAim = idOf(PowerItem::Aim);
constexpr int kShopTag = idOf(PopupTag::Shop), kQuestionTag = idOf(PopupTag::MessageBox);

// A player with two bombs and one aim, and no rainbow (its badge shows "+"), in `dir`/data: a fresh
// folder's progress exported, given the items and imported again, the way a player's save moves.
bool givePlayerItems(const std::string& dir) {
    std::ofstream(dir + "/start.txt") << "wait 0.1\nquit\n";
    if (runGame(dir, "--script \"" + dir + "/start.txt\"").status != 0 ||
        runGame(dir, "--export-save \"" + dir + "/fresh.json\"").status != 0) {
        return false;
    }
    nlohmann::json save = readJson(dir + "/fresh.json");
    if (!save.is_object()) {
        return false;
    }
    for (auto& item : save["items"]) {
        if (item["type"] == kBomb) {
            item["count"] = 2;
        } else if (item["type"] == kAim) {
            item["count"] = 1;
        }
    }
    std::ofstream(dir + "/items.json") << save.dump();
    return runGame(dir, "--import-save \"" + dir + "/items.json\"").status == 0;
}

// Level 2-2 up to its play: past the level notice with Enter.
const char* const kIntoPlay = "until popup=109 10\nwait 2.2\nkey Return\nuntil status=play 10\nwait 0.5\n";

} // namespace

TEST(KeysItemsE2E, TheItemFanIsOpenedWalkedUsedAndShutByKeysAndPad) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_keys_items");
    ASSERT_TRUE(givePlayerItems(dir));
    auto dump = [&](const char* name) { return "dump " + dir + "/" + name + ".json\n"; };
    const std::string script =
        // I does nothing while the level notice is up.
        "until popup=109 10\nwait 1.0\nkey I\nwait 0.3\n" + dump("notice") + "wait 1.2\nkey Return\n" +
        "until status=play 10\nwait 0.5\n" + dump("play") +
        // The mouse opens the fan: Enter first only shows the ring; Escape shuts it.
        "tap 470 10\nwait 0.5\nkey Return\nwait 0.3\n" + dump("mouse_open") + "key Escape\nwait 0.5\n" +
        // I opens the fan; Left walks it from the rainbow to the bomb (the cannon
        // keeps still); Enter uses it.
        "key I\nwait 0.5\n" + dump("open") + "screenshot " + dir + "/fan.png\n" +
        "key Left down\nwait 0.3\nkey Left up\nwait 0.3\n" + dump("walked") + "key Return\nwait 0.8\n" +
        dump("used") +
        // The fan shut: Left aims again.
        "key Left down\nwait 0.3\nkey Left up\nwait 0.2\n" + dump("aiming") +
        // Not under the pause either.
        "key P\nwait 0.5\nkey I\nwait 0.5\n" + dump("paused") + "key P\nwait 0.5\n" +
        // I and Escape each shut it again (Escape asks no quit question).
        "key I\nwait 0.5\nkey I\nwait 0.5\n" + dump("i_shut") + "key I\nwait 0.5\nkey Escape\nwait 0.5\n" +
        dump("escape_shut") +
        // The pad: Y opens, Y shuts; Y opens again on the bomb, where the ring was
        // left, and A on the rainbow's "+" above it opens the shop on its card.
        "pad connect\nwait 0.1\npad y\nwait 0.5\n" + dump("y_open") + "pad y\nwait 0.5\n" + dump("y_shut") +
        "pad y\nwait 0.5\npad dpup\nwait 0.3\npad a\nwait 1.0\n" + dump("shop") +
        "pad dpup\nwait 0.3\npad a\nwait 1.0\n" + dump("shop_closed") + "pad disconnect\nquit\n";
    std::ofstream(dir + "/items.txt") << script;
    GameRun r = runGame(dir, "--level 2-2 --seed 2 --script \"" + dir + "/items.txt\"");
    ASSERT_EQ(r.status, 0) << r.err;
    expectCleanRun(r);

    const nlohmann::json play = readJson(dir + "/play.json");
    ASSERT_TRUE(play.contains("game")) << r.err;
    const nlohmann::json& slots = play["game"]["itemPanel"]["slots"];
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0]["type"], kRainbow);
    EXPECT_EQ(slots[0]["badge"], "+");
    EXPECT_EQ(slots[1]["badge"], "2");
    const float angle = play["game"]["cannon"]["target"].get<float>();
    const nlohmann::json notice = readJson(dir + "/notice.json");
    EXPECT_TRUE(hasPopup(notice, 109));
    EXPECT_FALSE(notice["game"]["itemPanel"]["open"].get<bool>());
    const nlohmann::json mouse = readJson(dir + "/mouse_open.json");
    EXPECT_TRUE(mouse["game"]["itemPanel"]["open"].get<bool>()) << "a tap on the arrow opens it";
    EXPECT_TRUE(mouse["window"]["keyFocus"].contains("point")) << "Enter showed the ring";
    EXPECT_EQ(ownedCount(mouse, kBomb), 2) << "and spent nothing";
    EXPECT_EQ(ownedCount(mouse, kAim), 1);
    const int loaded = play["game"]["cannon"]["type"].get<int>();

    // Open, with the ring on the top item, where it stands when the fan is open.
    const nlohmann::json open = readJson(dir + "/open.json");
    EXPECT_TRUE(open["game"]["itemPanel"]["open"].get<bool>());
    const nlohmann::json& at = open["window"]["keyFocus"]["point"];
    ASSERT_TRUE(at.is_array()) << open["window"].dump();
    EXPECT_GT(at[0].get<float>(), 400);
    EXPECT_GT(at[1].get<float>(), 150);
    EXPECT_FALSE(hasPopup(open, kShopTag));

    const nlohmann::json walked = readJson(dir + "/walked.json");
    EXPECT_TRUE(walked["game"]["itemPanel"]["open"].get<bool>());
    EXPECT_FLOAT_EQ(walked["game"]["cannon"]["target"].get<float>(), angle) << "the aim key walked the fan";
    const nlohmann::json& walkedAt = walked["window"]["keyFocus"]["point"];
    ASSERT_TRUE(walkedAt.is_array());
    EXPECT_LT(walkedAt[0].get<float>(), at[0].get<float>() - 50) << "on the bomb, left of the rainbow";

    // The bomb, as a tap on it: loaded in the cannon, one bomb spent and saved, the fan shut.
    const nlohmann::json used = readJson(dir + "/used.json");
    EXPECT_EQ(used["game"]["cannon"]["type"], BubbleType::Bomb);
    EXPECT_EQ(used["game"]["next"], loaded) << "the shot it held waits in the next-bubble display";
    EXPECT_EQ(ownedCount(used, kBomb), 1);
    EXPECT_EQ(used["game"]["itemPanel"]["slots"][1]["badge"], "1");
    EXPECT_FALSE(used["game"]["itemPanel"]["open"].get<bool>());
    EXPECT_FALSE(used["window"]["keyFocus"].contains("point")) << "no ring in play";

    const nlohmann::json aiming = readJson(dir + "/aiming.json");
    EXPECT_GT(aiming["game"]["cannon"]["target"].get<float>(), angle + 5) << "Left turns the barrel again";

    const nlohmann::json paused = readJson(dir + "/paused.json");
    EXPECT_TRUE(hasPopup(paused, 100));
    EXPECT_FALSE(paused["game"]["itemPanel"]["open"].get<bool>());
    for (const char* shut : {"i_shut", "escape_shut", "y_shut"}) {
        const nlohmann::json j = readJson(dir + "/" + shut + ".json");
        EXPECT_FALSE(j["game"]["itemPanel"]["open"].get<bool>()) << shut;
        EXPECT_FALSE(hasPopup(j, kQuestionTag)) << shut;
        EXPECT_EQ(j["game"]["status"]["major"], "play") << shut;
    }
    const nlohmann::json yOpen = readJson(dir + "/y_open.json");
    EXPECT_TRUE(yOpen["game"]["itemPanel"]["open"].get<bool>());

    // "+" opens the shop, the ring on the rainbow's card in the middle of the strip; nothing is spent.
    const nlohmann::json shop = readJson(dir + "/shop.json");
    EXPECT_TRUE(hasPopup(shop, kShopTag)) << shop["popups"].dump();
    EXPECT_FALSE(shop["game"]["itemPanel"]["open"].get<bool>());
    const nlohmann::json& card = shop["window"]["keyFocus"]["point"];
    ASSERT_TRUE(card.is_array());
    EXPECT_NEAR(card[0].get<float>(), 240, 1);
    EXPECT_EQ(ownedCount(shop, kRainbow), 0);
    EXPECT_EQ(ownedCount(shop, kBomb), 1);
    const nlohmann::json closed = readJson(dir + "/shop_closed.json");
    EXPECT_FALSE(hasPopup(closed, kShopTag));
    EXPECT_EQ(closed["game"]["status"]["major"], "play");
}

TEST(KeysItemsE2E, AGameThatUsedAnItemByKeysReplaysToItsResult) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_keys_items_replay");
    ASSERT_TRUE(givePlayerItems(dir));
    // The bomb from the fan by keys, then shot with Space.
    std::ofstream(dir + "/play.txt") << kIntoPlay
                                     << "key I\nwait 0.5\nkey Down\nwait 0.2\nkey Return\nwait 0.5\n"
                                        "key Space\nwait 0.3\nuntil shot=ready 20\nwait 0.5\ndump "
                                     << dir << "/end.json\nquit\n";
    GameRun played = runGame(dir, "--level 2-2 --seed 2 --script \"" + dir + "/play.txt\" --record \"" + dir +
                                      "/items.replay\"");
    ASSERT_EQ(played.status, 0) << played.err;
    const nlohmann::json end = readJson(dir + "/end.json");
    ASSERT_TRUE(end.contains("game")) << played.err;
    EXPECT_EQ(ownedCount(end, kBomb), 1) << "the bomb was used";
    EXPECT_NE(readFile(dir + "/items.replay").find("\"input\":\"items\""), std::string::npos);

    const std::string other = testsupport::makeTempDir("e2e_keys_items_replay_other");
    GameRun again = runGame(other, "--replay \"" + dir + "/items.replay\"");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("score=" + std::to_string(end["game"]["score"].get<int>()) + " "),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.err.find("the same result as recorded"), std::string::npos) << again.err;
}
