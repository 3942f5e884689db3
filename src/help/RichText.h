#pragma once
// A reader of rich-text (RTF) files into a small document model of paragraphs and formatted runs,
// which the window turns into its own text document. It reads what common editors write for
// help text (fonts, sizes, bold, italic, underline, colours, alignment, indents, spacing, line
// breaks, tabs, bullets, Unicode, code-page and Symbol-font characters) and skips cleanly what it
// does not know (pictures, style sheets, document information, unknown destinations). Any input is
// safe: it never throws, never recurses, and caps nesting, text and table sizes. Plain C++; any
// thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Colors.h"

struct RtfCharFormat {
    std::string font;  // family name from the font table; empty: the reader's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<Color> color;       // none: the default text colour
    std::optional<Color> background;  // none: no highlight
    bool operator==(const RtfCharFormat&) const = default;
};

struct RtfRun {
    std::string text;  // UTF-8; "\t" for a tab, U+2028 for a line break inside the paragraph
    RtfCharFormat format;
};

enum class RtfAlign { Left, Center, Right, Justify };

struct RtfParagraph {
    RtfAlign align = RtfAlign::Left;
    // Twips.
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;  // negative for a hanging indent
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool bullet = false;  // an item of a bulleted list; the bullet itself is not in the runs
    std::vector<RtfRun> runs;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;
    // Empty when the document was read; otherwise why it is refused as damaged (then it has no
    // paragraphs).
    std::string damage;
};

// Limits that keep a damaged or hostile file from taking the program down. A help topic is a
// few kilobytes: a larger file, or one with more changes of format, is refused as damaged.
inline constexpr std::size_t kRtfMaxFileBytes = 1u << 20;
inline constexpr std::size_t kRtfMaxRuns = 20000;
inline constexpr int kRtfMaxDepth = 200;                     // deeper groups are skipped whole
inline constexpr std::size_t kRtfMaxTextBytes = 512u << 10;  // text beyond is dropped
inline constexpr std::size_t kRtfMaxParagraphs = 50000;      // later ones run on in the last

// Reads a rich-text document. Anything that is not RTF is read as RTF anyway (plain text comes
// out as text); a truncated file gives what came before the cut. Input over kRtfMaxFileBytes, or
// that makes more than kRtfMaxRuns runs, gives a damaged document.
RtfDocument ReadRtf(std::string_view bytes);

// Reads a rich-text file; nothing when the file cannot be opened or read.
std::optional<RtfDocument> ReadRtfFile(const std::string& path);

// The document's text: paragraphs joined by "\n", line breaks as "\n".
std::string PlainText(const RtfDocument& doc);
