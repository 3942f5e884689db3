#pragma once
// The topic viewer's logic: the general topics and where their files are, the two flags that last
// for the whole run, and the layout of the topic list and the text box on creation, resize and
// "Hide Topics". All sizes are twips. The window mirrors HelpViewerView after every call and
// loads the files itself. UI thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Colors.h"
#include "help/RichText.h"

struct HelpTopic {
    std::string_view listText;
    std::string_view fileName;
};

// The topics of the whole program, in list order; the instruments' own topics follow them (the
// program's instrument registry adds them).
std::span<const HelpTopic> GeneralHelpTopics();

// The path of a list entry's topic file in the help folder; empty for an index outside `topics`.
std::string HelpTopicPath(const std::string& folder, std::span<const HelpTopic> topics, int index);

// What the text box shows in place of a topic whose file is damaged (refused by the reader):
// one paragraph naming the file and why.
RtfDocument DamagedTopicDocument(std::string_view fileName, const std::string& damage);

// The first folder that holds the Welcome topic, or the first one when none does (then every
// load fails quietly and the viewer stays empty).
std::string FindHelpFolder(const std::vector<std::string>& candidates);

// Where the topics may lie: installed beside the program's prefix (bin/../share/qm7104/help),
// beside the built program, then in the source tree.
std::vector<std::string> HelpFolderCandidates(const std::string& programFolder,
                                              const std::string& sourceFolder);

// Kept for the whole run, also while the viewer is closed.
struct HelpViewerFlags {
    int16_t topicsHidden = 0;
    int16_t whiteBackground = 0;
};

inline constexpr Color kHelpGreyGreen = 0xDDDDCB;

struct HelpRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const HelpRect&) const = default;
};

// The design state of the window.
struct HelpViewerView {
    HelpRect List1{100, 120, 2775, 7485};
    HelpRect rtb1{3000, 120, 9375, 7575};
    bool listVisible = true;
    std::string mnuShow = "Hide Topics";
    std::string mnuColor = "White Background";
    Color background = kHelpGreyGreen;  // of rtb1 and List1
};

inline constexpr std::string_view kHelpInsertionFont = "Times New Roman";
inline constexpr int kHelpInsertionPoints = 8;

class HelpViewer {
  public:
    HelpViewer(HelpViewerFlags& flags, HelpViewerView& view) : flags_(flags), view_(view) {}

    // The creation steps of the layout: white background, and the hidden list applied again.
    void Create(int outerWidth);
    void Resize(int outerWidth, int outerHeight);
    // "Hide Topics" / "Show Topics".
    void ToggleTopics(int outerWidth);
    // "White Background" / "Green Background".
    void ToggleBackground();

  private:
    void HideList(int outerWidth);
    void ShowList(int outerWidth);

    HelpViewerFlags& flags_;
    HelpViewerView& view_;
};
