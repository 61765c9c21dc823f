// The file tools on a class-0 run (0.482 cm-1, 28671 samples a frame) of 100 frames with
// water lines: Create Spectrum Files as absorbance with water-line alignment (frames per second
// are the items per second, in wall-clock time; compare with the single beam and alignment of
// chains_bench), and Create Interferogram Files to 1 and 4 cm-1 (bytes per second are the bytes
// written).

#include "core/interferogram/interferogram.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/callback.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "processing/file-tools/interferogram_file_tool.h"
#include "processing/file-tools/spc_from_interferograms.h"
#include "simulators/scene/scene_synthesiser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Writes a synthetic run and a one-frame background to a temporary folder once per process, then
// times two file tools that read from it. Both benchmarks reach the folder through Files(), whose
// first call does this setup before the timed loop starts. Each iteration runs the same request
// again, to the same output path. An outcome other than Completed is reported as a benchmark
// error.
constexpr int kFrames = 100;
constexpr int kPoints = 28671;
// 15798 / 32768 is about 0.48212 cm-1, the spacing put in the header of both runs, whatever shift
// their samples were made with.
constexpr double kClassZero = 15798.0 / 32768.0;

// Quiet: no boxes, no status on the console.
class CQuiet : public IUserInteraction {
public:
    void SetStatusText(const std::string&) override {}
    MessageAnswer ShowMessageBox(const std::string&, MessageButtons, MessageIcon, const std::string&) override
    {
        return MessageAnswer::Yes;
    }
    void PlaySound(const std::string&) override {}
};

void WriteRun(const std::string& path, int frames, double shift)
{
    CSceneSettings s;
    // The shift changes only the laser wavenumber of the synthetic scene: 2e-5 gives 15797.684
    // instead of 15798. The axis in the header stays the same, so the signal and the background
    // disagree slightly and the alignment has something to correct.
    s.laserWaveNumber = 15798.0 * (1.0 - shift);
    s.pointCount = kPoints;
    s.waterAmount = 4.0;
    const std::vector<float> samples = CSceneSynthesiser(s).Interferogram(256, 1.0);
    CInterferogram frame;
    CProcessingSourceParameters& p = frame.GetSourceParameters();
    p.Acquisition().SetDataKind(1);
    p.Axis().SetFrequencyAxis(kClassZero, kPoints, 0.0, 1);
    p.Acquisition().SetStopScan(static_cast<int16_t>(frames));
    p.Acquisition().SetDate("03/15/26");
    p.Acquisition().SetStartTime("10:00:00");
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
    CKavFile& f = *frame.GetFile();
    if (!f.Open(path, CFile::modeCreate | CFile::modeReadWrite) || !frame.WriteHeaderToFile()) std::abort();
    // The frames all carry the same samples, and only the scan header changes between them. Frame
    // 1 is stamped 1773568860, which is 10:01:00 UTC, one minute after the start time above.
    for (int k = 1; k <= frames; ++k) {
        frame.GetScanHeader().SetScanNumber(static_cast<uint16_t>(k));
        frame.GetScanHeader().SetScansCoAdded(32);
        frame.GetScanHeader().SetScanTime(1773568800 + 60 * k);
        if (!frame.WriteFrame(f, path)) std::abort();
    }
    f.Close();
}

struct CRunFiles {
    CRunFiles()
    {
        // The process id keeps two copies of the program running at once out of each other's
        // files.
        folder = (std::filesystem::temp_directory_path() / ("file_tools_bench_" + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(folder + "/config");
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        ::setenv("SORVANE_MACHINE_CONFIG", (folder + "/config").c_str(), 1);
        InstallUserInteraction(&quiet);
        WriteRun(folder + "/run.dat", kFrames, 2e-5);
        WriteRun(folder + "/run.bgd", 1, 0.0);
    }
    ~CRunFiles()
    {
        // The installed pointer refers to a member of this object, so it is taken back before
        // quiet is destroyed.
        InstallUserInteraction(nullptr);
        std::filesystem::remove_all(folder);
    }
    CQuiet quiet;
    std::string folder;
};

CRunFiles& Files()
{
    static CRunFiles files;
    return files;
}

void BM_CreateSpectrumFiles(benchmark::State& state)
{
    CRunFiles& files = Files();
    SSpectrumFileRequest r;
    r.type = static_cast<int>(ESpectrumToolType::Absorbance);
    r.backgroundPath = files.folder + "/run.bgd";
    r.signalFiles = {files.folder + "/run.dat"};
    r.firstSignal = 1;
    r.lastSignal = kFrames;
    r.outputPath = files.folder + "/out.spc";
    // The two ArgsProduct calls below give 5 + 2 = 7 cases: aligned with 0 to 4 threads ahead, and
    // unaligned with 0 and 4.
    r.align = state.range(0) != 0;
    CSpectrumFileTool tool;
    tool.SetLookAheadThreads(static_cast<int>(state.range(1)));
    CCallback callback;
    callback.SetPumpMessages(false);
    CUserReport dropped([](const CUserMessage&) {});
    for (auto _ : state) {
        const SSpectrumRunResult result = tool.Run(r, callback, dropped);
        // Completing is not enough: the list must hold exactly one entry of 100, so a lost frame
        // or a second entry also counts as an error.
        if (result.outcome != EToolOutcome::Completed || result.subfilesWritten != std::vector<int> {kFrames})
            state.SkipWithError("the run did not write every spectrum");
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
// ahead: worker threads computing single beams ahead (0: all on the calling thread). Wall-clock
// time, since the workers' time is not the calling thread's.
BENCHMARK(BM_CreateSpectrumFiles)
    ->ArgNames({"align", "ahead"})
    ->ArgsProduct({{1}, {0, 1, 2, 3, 4}})
    ->ArgsProduct({{0}, {0, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_CreateInterferogramFiles(benchmark::State& state)
{
    CRunFiles& files = Files();
    SInterferogramFileRequest r;
    r.inputPath = files.folder + "/run.dat";
    r.outputPath = files.folder + "/low.dat";
    r.resolutions[1] = r.resolutions[3] = true;
    r.first = 1;
    r.last = kFrames;
    CCallback callback;
    callback.SetPumpMessages(false);
    CUserReport dropped([](const CUserMessage&) {});
    int64_t bytes = 0;
    for (auto _ : state) {
        const SInterferogramRunResult result = RunCreateInterferogramFiles(r, callback, dropped);
        if (result.outcome != EToolOutcome::Completed) state.SkipWithError("the run failed");
        // The next iteration writes to the same place, so the sizes are added up here, inside the
        // timed loop. The total already covers all iterations and is not multiplied by their count
        // below.
        for (const auto& f : result.files) bytes += static_cast<int64_t>(std::filesystem::file_size(f.path));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CreateInterferogramFiles)->Unit(benchmark::kMillisecond);

} // namespace
