// The help windows' logic: the viewer's layout and flags, the topic files, the guide's captions
// and the input chooser's selection.

#include <filesystem>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "help/HelpViewer.h"
#include "help/PanelGuide.h"
#include "help/RichText.h"
#include "support/TempFolder.h"

namespace {

TEST(HelpViewer, ResizeFollowsTheListOrFillsTheWidth) {
    struct Case {
        int16_t hidden;
        int width, height;
        HelpRect text;
        int listHeight;
    };
    const Case cases[] = {
        // The design size: the box moves from 3000 to 2975 at the first resize.
        {0, 12435, 7770, {2975, 120, 9280, 6870}, 6870},
        {1, 12435, 7770, {0, 120, 12255, 6870}, 6870},
        {0, 6000, 3000, {2975, 120, 2845, 2100}, 2100},
        // Too small: a negative size is not applied, the last one stays.
        {0, 3000, 800, {2975, 120, 9375, 7575}, 7485},
        {1, 150, 7770, {0, 120, 9375, 6870}, 6870},
    };
    for (const Case& c : cases) {
        HelpViewerFlags flags{c.hidden, 0};
        HelpViewerView view;
        HelpViewer viewer(flags, view);
        viewer.Resize(c.width, c.height);
        EXPECT_EQ(view.rtb1, c.text) << c.hidden << " " << c.width << "x" << c.height;
        EXPECT_EQ(view.List1.height, c.listHeight) << c.width << "x" << c.height;
        EXPECT_EQ(view.List1.width, 2775);
    }
}

TEST(HelpViewer, TopicsToggleAndCreationKeepTheFlag) {
    HelpViewerFlags flags;
    HelpViewerView view;
    HelpViewer viewer(flags, view);
    viewer.Create(12435);
    EXPECT_TRUE(view.listVisible);
    EXPECT_EQ(view.rtb1.left, 3000);  // the design place until the first resize

    viewer.ToggleTopics(9000);
    EXPECT_EQ(flags.topicsHidden, 1);
    EXPECT_FALSE(view.listVisible);
    EXPECT_EQ(view.rtb1, (HelpRect{0, 120, 8820, 7575}));  // heights are not touched
    EXPECT_EQ(view.mnuShow, "Show Topics");

    // A new window with the flag still set starts with the list hidden.
    HelpViewerView again;
    HelpViewer(flags, again).Create(12435);
    EXPECT_FALSE(again.listVisible);
    EXPECT_EQ(again.rtb1.left, 0);
    EXPECT_EQ(again.rtb1.width, 12255);
    EXPECT_EQ(again.mnuShow, "Show Topics");

    viewer.ToggleTopics(9000);
    EXPECT_EQ(flags.topicsHidden, 0);
    EXPECT_TRUE(view.listVisible);
    EXPECT_EQ(view.rtb1, (HelpRect{2975, 120, 5845, 7575}));
    EXPECT_EQ(view.mnuShow, "Hide Topics");

    viewer.ToggleTopics(100);  // too narrow for the box: it keeps its width
    viewer.ToggleTopics(100);
    EXPECT_EQ(view.rtb1.width, 5845);
}

TEST(HelpViewer, BackgroundMenuAlternatesAndCreationShowsWhite) {
    HelpViewerFlags flags;
    HelpViewerView view;
    HelpViewer viewer(flags, view);
    EXPECT_EQ(view.background, kHelpGreyGreen);  // the design colour
    viewer.Create(12435);
    EXPECT_EQ(view.background, kWhite);
    EXPECT_EQ(view.mnuColor, "White Background");

    viewer.ToggleBackground();
    EXPECT_EQ(flags.whiteBackground, 1);
    EXPECT_EQ(view.background, kWhite);
    EXPECT_EQ(view.mnuColor, "Green Background");
    viewer.ToggleBackground();
    EXPECT_EQ(flags.whiteBackground, 0);
    EXPECT_EQ(view.background, Color(0xDDDDCB));
    EXPECT_EQ(view.mnuColor, "White Background");

    viewer.ToggleBackground();
    HelpViewerView reopened;
    HelpViewer(flags, reopened).Create(12435);
    EXPECT_EQ(reopened.background, kWhite);
    EXPECT_EQ(reopened.mnuColor, "White Background");
    EXPECT_EQ(flags.whiteBackground, 1);
}

TEST(HelpTopics, ListAndFiles) {
    // The instruments' topics follow these; the app tests check the whole list.
    const auto topics = GeneralHelpTopics();
    ASSERT_EQ(topics.size(), 5u);
    EXPECT_EQ(topics[0].listText, " Welcome");
    EXPECT_EQ(topics[1].listText, " Operating the QM-7104");
    EXPECT_EQ(topics[2].listText, " Soundcard Interfaces");
    EXPECT_EQ(topics[3].listText, " Data Logging Help");
    EXPECT_EQ(HelpTopicPath("/x", topics, 3), "/x/LogHelp.rtf");
    EXPECT_EQ(topics[4].listText, " Measurements and Remote Control");
    EXPECT_EQ(HelpTopicPath("/x", topics, 4), "/x/RemoteHelp.rtf");
    EXPECT_EQ(HelpTopicPath("/x", topics, 5), "");
    EXPECT_EQ(HelpTopicPath("/x", topics, -1), "");

    // The first folder that holds the topics wins; with none, the first is used.
    TempFolder empty, full;
    TempFolder::WriteAll(full.file("Welcome.rtf"), "{\\rtf1 hi}");
    EXPECT_EQ(FindHelpFolder({empty.path().string(), full.path().string()}), full.path().string());
    EXPECT_EQ(FindHelpFolder({empty.path().string()}), empty.path().string());

    const std::vector<std::string> candidates = HelpFolderCandidates("/opt/qm/bin", "/src/help");
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], "/opt/qm/share/qm7104/help");
    EXPECT_EQ(candidates[1], "/opt/qm/bin/help");
    EXPECT_EQ(candidates[2], "/src/help");
}

