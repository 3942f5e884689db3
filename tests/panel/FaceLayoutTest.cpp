// The face table: what the window and the painted face are built from.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "panel/FaceLayout.h"
#include "core/PanelView.h"

namespace {

bool Contains(const TwipsRect& r, int x, int y) {
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

// Some design rectangles touch by a pixel; what matters is that the middle of every painted
// button reaches its own command only.
TEST(FaceLayout, ClickAreasLieOnTheWindowAndTheirMiddlesAreTheirOwn) {
    std::vector<const FaceControl*> areas;
    for (const FaceControl& c : FaceControls())
        if (IsClickArea(c) && c.parent.empty()) areas.push_back(&c);
    ASSERT_EQ(areas.size(), 64u);
    for (const FaceControl* a : areas) {
        EXPECT_GE(a->rect.left, 0) << a->name;
        EXPECT_LE(a->rect.left + a->rect.width, kWindowWidthTwips) << a->name;
        EXPECT_LE(a->rect.top + a->rect.height, kWindowHeightTwips) << a->name;
        EXPECT_FALSE(a->text.empty() && a->glyph == Glyph::None) << a->name << " has no caption";
        const int x = a->rect.left + a->rect.width / 2;
        const int y = a->rect.top + a->rect.height / 2;
        for (const FaceControl* b : areas) {
            if (a != b) {
                EXPECT_FALSE(Contains(b->rect, x, y)) << a->name << " / " << b->name;
            }
        }
    }
}

TEST(FaceLayout, NamesAreUniqueAndFound) {
    std::set<std::string> names;
    for (const FaceControl& c : FaceControls()) {
        EXPECT_TRUE(names.insert(std::string(c.name)).second) << c.name;
        EXPECT_EQ(FindFaceControl(c.name), &c);
    }
    EXPECT_EQ(FindFaceControl("Label999"), nullptr);
}

// The logic's PanelView starts from the same design texts the table paints, so that the first
// mirror changes nothing the user would see flicker.
TEST(FaceLayout, DesignTextsMatchThePanelViewDefaults) {
    const PanelView fresh;
    int captions = 0;
    for (const FaceControl& c : FaceControls()) {
        if (!c.caption) continue;
        ++captions;
        EXPECT_EQ((fresh.*c.caption).text, c.text) << c.name;
    }
    EXPECT_EQ(captions, 19);
}

TEST(FaceLayout, LampsAreSmallBoxesTwoOfThemTaller) {
    int lamps = 0;
    for (const FaceControl& c : FaceControls()) {
        if (c.kind != FaceKind::Lamp) continue;
        ++lamps;
        ASSERT_NE(c.lamp, nullptr) << c.name;
        EXPECT_EQ(c.rect.width, 150) << c.name;
        const bool tall = c.name == "Text10" || c.name == "Text26";
        EXPECT_EQ(c.rect.height, tall ? 225 : 195) << c.name;
    }
    EXPECT_EQ(lamps, 21);
}

TEST(FaceLayout, ChildrenOfTheLoadPanelAreOffsetByIt) {
    const FaceControl* ok = FindFaceControl("Command1");
    ASSERT_NE(ok, nullptr);
    const TwipsRect r = WindowRect(*ok);
    EXPECT_EQ(r.left, 9600 + 1440);
    EXPECT_EQ(r.top, 480 + 720);
    EXPECT_EQ(WindowRect(*FindFaceControl("Label44")).left, 10800);
}

}  // namespace
