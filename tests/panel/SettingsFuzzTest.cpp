// Random and mutated settings files: the reader must survive anything, and whatever it read
// must write out as 50 lines that read back to the same values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "panel/SettingsFile.h"
#include "panel/Startup.h"
#include "support/TempFolder.h"

namespace {

// Splits on CRLF only. A trailing piece with no CRLF gets a marker appended, so a final line
// without its line end can never compare equal to a proper line. Empty text gives no lines.
std::vector<std::string> SplitCrlf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Every choice comes from one mt19937 seeded in the constructor, so a given seed always replays
// the same sequence of inputs.
class Mutator {
  public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    std::string RandomBytes() {
        // Length is 0 to 599 bytes. About one byte in three comes from the number-like character
        // set and the rest are uniform over all 256 values.
        std::string bytes(Pick(600), '\0');
        for (char& c : bytes) c = Pick(3) == 0 ? Interesting() : static_cast<char>(Pick(256));
        return bytes;
    }

    std::string Mutate(std::string text) {
        // Applies 1 to 8 edits, each at a random position. On empty text the position is 0.
        for (int n = 1 + Pick(8); n > 0; --n) {
            std::size_t at = text.empty() ? 0 : Pick(text.size());
            switch (Pick(5)) {
                case 0:
                    // Overwriting needs an existing byte, so this edit does nothing on empty text.
                    if (!text.empty()) text[at] = static_cast<char>(Pick(256));
                    break;
                case 1:
                    text.insert(at, 1, Interesting());
                    break;
                case 2:
                    // Removes up to 11 characters; erase stops at the end of the string.
                    text.erase(at, Pick(12));
                    break;
                case 3:
                    text.insert(at, kTokens[Pick(std::size(kTokens))]);
                    break;
                default:
                    // Copies up to 39 characters starting at the position and inserts them there,
                    // repeating a stretch of the text.
                    text.insert(at, text.substr(at, Pick(40)));
                    break;
            }
        }
        return text;
    }

  private:
    // clang-format off
    static constexpr const char* kTokens[] = {
        "1e400", "-1e400", "3.4028236E+38", "1e-50", "nan", "inf", "\"", "\"\"", "\r\n", "\n", "\r",
        "40000", "-2147483649", "99999999999999999999", ".", "-", "E", "0x1F", "\t", "4.9E-324",
        "1,5", "+-1"};
    // clang-format on
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    char Interesting() {
        // Subtracting 1 from sizeof leaves out the terminating null character.
        static constexpr char kChars[] = "0123456789.-+eE\"\r\n \t";
        return kChars[Pick(sizeof kChars - 1)];
    }
    std::mt19937 rng_;
};

}  // namespace

// Each parse is checked by writing the result, rereading that output into a second record and
// requiring the same 50 lines back.
TEST(SettingsFuzz, AnyInputReadsAndWritesBackStably) {
    const std::string fixture =
        TempFolder::ReadAll(std::string(QM_TEST_DATA_DIR) + "/tamrikinit-first-start");
    ASSERT_FALSE(fixture.empty());
    // Single lines carry 7 digits, which do not always survive a second trip exactly.
    const std::set<std::size_t> singleLines = {1, 2, 10, 11, 14, 15, 27, 42};

    // Two records for all iterations (each is megabytes); the defaults' own file resets every
    // persistent field before a parse.
    auto first = MakeScopeState();
    // Both records start from defaults, and the defaults' own formatted file is parsed before
    // every input. This clears what the previous iteration set, so lines missing from a short
    // input take default values.
    auto second = MakeScopeState();
    SetStartupDefaults(*first);
    SetStartupDefaults(*second);
    const std::string defaults = FormatSettings(*first);

    // The fixed seed makes any failure reproducible.
    Mutator mutator(20261212);
    for (int iteration = 0; iteration < 4000; ++iteration) {
        // Even iterations mutate the fixture file; odd ones use pure random bytes.
        std::string input = (iteration % 2 == 0) ? mutator.Mutate(fixture) : mutator.RandomBytes();
        ParseSettings(defaults, *first);
        ParseSettings(input, *first);
        const std::string written = FormatSettings(*first);
        const std::vector<std::string> lines = SplitCrlf(written);
        ASSERT_EQ(lines.size(), 50u) << "iteration " << iteration;

        ParseSettings(defaults, *second);
        ParseSettings(written, *second);
        const std::vector<std::string> again = SplitCrlf(FormatSettings(*second));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The set holds 1-based line numbers, hence i + 1. Those lines are compared within a
            // relative 1e-6; a zero value gets zero tolerance and must match exactly.
            if (singleLines.count(i + 1)) {
                double a = std::strtod(lines[i].c_str(), nullptr);
                double b = std::strtod(again[i].c_str(), nullptr);
                EXPECT_NEAR(a, b, std::fabs(a) * 1e-6) << "iteration " << iteration;
            } else {
                EXPECT_EQ(lines[i], again[i]) << "iteration " << iteration << " line " << i + 1;
            }
        }
        // Stops at the first failing iteration instead of repeating its errors for the rest of the
        // run.
        if (HasFailure()) break;
    }
}
