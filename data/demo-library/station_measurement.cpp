#include "data/demo-library/station_measurement.h"

#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/double_vector.h"
#include "core/util/float_array.h"
#include "data/demo-library/demo_library.h"
#include "processing/spi/signal_processing_information.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>

namespace {
// The scene is drawn on a grid of laser / 262144 (0.06 cm-1), fine enough for lines of 0.07 cm-1
// half width; the frame takes the first samples of its interferogram.
constexpr int kSceneSamples = 131072;
// Where the station puts the centre burst of a frame.
constexpr int kZpdIndex = 256;
// The centre burst's height, in the FTIR's counts.
const double kBurstCounts = CRawScanOptions().peakCounts;

struct CStationGrid {
    int points = 0;     // interferogram samples of a frame
    int transform = 0;  // single-beam points
    long first = 0;     // index of the axis's first point in the single beam
};

bool GridOf(const CDemoLibraryAxis& axis, CStationGrid& grid)
{
    if (!(axis.resolution > 0.0) || axis.count <= 0) return false;
    grid.points = CWavenumberAxis::PointsFromResolution(axis.resolution);
    grid.transform = CWavenumberAxis::FftSizeFromResolution(axis.resolution);
    if (std::fabs(axis.resolution * grid.transform - kDemoLaserWaveNumber) > 1e-9 * kDemoLaserWaveNumber) return false;
    const double first = axis.first / axis.Spacing();
    grid.first = std::lround(first);
    return std::fabs(first - static_cast<double>(grid.first)) < 1e-6 && grid.first >= 0 &&
           grid.first + axis.count <= grid.transform;
}

// The single beam of the scene as the station computes it, at the scale of the scene's own
// interferogram (the synthesiser gives every burst the same height, which would put a scene's
// total absorption into every point of the ratio).
bool MeasureSingleBeam(CSceneSettings settings, const CDemoLibraryAxis& axis, const CStationGrid& grid,
                       std::vector<double>& out)
{
    settings.laserWaveNumber = kDemoLaserWaveNumber;
    settings.pointCount = kSceneSamples;
    const CSceneSynthesiser scene(settings);
    const std::vector<float> samples = scene.Interferogram(kZpdIndex, kBurstCounts);
    // Without a phase, the burst is the sum of the spectrum's points.
    const std::vector<double> spectrum = scene.Spectrum();
    const double burst = std::accumulate(spectrum.begin(), spectrum.end(), 0.0);

    CInterferogram frame;
    frame.GetSourceParameters().Axis().SetFrequencyAxis(axis.resolution, grid.points, 0.0, 1);
    std::copy(samples.begin(), samples.begin() + grid.points, frame.GetCollectionBuffer().GetData());
    frame.SetComputed(1);
    CSingleBeam beam(grid.transform, frame);
    CUserReport report;
    const bool computed =
        beam.ComputeFromInterferogram(frame, CSignalProcessingInformation().GetPhaseCorrectionMethod(), report);
    ShowUserReport(report);
    if (!computed) return false;
    const CDoubleVector& data = *beam.GetData();
    out.resize(static_cast<size_t>(axis.count));
    for (int i = 0; i < axis.count; ++i) out[static_cast<size_t>(i)] = burst * data[static_cast<uint32_t>(grid.first + i)];
    return true;
}
} // namespace

std::vector<double> MeasureDemoGasAbsorbance(const CDemoGas& gas, double amount, const CDemoLibraryAxis& axis)
{
    CStationGrid grid;
    if (!GridOf(axis, grid)) return {};

    // One measurement at a time: single beams share the station's phase-correction object.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // The empty scene's single beam, kept for the axis last asked for.
    static CDemoLibraryAxis emptyAxis;
    static std::vector<double> clear;
    if (clear.empty() || emptyAxis.resolution != axis.resolution || emptyAxis.first != axis.first ||
        emptyAxis.count != axis.count) {
        std::vector<double> beam;
        if (!MeasureSingleBeam(CSceneSettings(), axis, grid, beam)) return {};
        clear = std::move(beam);
        emptyAxis = axis;
    }

    CSceneSettings settings;
    settings.gases = DemoSceneGases(gas, amount);
    if (gas.name == DemoWater().name) settings.waterAmount = amount / kDemoWaterPpmMetresPerUnit;
    std::vector<double> beam;
    if (!MeasureSingleBeam(settings, axis, grid, beam)) return {};
    // Absorption anywhere also leaves a faint ripple over the whole spectrum (a few 1e-5 of the
    // band, in proportion only while the absorption is weak), from the phase correction of the
    // interferogram. A reference holds its gas where the scene holds it: beyond the reach of
    // its lines it is 0.
    std::vector<double> reach(beam.size(), 0.0);
    for (const auto& band : gas.bands) AddLineAbsorbance(BandLines(band), 1.0, axis.first, axis.Spacing(), reach);
    if (settings.waterAmount != 0.0) AddLineAbsorbance(DemoWaterLines(), 1.0, axis.first, axis.Spacing(), reach);
    std::vector<double> absorbance(beam.size(), 0.0);
    for (size_t i = 0; i < beam.size(); ++i)
        if (reach[i] > 0.0) absorbance[i] = -std::log10(beam[i] / clear[i]);
    return absorbance;
}
