/*
 * Reads an RTF help topic in one pass into paragraphs of formatted runs, and flattens a result
 * back to plain text. Reader pushes its State at each opening brace and restores it at the closing
 * one, so formatting and destinations end with their group. The font and colour tables fill maps
 * that later text looks up by number. Decoded characters wait as UTF-8 in pending_ until a control
 * word, group edge or paragraph end flushes them into a run. Size, run and paragraph limits either
 * cut text off or refuse the document, which then keeps only its damage reason.
 */
#include "help/RichText.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "core/Names.h"
#include "help/CodePages.h"
#include "platform/Files.h"

namespace {

// Limits on tables, names and words, and on sizes in half points and twips (1440 per inch); values
// past them are clamped, dropped or ignored, as each use below shows.
constexpr std::size_t kMaxFonts = 4096;
constexpr std::size_t kMaxColors = 4096;
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kMaxWordLetters = 32;
constexpr int kMaxUnicodeSkip = 16;
constexpr int kMaxHalfPoints = 400;
constexpr int kMaxIndent = 31680;  // 22 inches

// Surrogate halves are not characters on their own, so they become U+FFFD, as does anything past
// U+10FFFF through the last branch. Example: U+2028 takes the three-byte branch and gives E2 80
// A8, the three bytes EndParagraph counts for it.
void AppendUtf8(std::string& out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        AppendUtf8(out, 0xFFFD);
    }
}

// Symbol and Wingdings fonts (character set 2) put their bullets on these bytes.
char32_t DecodeSymbolByte(unsigned char byte) {
    switch (byte) {
        case 0xB7:
            return 0x2022;  // Symbol: bullet
        case 0xA7:
            return 0x25AA;  // Wingdings: small square
        case 0x6C:
            return 0x25CF;  // Wingdings: black circle
        case 0x6E:
            return 0x25A0;  // Wingdings: black square
        case 0xD8:
            return 0x27A2;  // Wingdings: arrowhead
        case 0xFC:
            return 0x2713;  // Wingdings: check mark
        default:
            return byte;
    }
}

// What editors put in front of a bulleted item, in the text they write for older readers.
bool IsBulletText(std::string_view text) {
    // The text is trimmed of spaces and tabs and must then equal one entry whole, so " o " is a
    // bullet while "1." is not.
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    static constexpr std::array<std::string_view, 14> kBullets = {
        "\u2022", "\u00B7", "\uF0B7", "\u25AA", "\u25CF", "\u25A0", "\u25E6",
        "\u25CB", "\u27A2", "\u2013", "\u2043", "-",      "o",      "*"};
    return std::find(kBullets.begin(), kBullets.end(), t) != kBullets.end();
}

// Destinations whose content is not text of the document.
bool IsSkippedDestination(std::string_view w) {
    // Matched as whole words; Word skips the group of any of these, and of any starred word it
    // does not read.
    static constexpr std::array<std::string_view, 44> kSkipped = {
        "stylesheet", "info",      "pict",      "object",     "objdata",   "objclass",
        "header",     "headerl",   "headerr",   "headerf",    "footer",    "footerl",
        "footerr",    "footerf",   "footnote",  "annotation", "atnid",     "atnauthor",
        "nonshppict", "shp",       "shpinst",   "xe",         "tc",        "txe",
        "fldinst",    "datafield", "template",  "docvar",     "listtable", "listoverridetable",
        "revtbl",     "rsidtbl",   "filetbl",   "pgdsctbl",   "themedata", "latentstyles",
        "datastore",  "generator", "userprops", "xmlnstbl",   "pn",        "pntxta",
        "pntxtb",     "pnseclvl"};
    return std::find(kSkipped.begin(), kSkipped.end(), w) != kSkipped.end();
}

// Where Emit sends a character: the document's text, the pending bullet text, or the font or
// colour table being read.
enum class Dest { Text, FontTable, ColorTable, ListText };

// The paragraph's layout in twips, copied into the paragraph being built whenever text is flushed
// or the paragraph ends.
struct ParaProps {
    RtfAlign align = RtfAlign::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};

// Font and colour indexes are looked up only in Format; halfPoints 24 is 12 points.
struct CharProps {
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = -1;  // an index of the colour table; -1 for none
    int background = -1;
};

struct State {
    Dest dest = Dest::Text;
    bool opensListText = false;  // this group began a bullet's text
    CharProps chars;
    ParaProps para;
    int uc = 1;
};

