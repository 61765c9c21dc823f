// Conversion of a generated results file to delimited text (MB of results read per second,
// the peak memory of a conversion in its own process) and the summary analysis run over the
// same file (frames per second). 20 chemicals, 4 CLS regions, every CLS section. History
// loading's reading: every record of a month of one-minute frames (43,200) read by number, as
// the document reads them into its histories.

#include "core/time/posix_tz_rule.h"
#include "core/time/zoned_time.h"
#include "platform/user_report.h"
#include "reports/conversion/results_converter.h"
#include "reports/lookups/results_lookups.h"
#include "reports/statistics/summary_analysis.h"
#include "tests/reports/support/results_file_builder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Generates results files with a chosen number of one-minute frames and times three ways of
// reading them: conversion to text, summary analysis and reading records by number. ResultsFile
// makes each size once, before the timed loop, and later benchmarks of that size reuse it, as the
// conversion and the analysis do with 100000 frames. The files stay in one folder until the
// program exits. The conversion also runs once more in a forked child, after the timing, to
// measure its memory.
constexpr int kChemicals = 20;
constexpr int kRegions = 4;

CTimeZone BenchZone()
{
    // A fixed rule keeps the day boundaries independent of the machine's own zone: five hours
    // behind UTC, with daylight time from the second Sunday in March to the first Sunday in
    // November.
    TIME_ZONE_INFORMATION z{};
    std::string error;
    ParsePosixTimeZoneRule("EST5EDT,M3.2.0,M11.1.0", z, error);
    return CTimeZone(z);
}

