#include "processing/alignment/water_line_alignment.h"

#include "core/fft/fft_constants.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/spectra/spectrum.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "core/util/memory_pool.h"
#include "core/util/number_format.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "processing/alignment/double_fft_cache.h"
#include "processing/alignment/water_line_alignment_parameters.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {
using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kNoIndex = static_cast<unsigned>(-1);

void Report(const char* pattern, double a, double b, double c, double d = 0.0)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    ShowStatusMessage(text, true);
}

// A zeroed block of complex values from the application's pool, given back when the scope ends.
class CPoolComplexBuffer {
public:
    explicit CPoolComplexBuffer(int count)
        : m_data(ApplicationMemoryPool().Allocate(static_cast<uint32_t>(count), sizeof(Complex), true))
    {
        if (!m_data) throw std::bad_alloc();
    }
    ~CPoolComplexBuffer() { ApplicationMemoryPool().Release(m_data); }
    CPoolComplexBuffer(const CPoolComplexBuffer&) = delete;
    CPoolComplexBuffer& operator=(const CPoolComplexBuffer&) = delete;
    Complex* Get() const { return reinterpret_cast<Complex*>(m_data); }

private:
    float* m_data;
};

// Ends a progress phase however the scope is left.
class CPhase {
public:
    CPhase(CCallback* callback, float percent) : m_callback(callback)
    {
        if (m_callback) m_callback->BeginPhase(percent);
    }
    ~CPhase()
    {
        if (m_callback) m_callback->EndPhase();
    }
    CPhase(const CPhase&) = delete;
    CPhase& operator=(const CPhase&) = delete;

private:
    CCallback* m_callback;
};
}  // namespace

const std::vector<CWaterLineAlignmentRegion>& CWaterLineAlignment::DefaultRegions()
{
    static const std::vector<CWaterLineAlignmentRegion> regions{
        {649.1701355, 4096}, {1831.8023987, 2048}, {2374.1836853, 4096}, {3953.3569336, 2048}};
    return regions;
}

bool CWaterLineAlignment::FindLineOffset(double position, const CSpectrum& spectrum, double& offset)
{
    const CProcessingSourceParameters& axis = spectrum.GetSourceParameters();
    const CDoubleVector& data = *spectrum.GetData();
    const long count = static_cast<long>(data.GetCount());
    const unsigned found = axis.FrequencyToIndex(position);
    const long i = found == kNoIndex ? -1 : static_cast<long>(found);
    if (found == kNoIndex || i - 4 < 0 || i + 3 > count - 1) {
        Report("Cannot form window for water line at %.2f cm-1 due to  the spectrum frequency range (%.2f - %.2f "
               "cm-1).",
               position, axis.GetFirstWavenumber(), axis.GetLastWavenumber());
        return false;
    }
    const double x0 = axis.IndexToFrequency(static_cast<unsigned>(i - 4));
    const double x7 = axis.IndexToFrequency(static_cast<unsigned>(i + 3));
    const double y0 = data[static_cast<uint32_t>(i - 4)];
    const double y7 = data[static_cast<uint32_t>(i + 3)];
    const double slope = (y7 - y0) / (x7 - x0);
    if (slope == 0.0) {
        ShowStatusMessage("Water line alignment slope is zero.", true);
        return false;
    }
    double window[kWindowPoints];
    for (int j = 0; j < kWindowPoints; ++j) {
        const double b = (axis.IndexToFrequency(static_cast<unsigned>(i - 4 + j)) - x0) * slope + y0;
        if (b == 0.0) {
            ShowStatusMessage("Water line alignment slope too close to zero.", true);
            return false;
        }
        window[j] = data[static_cast<uint32_t>(i - 4 + j)] / b;
    }

    CCachedDoubleFft forward(kWindowPoints, kFftRealInput);
    forward->EnableComplexOutput(1);
    forward->SetRealInput(window, kWindowPoints);
    forward->Forward();
    const Complex* c = forward->GetComplexOutput();

    // The window's spectrum scaled by 64 and zero-padded to 512 values; the inverse divides
    // by 512, so the interpolated values stay on the window's scale.
    constexpr int kFine = kWindowPoints * kInterpolationFactor;
    Complex padded[kFine] = {};
    for (int k = 0; k < 4; ++k) {
        padded[k] = c[k] * static_cast<double>(kInterpolationFactor);
        padded[kFine - 4 + k] = c[4 + k] * static_cast<double>(kInterpolationFactor);
    }
    CCachedDoubleFft inverse(kFine, kFftComplexInput);
    inverse->SetComplexInput(padded, kFine);
    inverse->Inverse();
    const Complex* fine = inverse->GetInverseOutput();
    int m = 0;
    for (int k = 1; k < kFine; ++k)
        if (fine[k].real() < fine[m].real()) m = k;

    const double h = axis.GetResolution() * 0.5 * 0.015625;
    offset = (x0 + m * h - position) / h;
    return true;
}

