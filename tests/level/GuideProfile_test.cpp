// Guide sections and their step lines.
#include "level/GuideProfile.h"

#include <gtest/gtest.h>

#include "app/Utils.h"

namespace {
engine::RefPtr<GuideProfile> parseGuide(const std::string& text, int* used) {
    auto guide = GuideProfile::create();
    *used = guide->parse(Utils::splitLines(text), 0);
    return guide;
}
} // namespace

TEST(GuideProfile, SectionUsesItsLinesAndMatches) {
    int used = 0;
    auto g = parseGuide("GuideID=1\nGuideCondition=2\nGuideConditionParam=0\nGuideContent=2\n"
                        "0|a|0,0|null|0|0\n// a step too\nMode=3\n",
                        &used);
    EXPECT_EQ(used, 6);
    EXPECT_EQ(g->getConditionType(), 2);
    EXPECT_EQ(g->getConditionParam(), 0);
    ASSERT_EQ(g->getContentCount(), 2);
    // A comment line is a step of its own (with no text field).
    EXPECT_EQ(g->getContent(1)->getType(), 0);
    EXPECT_EQ(g->getContent(1)->getInfoText(), "");
    EXPECT_EQ(g->getContent(2), nullptr);
    EXPECT_TRUE(g->matches(2, 17));
    EXPECT_FALSE(g->matches(3, 0));

    g = parseGuide("GuideID=1\nGuideCondition=2\nGuideResumeAction=3\nGuideContent=-4\nx\n", &used);
    EXPECT_EQ(used, 4);
    EXPECT_EQ(g->getConditionParam(), -1);
    EXPECT_EQ(g->getResumeAction(), 3);
    EXPECT_TRUE(g->matches(2, -1));
    EXPECT_FALSE(g->matches(2, 0));
    g->trigger();
    EXPECT_FALSE(g->matches(2, -1));
}

TEST(GuideProfile, BrokenSectionsStayInBounds) {
    int used = 0;
    // More steps asked for than the file holds.
    auto g = parseGuide("GuideID=1\nGuideContent=1000000\n0|a|0,0|null|0|0\n", &used);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(g->getContentCount(), 1);
    // No GuideContent: walks to the end with no steps.
    g = parseGuide("GuideID=1\n\nGuideCondition=4\n", &used);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(g->getContentCount(), 0);
    // Steps past the cap are walked over, not read as level lines.
    std::string text = "GuideID=1\nGuideContent=100\n";
    for (int i = 0; i < 100; ++i) {
        text += "0|s|0,0|null|0|0\n";
    }
    g = parseGuide(text, &used);
    EXPECT_EQ(used, 102);
    EXPECT_EQ(g->getContentCount(), GuideProfile::kMaxContentLines);
}

TEST(GuideContentProfile, StepLines) {
    auto step = GuideContentProfile::create();
    step->parse("0|Tap here$$now|0.5,0.3|null|0.25|205");
    EXPECT_EQ(step->getType(), 0);
    EXPECT_EQ(step->getInfoText(), "Tap here\nnow");
    EXPECT_FLOAT_EQ(step->getActionPos().x, 0.5f);
    EXPECT_FLOAT_EQ(step->getActionPos().y, 0.3f);
    EXPECT_EQ(step->getInfoIconName(), "");
    EXPECT_FLOAT_EQ(step->getInfoPosY(), 0.25f);
    EXPECT_EQ(step->getActionId(), 205);

    step = GuideContentProfile::create();
    step->parse("5| \t拖动$$发射\t |1,2|  NULL\t|0|0\r");
    EXPECT_EQ(step->getType(), 5);
    EXPECT_EQ(step->getInfoText(), "拖动\n发射");
    EXPECT_EQ(step->getInfoIconName(), "");

    step = GuideContentProfile::create();
    step->parse("1|t|1,2| power_item_bomb |0.5|0");
    EXPECT_EQ(step->getInfoIconName(), "power_item_bomb");

    // A short line keeps the defaults of the fields it lacks.
    step = GuideContentProfile::create();
    step->parse("3|only text");
    EXPECT_EQ(step->getType(), 3);
    EXPECT_EQ(step->getInfoText(), "only text");
    EXPECT_EQ(step->getActionId(), 0);
}
