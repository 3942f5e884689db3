/*
 * Checks the key = value settings store and the file functions around it. Parsing keeps every
 * line, including comments, blank lines, unknown keys and lines that hold no key, so Format writes
 * them back in order. Setters change a key on its own line and add new keys at the end. Getters
 * give the caller's default when a value is missing, damaged or out of range, and the last of a
 * repeated key counts. The file tests cover where the conf file sits, that a write replaces it
 * whole, and that a failed write leaves the old file as it was.
 */
#include "core/ConfStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/ConfFile.h"
#include "support/TempFolder.h"

namespace {

TEST(ConfStoreTest, RewritingKeepsUnknownKeysCommentsAndOrder) {
    ConfStore conf;
    conf.Parse(
        "# chosen by hand\r\n"
        "input = tone.monitor\r\n"
        "\r\n"
        "someone.else = x = y\r\n"
        "no equals sign here\r\n"
        "spectrum.size = 2048");
    EXPECT_TRUE(conf.SetString("input", "alsa:USB,0"));
    EXPECT_TRUE(conf.SetInt("remote.port", 5025));
    // Carriage returns are dropped, so every line ends in a bare LF, and the new key goes after
    // the last parsed line.
    EXPECT_EQ(conf.Format(),
              "# chosen by hand\n"
              "input = alsa:USB,0\n"
              "\n"
              "someone.else = x = y\n"
              "no equals sign here\n"
              "spectrum.size = 2048\n"
              "remote.port = 5025\n");
    // The value runs from the first "=" to the line end.
    EXPECT_EQ(conf.GetString("someone.else", ""), "x = y");
    // A line without "=" is kept for Format but is not a key.
    EXPECT_FALSE(conf.Has("no equals sign here"));
}

TEST(ConfStoreTest, DamagedOrOutOfRangeValuesGiveTheDefaultAndLeaveTheRest) {
    ConfStore conf;
    conf.Parse(
        "a.int = 12x\n"
        "b.int = 70000\n"
        "c.int = +42\n"
        "d.int = 99999999999999999999\n"
        "a.real = nan\n"
        "b.real = 1e400\n"
        "c.real = -2.5e-3\n"
        "a.bool = maybe\n"
        "b.bool = OFF\n"
        "bad key! = 1\n"
        "e.int = \xff\xfe 3\n"
        "f.int = -7\n");
    struct IntCase {
        const char* key;
        int64_t expected;
    } ints[] = {{"a.int", 5}, {"b.int", 5},  {"c.int", 42}, {"d.int", 5},
                {"e.int", 5}, {"f.int", -7}, {"missing", 5}};
    // With range -10 to 65535 and default 5: trailing text, a value above the maximum, a 20-digit
    // number too big for int64 and the non-UTF-8 line all give 5, while "+42" is read with its
    // sign.
    for (const IntCase& c : ints) EXPECT_EQ(conf.GetInt(c.key, 5, -10, 65535), c.expected) << c.key;
    EXPECT_EQ(conf.GetInt("f.int", 5, 0, 10), 5);  // below the range
    EXPECT_EQ(conf.GetDouble("a.real", 1.5, -10, 10), 1.5);
    // 1e400 is too big for a double, so even the widest range gives the default.
    EXPECT_EQ(conf.GetDouble("b.real", 1.5, -1e308, 1e308), 1.5);
    EXPECT_EQ(conf.GetDouble("c.real", 1.5, -10, 10), -2.5e-3);
    // "maybe" is no boolean, so whichever default is passed comes back.
    EXPECT_TRUE(conf.GetBool("a.bool", true));
    EXPECT_FALSE(conf.GetBool("a.bool", false));
    // "OFF" in capitals reads as false.
    EXPECT_FALSE(conf.GetBool("b.bool", true));
    // A line that is not UTF-8 holds no key, and is written back untouched.
    EXPECT_NE(conf.Format().find("e.int = \xff\xfe 3\n"), std::string::npos);
    EXPECT_NE(conf.Format().find("bad key! = 1\n"), std::string::npos);
}

TEST(ConfStoreTest, TheLastOfARepeatedKeyCountsAndSettersChangeIt) {
    ConfStore conf;
    conf.Parse("input = first\ninput = second\n");
    EXPECT_EQ(conf.GetString("input", ""), "second");
    conf.SetString("input", "third");
    EXPECT_EQ(conf.GetString("input", ""), "third");
    EXPECT_TRUE(conf.Remove("input"));
    EXPECT_FALSE(conf.Has("input"));
    // After Remove, neither line of the repeated key is left to write.
    EXPECT_EQ(conf.Format(), "");
}

TEST(ConfStoreTest, WrittenValuesReadBackTheSame) {
    ConfStore conf;
    const double tenth = 0.1;
    // 0.1 and the smallest subnormal read back exactly only if enough digits are written.
    const double tiny = std::numeric_limits<double>::denorm_min();
    ASSERT_TRUE(conf.SetDouble("a.tenth", tenth));
    ASSERT_TRUE(conf.SetDouble("a.tiny", tiny));
    ASSERT_TRUE(conf.SetInt("a.min", std::numeric_limits<int64_t>::min()));
    ASSERT_TRUE(conf.SetBool("a.flag", true));
    ASSERT_TRUE(conf.SetString("a.name", "Mikrofon (Äußerer) \xce\xa9\nline two"));
    // Infinity, a broken UTF-8 sequence and a key with a space are refused, and the setter stores
    // nothing.
    EXPECT_FALSE(conf.SetDouble("a.inf", std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(conf.SetString("a.bytes", "\xc3("));
    EXPECT_FALSE(conf.SetString("a key", "x"));

    ConfStore read;
    read.Parse(conf.Format());
    EXPECT_EQ(read.GetDouble("a.tenth", 0, -1, 1), tenth);
    EXPECT_EQ(read.GetDouble("a.tiny", 1, 0, 1), tiny);
    EXPECT_EQ(read.GetInt("a.min", 0, std::numeric_limits<int64_t>::min(), 0),
              std::numeric_limits<int64_t>::min());
    EXPECT_TRUE(read.GetBool("a.flag", false));
    // A line break inside would start a line of its own: it is written as a space.
    EXPECT_EQ(read.GetString("a.name", ""), "Mikrofon (Äußerer) \xce\xa9 line two");
    EXPECT_FALSE(read.Has("a.inf"));
    EXPECT_FALSE(read.Has("a.bytes"));
    // Parsing and formatting again gives the same text.
    EXPECT_EQ(read.Format(), conf.Format());
}

TEST(ConfStoreTest, ByteOrderMarksAndCarriageReturnsAreNotPartOfAnyKey) {
    ConfStore conf;
    // Two byte order marks in a row and a CR before the CR LF are all stripped.
    conf.Parse("\xEF\xBB\xBF\xEF\xBB\xBFinput = a\r\r\nnext = b");
    EXPECT_EQ(conf.GetString("input", ""), "a");
    EXPECT_EQ(conf.GetString("next", ""), "b");
    EXPECT_EQ(conf.Format(), "input = a\nnext = b\n");
}

TEST(ConfFileTest, SitsBesideTheSettingsFileAndIsReplacedWhole) {
    TempFolder dir;
    const std::string settings = dir.file("qm7104/tamrikinit");
    const std::string path = ConfPathBeside(settings);
    // For settings at qm7104/tamrikinit the conf file is qm7104.conf in the same folder.
    EXPECT_EQ(path, dir.file("qm7104/qm7104.conf"));
    EXPECT_EQ(ConfPathBeside(""), "");

    ConfStore conf;
    conf.SetString("input", "keep me");
    // A missing file returns false and also clears what the store held.
    EXPECT_FALSE(ReadConfFile(path, conf));  // none yet: empty, every getter its default
    EXPECT_FALSE(conf.Has("input"));

    conf.SetString("input", "tone.monitor");
    ASSERT_TRUE(WriteConfFile(path, conf));
    ::chmod(path.c_str(), 0640);
    conf.SetString("input", "alsa:USB,0");
    ASSERT_TRUE(WriteConfFile(path, conf));
    EXPECT_EQ(TempFolder::ReadAll(path), "input = alsa:USB,0\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing but the settings' folder's own file is left behind.
    EXPECT_EQ(TempFolder::Names(dir.path() / "qm7104"), std::vector<std::string>{"qm7104.conf"});

    ConfStore read;
    EXPECT_TRUE(ReadConfFile(path, read));
    EXPECT_EQ(read.GetString("input", ""), "alsa:USB,0");
}

TEST(ConfFileTest, AFailedWriteLeavesWhatWasThereAndNoTemporaryFile) {
    TempFolder dir;
    // A folder where the file belongs: the rename over it fails.
    const std::string path = dir.file("qm7104.conf");
    std::filesystem::create_directory(path);
    TempFolder::WriteAll(path + "/inside", "x");
    ConfStore conf;
    conf.SetString("input", "new");
    // The store holds a value, yet the write reports failure.
    EXPECT_FALSE(WriteConfFile(path, conf));
    EXPECT_EQ(TempFolder::ReadAll(path + "/inside"), "x");
    // No temporary file is left beside the target.
    EXPECT_EQ(TempFolder::Names(dir.path()), std::vector<std::string>{"qm7104.conf"});
}

}  // namespace