struct Font {
    std::string name;
    int charset = -1;
    bool symbol = false;  // the Symbol font, with its own encoding
};

bool IsSymbolFontName(std::string_view name) {
    return EqualNoCase(name, "symbol");
}

// in_ is only a view, so the bytes must outlive the Reader; Read moves doc_ out as its result.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}

    RtfDocument Read() {
        while (pos_ < in_.size() && doc_.damage.empty()) {
            const unsigned char c = static_cast<unsigned char>(in_[pos_++]);
            switch (c) {
                case '{':
                    OpenGroup();
                    break;
                case '}':
                    CloseGroup();
                    break;
                case '\\':
                    Control();
                    break;
                case '\r':
                case '\n':
                    break;
                case '\t':
                    if (!SkippingFallback()) Emit(U'\t');
                    break;
                default:
                    if (c < 0x20) break;
                    if (SkippingFallback()) break;
                    // The Symbol font puts Greek letters on plain ASCII bytes too.
                    Emit(c < 0x80 && !InSymbolFont() ? char32_t(c) : DecodeByte(c));
                    break;
            }
        }
        Flush();
        // Trailing text without a final \par still forms a paragraph; passing true lets it through
        // even when the paragraph cap is reached.
        if (!current_.runs.empty()) EndParagraph(true);
        // A refused document keeps only its damage, so the caller never shows part of one.
        if (!doc_.damage.empty()) doc_.paragraphs.clear();
        return std::move(doc_);
    }

    // Gives up on the document: it is not one a help topic can be.
    void Refuse(std::string why) {
        // The first reason wins; pos_ at the end stops Read's loop and any skip in progress.
        if (doc_.damage.empty()) doc_.damage = std::move(why);
        pos_ = in_.size();
    }

  private:
    // --- Groups -------------------------------------------------------------------------------

    void OpenGroup() {
        // Text before the brace is flushed first so it keeps the outer group's format; a group
        // also ends any Unicode fallback and any pending \*.
        Flush();
        fallbackLeft_ = 0;
        starred_ = false;
        // At the depth cap the group is skipped whole and nothing is pushed; SkipRestOfGroup eats
        // its closing brace, so no pop follows and the stack never grows past kRtfMaxDepth.
        if (stack_.size() >= std::size_t(kRtfMaxDepth)) {
            SkipRestOfGroup();
            return;
        }
        stack_.push_back(state_);
        state_.opensListText = false;
    }

    void CloseGroup() {
        Flush();
        fallbackLeft_ = 0;
        starred_ = false;
        // A last font entry written without its semicolon is still committed, and bullet text is
        // judged while the list group's formatting is still current.
        if (state_.dest == Dest::FontTable) CommitFont();
        if (state_.opensListText) FinishListText();
        if (stack_.empty()) return;  // a stray closing brace
        state_ = stack_.back();
        stack_.pop_back();
    }

    // Skips to the brace that closes the group being read (already opened), minding escaped
    // braces and binary data, and leaves the state as before the group.
    void SkipRestOfGroup() {
        // Counts nested braces from one, the group already open, until the count returns to zero;
        // at the end of the input it simply stops.
        int depth = 1;
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth == 0) return;
            } else if (c == '\\' && pos_ < in_.size()) {
                // \binN hides raw bytes that may contain braces; a digit or minus must follow, so
                // that a longer word beginning with those letters is not taken for it.
                if (in_.compare(pos_, 3, "bin") == 0 && pos_ + 3 < in_.size() &&
                    (IsDigit(in_[pos_ + 3]) || in_[pos_ + 3] == '-')) {
                    pos_ += 3;
                    const long long count = ReadNumber();
                    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the word's delimiter
                    SkipBinary(count);
                } else {
                    ++pos_;  // the escaped character, which may be a brace
                }
            }
        }
    }

    // Leaves a destination that is not read: the group's rest is skipped and its state dropped.
    void SkipDestination() {
        // Called after the group's opening brace pushed a State, so popping here restores the
        // state from before that brace.
        SkipRestOfGroup();
        if (!stack_.empty()) {
            state_ = stack_.back();
            stack_.pop_back();
        }
    }

    // --- Control words and symbols ------------------------------------------------------------

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // An optional sign and digits; a value beyond the 32-bit range is held at its edge.
    long long ReadNumber() {
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        long long value = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            // Digits stop adding once the value reaches the 32-bit maximum, so long input cannot
            // overflow. Example: 99999999999 gives 2147483647, and its negative gives -2147483647.
            if (value < 0x7FFFFFFF) value = value * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        value = std::min<long long>(value, 0x7FFFFFFF);
        return negative ? -value : value;
    }

    // The `count` bytes after \binN and its delimiter, which is already passed.
    void SkipBinary(long long count) {
        // A negative or zero count skips nothing, and no count skips past the end of the input.
        const std::size_t n = count > 0 ? std::size_t(count) : 0;
        pos_ += std::min(n, in_.size() - pos_);
    }

    void Control() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
        std::string_view word = in_.substr(start, pos_ - start);
        if (word.size() > kMaxWordLetters) word = {};  // no word of ours is that long
        bool hasParam = false;
        long long param = 0;
        if (pos_ < in_.size() && (IsDigit(in_[pos_]) || in_[pos_] == '-')) {
            hasParam = true;
            param = ReadNumber();
        }
        // One space after a word belongs to it and is not text; a second space is.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        // \bin is handled before the fallback count, so its bytes are skipped even during a
        // fallback.
        if (word == "bin") {
            SkipBinary(param);
            return;
        }
        Flush();
        // A control word during a fallback counts as one of the skipped characters and has no
        // effect.
        if (SkippingFallback()) return;
        Word(word, hasParam, int(param));
    }

    void Symbol(char c) {
        switch (c) {
            case '\'': {
                const int byte = ReadHex();
                // The hex digits are read first, so they are consumed even when the byte is a
                // skipped fallback character.
                if (SkippingFallback() || byte < 0) return;
                Emit(DecodeByte(static_cast<unsigned char>(byte)));
                return;
            }
            case '*':
                starred_ = true;
                return;
            default:
                break;
        }
        Flush();
        if (SkippingFallback()) return;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                Emit(char32_t(static_cast<unsigned char>(c)));
                break;
            case '~':
                Emit(0x00A0);
                break;
            case '_':
                Emit(0x2011);
                break;
            case '\r':
            case '\n':
                Paragraph();
                break;
            default:
                break;  // \- optional hyphen, \| \: index marks
        }
    }

    // Two hex digits of \'hh; -1 when they are not there (a cut file).
    int ReadHex() {
        // Example: \'e9 gives 14 × 16 + 9 = 233. A bad second digit leaves the first one consumed.
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            if (pos_ >= in_.size()) return -1;
            const char h = in_[pos_];
            int d;
            if (h >= '0' && h <= '9')
                d = h - '0';
            else if (h >= 'a' && h <= 'f')
                d = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                d = h - 'A' + 10;
            else
                return -1;
            ++pos_;
            value = value * 16 + d;
        }
        return value;
    }

    static int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

    void Word(std::string_view w, bool hasParam, int param) {
        // Taken and cleared at once, so \* affects only this word.
        const bool starred = starred_;
        starred_ = false;
        // A toggle without a number turns on: \b is bold, \b0 ends it.
        const int on = hasParam ? param : 1;

        // Destinations.
        if (w == "fonttbl") {
            state_.dest = Dest::FontTable;
            fontNumber_ = -1;
            fontName_.clear();
            return;
        }
        if (w == "colortbl") {
            state_.dest = Dest::ColorTable;
            ResetColorEntry();
            return;
        }
        // These come before the starred check, so they are read even after \*; the bullet text is
        // collected apart and judged when its group closes.
        if (w == "pntext" || w == "listtext") {
            state_.dest = Dest::ListText;
            state_.opensListText = true;
            listText_.clear();
            return;
        }
        if (starred || IsSkippedDestination(w)) {
            SkipDestination();
            return;
        }

        CharProps& ch = state_.chars;
        ParaProps& pa = state_.para;
        // Inside the font and colour tables only their own words count; formatting words are
        // ignored there.
        switch (state_.dest) {
            case Dest::FontTable:
                if (w == "f") {
                    CommitFont();
                    fontNumber_ = param;
                } else if (w == "fcharset") {
                    fontCharset_ = param;
                }
                return;
            case Dest::ColorTable:
                // Each channel is held to 0 to 255; an entry counts as set once any channel word
                // appears.
                if (w == "red") color_[0] = Clamp(param, 0, 255);
                if (w == "green") color_[1] = Clamp(param, 0, 255);
                if (w == "blue") color_[2] = Clamp(param, 0, 255);
                if (w == "red" || w == "green" || w == "blue") colorSet_ = true;
                return;
            case Dest::Text:
            case Dest::ListText:
                break;
        }

        // Document.
        if (w == "ansicpg") {
            if (param > 0) codePage_ = param;
        } else if (w == "ansi") {
            codePage_ = 1252;
        } else if (w == "deff") {
            defaultFont_ = param;
            ch.font = param;
        } else if (w == "uc") {
            state_.uc = Clamp(param, 0, kMaxUnicodeSkip);
        } else if (w == "u") {
            Unicode(param);
        }
        // Characters.
        else if (w == "plain") {
            ch = CharProps{};
            ch.font = defaultFont_;
        } else if (w == "f") {
            ch.font = param;
        } else if (w == "fs") {
            // A bare \fs goes back to 24 half points; other values are held to 2 to 400, that is 1
            // to 200 points.
            ch.halfPoints = Clamp(hasParam ? param : 24, 2, kMaxHalfPoints);
        } else if (w == "b") {
            ch.bold = on != 0;
        } else if (w == "i") {
            ch.italic = on != 0;
        } else if (w == "ulnone") {
            ch.underline = false;
        } else if (w.starts_with("ul") && w != "ulc") {
            ch.underline = on != 0;
        } else if (w == "cf") {
            ch.color = param;
        } else if (w == "cb" || w == "chcbpat") {
            ch.background = param;
        } else if (w == "highlight") {
            ch.background = param > 0 ? param : -1;  // \highlight0 ends a highlight
        }
        // Paragraphs.
        else if (w == "pard") {
            pa = ParaProps{};
        } else if (w == "ql") {
            pa.align = RtfAlign::Left;
        } else if (w == "qc") {
            pa.align = RtfAlign::Center;
        } else if (w == "qr") {
            pa.align = RtfAlign::Right;
        } else if (w == "qj") {
            pa.align = RtfAlign::Justify;
        } else if (w == "li" || w == "lin") {
            pa.leftIndent = Clamp(param, -kMaxIndent, kMaxIndent);
        } else if (w == "ri" || w == "rin") {
            pa.rightIndent = Clamp(param, -kMaxIndent, kMaxIndent);
        } else if (w == "fi") {
            pa.firstIndent = Clamp(param, -kMaxIndent, kMaxIndent);
        } else if (w == "sb") {
            pa.spaceBefore = Clamp(param, 0, kMaxIndent);
        } else if (w == "sa") {
            pa.spaceAfter = Clamp(param, 0, kMaxIndent);
        } else if (w == "par" || w == "row" || w == "page" || w == "sect") {
            Paragraph();
        }
        // Special characters.
        else if (w == "line") {
            // U+2028 keeps the break inside the paragraph; PlainText turns it into a newline.
            Emit(0x2028);
        } else if (w == "tab" || w == "cell") {
            Emit(U'\t');
        } else if (w == "emdash") {
            Emit(0x2014);
        } else if (w == "endash") {
            Emit(0x2013);
        } else if (w == "bullet") {
            Emit(0x2022);
        } else if (w == "lquote") {
            Emit(0x2018);
        } else if (w == "rquote") {
            Emit(0x2019);
        } else if (w == "ldblquote") {
            Emit(0x201C);
        } else if (w == "rdblquote") {
            Emit(0x201D);
        } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
            Emit(U' ');
        }
    }

    void Unicode(int param) {
        // Written as a signed 16-bit number: -4064 stands for 61472.
        char32_t c = param < 0 ? char32_t(param + 65536) : char32_t(param);
        if (param < -32768 || c > 0x10FFFF) c = 0xFFFD;
        if (c >= 0xD800 && c <= 0xDBFF) {
            highSurrogate_ = c;
        } else {
            if (c >= 0xDC00 && c <= 0xDFFF && highSurrogate_ != 0)
                c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
            highSurrogate_ = 0;
            // Editors write a Symbol-font character as the private-use U+F000 plus its byte.
            if (c >= 0xF020 && c <= 0xF0FF && InSymbolFont())
                c = DecodeSymbolFontByte(static_cast<unsigned char>(c - 0xF000));
            Emit(c);
        }
        fallbackLeft_ = state_.uc;
    }

    // After \uN the next uc characters are the fallback for older readers; a control word counts
    // as one, a group ends the fallback.
    bool SkippingFallback() {
        // Each call uses up one fallback character, so each character or word must ask exactly
        // once.
        if (fallbackLeft_ <= 0) return false;
        --fallbackLeft_;
        return true;
    }

    // --- Text ---------------------------------------------------------------------------------

    bool InSymbolFont() const {
        auto it = fonts_.find(state_.chars.font);
        return state_.dest != Dest::FontTable && it != fonts_.end() && it->second.symbol;
    }

    char32_t DecodeByte(unsigned char byte) const {
        // Uses the current font's charset, or the \fcharset of the font table entry being read.
        // The Symbol font wins first, then charset 2, then the code page that CodePageOfCharset
        // picks from the charset and the document's page.
        int charset = -1;
        if (auto it = fonts_.find(state_.chars.font); it != fonts_.end())
            charset = it->second.charset;
        if (state_.dest == Dest::FontTable) charset = fontCharset_;
        if (InSymbolFont()) return DecodeSymbolFontByte(byte);
        if (charset == 2) return DecodeSymbolByte(byte);
        return DecodeCodePageByte(CodePageOfCharset(charset, codePage_), byte);
    }

    void Emit(char32_t c) {
        switch (state_.dest) {
            case Dest::Text:
                // Text past the cap is dropped without refusing the document; the cap counts
                // flushed bytes plus those still pending.
                if (textBytes_ + pending_.size() >= kRtfMaxTextBytes) return;
                AppendUtf8(pending_, c);
                return;
            case Dest::ListText:
                if (listText_.size() < kMaxNameBytes) AppendUtf8(listText_, c);
                return;
            case Dest::FontTable:
                // A semicolon ends the font entry; longer names are cut at kMaxNameBytes.
                if (c == U';')
                    CommitFont();
                else if (fontName_.size() < kMaxNameBytes)
                    AppendUtf8(fontName_, c);
                return;
            case Dest::ColorTable:
                if (c == U';') CommitColor();
                return;
        }
    }

    RtfCharFormat Format() const {
        RtfCharFormat f;
        const CharProps& ch = state_.chars;
        // An unknown font number or a colour index outside the table leaves that part of the
        // format at its default.
        if (auto it = fonts_.find(ch.font); it != fonts_.end()) f.font = it->second.name;
        f.halfPoints = ch.halfPoints;
        f.bold = ch.bold;
        f.italic = ch.italic;
        f.underline = ch.underline;
        if (ch.color >= 0 && std::size_t(ch.color) < colors_.size()) f.color = colors_[ch.color];
        if (ch.background >= 0 && std::size_t(ch.background) < colors_.size())
            f.background = colors_[ch.background];
        return f;
    }

    void TakeParagraphProps() {
        // The paragraph takes the properties in force at its last flush or end, so a \pard late in
        // a paragraph restyles all of it.
        const ParaProps& pa = state_.para;
        current_.align = pa.align;
        current_.leftIndent = pa.leftIndent;
        current_.rightIndent = pa.rightIndent;
        current_.firstIndent = pa.firstIndent;
        current_.spaceBefore = pa.spaceBefore;
        current_.spaceAfter = pa.spaceAfter;
    }

    // Text waits in pending_ until something may change its format; then it joins the last run
    // when the format is the same.
    void Flush() {
        if (pending_.empty()) return;
        // Counted before merging, so textBytes_ holds every byte flushed so far.
        textBytes_ += pending_.size();
        RtfCharFormat f = Format();
        TakeParagraphProps();
        // Example: bold text, then \b0\b, then more bold text gives one run, since the two formats
        // compare equal.
        if (!current_.runs.empty() && current_.runs.back().format == f) {
            current_.runs.back().text += pending_;
        } else if (++runs_ > kRtfMaxRuns) {
            Refuse("it changes its format more than " + std::to_string(kRtfMaxRuns) + " times");
        } else {
            current_.runs.push_back({std::move(pending_), std::move(f)});
        }
        // A moved-from string has no guaranteed contents, so it is cleared before reuse.
        pending_.clear();
    }

    void Paragraph() {
        if (state_.dest != Dest::Text) return;
        Flush();
        TakeParagraphProps();
        EndParagraph(false);
    }

    void EndParagraph(bool last) {
        // Ordinary ends push only while the paragraph count is below kRtfMaxParagraphs − 1, which
        // leaves room for the final call. Past that point current_ is not reset, and later text
        // continues in it after a line break.
        if (!last && doc_.paragraphs.size() + 1 >= kRtfMaxParagraphs) {
            // Later paragraphs run on in the last one, which the text cap still bounds.
            if (!current_.runs.empty() && textBytes_ + 3 <= kRtfMaxTextBytes) {
                AppendUtf8(current_.runs.back().text, 0x2028);
                textBytes_ += 3;
            }
            return;
        }
        doc_.paragraphs.push_back(std::move(current_));
        current_ = RtfParagraph{};
    }

    // A bullet's text decides whether the paragraph is a bulleted item; any other (a number)
    // stays as text.
    void FinishListText() {
        // Called while the list group's state is still current, so a number such as "1." is
        // flushed with that group's formatting.
        if (IsBulletText(listText_)) {
            current_.bullet = true;
        } else {
            const Dest dest = state_.dest;
            state_.dest = Dest::Text;
            pending_ += listText_;  // already UTF-8
            Flush();
            state_.dest = dest;
        }
        listText_.clear();
    }

    void CommitFont() {
        // An entry needs a number to be kept; a name alone is dropped. Once kMaxFonts numbers are
        // known, only existing numbers can be replaced.
        if (fontNumber_ >= 0 || !fontName_.empty()) {
            std::string name = fontName_;
            while (!name.empty() && name.back() == ' ') name.pop_back();
            while (!name.empty() && name.front() == ' ') name.erase(name.begin());
            if (fontNumber_ >= 0 && (fonts_.size() < kMaxFonts || fonts_.contains(fontNumber_))) {
                const bool symbol = IsSymbolFontName(name);
                fonts_[fontNumber_] = {std::move(name), fontCharset_, symbol};
            }
        }
        fontNumber_ = -1;
        fontCharset_ = -1;
        fontName_.clear();
    }

    void ResetColorEntry() {
        color_ = {0, 0, 0};
        colorSet_ = false;
    }

    void CommitColor() {
        // Every semicolon adds an entry, even an empty one, so \cfN indexes stay aligned: a table
        // starting with a lone semicolon makes index 0 the automatic colour. Red sits in the low
        // byte, then green, then blue.
        if (colors_.size() < kMaxColors) {
            if (colorSet_)
                colors_.push_back(Color(color_[0]) | Color(color_[1]) << 8 |
                                  Color(color_[2]) << 16);
            else
                colors_.push_back(std::nullopt);  // "auto", the default text colour
        }
        ResetColorEntry();
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    State state_;
    std::vector<State> stack_;
    bool starred_ = false;
    int fallbackLeft_ = 0;
    char32_t highSurrogate_ = 0;

    int codePage_ = 1252;
    int defaultFont_ = -1;
    std::map<int, Font> fonts_;
    int fontNumber_ = -1;
    int fontCharset_ = -1;
    std::string fontName_;
    std::vector<std::optional<Color>> colors_;
    std::array<int, 3> color_{};
    bool colorSet_ = false;
    std::string listText_;

    std::string pending_;
    std::size_t textBytes_ = 0;
    std::size_t runs_ = 0;
    RtfParagraph current_;
    RtfDocument doc_;
};

}  // namespace

