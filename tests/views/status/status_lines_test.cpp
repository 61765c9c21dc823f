// The status panel's texts that do not depend on drawing.
#include "views/status/status_lines.h"

#include "analysis/nea/nea_noise_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"

#include <gtest/gtest.h>

// Level 7 stands for any number without a word of its own: it falls back to the text and colour of
// level 0.
TEST(StatusLines, AlarmWordsAndColours)
{
    struct Case {
        int level;
        const char* text;
        COLORREF color;
    } cases[] = {{1, "WARNING", MakeColorRef(255, 255, 0)}, {2, "MIDDLE", MakeColorRef(255, 128, 0)},
                 {3, "TRIGGER", MakeColorRef(255, 0, 0)},   {0, "NONE", MakeColorRef(0, 128, 0)},
                 {7, "NONE", MakeColorRef(0, 128, 0)}};
    for (const Case& c : cases) {
        EXPECT_EQ(AlarmLevelText(c.level).toStdString(), c.text);
        EXPECT_EQ(AlarmLevelColor(c.level), c.color) << c.level;
    }
}

// The codes 10 and -1 lie just outside the known ones at either end and are shown as numbers, not
// dropped. The space after "Heavy snow" is part of the expected text.
TEST(StatusLines, PrecipitationWordsAndUnknownCodes)
{
    EXPECT_EQ(PrecipitationText(0).toStdString(), "None");
    EXPECT_EQ(PrecipitationText(8).toStdString(), "Moderate Snow");
    EXPECT_EQ(PrecipitationText(9).toStdString(), "Heavy snow ");
    EXPECT_EQ(PrecipitationText(10).toStdString(), "10 (Unrecognized value)");
    EXPECT_EQ(PrecipitationText(-1).toStdString(), "-1 (Unrecognized value)");
}

TEST(StatusLines, GainLineByDocumentAndSetup)
{
    const auto hw = [](int gain) { return QString::asprintf(" (Hw: %.1f)", gain * 1.5); };
    CStatusCollectionSetup automatic{true, false, 0, true, 4};
    CStatusCollectionSetup manual{true, false, 0, false, 8};
    CStatusCollectionSetup invalid{false, false, 0, true, 1};
    struct Case {
        bool stored, collecting;
        int scanGain;
        std::optional<CStatusCollectionSetup> setup;
        int frame;
        // A stored document shows the scan's gain without the hardware suffix, and 0 as N/A. While
        // collecting, a missing or invalid setup gives N/A; automatic gain takes the scan's value
        // and needs a frame above 0, manual gain takes the setup's 8 and ignores the scan's 4.
        const char* expected;
    } cases[] = {
        {true, false, 4, automatic, 3, "Gain: 4x"},
        {true, false, 0, automatic, 3, "Gain: N/A"},
        {false, true, 4, invalid, 3, "Gain: N/A"},
        {false, true, 4, std::nullopt, 3, "Gain: N/A"},
        {false, true, 4, automatic, 0, "Gain: Auto, N/A"},
        {false, true, 4, automatic, 2, "Gain: Auto, 4x (Hw: 6.0)"},
        {false, true, 4, manual, 2, "Gain: Manual, 8x (Hw: 12.0)"},
    };
    for (const Case& c : cases) {
        CGainLineInput in{c.stored, c.collecting, c.scanGain, c.setup, c.frame};
        EXPECT_EQ(GainLineText(in, hw).toStdString(), c.expected);
    }
}

TEST(StatusLines, NeaLineAndQualityFromTheRecordsNeaResults)
{
    // Done before the header and the results are made, as both are given NEA data below.
    RegisterNeaNoiseResultsParts();
    CResultHdr header;
    SetNeaNoiseParameters(header, CNeaNoiseAlgorithmParameters());
    // Without NEA results: N/A and the good colour.
    EXPECT_EQ(NeaNoiseText(ReadStatusNea(nullptr), true).toStdString(), "NEA noise: N/A");
    EXPECT_EQ(DataQualityColor(ReadStatusNea(nullptr)), MakeColorRef(0, 128, 0));

    CResults results(&header, 1, 0, 0);
    results.SetValid(1);
    auto* nea = results.GetBlockAs<CNeaNoiseResults>(EResultsRecordBlock::NeaNoise);
    ASSERT_NE(nea, nullptr);
    results.SetBlockFlag(EResultsRecordBlock::NeaNoise, 1);
    CNeaNoiseOutput output;
    // All three regions get the same 2500.0, which the text shows divided by 1000 as 2.5 mAU.
    for (int region = 0; region < 3; ++region) output.SetRegionOutput(region, CNeaNoiseRegionOutput(2500.0, 0.0, 0.0));
    // Nine outputs, one more than the 8 up to which the colour stays green whatever the noise.
    for (int k = 1; k <= 9; ++k) nea->SetFrameOutput(k, output, true);
    const CStatusNeaReading reading = ReadStatusNea(&results);
    EXPECT_EQ(reading.outputs, 9);
    ASSERT_TRUE(reading.currentNoise.has_value());
    EXPECT_EQ(NeaNoiseText(reading, true).toStdString(), "NEA noise: 2.5 mAU");
    EXPECT_EQ(NeaNoiseText(reading, false).toStdString(), "NEA noise: N/A"); // background panel

    // More than 8 outputs and a run that does not pass: yellow; 8 or fewer stays green.
    CStatusNeaReading failing{9, 2.5, false};
    // The fields are the outputs, the current noise and whether the run passes; only the count
    // changes between this check and the next.
    EXPECT_EQ(DataQualityColor(failing), MakeColorRef(255, 255, 0));
    failing.outputs = 8;
    EXPECT_EQ(DataQualityColor(failing), MakeColorRef(0, 128, 0));
    // A current frame whose output holds no region: N/A, not an error.
    CStatusNeaReading noRegion{9, std::nullopt, true};
    EXPECT_EQ(NeaNoiseText(noRegion, true).toStdString(), "NEA noise: N/A");
}
