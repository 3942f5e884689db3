// The display data file's text form: what a file holds and how a reader takes other spellings.
#include "storage/DisplayFile.h"
#include "storage/WavFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both extremes of int16 are included, so the sign and the full width of each value are checked.
// The count line comes first, and every line, the last one too, ends in CR LF.
TEST(DisplayFile, WritesTheCountThenOneValuePerLineWithCrLf) {
    const int16_t values[] = {-112, 87, -96, 0, 32767, -32768};
    EXPECT_EQ(FormatDisplayFile(values, 6), "6\r\n-112\r\n87\r\n-96\r\n0\r\n32767\r\n-32768\r\n");
}

TEST(DisplayFile, ReadsOtherSeparatorsAndIgnoresValuesAfterTheCount) {
    // The first four values are split by a comma, a space, a tab and " ," in turn. The count line
    // ends in a bare LF and the rest in CR LF, so the reader has to accept all of these as
    // separators.
    std::string text = "240\n1, 2\t-3 ,4";
    // With i from 4 to 239 this appends 5 through 240, so values[4] is 5 and values[239] is 240,
    // giving exactly the 240 values the count promises.
    for (int i = 4; i < 240; ++i) text += "\r\n" + std::to_string(i + 1);
    // A 241st value follows the counted ones. It must be dropped rather than rejected, so the size
    // stays 240.
    text += "\r\n999\r\n";
    const DisplayFileContents c = ParseDisplayFile(text);
    ASSERT_TRUE(c.ok()) << c.error;
    ASSERT_EQ(c.values.size(), 240u);
    EXPECT_EQ(c.values[0], 1);
    EXPECT_EQ(c.values[2], -3);
    EXPECT_EQ(c.values[3], 4);
    EXPECT_EQ(c.values[239], 240);
}

TEST(WavFile, StereoPcmAt44100WithWholeFramesOnly) {
    const int16_t values[] = {1, -1, 0x1234, -32768, 7};
    const std::string wav = FormatWav(values, 5);  // the odd value is no whole frame
    const unsigned char expected[] = {
        'R', 'I', 'F', 'F', 44, 0, 0,    0,    'W', 'A', 'V',  'E',  'f',  'm',  't',  ' ', 16, 0,
        0,   0,   1,   0,   2,  0, 0x44, 0xAC, 0,   0,   0x10, 0xB1, 2,    0,    4,    0,   16, 0,
        'd', 'a', 't', 'a', 8,  0, 0,    0,    1,   0,   0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80};
    // The whole output is compared byte for byte with the expected table. Any change to the header
    // layout, to the byte order of the samples, or to how a trailing odd value is dropped fails
    // here.
    EXPECT_EQ(wav, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

}  // namespace
