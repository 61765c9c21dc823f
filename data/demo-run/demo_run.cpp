/*
 * Synthesises interferograms of a path whose gas amounts follow clipped sine waves, and writes
 * them as a multi-frame data file with a one-frame background. WriteDemoRun checks its arguments,
 * makes the distinct scenes once in memory and hands them to WriteFile, which cycles through them
 * while frame numbers and times go on. Amounts and noise depend only on the scene's number, so no
 * state is carried between frames.
 */
#include "data/demo-run/demo_run.h"

#include "core/interferogram/interferogram.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/time/ole_date_time.h"
#include "core/time/posix_tz_rule.h"
#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "simulators/scene/demo_scene.h"
#include "simulators/scene/scene_synthesiser.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path, the burst's height and the noise are the demo path's (simulators/scene/demo_scene.h),
// which the FTIR simulator's demo scene shares.
constexpr double kClassZero = kDemoPathLaser / 32768.0;  // 0.482 cm-1
constexpr int kZpdIndex = 256;  // where the station puts the centre burst

// How a gas comes and goes: peak amount (ppm*m), period and phase of its rise and fall; it is
// absent while the sine is below 0. Every period divides kDemoRunCycle.
struct CPlume {
    const char* gas;
    double peak;
    // A period that did not divide 120 would make the amount jump where the scenes start over,
    // between frames 120 and 121.
    int period;  // frames
    // Carbon monoxide, with period 24 and phase 0.10, is present in frames 1 to 10, absent in
    // frames 11 to 22 and back in frame 23.
    double phase;  // fraction of a period
};
const CPlume kPlumes[] = {
    {"Carbon monoxide", 60.0, 24, 0.10},     {"Nitrous oxide", 25.0, 30, 0.30},
    {"Methane", 90.0, 40, 0.05},             {"Ammonia", 30.0, 20, 0.55},
    {"Ethylene", 40.0, 60, 0.70},            {"Sulfur hexafluoride", 25.0, 24, 0.85},
    {"Hydrogen chloride", 30.0, 30, 0.60},   {"Nitric oxide", 40.0, 40, 0.35},
};

std::string UtcText(int64_t t, const char* format)
{
    return CTimeStamp(t).ToOleDateTime().Format(format);
}

// The frame's samples as the FTIR gives them: the scene's interferogram, burst at 256, noise.
std::vector<float> Samples(const CSceneSettings& settings, int points, unsigned seed)
{
    const CSceneSynthesiser scene(settings);
    std::vector<float> samples = scene.Interferogram(kZpdIndex, kDemoPathBurstVolts);
    samples.resize(static_cast<size_t>(points));
    // Seeding by scene number makes the noise repeatable; its exact values also depend on the
    // standard library, since the language does not fix normal_distribution's algorithm.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, kDemoPathNoiseVolts);
    for (float& v : samples) v += static_cast<float>(noise(random));
    return samples;
}

// The header of a file of the run: class-0 interferograms in UTC, frames from first to last.
void FillHeader(CProcessingSourceParameters& p, const std::string& path, int frames, int64_t first, int64_t last)
{
    p.Axis().SetFrequencyAxis(kClassZero, CWavenumberAxis::PointsFromResolution(kClassZero), 0.0, 1);
    p.Acquisition().SetFilePath(path);
    // The cast holds because WriteDemoRun admits at most 32767 frames, the largest int16_t.
    p.Acquisition().SetStopScan(static_cast<int16_t>(frames));
    p.Acquisition().SetDate(UtcText(first, "%m/%d/%y"));
    p.Acquisition().SetStartTime(UtcText(first, "%H:%M:%S"));
    p.Acquisition().SetStopTime(UtcText(last, "%H:%M:%S"));
    p.Acquisition().Instrument().SetDataInterval(kDemoRunInterval);
    p.Acquisition().Instrument().SetFtirMode(1);
    TIME_ZONE_INFORMATION utc;
    std::string ignored;
    if (ParsePosixTimeZoneRule("UTC0", utc, ignored)) p.Acquisition().TimeZone().SetTimeZone(CTimeZone(utc));
    p.Acquisition().Site().SetLocation("Demo site");
    p.Acquisition().SetMemoLine1("Demo run: the demo gases on the demo path, a frame a minute");
}

