// The FTIR peak amplitude search: grid sizes, the walk over a grid, what is recorded and its
// statistics, the set-up through the dialog and the profile, the step after each collection,
// and the shading and cell moves the search view uses.

#include "devices/diagnostics/peak_amplitude_search.h"

#include "core/interferogram/interferogram.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// A peak amplitude search is armed on a small grid, walked point by point and fed amplitudes,
// directly or through an interferogram's scan header as after a real collection. RecordAmplitude
// applies to the current point, so it has to come before the NextPosition that leaves it; points
// outside the grid are visited but not recorded. The recorded cells then feed the extremes, the
// statistics and the shading. A log sink and a dialog stub stand in for the status log and the
// user.
class CLogLines : public IStatusLogSink {
public:
    CLogLines()
    {
        SetStatusLogSink(this);
        SetLogStatusMessages(true);
    }
    // The status log holds a plain pointer to this object, so it is detached before the object
    // goes away.
    ~CLogLines() override { SetStatusLogSink(nullptr); }
    void Write(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// The four values are all floats in degrees, so the compiler cannot catch a swapped pair: centre
// azimuth, centre elevation, half width of the grid, spacing.
CPeakAmplitudeSearchSettings Settings(float azimuth, float elevation, float extent, float step)
{
    CPeakAmplitudeSearchSettings settings;
    settings.initialAzimuth = azimuth;
    settings.initialElevation = elevation;
    settings.extent = extent;
    settings.step = step;
    return settings;
}

struct CDialogStub {
    CDialogStub(bool ok, CPeakAmplitudeSearchSettings answer) : ok(ok), answer(answer) {}
    // The dialog Setup is handed.
    CFtirPeakAmplitudeSearchData::Dialog Dialog()
    {
        // The callable captures this, so the stub has to outlive each use of it.
        return [this](CPeakAmplitudeSearchSettings& settings) {
            ++calls;
            // The same reference carries the proposal in and the answer out, so the proposal is
            // copied before it is overwritten. On cancel the settings are left untouched.
            shown = settings;
            if (ok) settings = answer;
            return ok;
        };
    }
    bool ok;
    CPeakAmplitudeSearchSettings answer;
    CPeakAmplitudeSearchSettings shown;
    int calls = 0;
};

TEST(PeakAmplitudeSearchGrid, SizeIsTheCountOfStepsFromMinusToPlusExtent)
{
    // Points are counted from -extent by adding step while the sum stays within +extent and a
    // small tolerance for float rounding. Extent 1 and step 0.5 give -1, -0.5, 0, 0.5 and 1, so 5.
    // A step wider than the whole range leaves only the first point, and a zero step gives 0
    // instead of counting without end.
    const struct {
        float extent, step;
        int n;
    } cases[] = {
        {1.0f, 0.5f, 5}, {0.5f, 0.5f, 3}, {0.001f, 0.001f, 3}, {0.02f, 0.01f, 5},
        {1.0f, 0.3f, 7}, // -1, -0.7, ... 0.8: the next sum is past 1.00001
        {0.1f, 0.5f, 1}, {1.0f, 0.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFtirPeakAmplitudeSearchData::CountGridSteps(c.extent, c.step), c.n)
            << "extent " << c.extent << " step " << c.step;
}

TEST(PeakAmplitudeSearchWalk, ThreeByThreeTakesThirteenCollectionsAndRecordsNine)
{
    CTestSandbox sandbox;
    CFtirPeakAmplitudeSearchData search;
    search.Arm(Settings(10.0f, 2.0f, 0.5f, 0.5f));
    ASSERT_EQ(search.GetGrid().GetRows(), 3);
    ASSERT_EQ(search.GetGrid().GetColumns(), 3);

    // The starting aim is stored here, as the loop only adds the aims reached by NextPosition.
    std::vector<std::pair<float, float>> aims{{search.GetCurrentAzimuth(), search.GetCurrentElevation()}};
    float amplitude = 1.0f;
    // The amplitude is recorded at the current point before moving on. The comma expression in the
    // condition stores an aim only when NextPosition found one, so no stale aim is added at the
    // end.
    do {
        search.RecordAmplitude(amplitude);
        amplitude += 1.0f;
    } while (search.NextPosition() && (aims.emplace_back(search.GetCurrentAzimuth(), search.GetCurrentElevation()), true));
    // The first point is not on the grid, so its amplitude is not recorded.
    const std::vector<std::pair<float, float>> expected{
        {8.5f, 1.0f},                                           // 1 degree left, 0.5 below the corner
        {9.5f, 1.0f}, {9.5f, 1.5f}, {9.5f, 2.0f}, {9.5f, 2.5f}, // column 0 from below
        {10.0f, 1.0f}, {10.0f, 1.5f}, {10.0f, 2.0f}, {10.0f, 2.5f},
        {10.5f, 1.0f}, {10.5f, 1.5f}, {10.5f, 2.0f}, {10.5f, 2.5f},
    };
    ASSERT_EQ(aims.size(), expected.size());
    for (size_t k = 0; k < aims.size(); ++k) {
        EXPECT_FLOAT_EQ(aims[k].first, expected[k].first) << "collection " << k;
        EXPECT_FLOAT_EQ(aims[k].second, expected[k].second) << "collection " << k;
    }
    // Of the 13 collections, one is the start point and three are the approaches from below, one
    // for each column. That leaves the nine cells.
    EXPECT_EQ(search.GetRecordedCount(), 9);
    EXPECT_FALSE(search.IsActive());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Row 0 is the lowest elevation, here 1.5, and column 0 the leftmost azimuth, here
            // 9.5.
            const CPeakToPeakAmplitudeInformation& cell = search.GetGrid().At(r, c);
            EXPECT_TRUE(cell.valid);
            EXPECT_FLOAT_EQ(cell.azimuth, search.GetColumnAzimuth(c));
            EXPECT_FLOAT_EQ(cell.elevation, search.GetRowElevation(r));
        }
    // The last cell took the largest amplitude.
    EXPECT_FLOAT_EQ(search.GetMaximum().azimuth, 10.5f);
    EXPECT_FLOAT_EQ(search.GetMaximum().elevation, 2.5f);
}

TEST(PeakAmplitudeSearchRecord, ExtremesStatisticsAndLogLines)
{
    CTestSandbox sandbox;
    CLogLines log;
    CFtirPeakAmplitudeSearchData search;
    search.Arm(Settings(0.0f, 0.0f, 0.5f, 0.5f));
    // Arm leaves the search at the start point, and this step leads to the approach point, where
    // the row is still negative.
    search.NextPosition(); // approach of column 0: not recorded
    search.RecordAmplitude(9.0f);
    EXPECT_EQ(search.GetRecordedCount(), 0);
    EXPECT_TRUE(log.lines.empty());

    // Column 0 rows 0..2, column 1 rows 0..2: ties keep the earlier cell.
    const float amplitudes[] = {2.0f, 5.0f, 1.0f, 5.0f, 1.0f, 3.0f};
    int recorded = 0;
    for (float a : amplitudes) {
        search.NextPosition();
        // A negative row marks an approach point. A second step leads into row 0 of that column,
        // so each amplitude of the list lands in a cell.
        if (search.GetCurrentRow() < 0) search.NextPosition();
        search.RecordAmplitude(a);
        ++recorded;
        if (recorded == 1) {
            // With a single value the sample deviation would divide by n - 1 = 0, so the answer is
            // defined as 0.
            EXPECT_EQ(search.GetStandardDeviation(), 0.0f);
        }
    }
    EXPECT_EQ(search.GetRecordedCount(), 6);
    EXPECT_FLOAT_EQ(search.GetMaximum().amplitude, 5.0f);
    EXPECT_FLOAT_EQ(search.GetMaximum().elevation, 0.0f); // column 0 row 1
    EXPECT_FLOAT_EQ(search.GetMaximum().azimuth, -0.5f);
    EXPECT_FLOAT_EQ(search.GetMinimum().elevation, 0.5f); // column 0 row 2
    EXPECT_FLOAT_EQ(search.GetMinimum().azimuth, -0.5f);
    EXPECT_FLOAT_EQ(search.GetMean(), 17.0f / 6.0f);
    // The sum is 17 and the sum of squares 65, so the variance is (65 - 289 / 6) / 5 = 3.3667 and
    // its root 1.8348.
    EXPECT_NEAR(search.GetStandardDeviation(), 1.8348, 1e-4);
    // Six lines for six cells: the 9.0 given at the approach point was not logged either.
    ASSERT_EQ(log.lines.size(), 6u);
    EXPECT_EQ(log.lines[0], "FTIR peak amplitude search: azimuth =  -0.500, elevation =  -0.500, amplitude =  2.000");
}

TEST(PeakAmplitudeSearchRecord, EqualAmplitudesGiveZeroDeviationNotNaN)
{
    // 1.1 three times leaves a small negative variance in float sums.
    CTestSandbox sandbox;
    CFtirPeakAmplitudeSearchData search;
    search.Arm(Settings(0.0f, 0.0f, 0.5f, 0.5f));
    for (int k = 0; k < 3; ++k) {
        search.NextPosition();
        if (search.GetCurrentRow() < 0) search.NextPosition();
        search.RecordAmplitude(1.1f);
    }
    EXPECT_FALSE(std::isnan(search.GetStandardDeviation()));
    // A square root of the negative variance would be NaN, which would spread into the low
    // threshold and the cell colour below.
    EXPECT_EQ(search.GetStandardDeviation(), 0.0f);
    EXPECT_EQ(SearchCellShade(1.1f, SearchLowThreshold(search, true, 0.0f), 0.0f), 255);
}

TEST(PeakAmplitudeSearchRecord, EmptyGridAnswersZeroCells)
{
    // The search is never armed, so it has no cells. The extremes still answer with a zero cell
    // and do not index into an empty grid.
    CFtirPeakAmplitudeSearchData search;
    EXPECT_EQ(search.GetMaximum().amplitude, 0.0f);
    EXPECT_EQ(search.GetMinimum().azimuth, 0.0f);
    EXPECT_FALSE(search.IsActive());
}

TEST(PeakAmplitudeSearchFine, FineBelowThreeHundredthsOfADegree)
{
    const struct {
        float extent;
        bool fine;
    } cases[] = {{0.02f, true}, {0.03f, false}, {0.029f, true}, {1.0f, false}};
    for (const auto& c : cases) {
        CFtirPeakAmplitudeSearchData search;
        // The extent serves as the step too, which keeps each grid at 3 by 3. The limit is strict:
        // 0.029 is fine, 0.03 is not.
        search.Arm(Settings(0.0f, 0.0f, c.extent, c.extent));
        EXPECT_EQ(search.IsFineSearch(), c.fine) << c.extent;
        EXPECT_EQ(search.IsFinePositioning(), c.fine) << c.extent;
        // Fine positioning needs a fine grid and an active search, so it ends with the search
        // although the settings stay.
        search.SetActive(false);
        EXPECT_FALSE(search.IsFinePositioning());
    }
}

TEST(PeakAmplitudeSearchSetup, DialogStartsFromTheProfileAndOkWritesIt)
{
    CTestSandbox sandbox;
    CDialogStub dialog(true, Settings(12.5f, -3.25f, 0.5f, 0.25f));
    CFtirPeakAmplitudeSearchData search;
    ASSERT_TRUE(search.Setup(dialog.Dialog()));
    // Nothing has been written to the profile yet, so the dialog is offered the built-in defaults.
    EXPECT_FLOAT_EQ(dialog.shown.initialAzimuth, -98.0f);
    EXPECT_FLOAT_EQ(dialog.shown.initialElevation, 0.5f);
    EXPECT_FLOAT_EQ(dialog.shown.extent, 1.0f);
    EXPECT_FLOAT_EQ(dialog.shown.step, 0.5f);
    // Values are stored as text with six decimals. The empty fallback makes a key that was not
    // written fail the comparison.
    EXPECT_EQ(GetProfileString("FtirPeakAmplitudeSearch", "InitialAzimuth", ""), "12.500000");
    EXPECT_EQ(GetProfileString("FtirPeakAmplitudeSearch", "InitialElevation", ""), "-3.250000");
    EXPECT_EQ(GetProfileString("FtirPeakAmplitudeSearch", "SearchExtent", ""), "0.500000");
    EXPECT_EQ(GetProfileString("FtirPeakAmplitudeSearch", "SearchStep", ""), "0.250000");
    EXPECT_TRUE(search.IsActive());
    EXPECT_EQ(search.GetGrid().GetRows(), 5);
    // The start point is 1 degree left and 0.5 below the corner of the grid: 12.5 - 0.5 - 1 = 11
    // and -3.25 - 0.5 - 0.5 = -4.25. These offsets do not shrink with the step, which is 0.25
    // here.
    EXPECT_FLOAT_EQ(search.GetCurrentAzimuth(), 11.0f);
    EXPECT_FLOAT_EQ(search.GetCurrentElevation(), -4.25f);

    // While it is active a second set-up is refused without a dialog.
    EXPECT_FALSE(search.Setup(dialog.Dialog()));
    // The count stays at 1, so the refusal came before the dialog was called.
    EXPECT_EQ(dialog.calls, 1);

    // The next set-up starts from what was written.
    search.SetActive(false);
    ASSERT_TRUE(search.Setup(dialog.Dialog()));
    EXPECT_FLOAT_EQ(dialog.shown.initialAzimuth, 12.5f);
    EXPECT_FLOAT_EQ(dialog.shown.step, 0.25f);
}

TEST(PeakAmplitudeSearchSetup, CancelWritesNothingAndArmsNothing)
{
    CTestSandbox sandbox;
    CDialogStub dialog(false, Settings(1.0f, 1.0f, 1.0f, 1.0f));
    CFtirPeakAmplitudeSearchData search;
    EXPECT_FALSE(search.Setup(dialog.Dialog()));
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_FALSE(search.IsActive());
    // Existence is checked and not a value, because reading with a fallback could not tell a
    // missing key from a written one.
    EXPECT_FALSE(UserValueExists("FtirPeakAmplitudeSearch", "InitialAzimuth"));
    EXPECT_FALSE(UserValueExists("FtirPeakAmplitudeSearch", "SearchStep"));
}

TEST(PeakAmplitudeSearchStep, RecordsTheScanAmplitudeAndAimsTheNextCollection)
{
    CTestSandbox sandbox;
    CFtirPeakAmplitudeSearchData search;
    search.Arm(Settings(20.0f, 1.0f, 0.5f, 0.5f));
    CInterferogram interferogram;
    // Copies the current search point into the destination angles of the interferogram. The start
    // point is 20 - 0.5 - 1 = 18.5 and 1 - 0.5 - 0.5 = 0.
    AimAtSearchPoint(search, interferogram);
    EXPECT_FLOAT_EQ(interferogram.GetSourceParameters().Acquisition().Instrument().GetDestinationAzimuth(), 18.5f);
    EXPECT_FLOAT_EQ(interferogram.GetSourceParameters().Acquisition().Instrument().GetDestinationElevation(), 0.0f);

    int collections = 1;
    int step = 0;
    // Collections 0 and 1 are the start and approach points; 2, 3, 4 are column 0.
    const uint16_t counts[] = {512, 1024, 256, 2048, 768, 100, 300, 1000, 600, 400, 200, 50, 999};
    bool more = true;
    while (more) {
        // Stands for the scan just collected at the current point. One raw count is 0.001953125 V,
        // so 512 counts are 1 V.
        interferogram.GetScanHeader().SetZpdPeakToPeakRaw(counts[step]);
        // Collection 3 kept no scan (its header still holds a count): its point records 0 V.
        more = AdvancePeakAmplitudeSearch(search, interferogram, step != 3);
        ++step;
        // After the last point there is no next aim to compare, so the destination is checked only
        // while the search goes on.
        if (more) {
            ++collections;
            EXPECT_FLOAT_EQ(interferogram.GetSourceParameters().Acquisition().Instrument().GetDestinationAzimuth(), search.GetCurrentAzimuth());
            EXPECT_FLOAT_EQ(interferogram.GetSourceParameters().Acquisition().Instrument().GetDestinationElevation(), search.GetCurrentElevation());
        }
    }
    EXPECT_EQ(collections, 13);
    EXPECT_FALSE(search.IsActive());
    EXPECT_EQ(search.GetRecordedCount(), 9);
    // Collection 2 holds 256 counts, so 256 * 0.001953125 = 0.5 V. Collection 4 with 768 counts
    // gives the 1.5 V of row 2.
    EXPECT_FLOAT_EQ(search.GetGrid().At(0, 0).amplitude, 0.5f);
    EXPECT_FLOAT_EQ(search.GetGrid().At(1, 0).amplitude, 0.0f);
    EXPECT_TRUE(search.GetGrid().At(1, 0).valid);
    EXPECT_FLOAT_EQ(search.GetGrid().At(2, 0).amplitude, 1.5f);
    // The 1000 counts belong to collection 7, which is row 1 of column 1 and so the centre of the
    // grid. The 2048 counts of collection 3 would be 4 V and the maximum, had they been used.
    EXPECT_FLOAT_EQ(search.GetMaximum().amplitude, 1000 * 0.001953125f);
    EXPECT_FLOAT_EQ(search.GetMaximum().azimuth, 20.0f);
    EXPECT_FLOAT_EQ(search.GetMaximum().elevation, 1.0f);
    // The point without a scan counts as measured with 0 V, so it is the minimum. This differs
    // from a skipped point, which stays invalid.
    EXPECT_FLOAT_EQ(search.GetMinimum().amplitude, 0.0f);
    EXPECT_FLOAT_EQ(search.GetMinimum().elevation, 1.0f);
    EXPECT_FLOAT_EQ(search.GetMinimum().azimuth, 19.5f);
}

TEST(PeakAmplitudeSearchStep, UnreachablePointIsSkippedAndLeftUnmeasured)
{
    CTestSandbox sandbox;
    CLogLines log;
    CFtirPeakAmplitudeSearchData search;
    search.Arm(Settings(0.0f, 0.0f, 0.5f, 0.5f));
    CInterferogram interferogram;
    interferogram.GetScanHeader().SetZpdPeakToPeakRaw(512);
    ASSERT_TRUE(AdvancePeakAmplitudeSearch(search, interferogram, true)); // start point
    ASSERT_TRUE(AdvancePeakAmplitudeSearch(search, interferogram, true)); // approach of column 0
    // Cell (0, 0) cannot be reached: the walk goes on to (1, 0).
    ASSERT_TRUE(SkipUnreachableSearchPoint(search, interferogram));
    // The skip both moves the search on and aims the interferogram: row 1 of a grid centred on 0
    // has elevation 0.
    EXPECT_EQ(search.GetCurrentRow(), 1);
    EXPECT_FLOAT_EQ(interferogram.GetSourceParameters().Acquisition().Instrument().GetDestinationElevation(), 0.0f);
    // The start and approach points log nothing, so the only line is the one of the skip.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("not reached"), std::string::npos);
    // 1024 counts give 2 V for cell (1, 0), and the 256 counts set next give 0.5 V for cell (2,
    // 0).
    interferogram.GetScanHeader().SetZpdPeakToPeakRaw(1024);
    ASSERT_TRUE(AdvancePeakAmplitudeSearch(search, interferogram, true));
    interferogram.GetScanHeader().SetZpdPeakToPeakRaw(256);
    ASSERT_TRUE(AdvancePeakAmplitudeSearch(search, interferogram, true));
    // The skipped cell stays invalid and is left out of the extremes. Counted as a zero it would
    // be the minimum.
    EXPECT_FALSE(search.GetGrid().At(0, 0).valid);
    // The extremes are measured cells, never the unmeasured corner.
    EXPECT_FLOAT_EQ(search.GetMaximum().amplitude, 2.0f);
    EXPECT_FLOAT_EQ(search.GetMinimum().amplitude, 0.5f);
    EXPECT_TRUE(search.GetMinimum().valid);
    EXPECT_EQ(search.GetRecordedCount(), 2);

    // Skipping the last point ends the search.
    while (search.IsActive() && !(search.GetCurrentRow() == 2 && search.GetCurrentColumn() == 2))
        search.NextPosition();
    EXPECT_FALSE(SkipUnreachableSearchPoint(search, interferogram));
    EXPECT_FALSE(search.IsActive());
}

TEST(PeakAmplitudeSearchShading, LowThresholdAndCellColour)
{
    // The shade is 255 - trunc(255 * (amplitude - low) / range), so it falls from white at the
    // threshold to 0 at the top of the range. A range of zero or less answers 255 before any
    // division.
    const struct {
        float amplitude, low, range;
        int k;
    } cases[] = {
        {5.0f, 1.0f, 4.0f, 0},     // the largest amplitude is pure red
        {1.0f, 1.0f, 4.0f, 255},   // at the threshold: white
        {0.5f, 1.0f, 4.0f, 255},   // below it: white
        {3.0f, 1.0f, 4.0f, 128},   // 255 - trunc(127.5)
        {2.0f, 1.0f, 0.0f, 255},   // no range
        {2.0f, 1.0f, -1.0f, 255},
        {1.01f, 1.0f, 4.0f, 255},  // trunc(0.6375) = 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchCellShade(c.amplitude, c.low, c.range), c.k) << c.amplitude << " " << c.low << " " << c.range;

    CTestSandbox sandbox;
    CFtirPeakAmplitudeSearchData search;
    search.Arm(Settings(0.0f, 0.0f, 0.5f, 0.5f));
    // Two cells are filled with 1 and 3, which gives a mean of 2, a sample deviation of sqrt(2)
    // and a range of 2.
    for (float a : {1.0f, 3.0f}) {
        search.NextPosition();
        if (search.GetCurrentRow() < 0) search.NextPosition();
        search.RecordAmplitude(a);
    }
    // With true the threshold is the mean less one standard deviation, and the fraction is not
    // used.
    EXPECT_FLOAT_EQ(SearchLowThreshold(search, true, 0.0f), 2.0f - std::sqrt(2.0f));
    // With false it lies at that fraction of the range above the minimum: 1 + 2 * 0.5 = 2.
    EXPECT_FLOAT_EQ(SearchLowThreshold(search, false, 0.5f), 2.0f);
    // A fraction of 1 is held to 0.9999, giving 2.9998, so the threshold stays below the maximum.
    EXPECT_FLOAT_EQ(SearchLowThreshold(search, false, 1.0f), 1.0f + 2.0f * 0.9999f);
}

TEST(PeakAmplitudeSearchKeys, ArrowKeysStepToTheNextValidCell)
{
    CFtirPeakAmplitudeSearchData::Matrix grid;
    grid.Resize(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.At(r, c).valid = 1;
    // The hole in the centre makes the moves through row 1 and column 1 prove that invalid cells
    // are stepped over.
    grid.At(1, 1).valid = 0;
    // Up raises the row index. Up and Down run through the columns in opposite directions, and so
    // do Left and Right through the rows, with a wrap at both ends. Down from (0, 0), for example,
    // leaves the column at the bottom and enters column 1 at its top, row 2.
    const struct {
        int row, column;
        ESearchKey key;
        int newRow, newColumn;
    } cases[] = {
        {-1, -1, ESearchKey::Up, 0, 0},     // no selection: the first cell
        {5, 5, ESearchKey::Left, 0, 0},     // outside a smaller grid: the same
        {0, 0, ESearchKey::Up, 1, 0},
        {2, 1, ESearchKey::Up, 0, 0},       // past the top: row 0 of the previous column
        {2, 0, ESearchKey::Up, 0, 2},       // ... the last column after the first
        {0, 1, ESearchKey::Up, 2, 1},       // (1, 1) is not valid: stepped over
        {0, 0, ESearchKey::Down, 2, 1},     // below row 0: the top row of the next column
        {0, 2, ESearchKey::Down, 2, 0},     // ... wrapping to the first
        {1, 0, ESearchKey::Right, 1, 2},    // over the invalid cell
        {0, 2, ESearchKey::Right, 2, 0},    // past the last column: column 0 of the row below, top after row 0
        {1, 0, ESearchKey::Left, 2, 2},     // before column 0: the last column of the row above
        {2, 0, ESearchKey::Left, 0, 2},     // ... wrapping to row 0
    };
    for (const auto& c : cases) {
        // The move changes row and column in place, so copies are passed and the starting cell
        // stays available for the messages.
        int row = c.row, column = c.column;
        EXPECT_TRUE(MoveSearchSelection(grid, c.key, row, column)) << c.row << "," << c.column;
        EXPECT_EQ(row, c.newRow) << c.row << "," << c.column << " key " << static_cast<int>(c.key);
        EXPECT_EQ(column, c.newColumn) << c.row << "," << c.column << " key " << static_cast<int>(c.key);
    }

    // A grid without a valid cell leaves the selection as it is.
    CFtirPeakAmplitudeSearchData::Matrix empty;
    empty.Resize(2, 2);
    int row = -1, column = -1;
    EXPECT_FALSE(MoveSearchSelection(empty, ESearchKey::Up, row, column));
    EXPECT_EQ(row, -1);
    // With one valid cell the walk passes the other three and comes back to its start. The result
    // is still true: it says that a valid cell was found, not that the selection changed.
    empty.At(0, 0).valid = 1;
    row = column = 0;
    EXPECT_TRUE(MoveSearchSelection(empty, ESearchKey::Right, row, column)); // around to itself
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
}

} // namespace