void CWaterLineAlignment::SortOffsets(std::vector<CLineOffset>& entries)
{
    for (std::size_t a = 0; a + 1 < entries.size(); ++a)
        for (std::size_t b = a + 1; b < entries.size(); ++b)
            if (entries[b].offset < entries[a].offset) std::swap(entries[a], entries[b]);
}

bool CWaterLineAlignment::WithinOffsetLimit(const std::vector<CLineOffset>& entries)
{
    for (const CLineOffset& e : entries)
        if (std::fabs(e.offset) > kOffsetLimit) return false;
    return true;
}

std::vector<CWaterLineAlignmentRegion> CWaterLineAlignment::PlaceRegions(std::vector<CWaterLineAlignmentRegion> table,
                                                                         double first, double last, double dx)
{
    auto end = [dx](const CWaterLineAlignmentRegion& r) { return r.start + r.points * dx; };
    std::size_t k = 0;
    while (k < table.size()) {
        CWaterLineAlignmentRegion& region = table[k];
        const double regionEnd = end(region);
        if (region.start >= first && regionEnd <= last) {
            ++k;
            continue;
        }
        const double shift = region.start < first ? (first - region.start) + dx : (last - regionEnd) - dx;
        const double start = region.start + shift;
        const double shiftedEnd = regionEnd + shift;
        const double guard = kGuardPoints * dx;
        const bool placed = (k == 0 || end(table[k - 1]) <= start - guard) &&
                            (k + 1 == table.size() || shiftedEnd + guard <= table[k + 1].start) &&
                            start >= first && shiftedEnd <= last;
        if (placed) {
            region.start = start;
            ++k;
            continue;
        }
        Report("Cannot water line align region %.2f - %.2f due to the frequency range of the spectrum (%.2f - "
               "%.2f).",
               region.start, regionEnd, first, last);
        table.erase(table.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return table;
}

bool CWaterLineAlignment::FitSlope(const std::vector<CLineOffset>& sorted, double& slope)
{
    const std::size_t n = sorted.size();
    double products = 0.0, squares = 0.0;
    if (n > 2 * kTrimmedAtEachEnd) {
        for (std::size_t k = kTrimmedAtEachEnd; k + kTrimmedAtEachEnd < n; ++k) {
            products += sorted[k].position * sorted[k].offset;
            squares += sorted[k].position * sorted[k].position;
        }
    }
    if (n <= 2 * kTrimmedAtEachEnd || squares == 0.0) {
        ShowStatusMessage("Water line alignment slope denominator is zero.", true);
        return false;
    }
    slope = products / squares;
    return true;
}

bool CWaterLineAlignment::Align(const CWaterLineAlignmentAlgorithmParameters& parameters, const CSpectrum& spectrum,
                                CDoubleVector& output, CCallback* callback)
{
    return Align(parameters.GetPositions(), spectrum, output, callback);
}

int CWaterLineAlignment::Align(const std::vector<double>& positions, CSingleBeam& singleBeam, CDoubleVector& output,
                               CCallback* callback)
{
    return Align(positions, static_cast<const CSpectrum&>(singleBeam), output, callback) ? 1 : 0;
}

bool CWaterLineAlignment::Align(const std::vector<double>& positions, const CSpectrum& spectrum,
                                CDoubleVector& output, CCallback* callback)
{
    const CDoubleVector* data = spectrum.GetData();
    if (!data || data->GetCount() == 0 || !data->GetValues()) return false;
    if (output.GetCount() == 0 || !output.GetValues() || &output == data) return false;
    if (output.GetCount() != data->GetCount()) return false;
    const CProcessingSourceParameters& axis = spectrum.GetSourceParameters();
    if (CFtirResolution(axis.GetResolution()).GetResolutionClass() > 0) return false;

    std::vector<CLineOffset> entries;
    {
        CPhase phase(callback, 5.0f);
        const uint32_t n = static_cast<uint32_t>(positions.size());
        uint32_t done = 0;
        for (double p : positions) {
            double offset = 0.0;
            if (!FindLineOffset(p, spectrum, offset)) return false;
            entries.push_back({p, offset});
            if (callback) callback->Progress(++done, n);
        }
    }
    SortOffsets(entries);
    if (!WithinOffsetLimit(entries)) return false;

    const double dx = axis.GetResolution() * 0.5;
    const std::vector<CWaterLineAlignmentRegion> regions =
        PlaceRegions(DefaultRegions(), axis.GetFirstWavenumber(), axis.GetLastWavenumber(), dx);
    double slope = 0.0;
    if (!FitSlope(entries, slope)) return false;

    std::memcpy(output.GetValues(), data->GetValues(), sizeof(double) * data->GetCount());
    for (const CWaterLineAlignmentRegion& region : regions) {
        CPhase phase(callback, 95.0f / static_cast<float>(regions.size()));
        if (!ResampleRegion(region.start, region.points, slope, kInterpolationFactor, spectrum, output, callback))
            return false;
    }
    return true;
}

// Entry j = d k + r of the M-point inverse transform of the zero-padded spectrum (M = N d) is
// entry k of the N-point inverse transform of the region's spectrum turned by e^(2 pi i n r / M)
// (n the signed frequency). Only the entries read back are needed, and they fall on a few
// residues r, so each residue costs one N-point transform instead of the M-point one.
bool CWaterLineAlignment::ResampleRegion(double start, int points, double slope, int factor,
                                         const CSpectrum& spectrum, CDoubleVector& output, CCallback* callback)
{
    if (callback) callback->Progress(10, 100);
    const CDoubleVector* data = spectrum.GetData();
    if (!data || !data->GetValues() || !output.GetValues()) return false;
    const CProcessingSourceParameters& axis = spectrum.GetSourceParameters();
    const int N = points;
    const int d = factor;
    if (N < 2 || d < 1) return false;
    const unsigned k0 = axis.FrequencyToIndex(start);
    if (k0 == kNoIndex || static_cast<uint64_t>(k0) + static_cast<uint64_t>(N) > data->GetCount() ||
        static_cast<uint64_t>(k0) + static_cast<uint64_t>(N) > output.GetCount())
        return false;

    CCachedDoubleFft forward(N, kFftComplexInput);
    forward->EnableComplexOutput(1);
    forward->SetRealInput(data->GetValues() + k0, N);
    forward->Forward();
    const Complex* c = forward->GetComplexOutput();
    const long M = static_cast<long>(N) * d;
    const int h = N / 2;

    CPoolComplexBuffer turned(N);
    UserInteraction().PumpMessages();

    // Which points read which residue: reads[r] holds (output index, entry of the residue's
    // transform).
    const double s = axis.GetResolution() * 0.5 / d;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> reads(static_cast<std::size_t>(d));
    for (long i = d; i < M - d; i += d) {
        const long j = i + RoundToInt((start + i * s) * slope);
        if (j < 0 || j >= M) continue;
        reads[static_cast<std::size_t>(j % d)].emplace_back(k0 + static_cast<uint32_t>(i / d),
                                                           static_cast<uint32_t>(j / d));
    }
    uint32_t total = 0;
    for (const auto& r : reads) total += r.empty() ? 0 : 1;

    if (callback) callback->Progress(14, 100);
    {
        CPhase phase(callback, 82.0f);
        CCachedDoubleFft inverse(N, kFftComplexInput);
        Complex* z = turned.Get();
        uint32_t done = 0;
        for (long r = 0; r < d; ++r) {
            if (reads[static_cast<std::size_t>(r)].empty()) continue;
            // The zero-padded spectrum holds the coefficients times M / N and its inverse divides
            // by M; the N-point inverse divides by N, so the coefficients go in as they are,
            // turned by e^(2 pi i n r / M) for the signed frequency n. The turn is stepped
            // from one frequency to the next and taken afresh every 64 steps.
            const double angle = 2.0 * kPi * static_cast<double>(r) / static_cast<double>(M);
            const Complex step = std::polar(1.0, angle);
            Complex turn(1.0, 0.0);
            for (int n = 0; n < h; ++n) {
                if (n % 64 == 0) turn = std::polar(1.0, angle * n);
                z[n] = c[n] * turn;
                turn *= step;
            }
            turn = std::polar(1.0, -angle * h);
            for (int n = N - h; n < N; ++n) {
                const long signedFrequency = n - N;
                if ((n - (N - h)) % 64 == 0) turn = std::polar(1.0, angle * static_cast<double>(signedFrequency));
                z[n] = c[n] * turn;
                turn *= step;
            }
            for (int n = h; n < N - h; ++n) z[n] = Complex(0.0, 0.0);
            inverse->SetComplexInput(z, N);
            inverse->Inverse();
            const Complex* y = inverse->GetInverseOutput();
            for (const auto& [at, entry] : reads[static_cast<std::size_t>(r)]) output[at] = y[entry].real();
            if (callback) callback->Progress(++done, total);
        }
    }
    if (callback) {
        callback->Progress(96, 100);
        callback->Progress(100, 100);
    }
    return true;
}

void InstallWaterLineAlignmentEngine()
{
    InstallWaterLineAlignmentFactory([] { return std::make_unique<CWaterLineAlignment>(); });
}
