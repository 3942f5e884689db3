// The rich-text reader: what editors write for help text, and damaged input.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "help/RichText.h"
#include "support/TempFolder.h"

namespace {

// Reads a saved editor file from the rtf folder under the test data directory as raw bytes, so the
// reader sees exactly what the editor wrote.
std::string Fixture(const std::string& name) {
    return TempFolder::ReadAll(std::string(QM_TEST_DATA_DIR) + "/rtf/" + name);
}

// The run holding the given text, or nullptr.
const RtfRun* RunWith(const RtfDocument& doc, const std::string& text) {
    // Walks paragraphs and runs in document order and returns the first run whose text contains
    // the given text, so a search key must hit its run before any later run that also holds it:
    // "bold " finds the first bold run before the later run that holds "bold again".
    for (const RtfParagraph& p : doc.paragraphs)
        for (const RtfRun& r : p.runs)
            if (r.text.find(text) != std::string::npos) return &r;
    return nullptr;
}

// Same walk as RunWith, but returns the paragraph that owns the first matching run.
const RtfParagraph* ParagraphWith(const RtfDocument& doc, const std::string& text) {
    for (const RtfParagraph& p : doc.paragraphs)
        for (const RtfRun& r : p.runs)
            if (r.text.find(text) != std::string::npos) return &p;
    return nullptr;
}

TEST(RichText, CharacterFormatsAndNestedGroupsRestoreThem) {
    // The default font comes from \deff0 through the font table, and text with no \fs has 24
    // half-points, as every case without its own size expects.
    const RtfDocument doc = ReadRtf(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
        "plain {\\b bold {\\i both {\\f1\\fs40 big}} bold again} "
        "\\ul under\\ul0  \\cf1 red\\cf0  {\\cf2\\highlight1 blue on red} after\\par}");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    EXPECT_EQ(PlainText(doc), "plain bold both big bold again under red blue on red after");

    struct Case {
        const char* text;
        const char* font;
        int halfPoints;
        bool bold, italic, underline;
        // An empty optional means no colour was set; \cf0 returns to that state rather than to
        // colour-table entry 0, which is empty in this table.
        std::optional<Color> color, background;
    };
    // Colour indices count from the leading empty table entry, and Color packs red in the low
    // byte: entry 1 (255, 0, 0) reads as 0x0000FF and entry 2 (0, 128, 255) as 0xFF8000, so
    // \highlight1 gives the red background.
    const Case cases[] = {
        {"plain", "Times New Roman", 24, false, false, false, {}, {}},
        {"bold ", "Times New Roman", 24, true, false, false, {}, {}},
        {"both", "Times New Roman", 24, true, true, false, {}, {}},
        {"big", "Arial", 40, true, true, false, {}, {}},
        {"bold again", "Times New Roman", 24, true, false, false, {}, {}},
        {"under", "Times New Roman", 24, false, false, true, {}, {}},
        {"red", "Times New Roman", 24, false, false, false, Color(0x0000FF), {}},
        {"blue on red", "Times New Roman", 24, false, false, false, Color(0xFF8000),
         Color(0x0000FF)},
        {"after", "Times New Roman", 24, false, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        const RtfRun* run = RunWith(doc, c.text);
        ASSERT_NE(run, nullptr) << c.text;
        EXPECT_EQ(run->format.font, c.font) << c.text;
        EXPECT_EQ(run->format.halfPoints, c.halfPoints) << c.text;
        EXPECT_EQ(run->format.bold, c.bold) << c.text;
        EXPECT_EQ(run->format.italic, c.italic) << c.text;
        EXPECT_EQ(run->format.underline, c.underline) << c.text;
        EXPECT_EQ(run->format.color, c.color) << c.text;
        EXPECT_EQ(run->format.background, c.background) << c.text;
    }
    // Neighbouring text in one format is one run.
    EXPECT_EQ(RunWith(doc, "after")->text, " after");
}

TEST(RichText, ParagraphsAlignmentIndentsAndBreaks) {
    const RtfDocument doc = ReadRtf(
        "{\\rtf1\\pard\\qc\\sb120\\sa240 Centre\\par"
        "\\qr Right\\par"
        "\\pard\\li720\\ri360\\fi-360\\qj Para one\\line two\\tab three\\par"
        "\\pard Left\\par}");
    // Four \par give four paragraphs; the closing brace of the document adds none.
    ASSERT_EQ(doc.paragraphs.size(), 4u);
    EXPECT_EQ(doc.paragraphs[0].align, RtfAlign::Center);
    EXPECT_EQ(doc.paragraphs[0].spaceBefore, 120);
    EXPECT_EQ(doc.paragraphs[0].spaceAfter, 240);
    // Paragraph properties last until \pard.
    EXPECT_EQ(doc.paragraphs[1].align, RtfAlign::Right);
    // The second paragraph had no \pard, so it keeps the centred paragraph's space after alongside
    // its own \qr.
    EXPECT_EQ(doc.paragraphs[1].spaceAfter, 240);
    const RtfParagraph& p = doc.paragraphs[2];
    EXPECT_EQ(p.align, RtfAlign::Justify);
    EXPECT_EQ(p.leftIndent, 720);
    EXPECT_EQ(p.rightIndent, 360);
    EXPECT_EQ(p.firstIndent, -360);
    // \pard also clears the space after, so the earlier 240 does not reach the third paragraph.
    EXPECT_EQ(p.spaceAfter, 0);
    ASSERT_EQ(p.runs.size(), 1u);
    // \line stays inside the paragraph as U+2028 and \tab as a tab, so the paragraph keeps one
    // run.
    EXPECT_EQ(p.runs[0].text, "Para one\u2028two\tthree");
    EXPECT_EQ(doc.paragraphs[3].align, RtfAlign::Left);
    EXPECT_EQ(doc.paragraphs[3].leftIndent, 0);
    // PlainText joins paragraphs with "\n", turns the U+2028 break into "\n" as well, and adds
    // nothing after the last paragraph.
    EXPECT_EQ(PlainText(doc), "Centre\nRight\nPara one\ntwo\tthree\nLeft");
}

TEST(RichText, UnicodeFallbacksAndCodePages) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1 Caf\\'e9}", "Caf\u00e9"},
        // Windows-1252, not Latin-1, when no code page is named.
        {"{\\rtf1 \\'80\\'93x\\'94}", "\u20ac\u201cx\u201d"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'e9}", "\u0439"},
        {"{\\rtf1\\ansi\\ansicpg1250 \\'b9}", "\u0105"},
        // A font's character set outranks the document's code page.
        {"{\\rtf1\\ansicpg1252{\\fonttbl{\\f1\\fcharset204 Cyr;}}\\f1 \\'e9}", "\u0439"},
        // One fallback character by default; \uc changes it, for its group only.
        {"{\\rtf1 a\\u8364?b}", "a\u20acb"},
        {"{\\rtf1 a\\u233\\'e9b}", "a\u00e9b"},
        {"{\\rtf1 \\uc2\\u8364 EUx}", "\u20acx"},
        {"{\\rtf1 \\uc0\\u8364\\u8364 x}", "\u20ac\u20acx"},
        {"{\\rtf1 {\\uc3 \\u8364 abc}\\u8364?d}", "\u20ac\u20acd"},
        // A group ends the fallback early.
        {"{\\rtf1 \\uc4\\u8364 a{b}c}", "\u20acbc"},
        // Negative numbers are the upper half; a surrogate pair makes one character.
        {"{\\rtf1 \\u-4064?}", "\uf020"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", "\U0001F600"},
        {"{\\rtf1 \\u55357?x}", "x"},  // a lone high surrogate vanishes
        {"{\\rtf1 a\\~b\\_c\\{d\\}e\\\\f\\-g}", "a\u00a0b\u2011c{d}e\\fg"},
        {"{\\rtf1 \\ldblquote q\\rdblquote\\emdash\\endash\\bullet}",
         "\u201cq\u201d\u2014\u2013\u2022"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainText(ReadRtf(c.rtf)), c.text) << c.rtf;
}

TEST(RichText, UnknownDestinationsAreSkipped) {
    const RtfDocument doc = ReadRtf(
        "{\\rtf1\\deff0{\\fonttbl{\\f0{\\*\\panose 0202}Times;}}"
        "{\\stylesheet{\\s1 Heading;}}{\\info{\\title Secret}{\\author Me}}"
        "{\\*\\unknown {nested {deeper}} text \\} still}"
        "A{\\pict\\pngblip 89504e47}"
        "B{\\*\\shppict{\\pict\\bin3 {}}}}C"
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"
        "{\\header Page}D}");
    // Only the field result survives: the \} inside the unknown group is text there and does not
    // close it, and \bin3 takes the three bytes "{}}" whole, so the next two braces close the
    // picture and shape groups and C is read as text.
    EXPECT_EQ(PlainText(doc), "ABClinkD");
    // The font name comes from its table entry even though a \panose group sits inside it; that
    // group is skipped, not taken into the name.
    EXPECT_EQ(RunWith(doc, "A")->format.font, "Times");
}

TEST(RichText, BulletsAsEditorsWriteThem) {
    for (const char* name : {"wordpad.rtf", "word.rtf", "libreoffice.rtf"}) {
        SCOPED_TRACE(name);
        // Each fixture writes its list differently, so the item text searched for differs by
        // editor.
        const RtfDocument doc = ReadRtf(Fixture(name));
        const RtfParagraph* item =
            ParagraphWith(doc, std::string(name) == "wordpad.rtf" ? "First item"
                               : std::string(name) == "word.rtf"  ? "One"
                                                                  : "Item");
        ASSERT_NE(item, nullptr);
        // Wrapping the one paragraph in a document of its own lets PlainText show only its text;
        // the search is for a tab or either of two UTF-8 lead bytes of non-ASCII characters, so
        // neither the bullet's glyph nor its tab remains.
        EXPECT_TRUE(item->bullet);
        // The bullet and its tab are not text.
        EXPECT_EQ(PlainText(RtfDocument{{*item}, {}}).find_first_of("\t\xe2\xc2"),
                  std::string::npos);
    }
    // A numbered item keeps its number as text.
    const RtfDocument numbered = ReadRtf("{\\rtf1{\\listtext 1.\\tab}One\\par}");
    // \listtext is kept as text here, unlike a bullet's marker, so the paragraph is not flagged as
    // a bullet.
    EXPECT_FALSE(numbered.paragraphs[0].bullet);
    EXPECT_EQ(PlainText(numbered), "1.\tOne");
}

TEST(RichText, EditorFixtures) {
    const RtfDocument wordpad = ReadRtf(Fixture("wordpad.rtf"));
    EXPECT_EQ(PlainText(wordpad),
              "Title\nPlain italic under red blue on red.\nFirst item\nSecond item\nCaf\u00e9");
    EXPECT_EQ(wordpad.paragraphs[0].align, RtfAlign::Center);
    EXPECT_TRUE(RunWith(wordpad, "Title")->format.bold);
    EXPECT_EQ(RunWith(wordpad, "Title")->format.halfPoints, 32);
    // With red in the low byte, 0xFF0000 is pure blue, the colour the fixture gives its "blue on
    // red" words.
    EXPECT_EQ(RunWith(wordpad, "blue on red")->format.color, Color(0xFF0000));
    EXPECT_EQ(wordpad.paragraphs[2].firstIndent, -360);
    EXPECT_EQ(wordpad.paragraphs[2].leftIndent, 720);
    EXPECT_TRUE(wordpad.paragraphs[3].bullet);

    const RtfDocument word = ReadRtf(Fixture("word.rtf"));
    EXPECT_EQ(PlainText(word), "Right aligned\nOne\nEnds here.");
    EXPECT_EQ(word.paragraphs[0].align, RtfAlign::Right);
    EXPECT_EQ(RunWith(word, "Right")->format.font, "Calibri");
    EXPECT_EQ(RunWith(word, "Right")->format.color, Color(0xFF0000));
    EXPECT_EQ(word.paragraphs[2].align, RtfAlign::Justify);

    const RtfDocument office = ReadRtf(Fixture("libreoffice.rtf"));
    EXPECT_EQ(PlainText(office), "Arrow \u2192 and snowman \u2603 and \u20ac done.\nItem");
    EXPECT_EQ(RunWith(office, "Arrow")->format.font, "Liberation Sans");
    // The indent is kept as the number in the file, 709, with no rounding.
    EXPECT_EQ(office.paragraphs[1].leftIndent, 709);
}

TEST(RichText, DamagedInputGivesWhatCameBefore) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1 {\\b Cut her", "Cut her"},      // truncated in a group
        {"{\\rtf1 Cut\\'e", "Cut"},               // in a hex escape
        {"{\\rtf1 Cut\\", "Cut"},                 // after a backslash
        {"{\\rtf1 Cut\\u8364", "Cut\u20ac"},      // before the fallback
        {"{\\rtf1 Cut{\\*\\unknown abc", "Cut"},  // in a skipped destination
        {"{\\rtf1 A\\bin99999999 xyz}", "A"},     // binary data past the end
        {"{\\rtf1 A}} B}}}\\b  C}", "A B C"},     // stray closing braces
        {"{\\rtf1 A{\\b B{\\i C", "ABC"},         // groups never closed
        {"{\\rtf1 \\fs999999999999 \\li-99999999999 big}", "big"},
        {"{\\rtf1 \\verylongcontrolwordthatgoesonandonandonforever A}", "A"},
        {"Just plain text.", "Just plain text."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainText(ReadRtf(c.rtf)), c.text) << c.rtf;
    // Groups left open keep their formats to the end, so C is italic as well as bold.
    EXPECT_EQ(RunWith(ReadRtf("{\\rtf1 A{\\b B{\\i C"), "C")->format.italic, true);
    const RtfDocument huge = ReadRtf("{\\rtf1 \\fs999999999999 \\li-99999999999 big\\par}");
    // Out-of-range numbers are bounded rather than overflowed; only the limits 400 and -31680 are
    // checked, not the exact value kept.
    EXPECT_LE(huge.paragraphs[0].runs[0].format.halfPoints, 400);
    EXPECT_GE(huge.paragraphs[0].leftIndent, -31680);
}

TEST(RichText, DeepNestingIsCappedNotFollowed) {
    const int depth = 10000;
    std::string rtf = "{\\rtf1 before";
    for (int i = 0; i < depth; ++i) rtf += "{\\b x";
    for (int i = 0; i < depth; ++i) rtf += "}";
    rtf += " after\\par}";
    // The document's own group takes one level of the cap, so of the 10000 nested groups only
    // kRtfMaxDepth - 1 keep their x, and reading resumes normally once the braces balance.
    const RtfDocument doc = ReadRtf(rtf);
    const std::string text = PlainText(doc);
    EXPECT_EQ(text.substr(0, 6), "before");
    EXPECT_EQ(text.substr(text.size() - 6), " after");
    // The groups deeper than the cap are dropped whole.
    EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), kRtfMaxDepth - 1);
    // The dropped groups still close, so "after" is back in the document's plain format.
    EXPECT_FALSE(RunWith(doc, "after")->format.bold);

    // Unclosed, it still ends.
    EXPECT_EQ(PlainText(ReadRtf(std::string(depth, '{') + "x")), "");
}

TEST(RichText, ParagraphsAndTextAreCapped) {
    // Empty paragraphs: ones with text are held by the cap on runs first.
    std::string many = "{\\rtf1 ";
    // Each \par before the x adds an empty paragraph; those past kRtfMaxParagraphs are dropped
    // quietly with no damage, unlike the run and file-size caps tested below.
    for (std::size_t i = 0; i < kRtfMaxParagraphs + 1000; ++i) many += "\\par ";
    const RtfDocument paragraphs = ReadRtf(many + "x}");
    EXPECT_EQ(paragraphs.damage, "");
    EXPECT_EQ(paragraphs.paragraphs.size(), kRtfMaxParagraphs);

    const RtfDocument text = ReadRtf("{\\rtf1 " + std::string(kRtfMaxTextBytes + 1000, 'a') + "}");
    // Text beyond kRtfMaxTextBytes is cut, leaving exactly the cap.
    EXPECT_EQ(PlainText(text).size(), kRtfMaxTextBytes);
}

TEST(RichText, BinaryDataIsSkippedByItsExactCount) {
    // \bin counts its bytes after the single space that ends the word: in "\bin1  B" the second
    // space is the byte, in "\bin2 {}B" the braces are data and open no group, and in the skipped
    // group the byte is "}", so the following brace closes that group.
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1 A\\bin1  B}", "AB"},  // the space after the word ends it; the next is the byte
        {"{\\rtf1 A\\bin2 {}B}", "AB"},
        {"{\\rtf1 A\\bin0 B}", "AB"},
        {"{\\rtf1 A{\\*\\unknown \\bin1 }}B}", "AB"},  // in a skipped group too
    };
    for (const auto& c : cases) EXPECT_EQ(PlainText(ReadRtf(c.rtf)), c.text) << c.rtf;
}

