/*
 * Synthesises interferograms from a scene's settings. Interferogram and RawScan both go through
 * Samples, which takes Spectrum (source curve times transmission), adds the instrument's phase,
 * transforms it back and scales the largest returned sample to 1. Interferogram then only applies
 * a height, while RawScan adds offset, noise, clipping and rounding to counts. Spectra have half
 * as many points as the transform, with a step of laser wavenumber / transform length.
 */
#include "simulators/scene/scene_synthesiser.h"

#include "core/fft/double_fft_cache.h"
#include "core/fft/fft_double.h"
#include "core/interferogram/water_lines.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

namespace {
constexpr double kSynthPi = 3.14159265358979323846;
constexpr double kSynthSecondRadiationConstant = 1.4387769;  // cm K

// Doubles from 1, so 1000 gives 1024, 1024 stays, and anything up to 1 gives 1.
int PowerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n) p *= 2;
    return p;
}
}  // namespace

const std::vector<double>& CSceneSynthesiser::WaterLinePositions() { return DefaultWaterLinePositions(); }

CSceneSynthesiser::CSceneSynthesiser(const CSceneSettings& settings, CMemoryPool* pool)
    : m_settings(settings), m_pool(pool)
{
    // Transforms are at least twice this long: 131072 points give 131072 bins and a transform of
    // 262144. Tiny or zero point counts still get 512.
    m_bins = std::max(512, PowerOfTwoAtLeast(std::max(1, settings.pointCount)));
}

std::vector<double> CSceneSynthesiser::SourceSpectrum(int transformLength) const
{
    const int count = transformLength / 2;
    const double step = m_settings.laserWaveNumber / transformLength;
    std::vector<double> s(count, 0.0);
    const double T = m_settings.sourceTemperature;
    // Starts at 1 because Planck's formula is 0/0 at zero wavenumber; s[0] stays 0.
    for (int k = 1; k < count; ++k) {
        const double nu = k * step;
        // Planck's curve (arbitrary units) times a detector response that rolls off smoothly
        // below rangeLow and above rangeHigh.
        const double planck = nu * nu * nu / std::expm1(kSynthSecondRadiationConstant * nu / T);
        const double w = m_settings.edgeWidth;
        // Exactly at rangeLow the response is one half, and one edgeWidth inside it about 0.88.
        const double rise = 0.5 * (1.0 + std::tanh((nu - m_settings.rangeLow) / w));
        const double fall = 0.5 * (1.0 - std::tanh((nu - m_settings.rangeHigh) / w));
        s[k] = planck * rise * fall;
    }
    const double peak = *std::max_element(s.begin(), s.end());
    if (peak > 0)
        for (double& v : s) v /= peak;
    return s;
}

std::vector<double> CSceneSynthesiser::Transmission(int transformLength) const
{
    const int count = transformLength / 2;
    const double step = m_settings.laserWaveNumber / transformLength;
    std::vector<double> absorbance(count, 0.0);
    if (m_settings.waterAmount != 0) {
        std::vector<CSpectralLine> water;
        for (double p : WaterLinePositions())
            water.push_back({p, m_settings.waterLineStrength, m_settings.waterHalfWidth});
        AddLineAbsorbance(water, m_settings.waterAmount, 0.0, step, absorbance);
    }
    for (const auto& gas : m_settings.gases)
        AddLineAbsorbance(BandLines(gas.band), gas.amount, 0.0, step, absorbance);
    std::vector<double> t(count);
    // Water and gases were summed as absorbance, so their transmissions multiply: a total of 1
    // lets a tenth through.
    for (int k = 0; k < count; ++k) t[k] = std::pow(10.0, -absorbance[k]);
    return t;
}

std::vector<double> CSceneSynthesiser::Spectrum(int transformLength) const
{
    auto s = SourceSpectrum(transformLength);
    const auto t = Transmission(transformLength);
    for (size_t k = 0; k < s.size(); ++k) s[k] *= t[k];
    return s;
}