// Writes the frames to a temporary file and renames it; nothing is left on failure.
bool WriteFile(const std::string& path, int frames, int64_t firstTime,
               const std::vector<std::vector<float>>& scenes, std::string& error)
{
    CInterferogram frame;
    FillHeader(frame.GetSourceParameters(), path, frames, firstTime,
               firstTime + static_cast<int64_t>(frames - 1) * kDemoRunInterval);
    CFile file;
    if (!file.OpenTemporaryFor(path, CFile::modeWrite | CFile::typeBinary)) {
        error = "cannot create a file beside " + path;
        return false;
    }
    const std::string partial = file.GetFilePath();
    bool ok = false;
    try {
        ok = ShowUserReportAndPass(frame.WriteSourceHeader(file, path), frame.GetReport());
        for (int n = 1; ok && n <= frames; ++n) {
            // n counts from 1, so with 5 scenes frame 7 takes index 1, the scene of frame 2. The
            // copy below checks no bounds: the samples were cut to
            // PointsFromResolution(kClassZero), the count this frame's axis was given too, and the
            // two must stay equal.
            const std::vector<float>& samples = scenes[static_cast<size_t>(n - 1) % scenes.size()];
            std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
            const int64_t time = firstTime + static_cast<int64_t>(n - 1) * kDemoRunInterval;
            CScanHdr& scan = frame.GetScanHeader();
            scan.SetScanNumber(static_cast<uint16_t>(n));
            scan.SetFileNameText(fs::path(path).stem().string().substr(0, 9));
            scan.SetTimeText(UtcText(time, "%H:%M:%S"));
            // Fits 32 bits: even frame 32767 lies only 1965960 s after the start, at 1750809960.
            scan.SetScanTime(static_cast<int32_t>(time));
            ok = ShowUserReportAndPass(frame.WriteFrame(file, path), frame.GetReport());
        }
        if (ok) file.CommitTemporary();
        if (ok) file.Close();
    } catch (const CFileException&) {
        ok = false;
    }
    std::error_code ec;
    if (!ok) {
        file.Abort();
        fs::remove(partial, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

CDemoRunFrame DemoRunFrame(int n)
{
    CDemoRunFrame frame;
    frame.time = kDemoRunStart + static_cast<int64_t>(n - 1) * kDemoRunInterval;
    // Frames 1 and 121 both give k = 0 and so the same amounts. n = 0 would give -1, hence the
    // count from 1.
    const int k = (n - 1) % kDemoRunCycle;
    const double turn = 2.0 * std::numbers::pi;
    // Swings between 320 and 440 once per cycle: 380 in frame 1, 440 in frame 31, 320 in frame 91.
    frame.water = 380.0 + 60.0 * std::sin(turn * k / kDemoRunCycle);
    for (const CPlume& plume : kPlumes) {
        // For carbon monoxide in frame 1, sin(2 pi x 0.10) = 0.588, times 60 is 35.27, stored as
        // 35.3. Ammonia's sine is negative there, so its entry is 0 rather than missing.
        const double s = std::sin(turn * (static_cast<double>(k) / plume.period + plume.phase));
        // To a tenth of a ppm*m, as a table of the run would give it.
        frame.amounts[plume.gas] = std::round(plume.peak * std::max(0.0, s) * 10.0) / 10.0;
    }
    return frame;
}

bool WriteDemoRun(const std::string& folder, int frameCount, std::string& error, int sceneCycle)
{
    if (frameCount < 1 || frameCount > kDemoRunMaximumFrames) {
        error = "a run has 1 to " + std::to_string(kDemoRunMaximumFrames) + " frames, not " + std::to_string(frameCount);
        return false;
    }
    if (sceneCycle < 1 || sceneCycle > kDemoRunCycle) {
        error = "the scenes repeat every 1 to " + std::to_string(kDemoRunCycle) + " frames, not " + std::to_string(sceneCycle);
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories also returns false for a folder that already exists, so the error code is
    // tested instead.
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    const int points = CWavenumberAxis::PointsFromResolution(kClassZero);
    std::vector<std::vector<float>> scenes;
    // Only distinct scenes are synthesised and held: 24 frames need 24, 1000 frames need 120, or 5
    // with a sceneCycle of 5.
    for (int n = 1; n <= std::min(frameCount, sceneCycle); ++n) {
        const CDemoRunFrame frame = DemoRunFrame(n);
        scenes.push_back(Samples(DemoPathSettings(frame.amounts, frame.water), points, static_cast<unsigned>(n)));
    }
    // Seed 121 lies outside the scenes' 1 to 120, so the background does not repeat the noise of a
    // frame.
    const std::vector<std::vector<float>> background = {
        Samples(DemoPathSettings({}, kDemoRunBackgroundWater), points, static_cast<unsigned>(kDemoRunCycle + 1))};
    const std::string base = (fs::path(folder) / "demo-run").string();
    // The background is stamped one interval before frame 1, at 05:59:00, and is attempted only
    // once the frames are written; if it fails, demo-run.dat stays.
    return WriteFile(base + ".dat", frameCount, kDemoRunStart, scenes, error) &&
           WriteFile(base + ".bgd", 1, kDemoRunStart - kDemoRunInterval, background, error);
}
