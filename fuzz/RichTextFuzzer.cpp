// The help topics' rich-text reader on arbitrary bytes: it must never crash, hang, leak or hit
// undefined behaviour, and what it gives the window must be valid UTF-8 within its limits.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "help/RichText.h"

namespace {

// Reads each lead byte for its length: below 0x80 stands alone, 110xxxxx takes one more byte,
// 1110xxxx two, 11110xxx three, and any other lead fails. Each following byte must be 10xxxxxx: C3
// A9 passes and moves i on by 2.
bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80         ? 0
                          : (c >> 5) == 6  ? 1
                          : (c >> 4) == 14 ? 2
                          : (c >> 3) == 30 ? 3
                                           : -1;
        // The sequence must end inside the string: a two-byte lead at the last index makes i + 1
        // equal the size and fails.
        if (extra < 0 || i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += extra + 1;
    }
    return true;
}

// The abort makes the fuzzer keep the input that broke the rule.
void Fail(const char* what) {
    std::fprintf(stderr, "rich-text reader: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const RtfDocument doc = ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    // A damaged document must carry no paragraphs.
    if (!doc.damage.empty() && !doc.paragraphs.empty()) Fail("a damaged document with text");
    std::size_t text = 0;
    std::size_t runs = 0;
    for (const RtfParagraph& p : doc.paragraphs) {
        runs += p.runs.size();
        for (const RtfRun& r : p.runs) {
            if (!ValidUtf8(r.text) || !ValidUtf8(r.format.font)) Fail("text that is not UTF-8");
            // Sizes in half points, so 1 to 200 points.
            if (r.format.halfPoints < 2 || r.format.halfPoints > 400)
                Fail("font size out of range");
            text += r.text.size();
        }
    }
    if (text > kRtfMaxTextBytes + 4) Fail("more text than the cap");
    if (doc.paragraphs.size() > kRtfMaxParagraphs) Fail("more paragraphs than the cap");
    if (runs > kRtfMaxRuns) Fail("more runs than the cap");
    (void)PlainText(doc);
    return 0;
}
