// The names the file dialogs offer: the path chosen last, as a file of the dialog's own kind.
#include <gtest/gtest.h>

#include "platform/FileDialog.h"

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

}  // namespace
