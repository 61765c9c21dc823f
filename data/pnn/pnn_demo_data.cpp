/*
 * Builds demo data for training one neural network per band from synthetic interferograms. The
 * band table is derived once from the synthesiser's line lists, and each row drives one pass of
 * the writer: the FIR filter goes to disk, numbered frames are synthesised, saved and added to one
 * set of training values, and training then runs on that set. The first failure ends the work with
 * an error text and leaves the files already written in place. Amount, water and noise seed follow
 * from the frame index and the band, so a rerun uses the same ones.
 */
#include "data/pnn/pnn_demo_data.h"

#include "analysis/pnn/pnn_training.h"
#include "core/spectra/spc_writer.h"
#include "core/util/double_vector.h"
#include "platform/atomic_file.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {
constexpr double kPi = 3.14159265358979323846;

// The span of a band's lines that hold at least a quarter of its strongest line: the band's
// core, where its gas changes the spectrum most.
void BandSpan(const CRigidRotorBand& band, double& lo, double& hi)
{
    const auto lines = BandLines(band);
    double strongest = 0.0;
    for (const auto& l : lines) strongest = std::max(strongest, l.strength);
    // Starting both ends at the centre keeps it inside the span and gives a band without lines a
    // span of zero width.
    lo = hi = band.centre;
    for (const auto& l : lines)
        if (l.strength >= 0.25 * strongest) {
            lo = std::min(lo, l.position);
            hi = std::max(hi, l.position);
        }
}
} // namespace

const std::vector<CPnnDemoBand>& PnnDemoBands()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<CPnnDemoBand> bands = [] {
        const struct {
            const char* gas;
            int band;
            const char* stem;
        } list[] = {{"Carbon monoxide", 0, "carbon_monoxide_2143"}, {"Nitrous oxide", 0, "nitrous_oxide_2224"},
                    {"Methane", 0, "methane_1306"},                 {"Methane", 1, "methane_3017"},
                    {"Hydrogen chloride", 0, "hydrogen_chloride_2886"}, {"Nitric oxide", 0, "nitric_oxide_1876"}};
        std::vector<CPnnDemoBand> out;
        for (const auto& e : list) {
            // Each name in the list must be a gas FindDemoGas knows and each index one of its
            // bands, since both are used directly.
            const CDemoGas* gas = FindDemoGas(e.gas);
            double lo = 0, hi = 0;
            // The region adds 5 cm-1 on each side and rounds outwards: a span of 2050.3 to 2190.2
            // gives 2045 to 2196.
            BandSpan(gas->bands[static_cast<std::size_t>(e.band)], lo, hi);
            // Methane's bands are the weakest: its frames hold more of it.
            out.push_back({e.gas, e.band, e.stem, static_cast<float>(std::floor(lo - 5.0)),
                           static_cast<float>(std::ceil(hi + 5.0)), std::string(e.gas) == "Methane" ? 3.0 : 1.0});
        }
        return out;
    }();
    return bands;
}

std::vector<float> PnnBandPassFilter(double lo, double hi, int taps)
{
    const CSceneSettings defaults;
    // With one sample per laser fringe, wavenumber over laser wavenumber is a frequency in cycles
    // per sample.
    const double f1 = lo / defaults.laserWaveNumber, f2 = hi / defaults.laserWaveNumber;
    std::vector<float> h(static_cast<std::size_t>(taps));
    const double middle = (taps - 1) / 2.0;
    for (int n = 0; n < taps; ++n) {
        const double m = n - middle;
        // Ideal low-pass response. At m = 0 the sinc would be zero over zero, so its limit 2f is
        // used; with 101 taps that is n = 50.
        auto lowPass = [m](double f) { return m == 0.0 ? 2.0 * f : std::sin(2.0 * kPi * f * m) / (kPi * m); };
        // The window falls to 0 at both ends and is 1 in the middle. Dividing by taps - 1 requires
        // at least two taps.
        const double w = 0.42 - 0.5 * std::cos(2.0 * kPi * n / (taps - 1)) + 0.08 * std::cos(4.0 * kPi * n / (taps - 1));
        // Subtracting the low-pass at f1 from the one at f2 leaves the band between them.
        h[static_cast<std::size_t>(n)] = static_cast<float>(w * (lowPass(f2) - lowPass(f1)));
    }
    return h;
}

