/*
 * Lists the general help topics, finds the folder that holds their files, and keeps the topic
 * viewer's layout: the text box beside the topic list, or across the window when the list is
 * hidden. The flags decide which layout Resize lays out again, so a toggle changes its flag before
 * laying out, and each menu caption names the action it would take next.
 */
#include "help/HelpViewer.h"

#include <array>
#include <filesystem>

namespace {

// Topic 0's file is the one FindHelpFolder looks for to recognise a help folder.
constexpr std::array<HelpTopic, 5> kTopics = {{
    {" Welcome", "Welcome.rtf"},
    {" Operating the QM-7104", "OpHelp.rtf"},
    {" Soundcard Interfaces", "InterfaceHelp.rtf"},
    {" Data Logging Help", "LogHelp.rtf"},
    {" Measurements and Remote Control", "RemoteHelp.rtf"},
}};

// A size below zero (a window made very small) is not applied: the control keeps its size.
void SetIfNotNegative(int& field, int value) {
    if (value >= 0) field = value;
}

}  // namespace

std::span<const HelpTopic> GeneralHelpTopics() {
    return kTopics;
}

std::string HelpTopicPath(const std::string& folder, std::span<const HelpTopic> topics, int index) {
    // An index outside the list gives an empty path rather than an error.
    if (index < 0 || index >= int(topics.size())) return {};
    return (std::filesystem::path(folder) / topics[size_t(index)].fileName).string();
}

RtfDocument DamagedTopicDocument(std::string_view fileName, const std::string& damage) {
    RtfDocument doc;
    RtfParagraph paragraph;
    paragraph.runs.push_back({"The help topic " + std::string(fileName) +
                                  " cannot be shown: the file is damaged (" + damage + ").",
                              RtfCharFormat{}});
    doc.paragraphs.push_back(std::move(paragraph));
    return doc;
}

std::string FindHelpFolder(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates) {
        std::error_code ec;
        // The error_code form turns an unreadable folder into a miss instead of an exception, and
        // empty candidates are skipped so the bare relative "Welcome.rtf" is not tried in the
        // working directory.
        if (!folder.empty() && std::filesystem::is_regular_file(HelpTopicPath(folder, kTopics, 0), ec))
            return folder;
    }
    // With no folder holding the topics, the first candidate is still returned; with no
    // candidates, an empty string.
    return candidates.empty() ? std::string() : candidates.front();
}

std::vector<std::string> HelpFolderCandidates(const std::string& programFolder,
                                              const std::string& sourceFolder) {
    const std::filesystem::path program(programFolder);
    std::vector<std::string> folders = {
        (program.parent_path() / "share" / "qm7104" / "help").lexically_normal().string(),
        (program / "help").string(),
    };
    if (!sourceFolder.empty()) folders.push_back(sourceFolder);
    return folders;
}

void HelpViewer::Create(int outerWidth) {
    view_.background = kWhite;
    if (flags_.topicsHidden == 1) HideList(outerWidth);
}

void HelpViewer::HideList(int outerWidth) {
    view_.listVisible = false;
    view_.rtb1.left = 0;
    SetIfNotNegative(view_.rtb1.width, outerWidth - 180);
    view_.mnuShow = "Show Topics";
}

void HelpViewer::ShowList(int outerWidth) {
    view_.listVisible = true;
    // The text box starts 100 past the list's right edge: a list at 120, 2500 wide, puts it at
    // 2720, and an outer width of 9000 leaves it 9000 - 2720 - 180 = 6100 wide.
    view_.rtb1.left = view_.List1.left + view_.List1.width + 100;
    SetIfNotNegative(view_.rtb1.width, outerWidth - view_.rtb1.left - 180);
    view_.mnuShow = "Hide Topics";
}

// Repeats the layout of HideList or ShowList without touching visibility or the menu caption; both
// controls get the window's height less 900.
void HelpViewer::Resize(int outerWidth, int outerHeight) {
    if (flags_.topicsHidden == 1) {
        view_.rtb1.left = 0;
        SetIfNotNegative(view_.rtb1.width, outerWidth - 180);
    } else {
        view_.rtb1.left = view_.List1.left + view_.List1.width + 100;
        SetIfNotNegative(view_.rtb1.width, outerWidth - view_.rtb1.left - 180);
    }
    SetIfNotNegative(view_.rtb1.height, outerHeight - 900);
    SetIfNotNegative(view_.List1.height, outerHeight - 900);
}

void HelpViewer::ToggleTopics(int outerWidth) {
    if (flags_.topicsHidden == 0) {
        flags_.topicsHidden = 1;
        HideList(outerWidth);
    } else {
        flags_.topicsHidden = 0;
        ShowList(outerWidth);
    }
}

void HelpViewer::ToggleBackground() {
    if (flags_.whiteBackground == 0) {
        flags_.whiteBackground = 1;
        view_.mnuColor = "Green Background";
        view_.background = kWhite;
    } else {
        flags_.whiteBackground = 0;
        view_.mnuColor = "White Background";
        view_.background = kHelpGreyGreen;
    }
}