// A temporary folder for the generated files, removed when the program ends.
class CBenchFolder {
public:
    CBenchFolder()
    {
        char pattern[] = "/tmp/reports-bench-XXXXXX";
        // mkdtemp replaces the X's in pattern in place, so pattern must be a writable array. On
        // failure it returns null, m_path stays empty and the destructor removes nothing.
        if (const char* made = mkdtemp(pattern)) m_path = made;
    }
    ~CBenchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

const std::string& Folder()
{
    static const CBenchFolder folder;
    return folder.Path();
}

const int64_t kStart = 1420088400; // 01/01/15 00:00 in New York

// The results file of n frames, made once per size.
const std::string& ResultsFile(int frames)
{
    // Callers keep references to the stored paths. Adding another size to a std::map does not move
    // its existing entries, so those references stay valid.
    static std::map<int, std::string> files;
    auto found = files.find(frames);
    if (found != files.end()) return found->second;
    const std::string path = Folder() + "/0101A" + std::to_string(frames) + ".rlt";
    std::vector<CTestChemical> chemicals;
    CTestClsSetup cls;
    // Four bands, each 200 wide and 500 apart: 1000 to 1200, 1500 to 1700, 2000 to 2200 and 2500
    // to 2700.
    for (int r = 0; r < kRegions; ++r) cls.regions.push_back({1000.0f + 500 * r, 1200.0f + 500 * r});
    for (int c = 0; c < kChemicals; ++c) {
        chemicals.push_back({"Chemical " + std::to_string(c), 20.0f + c, 5.0f, 10.0f, 0.5f});
        std::vector<unsigned> roles;
        for (int r = 0; r < kRegions; ++r) roles.push_back((r + c) % 3 == 0 ? 2u : 1u);
        cls.roles.push_back(roles);
    }
    CResultsFileBuilder builder(path, MakeTestSource(BenchZone(), 150), chemicals, true, &cls);
    CTestFrame frame;
    frame.weather = CTestWeather{};
    frame.results.resize(kChemicals);
    frame.clsAverages.resize(kChemicals);
    frame.clsRegions.assign(kChemicals, std::vector<CClsResultRecord>(kRegions));
    for (int i = 0; i < frames; ++i) {
        frame.time = kStart + 60 * i;
        // The scan number wraps after 65535, so in a file of 100000 frames it repeats; the frame
        // time does not.
        frame.scanNumber = static_cast<uint16_t>(i);
        frame.lowConfidence = i % 97 == 0;
        for (int c = 0; c < kChemicals; ++c) {
            // Repeatable values from -3.0 to 96.999 that jump from frame to frame: frame 1 of
            // chemical 0 gives 7919 % 100000, so 4.919. About 3 in 100 are negative, which sets
            // the flag in the record below. The int product holds up to about 270,000 frames; a
            // larger file needs a wider type.
            const double v = 0.001 * ((i * 7919 + c * 104729) % 100000) - 3.0;
            frame.results[c] = {v, 0.1 + 0.01 * c, 0.05 * (c + 1), static_cast<int16_t>(v < 0), 0};
            frame.clsAverages[c] = CClsResultRecord(v, 0.2, 0.1, 0, c % 5 == 0 ? 3 : 1, 0, 0);
            for (int r = 0; r < kRegions; ++r)
                frame.clsRegions[c][r] = CClsResultRecord(v * (r + 1), 0.3, 0.1, 0, (r + c) % 3 == 0 ? 3 : 1, 0, 0);
        }
        builder.AppendQuickly(frame);
    }
    builder.Close();
    return files.emplace(frames, path).first->second;
}

bool Convert(const std::string& results, const std::string& text)
{
    CUserReport report = ShownAtOnceReport();
    return ConvertResultsToDelimitedText(
        results, text,
        {.librarySearchAverageResults = false, .librarySearchRegionResults = false, .concentrationUnits = 2}, nullptr,
        report);
}

// Peak resident memory (kB) of one conversion run in a child process of its own.
long ConversionPeakKilobytes(const std::string& results, const std::string& text)
{
    const pid_t child = fork();
    // _exit skips the static destructors. With a normal exit the child would destroy its copy of
    // the folder object and delete the files the parent is still using.
    if (child == 0) _exit(Convert(results, text) ? 0 : 1);
    int status = 0;
    rusage usage{};
    // A failed fork, wait or conversion gives -1, which shows up as a peak of about -0.001 MB and
    // cannot pass for a measurement.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_ConvertResultsToText(benchmark::State& state)
{
    const std::string& results = ResultsFile(static_cast<int>(state.range(0)));
    const std::string text = Folder() + "/out.txt";
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(results));
    for (auto _ : state)
        if (!Convert(results, text)) state.SkipWithError("conversion failed");
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["results_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["text_MB"] = static_cast<double>(std::filesystem::file_size(text)) / 1e6;
    state.counters["peak_rss_MB"] = ConversionPeakKilobytes(results, text) / 1024.0;
}
BENCHMARK(BM_ConvertResultsToText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProcessFiles(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const std::string& results = ResultsFile(frames);
    for (auto _ : state) {
        // A new analysis for each iteration, so no statistics carry over from the one before.
        CSummaryAnalysis analysis;
        analysis.SetSummaryTimeZone(BenchZone());
        analysis.selectedFiles = {results};
        analysis.intervalKind = CSummaryAnalysis::kDaily;
        // 100000 minutes are about 69.4 days, so 80 daily intervals from the file's first midnight
        // cover every frame. The span also crosses the March clock change, so one of the days has
        // 23 hours.
        analysis.numberOfIntervals = 80;
        analysis.concentrationUnits = 2;
        analysis.SetPeriodStart(2015, 1, 1);
        analysis.BuildIntervals();
        CUserReport report;
        if (!analysis.ProcessFiles(nullptr, report) || !analysis.FinishStatistics()) state.SkipWithError("analysis failed");
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ProcessFiles)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

void BM_LoadHistoryRecords(benchmark::State& state)
{
    // 43200 is 30 days of 1440 minutes. Opening the file is part of the time, since each iteration
    // makes its own reader.
    const int frames = static_cast<int>(state.range(0));
    const std::string& results = ResultsFile(frames);
    double sum = 0.0;
    for (auto _ : state) {
        CResultsFileReader reader;
        if (reader.Open(results) != CResultsFileReader::kOk || reader.GetRecordCount() != frames) {
            state.SkipWithError("the results file did not open");
            break;
        }
        for (int frame = 1; frame <= frames; ++frame) {
            if (!reader.ReadFrame(frame)) {
                state.SkipWithError("a record did not read");
                break;
            }
            // Using every concentration, 43200 x 20 = 864000 in a pass, gives the loop a result
            // that DoNotOptimize keeps alive.
            for (const CArbitratedResult& r : reader.GetRecord().GetArbitratedResults()) sum += r.concentration;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_LoadHistoryRecords)->Arg(43200)->Unit(benchmark::kMillisecond)->Iterations(3);
