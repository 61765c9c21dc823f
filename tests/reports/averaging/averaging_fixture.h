/*
 * Common ground for the averaging tests: short lists of values become result records, go to the
 * engine, and the file it writes is read back as lines. A test adds a window with Window(), calls
 * Feed() with times that move forward, and then looks at the engine or at DataLines(). One record
 * is reused for the frames, and the free disk space the engine sees can be set between them.
 */
#pragma once
// An averaging engine fed with frames built in memory, in a zone of the test's choice.

#include "core/results/automatic_file_names.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/time/posix_tz_rule.h"
#include "processing/statistics/results_statistics_results.h"
#include "reports/averaging/concentration_averager.h"
#include "reports/lookups/results_lookups.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

// The default rule is five hours behind UTC, with daylight time from the second Sunday of March
// (March 8 in 2015) to the first Sunday of November. A rule that does not parse fails the test,
// but a zone is still returned.
inline CTimeZone TestZone(const char* rule = "EST5EDT,M3.2.0,M11.1.0")
{
    TIME_ZONE_INFORMATION z{};
    std::string error;
    EXPECT_TRUE(ParsePosixTimeZoneRule(rule, z, error)) << error;
    return CTimeZone(z);
}

// One chemical's result in a frame. {1.0} sets just the concentration and leaves the rest at the
// defaults; below and invalid are flags.
struct CAvgValue {
    double concentration;
    double uncertainty = 0.5;
    double detectionLimit = 0.2;
    int16_t below = 0;
    int16_t invalid = 0;
};

class AveragingFixture : public ::testing::Test {
protected:
    AveragingFixture() : zone(TestZone())
    {
        // This name, the location and the direction 135 turn up again in the file header that the
        // tests expect.
        header.SetSourceFileName("/data/0302A01i.dat");
        source.Acquisition().TimeZone().SetTimeZone(zone);
        source.Acquisition().Site().SetLocation("North fence");
        source.Acquisition().Weather().SetSensorDirection(135);
        record = std::make_unique<CResults>(&header, 2, 0, 0);
        engine.CreateAveragingWindows(2);
    }

    // Element i goes to chemical i, and the last element also fills the chemicals beyond the list,
    // so {{1.0}} feeds 1.0 to both. The list must not be empty, as back() needs an element.
    void Feed(const CZonedTime& time, const std::vector<CAvgValue>& values, bool lowConfidence = false,
              const CSelectedTimeZone* timeZone = nullptr)
    {
        // Set on each call because a test may have cleared it on the shared record.
        record->SetValid(1);
        record->SetFrameTime(static_cast<uint32_t>(time.GetTime().ToTimeT()));
        const char* names[] = {"Benzene", "Toluene"};
        for (int i = 0; i < 2; ++i) {
            const CAvgValue v = i < static_cast<int>(values.size()) ? values[i] : values.back();
            record->GetArbitratedResults()[i] =
                CArbitratedResult(names[i], v.concentration, v.uncertainty, v.detectionLimit, v.below, v.invalid, 0);
        }
        auto* statistics = record->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics);
        // A failed ASSERT returns from Feed() only: the frame is not fed, and the calling test
        // runs on.
        ASSERT_NE(statistics, nullptr);
        statistics->output.anomaly = lowConfidence;
        record->SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
        engine.AddConcentrationResults(*record, source, scheduler.get(), timeZone);
    }

    CZonedTime At(int month, int day, int hour, int minute, int year = 2015) const
    {
        return CZonedTime(year, month, day, hour, minute, 0, 0, zone);
    }

    // A continuous or interval window that writes to the sandbox.
    void Window(int type, std::vector<CAvgTimeSetup> intervals, const std::string& name = "w1.avg")
    {
        // The count comes from the list, so the two cannot disagree.
        ASSERT_TRUE(engine.AddAveragingWindow(static_cast<int>(intervals.size()), type, 1, box.Path(name), intervals));
    }

    std::vector<std::string> FileLines(const std::string& name = "w1.avg") const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadTextFile(box.Path(name)));
        // getline drops the line feed but would keep a carriage return. A file that was not
        // created gives no lines.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The data lines (those starting with a quoted date).
    std::vector<std::string> DataLines(const std::string& name = "w1.avg") const
    {
        std::vector<std::string> lines;
        // Header lines start with a quote too, so the slash after the month is what tells a date
        // from them.
        for (const std::string& line : FileLines(name))
            if (line.size() > 3 && line[0] == '"' && line[3] == '/') lines.push_back(line);
        return lines;
    }

    CTestSandbox box;
    CTimeZone zone;
    CResultHdr header;
    CProcessingSourceParameters source;
    std::unique_ptr<CResults> record;
    std::unique_ptr<CAutomaticFileNameScheduler> scheduler;
    // The free bytes of the disk the engine is given; unset: the sandbox's own disk.
    std::optional<uint64_t> diskFree;
    // The lambda reads diskFree at each call, so a test can change the free space between two
    // frames. As the last member, the engine is destroyed before the objects the lambda refers to.
    CConcentrationAverager engine{[this](const std::string& path, uint64_t& f, uint64_t& total) {
        if (!diskFree) return GetDiskSpace(path, f, total);
        f = *diskFree;
        total = 1ull << 32;
        return true;
    }};
};