TEST(RichText, SymbolFontBytesAreItsCharacters) {
    // Font 2 is named symbol in lower case with character set 0, yet the case below reads it the
    // same way as font 1.
    const std::string table =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\fcharset0 "
        "symbol;}{\\f3\\fcharset2 Wingdings;}}";
    const struct {
        std::string rtf;
        const char* text;
    } cases[] = {
        {table + "\\f0 10 k{\\f1\\'57}, 5 {\\f1 m}s}", "10 k\u03a9, 5 \u03bcs"},
        {table + "{\\f1 abgdpW} x}", "\u03b1\u03b2\u03b3\u03b4\u03c0\u03a9 x"},
        {table + "\\f1 \\'b1\\'b0\\'ae\\'ac\\'ad\\'af\\'ab\\'de\\'b7\\'a3\\'b3\\'b9\\'a5}",
         "\u00b1\u00b0\u2192\u2190\u2191\u2193\u2194\u21d2\u2022\u2264\u2265\u2260\u221e"},
        // Whatever character set the table gives it, and as the private-use character editors
        // write for it.
        {table + "\\f2 W\\f1\\u61527?}", "\u03a9\u03a9"},
        // Other fonts keep their text: W in Arial, the Wingdings bullet.
        {table + "\\f0 W\\f3\\'b7}", "W\u2022"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainText(ReadRtf(c.rtf)), c.text) << c.rtf;
}

TEST(RichText, AFileOverTheSizeCapOrWithTooManyRunsIsDamaged) {
    // "{\rtf1 " is 7 bytes and the closing brace 1, so subtracting 8 makes the whole string
    // exactly kRtfMaxFileBytes long.
    const std::string atCap = "{\\rtf1 " + std::string(kRtfMaxFileBytes - 8, 'a') + "}";
    ASSERT_EQ(atCap.size(), kRtfMaxFileBytes);
    EXPECT_EQ(ReadRtf(atCap).damage, "");
    // One byte over the cap keeps no text at all: the document carries only the damage message.
    const RtfDocument over = ReadRtf(atCap + " ");
    EXPECT_EQ(over.damage, "it is larger than 1 MiB");
    EXPECT_TRUE(over.paragraphs.empty());

    TempFolder dir;
    TempFolder::WriteAll(dir.file("big.rtf"), atCap + "  ");
    // Reading from a file applies the same cap and still returns a document carrying the damage;
    // only a missing file gives no value.
    const std::optional<RtfDocument> file = ReadRtfFile(dir.file("big.rtf"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->damage, "it is larger than 1 MiB");

    // Alternating formats: every character a run of its own.
    auto alternating = [](std::size_t runs) {
        std::string rtf = "{\\rtf1 ";
        // Even i writes "\b a" and odd i "\b0 a", so each letter's format differs from its
        // neighbour's and none merge: n steps make n runs.
        for (std::size_t i = 0; i < runs; ++i) rtf += i % 2 ? "\\b0 a" : "\\b a";
        return rtf + "}";
    };
    const RtfDocument most = ReadRtf(alternating(kRtfMaxRuns));
    EXPECT_EQ(most.damage, "");
    EXPECT_EQ(most.paragraphs[0].runs.size(), kRtfMaxRuns);
    // One run past kRtfMaxRuns rejects the whole document, not just the excess runs.
    const RtfDocument tooMany = ReadRtf(alternating(kRtfMaxRuns + 1));
    EXPECT_EQ(tooMany.damage, "it changes its format more than 20000 times");
    EXPECT_TRUE(tooMany.paragraphs.empty());
}

TEST(RichText, MissingFileGivesNothing) {
    EXPECT_FALSE(ReadRtfFile("/nonexistent/qm7104/Welcome.rtf").has_value());
    const std::optional<RtfDocument> doc =
        ReadRtfFile(std::string(QM_TEST_DATA_DIR) + "/rtf/word.rtf");
    ASSERT_TRUE(doc.has_value());
    // Read from disk, the fixture gives the same three paragraphs that reading word.rtf as a
    // string shows above.
    EXPECT_EQ(doc->paragraphs.size(), 3u);
}

}  // namespace
