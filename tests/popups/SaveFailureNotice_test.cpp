// The notice that progress could not be saved: it waits for a screen that stays, shows once, and is drawn
// with every glyph of its text.
#include "popups/SaveFailureNotice.h"

#include "screens/MenuTestFixture.h"

namespace {
class SaveFailureNoticeTest : public MenuTest {
protected:
    void TearDown() override {
        GameData::setSaveFailureHandler(nullptr);
        SaveFailureNotice::resetForTesting();
        GameData::resetForTesting();
        MenuTest::TearDown();
    }
};
} // namespace

TEST_F(SaveFailureNoticeTest, AFailureAtStartIsShownOnceTheMainMenuIsUp) {
    host.failWrites = StoreWriteError::DiskFull;
    GameData::instance(); // the start's save fails
    SaveFailureNotice::registerNotice();
    world->runScene(ScreenFlow::createScene(KScreenIdSplash, 0));
    world->advance(2.0);
    EXPECT_EQ(messageBox(), nullptr) << "not over the splash, which leaves at once";
    world->advance(4.0);
    ASSERT_NE(dynamic_cast<MainMenuScreen*>(running()->getChildByTag(KScreenTagMainMenu)), nullptr);
    PopupMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), GameData::saveFailureText(StoreWriteError::DiskFull));
    EXPECT_TRUE(box->isVisible());
    world->advance(0.5);
    ASSERT_TRUE(world->screenshot(shotPath("save_failure_notice")));
    EXPECT_EQ(missingFrameLines(), 0);
    for (const std::string& line : world->logLines()) {
        EXPECT_EQ(line.find("no glyph"), std::string::npos) << line;
    }

    // Read and closed; the failures that follow are the same news and show nothing more.
    tapButton(box->getButtonById(PopupMessageBox::kButtonOk));
    world->advance(0.5);
    EXPECT_EQ(messageBox(), nullptr);
    GameData::instance()->setSettingSfx(false);
    world->advance(1.0);
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_TRUE(GameData::instance()->hasUnsavedChanges());
}