RtfDocument ReadRtf(std::string_view bytes) {
    // The size is checked before any parsing; the reason states the cap in whole MiB.
    if (bytes.size() > kRtfMaxFileBytes) {
        RtfDocument refused;
        refused.damage = "it is larger than " + std::to_string(kRtfMaxFileBytes >> 20) + " MiB";
        return refused;
    }
    return Reader(bytes).Read();
}

std::optional<RtfDocument> ReadRtfFile(const std::string& path) {
    // One byte more than the cap tells a file over it.
    std::optional<std::string> bytes = ReadFileBytes(path, kRtfMaxFileBytes + 1);
    // A file that cannot be read gives no document at all, unlike a damaged one, which comes back
    // with its reason.
    if (!bytes) return std::nullopt;
    return ReadRtf(*bytes);
}

std::string PlainText(const RtfDocument& doc) {
    std::string out;
    // Paragraphs are joined by single newlines, with none after the last.
    for (std::size_t i = 0; i < doc.paragraphs.size(); ++i) {
        if (i > 0) out += '\n';
        for (const RtfRun& run : doc.paragraphs[i].runs) {
            for (std::size_t k = 0; k < run.text.size(); ++k) {
                // U+2028 (a line break) is E2 80 A8 in UTF-8.
                if (run.text.compare(k, 3, "\xE2\x80\xA8") == 0) {
                    out += '\n';
                    k += 2;
                } else {
                    out += run.text[k];
                }
            }
        }
    }
    return out;
}
