// Window names as the remote commands give them, and a window's kept place as qm7104.conf
// holds it.
#include "panel/WindowCatalog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A given name matches only at the length of the mnemonic's upper-case part or of the whole
// mnemonic, letters compared without case. For "MEASurement" that means 4 or 11 letters, so the
// 7-letter "MEASURE" fails, as do the 3-letter "MEA", the 12-letter "MEASUREMENTS" and the empty
// name.
TEST(WindowCatalog, ANameMatchesItsShortOrLongFormInAnyCaseAndNothingBetween) {
    struct Case {
        const char* mnemonic;
        const char* given;
        bool matches;
    } cases[] = {
        {"MEASurement", "MEAS", true},
        {"MEASurement", "meas", true},
        {"MEASurement", "Measurement", true},
        {"MEASurement", "MEASUREMENT", true},
        {"MEASurement", "MEASURE", false},
        {"MEASurement", "MEA", false},
        {"MEASurement", "MEASUREMENTS", false},
        {"MEASurement", "", false},
        {"GUIDe", "guid", true},
        {"GUIDe", "guide", true},
        {"GUIDe", "gui", false},
        {"BODE", "bode", true},
        {"LOGGer", "LOGG", true},
        {"LOGGer", "LOG", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MnemonicMatches(c.mnemonic, c.given), c.matches) << c.mnemonic << " " << c.given;
}

// The key is the whole mnemonic in lower case, never its short form.
TEST(WindowCatalog, SettingsKeyIsTheLongFormInLowerCase) {
    EXPECT_EQ(WindowSettingsKey("MEASurement"), "measurement");
    EXPECT_EQ(WindowSettingsKey("BODE"), "bode");
}

// The geometry is written as x,y,width,height with no spaces. The parser takes spaces around each
// field, and a negative x or y, as the -40 shows.
TEST(WindowCatalog, GeometryReadsBackAsWrittenAndRefusesWhatIsNotAPlace) {
    const WindowGeometry g{-40, 25, 640, 480};
    EXPECT_EQ(FormatWindowGeometry(g), "-40,25,640,480");
    EXPECT_EQ(ParseWindowGeometry(FormatWindowGeometry(g)), g);
    EXPECT_EQ(ParseWindowGeometry(" 10 , 20 ,30, 40 "), (WindowGeometry{10, 20, 30, 40}));

    // Refused: the wrong number of fields, a zero width, a negative height, letters, trailing
    // characters, another separator, an exponent, a number too large for the field and a bare
    // minus.
    for (const char* bad : {"", "10,20,30", "10,20,30,40,50", "10,20,0,40", "10,20,30,-1",
                            "a,20,30,40", "10,20,30,40x", "10;20;30;40", "1e3,20,30,40",
                            "10,20,99999999999999999999,40", "-,20,30,40"})
        EXPECT_EQ(ParseWindowGeometry(bad), std::nullopt) << bad;
}

}  // namespace