std::vector<float> SynthesisePnnFrame(const CDemoGas* gas, double amount, double water, double noise, unsigned seed,
                                      int pointCount)
{
    CSceneSettings settings;
    settings.pointCount = pointCount;
    settings.waterAmount = water;
    if (gas) settings.gases = DemoSceneGases(*gas, amount);
    const CSceneSynthesiser scene(settings);
    std::vector<float> samples = scene.Interferogram(pointCount / 2, 1.0);
    // A generator local to the call makes the noise depend on the seed alone, not on frames made
    // earlier.
    std::mt19937 random(seed);
    std::normal_distribution<double> white(0.0, noise);
    for (float& s : samples) s += static_cast<float>(white(random));
    return samples;
}

void PnnTrainingFrameSettings(int i, double& amount, double& water, unsigned& seed)
{
    // Amounts spread evenly in logarithm from 300 to 3000 ppm*m; water 0.5 to 2.5 units.
    amount = 300.0 * std::pow(10.0, (i % 10) / 9.0);
    // As 7 and 20 share no factor, 20 successive frames get 20 different water levels. Frames 0
    // and 10 both have amount 300, but water 0.5 and about 1.55.
    water = 0.5 + 2.0 * ((i * 7) % 20) / 19.0;
    seed = 1000u + static_cast<unsigned>(i);
}

bool WritePnnInterferogram(const std::string& path, const std::vector<float>& samples)
{
    CDoubleVector data(static_cast<uint32_t>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i) data[static_cast<uint32_t>(i)] = samples[i];
    return CSpcWriter::WriteSingleArray(data, path, 0.0, static_cast<double>(samples.size() - 1), 0, 1,
                                        "PNN training interferogram", 1, CSpcWriter::kLittleEndian);
}

bool WritePnnDemoData(const std::string& root, int filesPerBand, std::string& error)
{
    const std::string folder = root + "pnn/";
    if (!MakeDirectories(folder + "training")) {
        error = "Cannot create " + folder + "training";
        return false;
    }
    for (const CPnnDemoBand& band : PnnDemoBands()) {
        const CDemoGas* gas = FindDemoGas(band.gas);
        const std::string fir = folder + band.stem + ".fir";
        std::string text;
        char line[64];
        // The filter passes 20 cm-1 more than the region on each side, which keeps its sloping
        // edges away from the region.
        for (float c : PnnBandPassFilter(band.regionStart - 20.0, band.regionEnd + 20.0)) {
            // Nine significant digits are enough to read back the same float.
            std::snprintf(line, sizeof line, "%.9g\n", c);
            text += line;
        }
        if (!WriteFileAtomically(fir, text)) {
            error = "Cannot write " + fir;
            return false;
        }
        CPnnTrainingValues values;
        values.firPath = fir;
        values.weightsPath = folder + band.stem + ".pnn";
        values.regionStart = band.regionStart;
        values.regionEnd = band.regionEnd;
        values.samplingStart = kPnnDemoSamplingStart;
        values.samplingEnd = kPnnDemoSamplingEnd;
        for (int i = 0; i < std::min(filesPerBand, kPnnDemoTrainingFiles); ++i) {
            double amount = 0, water = 0;
            unsigned seed = 0;
            PnnTrainingFrameSettings(i, amount, water, seed);
            // A scale of 3 moves methane's amounts from 300..3000 to 900..9000.
            amount *= band.amountScale;
            char name[128];
            std::snprintf(name, sizeof name, "training/%s_%02d.spc", band.stem.c_str(), i + 1);
            const std::string path = folder + name;
            CUserReport told;
            // The file has to be on disk before its path is added to the training values, and ||
            // skips the adding when writing fails.
            if (!WritePnnInterferogram(path, SynthesisePnnFrame(gas, amount, water, 2e-4, seed)) ||
                !ShowUserReportAndPass(AddPnnTrainingFile(values, path, told), told)) {
                error = "Cannot write or use " + path;
                return false;
            }
        }
        CUserReport told;
        if (!ShowUserReportAndPass(TrainPnn(values, told), told)) {
            error = "Training failed for " + values.weightsPath;
            return false;
        }
    }
    return true;
}

std::vector<std::string> PnnDemoWeightFiles(const std::string& gas)
{
    std::vector<std::string> files;
    for (const CPnnDemoBand& band : PnnDemoBands())
        if (band.gas == gas) files.push_back("/pnn/" + band.stem + ".pnn");
    return files;
}