TEST(HelpTopics, TheShippedTopicsRead) {
    const std::string folder = std::string(QM_TEST_DATA_DIR) + "/../../help";
    // Every topic the help folder holds: the general ones and each instrument's.
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".rtf") continue;
        const std::optional<RtfDocument> doc = ReadRtfFile(entry.path().string());
        ASSERT_TRUE(doc.has_value()) << entry.path();
        EXPECT_GT(PlainText(*doc).size(), 1000u) << entry.path();
        ++read;
    }
    EXPECT_GE(read, 8);
    const auto topics = GeneralHelpTopics();
    // The test signal is named as the input list names it.
    const std::string interfaces = PlainText(*ReadRtfFile(HelpTopicPath(folder, topics, 2)));
    EXPECT_NE(interfaces.find("QM-7104 test signal"), std::string::npos);
    const std::string remote = PlainText(*ReadRtfFile(HelpTopicPath(folder, topics, 4)));
    for (const char* named : {"--remote", ":MEASure:FREQuency?", "0 dBFS", "----", "OVL"})
        EXPECT_NE(remote.find(named), std::string::npos) << named;
}

TEST(PanelGuide, CaptionTable) {
    const auto captions = GuideCaptions();
    ASSERT_EQ(captions.size(), 42u);
    EXPECT_EQ(captions[0].text, "Start capture of data");
    EXPECT_EQ(captions[41].text, "   F5-F8 are horiz position set keys --/-/+/++");
    EXPECT_EQ(captions[41].left, 5970);
    EXPECT_EQ(captions[10].left, -75);
    std::set<std::string_view> targets;
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(GuideCaptionColor(i), i == 31 || i == 33 ? Color(0xC00000) : kBlack) << i;
        EXPECT_TRUE(targets.insert(captions[i].target).second)
            << "two captions for " << captions[i].target;
    }
}

TEST(PanelGuide, LeaderRunsFromInsideTheControlToTheCaption) {
    const GuideBox control{100, 100, 20, 10};
    struct Case {
        GuideBox caption;
        double x1, y1, x2, y2;
    };
    const Case cases[] = {
        {{0, 0, 40, 20}, 101, 101, 40, 20},        // up and left
        {{300, 102, 50, 6}, 119, 105, 300, 105},   // straight right
        {{105, 200, 10, 20}, 110, 109, 110, 200},  // straight down
    };
    for (const Case& c : cases) {
        const LeaderLine l = GuideLeader(control, c.caption);
        EXPECT_DOUBLE_EQ(l.x1, c.x1);
        EXPECT_DOUBLE_EQ(l.y1, c.y1);
        EXPECT_DOUBLE_EQ(l.x2, c.x2);
        EXPECT_DOUBLE_EQ(l.y2, c.y2);
        EXPECT_TRUE(control.contains(l.x1, l.y1));
    }
}

}  // namespace
