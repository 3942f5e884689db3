// The names the file dialogs offer: the path chosen last, as a file of the dialog's own kind.
#include <gtest/gtest.h>

#include "platform/FileDialog.h"
#include "platform/Files.h"
#include "support/FakeFileDialog.h"
#include "support/FakeMessageBox.h"
#include "support/TempFolder.h"

namespace {

TEST(FileNames, TheLastPathIsOfferedWithTheDialogsExtension) {
    const char* odf = "Oscilloscope Data Files (*.odf)";
    const struct {
        const char* last;
        const char* filter;
        const char* offered;
    } cases[] = {
        {"/home/u/test1.csv", odf, "/home/u/test1.odf"},
        {"/home/u/shot1.PNG", "Sound files (*.wav *.flac)", "/home/u/shot1.wav"},
        {"/home/u/run.2026.log", "Comma separated (*.csv)", "/home/u/run.2026.csv"},
        // No extension to replace: a bare name, a hidden name, a point only in a folder's name.
        {"/home/u/trace", odf, "/home/u/trace"},
        {"/home/u/.hidden", odf, "/home/u/.hidden"},
        {"/home/u.v/trace", odf, "/home/u.v/trace"},
        // A filter of every file keeps the name.
        {"/home/u/test1.csv", "All files (*)", "/home/u/test1.csv"},
        {"", odf, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(OfferedPath(c.last, c.filter), c.offered) << c.last;
}

// A save writes the name typed plus its filter's extension when the typed name has none, and
// asks about replacing the file it writes, not the one typed.
TEST(FileNames, ASaveAddsTheChosenFiltersExtensionToANameWithoutOne) {
    TempFolder dir;
    const std::vector<std::string> filters = {"Sweeps (*.qmbode)", "All files (*)"};
    const struct {
        std::string typed;
        int filter;
        std::string written;
    } cases[] = {
        {dir.file("rc"), 0, dir.file("rc.qmbode")},
        {dir.file("rc.qmbode"), 0, dir.file("rc.qmbode")},
        {dir.file("rc.v2"), 0, dir.file("rc.v2")},             // an extension of the user's own
        {dir.file("rc"), 1, dir.file("rc")},                   // "All files": as typed
        {dir.file(".hidden"), 0, dir.file(".hidden.qmbode")},  // a leading point is no extension
    };
    for (const auto& c : cases) {
        FakeFileDialog dialog;
        FakeMessageBox messages;
        dialog.Choose(c.typed, c.filter);
        EXPECT_EQ(ChooseFileToWrite(dialog, messages, "Save", filters), c.written) << c.typed;
        EXPECT_TRUE(messages.asked.empty()) << c.typed;
    }

    // The file written is there: the question names it, and No writes nothing.
    WriteFileAtomically(dir.file("old.qmbode"), "kept");
    for (const bool replace : {false, true}) {
        FakeFileDialog dialog;
        FakeMessageBox messages;
        dialog.Choose(dir.file("old"));
        messages.answers.push_back(replace);
        const std::optional<std::string> written = ChooseFileToWrite(dialog, messages, "Save", filters);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_NE(messages.asked[0].text.find(dir.file("old.qmbode")), std::string::npos);
        EXPECT_EQ(written.has_value(), replace);
    }
    FakeFileDialog cancelled;
    FakeMessageBox messages;
    EXPECT_EQ(ChooseFileToWrite(cancelled, messages, "Save", filters), std::nullopt);
}

}  // namespace
