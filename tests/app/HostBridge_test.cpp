// Without a registered host the bridge stores nothing and reads back nothing, whatever the default.
#include "app/HostBridge.h"

#include <gtest/gtest.h>

TEST(HostBridge, NoHostFailsQuietly) {
    // The host is static state, so one registered earlier would otherwise answer these calls.
    HostBridge::setHost(nullptr);
    HostBridge::setInt("PlayCount", 5);
    HostBridge::setBool("SettingMusic", true);
    HostBridge::setString("Quest1-1", "mode=0$$");
    // The defaults here differ from the expected results, so handing back either the default or
    // the 5 set above would fail.
    EXPECT_EQ(HostBridge::getInt("PlayCount", 9), 0);
    EXPECT_FALSE(HostBridge::getBool("SettingMusic", true));
    EXPECT_EQ(HostBridge::getString("Quest1-1", "fallback"), "");
    EXPECT_EQ(HostBridge::getVersionCode(), 0);
    EXPECT_EQ(HostBridge::makeHead(1), "");
    EXPECT_EQ(HostBridge::keepDamagedStoreCopy(), "");
    EXPECT_FALSE(HostBridge::takeReadFailure());
    // The dropped writes above are not reported as failures.
    EXPECT_EQ(HostBridge::takeWriteFailure(), StoreWriteError::None);
    // From here on the calls only have to return.
    HostBridge::viewMoreGames();
    HostBridge::launchGameCommunity();
    HostBridge::launchGameRecommend();
    HostBridge::beginBatch();
    HostBridge::commitBatch();
}
