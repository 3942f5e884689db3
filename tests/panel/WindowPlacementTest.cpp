// Where windows beside the face go: beside it, inside what the panels leave free, cascading;
// and a kept place brought back onto a screen that shrank.
#include "panel/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

bool Inside(const PlaceRect& r, const PlaceRect& a) {
    return r.x >= a.x && r.y >= a.y && r.right() <= a.right() && r.bottom() <= a.bottom();
}
bool Covers(const PlaceRect& r, int x, int y) {
    return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
}

TEST(WindowPlacement, NewWindowsGoBesideTheFaceInsideTheFreeAreaAndCascade) {
    // A panel of 40 pixels at the bottom (1920 x 1080) or at the top (1280 x 1024).
    const PlaceRect wide{0, 0, 1920, 1040};
    const PlaceRect square{0, 40, 1280, 984};
    const PlaceRect face{0, 40, 794, 527};
    struct Case {
        const char* what;
        PlaceRect available;
        PlaceRect size;
        PlaceRect expected;
    } cases[] = {
        // Fits right of the face, level with it.
        {"right, wide", wide, {0, 0, 900, 700}, {794, 40, 900, 700}},
        // Too wide for the right of a 1280 screen: below the face.
        {"below, square", square, {0, 0, 900, 400}, {0, 567, 900, 400}},
        // Fits nowhere whole: shrunk into the part that keeps most of it, never under a panel.
        {"shrunk", square, {0, 0, 1000, 1000}, {794, 40, 486, 984}},
        {"taller than the screen", wide, {0, 0, 600, 1400}, {794, 0, 600, 1040}},
    };
    for (const Case& c : cases) {
        const PlaceRect r = PlaceBesideFace(face, c.size, c.available, {});
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_TRUE(Inside(r, c.available)) << c.what;
    }

    // Three windows in turn on the wide screen: each below and right of the last by a title bar,
    // all inside, none over the face's centre.
    std::vector<PlaceRect> open;
    for (int i = 0; i < 3; ++i) {
        const PlaceRect r = PlaceBesideFace(face, {0, 0, 1000, 1040}, wide, open);
        EXPECT_TRUE(Inside(r, wide)) << i;
        EXPECT_FALSE(Covers(r, 397, 303)) << i;
        if (!open.empty()) {
            EXPECT_EQ(r.x, open.back().x + kCascadeStep) << i;
            EXPECT_EQ(r.y, open.back().y + kCascadeStep) << i;
        }
        open.push_back(r);
    }
    // Its minimum size wins over the screen: still on it, from its top-left corner.
    const PlaceRect big = PlaceBesideFace(face, {0, 0, 500, 500}, {0, 0, 400, 300}, {}, {0, 0, 450, 350});
    EXPECT_EQ(big, (PlaceRect{0, 0, 450, 350}));
}

TEST(WindowPlacement, AKeptPlaceComesBackOntoAScreenThatShrank) {
    const PlaceRect small{0, 0, 1280, 984};
    struct Case {
        PlaceRect kept;
        PlaceRect expected;
    } cases[] = {
        {{100, 100, 600, 400}, {100, 100, 600, 400}},    // still on: kept as it is
        {{1500, 900, 600, 400}, {680, 584, 600, 400}},   // moved back whole
        {{-300, -50, 600, 400}, {0, 0, 600, 400}},       // off the left and top
        {{0, 0, 1900, 1060}, {0, 0, 1280, 984}},         // larger than the screen now
    };
    for (const Case& c : cases) EXPECT_EQ(KeepOnScreen(c.kept, small), c.expected);
}

}  // namespace