std::vector<double> CSceneSynthesiser::Samples(int transformLength, int length, int zpd) const
{
    const int P = transformLength;
    const auto s = Spectrum(P);
    const double step = m_settings.laserWaveNumber / P;
    const double centre = 0.5 * (m_settings.rangeLow + m_settings.rangeHigh);
    // Maps rangeLow to -1 and rangeHigh to 1, so the quadratic phase reaches chirp radians at both
    // ends and is zero in the middle.
    const double half = 0.5 * (m_settings.rangeHigh - m_settings.rangeLow);
    std::vector<std::complex<double>> bins(P);
    for (int k = 0; k < P / 2; ++k) {
        // A ZPD between two samples is a linear phase; dispersion a quadratic one.
        const double x = (k * step - centre) / half;
        const double phase = -2.0 * kSynthPi * k * m_settings.zpdShift / P + m_settings.chirp * x * x;
        bins[k] = std::polar(s[k], phase);
        // Mirrored conjugates make the inverse transform real. With P = 8, bins 1 to 3 fill 7 to
        // 5, while bins 0 and 4 stay zero.
        if (k > 0) bins[P - k] = std::conj(bins[k]);
    }
    // The engine's tables are kept between scans: building them costs more than the transform.
    CCachedDoubleFft cached(P, kFftComplexInput, *m_pool);
    CFftDouble& fft = *cached;
    fft.SetComplexInput(bins.data(), P);
    fft.Inverse();
    const auto* y = fft.GetInverseOutput();
    std::vector<double> out(length);
    double peak = 0;
    for (int j = 0; j < length; ++j) {
        // Puts the burst at index zpd. The remainder of a negative number is negative in C++,
        // hence the second step: j = 0, zpd = 100 and P = 1024 give -100, then 924, the end of the
        // periodic output.
        const int m = ((j - zpd) % P + P) % P;
        out[j] = y[m].real();
        peak = std::max(peak, std::fabs(out[j]));
    }
    // The peak is sought only in the returned samples, so a scan that misses the burst is scaled
    // by its own largest value. The scaling also cancels any constant factor of the transform.
    if (peak > 0)
        for (double& v : out) v /= peak;
    return out;
}

std::vector<float> CSceneSynthesiser::Interferogram(int zpdIndex, double peak) const
{
    const int n = m_settings.pointCount;
    const auto samples = Samples(2 * m_bins, n, zpdIndex);
    std::vector<float> out(n);
    for (int j = 0; j < n; ++j) out[j] = static_cast<float>(peak * samples[j]);
    return out;
}

std::vector<int32_t> CSceneSynthesiser::RawScan(const CRawScanOptions& options) const
{
    // Without a given length, 131072 points make a scan of 135168, whose double rounds up to a
    // transform of 524288.
    const int length = options.length > 0 ? options.length : m_settings.pointCount + 4096;
    // A transform long enough that the burst's periodic copies stay out of the scan.
    const int P = std::max(2 * m_bins, PowerOfTwoAtLeast(2 * length));
    const auto samples = Samples(P, length, options.burstIndex);
    std::mt19937 gen(options.seed);
    // The distribution requires a positive deviation, so 1.0 stands in when noise is off; nothing
    // is drawn from it then.
    std::normal_distribution<double> noise(0.0, options.noiseCounts > 0 ? options.noiseCounts : 1.0);
    std::vector<int32_t> raw(length);
    for (int j = 0; j < length; ++j) {
        // The offset is added after sign and beam block, so neither changes it: sign -1, peak
        // 1000, block 0.5, sample 1 and offset 20 give -480.
        double v = options.sign * options.peakCounts * options.beamBlock * samples[j] + options.dcOffset;
        if (options.noiseCounts > 0) v += noise(gen);
        // Clipping follows offset and noise, so neither can push a count past the limit; a clipAt
        // of 0 turns it off.
        if (options.clipAt > 0) v = std::clamp(v, -static_cast<double>(options.clipAt), static_cast<double>(options.clipAt));
        raw[j] = static_cast<int32_t>(std::lround(v));
    }
    return raw;
}
