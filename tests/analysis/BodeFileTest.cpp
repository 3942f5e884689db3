/*
 * Checks the network analyzer's sweep files: the CSV export and how it formats numbers, an exact
 * write-read round trip of the sweep file, reading a CSV export that carries settings as comment
 * lines, refusing text that is not a sweep, and the mode names. A last test reads the help topic's
 * RTF and checks its plain text.
 */
#include "analysis/BodeFile.h"

#include <gtest/gtest.h>

namespace {

// Each point is frequency, gain, phase and overload; the third point is overloaded, and the last
// one's phase of 175.25 is -184.75 when unwrapped (175.25 - 360).
const std::vector<BodePoint> kPoints{
    {20.0, -0.0017, -1.146, false},
    {1000.0, -3.0103, -45.0, false},
    {20000.0, -25.9, -170.5, true},
    {21000.0, -26.4, 175.25, false},  // wrapped: past -180
};

TEST(BodeFile, CsvHasOneHeaderLineAndPlainDecimals) {
    // The expected text has frequency and phase with three decimals and gain with four, and it has
    // no overload column, even for the overloaded point.
    EXPECT_EQ(BodeCsv(kPoints, false),
              "frequency_hz,gain_db,phase_deg\n"
              "20.000,-0.0017,-1.146\n"
              "1000.000,-3.0103,-45.000\n"
              "20000.000,-25.9000,-170.500\n"
              "21000.000,-26.4000,175.250\n");
    // Unwrapped, the last point continues below -180.
    EXPECT_NE(BodeCsv(kPoints, true).find("21000.000,-26.4000,-184.750\n"), std::string::npos);
    // Data lines alone, without the header line.
    EXPECT_EQ(BodeDataLines({kPoints[1]}), "1000.000,-3.0103,-45.000\n");
    // A value that rounds to zero is written without a minus sign.
    EXPECT_EQ(BodeDataLines({{100.0, -1e-9, -1e-9, false}}), "100.000,0.0000,0.000\n");
    EXPECT_EQ(BodeDataLines({}), "");
}

TEST(BodeFile, SweepFileReadsBackExactly) {
    BodeSweepFile f;
    f.settings.mode = BodeMode::Generator;
    f.settings.startHz = 31.5;
    f.settings.stopHz = 16000.25;
    f.settings.pointsPerDecade = 24;
    f.settings.levelDbfs = -12.5;
    f.settings.averages = 4;
    f.points = kPoints;
    f.points[1].hz = 1000.0000000001;  // every digit is kept
    const std::string text = WriteBodeSweepFile(f);
    std::string error;
    const auto back = ReadBodeSweepFile(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->settings.mode, BodeMode::Generator);
    EXPECT_EQ(back->settings.startHz, 31.5);
    EXPECT_EQ(back->settings.stopHz, 16000.25);
    EXPECT_EQ(back->settings.pointsPerDecade, 24);
    EXPECT_EQ(back->settings.levelDbfs, -12.5);
    EXPECT_EQ(back->settings.averages, 4);
    ASSERT_EQ(back->points.size(), f.points.size());
    for (size_t i = 0; i < f.points.size(); ++i) {
        EXPECT_EQ(back->points[i].hz, f.points[i].hz);
        EXPECT_EQ(back->points[i].gainDb, f.points[i].gainDb);
        EXPECT_EQ(back->points[i].phaseDeg, f.points[i].phaseDeg);
        EXPECT_EQ(back->points[i].overload, f.points[i].overload);
    }
    // Writing what was read gives the same text byte for byte, so nothing is lost or reformatted
    // on the way.
    EXPECT_EQ(WriteBodeSweepFile(*back), text);
}

TEST(BodeFile, LoadsACsvExportAndPassesOverWhatItDoesNotKnow) {
    std::string error;
    // The input mixes a CRLF line ending, an unknown key, an out-of-range level and blank lines
    // after the data; of the comment settings, only the averages takes effect.
    const auto csv =
        ReadBodeSweepFile("# made by hand\r\n# colour = blue\n# level_dbfs = 7\n# averages = 3\n" +
                              BodeCsv(kPoints, true) + "\n\n",
                          error);
    ASSERT_TRUE(csv) << error;
    EXPECT_EQ(csv->points.size(), 4u);
    EXPECT_EQ(csv->points[3].phaseDeg, 175.25);  // unwrapped phase comes back wrapped
    EXPECT_EQ(csv->settings.levelDbfs, BodeSettings{}.levelDbfs);  // out of range: kept
    EXPECT_EQ(csv->settings.averages, 3);
    // Start above stop: both back to their defaults.
    const auto swapped = ReadBodeSweepFile(
        "# start_hz = 5000\n# stop_hz = 100\nfrequency_hz,gain_db,phase_deg\n", error);
    ASSERT_TRUE(swapped) << error;
    EXPECT_EQ(swapped->settings.startHz, 20.0);
    EXPECT_EQ(swapped->settings.stopHz, 20000.0);
}

TEST(BodeFile, RefusesWhatIsNotASweep) {
    // Each entry fails on one thing: an empty text, a wrong or missing header, a row with too few
    // or too many fields, an overload value of 2, a malformed, NaN, infinite or overflowing
    // number, a zero frequency, frequencies that do not strictly rise, or another separator.
    const char* bad[] = {
        "",
        "frequency,dB\n100,-3\n",
        "100,-3,45\n",
        "frequency_hz,gain_db,phase_deg\n100,-3\n",
        "frequency_hz,gain_db,phase_deg\n100,-3,45,1\n",
        "frequency_hz,gain_db,phase_deg,overload\n100,-3,45\n",
        "frequency_hz,gain_db,phase_deg,overload\n100,-3,45,2\n",
        "frequency_hz,gain_db,phase_deg\n100,-3,4 5\n",
        "frequency_hz,gain_db,phase_deg\n100,-3,nan\n",
        "frequency_hz,gain_db,phase_deg\n100,inf,0\n",
        "frequency_hz,gain_db,phase_deg\n100,1e999,0\n",
        "frequency_hz,gain_db,phase_deg\n0,0,0\n",
        "frequency_hz,gain_db,phase_deg\n200,0,0\n100,0,0\n",
        "frequency_hz,gain_db,phase_deg\n100,0,0\n100,0,0\n",
        "frequency_hz,gain_db,phase_deg\n100,0,0,,\n",
        "frequency_hz,gain_db,phase_deg\n100;0;0\n",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(ReadBodeSweepFile(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Too many points.
    std::string many = "frequency_hz,gain_db,phase_deg\n";
    // The frequencies 1, 2, 3 and so on rise and are distinct, so only the count of
    // kBodeFileMaxPoints + 1 rows can be refused.
    for (size_t i = 1; i <= kBodeFileMaxPoints + 1; ++i) many += std::to_string(i) + ",0,0\n";
    std::string error;
    EXPECT_FALSE(ReadBodeSweepFile(many, error));
    EXPECT_NE(error.find("too many"), std::string::npos);
}

TEST(BodeFile, ModeNames) {
    EXPECT_EQ(ParseBodeMode("ref"), BodeMode::Reference);
    // Case and surrounding spaces are ignored.
    EXPECT_EQ(ParseBodeMode(" REFerence "), BodeMode::Reference);
    EXPECT_EQ(ParseBodeMode("GEN"), BodeMode::Generator);
    EXPECT_EQ(ParseBodeMode("generator"), BodeMode::Generator);
    // A prefix longer than the short form but shorter than the full name is refused.
    EXPECT_FALSE(ParseBodeMode("REFE"));
    EXPECT_FALSE(ParseBodeMode(""));
    EXPECT_EQ(ParseBodeMode(BodeModeName(BodeMode::Generator)), BodeMode::Generator);
}

}  // namespace

#include "help/RichText.h"

namespace {

TEST(BodeHelpTopic, ReadsAsTextWithTheRemoteCommands) {
    const auto doc = ReadRtfFile(QM_TEST_DATA_DIR "/../../help/BodeHelp.rtf");
    ASSERT_TRUE(doc);
    const std::string text = PlainText(*doc);
    for (const char* s : {"Network Analyzer", "QM-7104 RC test network", "Keep as calibration",
                          ":BODE:DATA?", "frequency_hz,gain_db,phase_deg", "-45°"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    // No markup shows through as text.
    EXPECT_EQ(text.find('\\'), std::string::npos);
    EXPECT_EQ(text.find('{'), std::string::npos);
}

}  // namespace
