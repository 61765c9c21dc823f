#include "processing/alignment/water_line_alignment.h"

#include "core/fft/fft_constants.h"
#include "core/fft/fft_kernels.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/spectra/spectrum.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "core/util/memory_pool.h"
#include "core/util/number_format.h"
#include "platform/user_report.h"
#include "core/fft/double_fft_cache.h"
#include "processing/alignment/water_line_alignment_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <complex>
#include <cstdio>
#include <cstring>
#include <immintrin.h>
#include <new>
#include <utility>

namespace {
using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kNoIndex = static_cast<unsigned>(-1);

// RoundToInt's value (halves away from zero, limited to 32 bits) without the library's trunc,
// which is a call per point where the resampling reads its shifts.
inline long RoundShift(double x)
{
    if (!(std::fabs(x) < 1e18)) return RoundToInt(x);
    const int64_t r = x >= 0 ? static_cast<int64_t>(x + 0.5) : static_cast<int64_t>(x - 0.5);
    return static_cast<long>(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void Report(CUserReport& report, const char* pattern, double a, double b, double c, double d = 0.0)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    report.StatusLine(text, true);
}

// A block of complex values from the pool (not cleared: every value is written before it is
// read), given back when the scope ends.
class CPoolComplexBuffer {
public:
    CPoolComplexBuffer(CMemoryPool& pool, int count)
        : m_pool(pool), m_data(pool.Allocate(static_cast<uint32_t>(count), sizeof(Complex), false))
    {
        if (!m_data) throw std::bad_alloc();
    }
    ~CPoolComplexBuffer() { m_pool.Release(m_data); }
    CPoolComplexBuffer(const CPoolComplexBuffer&) = delete;
    CPoolComplexBuffer& operator=(const CPoolComplexBuffer&) = delete;
    Complex* Get() const { return reinterpret_cast<Complex*>(m_data); }

private:
    CMemoryPool& m_pool;
    float* m_data;
};

// Four runs of the turn side by side with AVX2 (no fused multiply-adds, so that every product
// is rounded as in the plain loop): lane q steps run q. The complex products are those of
// std::complex (real a c - b d, imaginary a d + b c); an element whose product has NaN in
// both parts is taken again with std::complex, which then handles infinities its own way.
__attribute__((target("avx2"))) void TurnFourRuns(const Complex* c, const int* n0, int length, Complex* turn,
                                                  Complex step, Complex* z)
{
    __m256d tr = _mm256_set_pd(turn[3].real(), turn[2].real(), turn[1].real(), turn[0].real());
    __m256d ti = _mm256_set_pd(turn[3].imag(), turn[2].imag(), turn[1].imag(), turn[0].imag());
    const __m256d sr = _mm256_set1_pd(step.real()), si = _mm256_set1_pd(step.imag());
    const double* in = reinterpret_cast<const double*>(c);
    double* out = reinterpret_cast<double*>(z);
    for (int j = 0; j < length; ++j) {
        const __m256d a = _mm256_set_m128d(_mm_loadu_pd(in + 2 * (n0[2] + j)), _mm_loadu_pd(in + 2 * (n0[0] + j)));
        const __m256d b = _mm256_set_m128d(_mm_loadu_pd(in + 2 * (n0[3] + j)), _mm_loadu_pd(in + 2 * (n0[1] + j)));
        const __m256d cr = _mm256_unpacklo_pd(a, b), ci = _mm256_unpackhi_pd(a, b);
        const __m256d zr = _mm256_sub_pd(_mm256_mul_pd(cr, tr), _mm256_mul_pd(ci, ti));
        const __m256d zi = _mm256_add_pd(_mm256_mul_pd(cr, ti), _mm256_mul_pd(ci, tr));
        const __m256d lo = _mm256_unpacklo_pd(zr, zi), hi = _mm256_unpackhi_pd(zr, zi);
        _mm_storeu_pd(out + 2 * (n0[0] + j), _mm256_castpd256_pd128(lo));
        _mm_storeu_pd(out + 2 * (n0[2] + j), _mm256_extractf128_pd(lo, 1));
        _mm_storeu_pd(out + 2 * (n0[1] + j), _mm256_castpd256_pd128(hi));
        _mm_storeu_pd(out + 2 * (n0[3] + j), _mm256_extractf128_pd(hi, 1));
        const int nan = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(zr, zr, _CMP_UNORD_Q),
                                                         _mm256_cmp_pd(zi, zi, _CMP_UNORD_Q)));
        if (nan) {
            alignas(32) double r[4], i[4];
            _mm256_store_pd(r, tr);
            _mm256_store_pd(i, ti);
            for (int q = 0; q < 4; ++q)
                if (nan & (1 << q)) z[n0[q] + j] = c[n0[q] + j] * Complex(r[q], i[q]);
        }
        const __m256d nr = _mm256_sub_pd(_mm256_mul_pd(tr, sr), _mm256_mul_pd(ti, si));
        const __m256d ni = _mm256_add_pd(_mm256_mul_pd(tr, si), _mm256_mul_pd(ti, sr));
        if (_mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(nr, nr, _CMP_UNORD_Q), _mm256_cmp_pd(ni, ni, _CMP_UNORD_Q)))) {
            // Not reached for a finite angle: continue the runs one by one as std::complex does.
            alignas(32) double r[4], i[4];
            _mm256_store_pd(r, tr);
            _mm256_store_pd(i, ti);
            for (int q = 0; q < 4; ++q) {
                Complex t(r[q], i[q]);
                t *= step;
                for (int k = j + 1; k < length; ++k) {
                    z[n0[q] + k] = c[n0[q] + k] * t;
                    t *= step;
                }
            }
            return;
        }
        tr = nr;
        ti = ni;
    }
}

// The coefficients of an N-point spectrum (h = N / 2) turned by e^(2 pi i n r / M) for the signed
// frequency n (n for n < h, n - N above). The turn is stepped from one frequency to the next
// and taken afresh every 64 steps; the runs of 64 are independent, so four are stepped side by
// side (the same products in the same order as one run after another).
void TurnSpectrum(const Complex* c, int N, int h, long r, long M, Complex* z)
{
    constexpr int kRun = 64;
    const double angle = 2.0 * kPi * static_cast<double>(r) / static_cast<double>(M);
    const Complex step = std::polar(1.0, angle);
    // Where each run starts and its signed frequency there.
    auto frequency = [N, h](int n) { return n < h ? static_cast<long>(n) : static_cast<long>(n) - N; };
    std::vector<int> starts;
    for (int n = 0; n < h; n += kRun) starts.push_back(n);
    for (int n = N - h; n < N; n += kRun) starts.push_back(n);
    for (int n = h; n < N - h; ++n) z[n] = Complex(0.0, 0.0);
    auto runEnd = [N, h](int n0) {
        const int limit = n0 < h ? h : N;
        return n0 + kRun < limit ? n0 + kRun : limit;
    };
    const bool vectorised = fft_detail::UseAvx2();
    std::size_t k = 0;
    for (; k + 4 <= starts.size(); k += 4) {
        const int n0[4] = {starts[k], starts[k + 1], starts[k + 2], starts[k + 3]};
        const int length = runEnd(n0[0]) - n0[0];
        if (runEnd(n0[1]) - n0[1] != length || runEnd(n0[2]) - n0[2] != length ||
            runEnd(n0[3]) - n0[3] != length)
            break;
        Complex turn[4];
        for (int q = 0; q < 4; ++q) turn[q] = std::polar(1.0, angle * static_cast<double>(frequency(n0[q])));
        if (vectorised) {
            TurnFourRuns(c, n0, length, turn, step, z);
            continue;
        }
        for (int j = 0; j < length; ++j) {
            for (int q = 0; q < 4; ++q) {
                z[n0[q] + j] = c[n0[q] + j] * turn[q];
                turn[q] *= step;
            }
        }
    }
    for (; k < starts.size(); ++k) {
        const int n0 = starts[k];
        Complex turn = std::polar(1.0, angle * static_cast<double>(frequency(n0)));
        for (int n = n0; n < runEnd(n0); ++n) {
            z[n] = c[n] * turn;
            turn *= step;
        }
    }
}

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

bool CWaterLineAlignment::FindLineOffset(double position, const CSpectrum& spectrum, double& offset,
                                         CUserReport& report, CMemoryPool* pool)
{
    const CProcessingSourceParameters& axis = spectrum.GetSourceParameters();
    const CDoubleVector& data = *spectrum.GetData();
    const long count = static_cast<long>(data.GetCount());
    const unsigned found = axis.Axis().FrequencyToIndex(position);
    const long i = found == kNoIndex ? -1 : static_cast<long>(found);
    if (found == kNoIndex || i - 4 < 0 || i + 3 > count - 1) {
        Report(report,
               "Cannot form window for water line at %.2f cm-1 due to  the spectrum frequency range (%.2f - %.2f "
               "cm-1).",
               position, axis.Axis().GetFirstWavenumber(), axis.Axis().GetLastWavenumber());
        return false;
    }
    const double x0 = axis.Axis().IndexToFrequency(static_cast<unsigned>(i - 4));
    const double x7 = axis.Axis().IndexToFrequency(static_cast<unsigned>(i + 3));
    const double y0 = data[static_cast<uint32_t>(i - 4)];
    const double y7 = data[static_cast<uint32_t>(i + 3)];
    const double slope = (y7 - y0) / (x7 - x0);
    if (slope == 0.0) {
        report.StatusLine("Water line alignment slope is zero.", true);
        return false;
    }
    double window[kWindowPoints];
    for (int j = 0; j < kWindowPoints; ++j) {
        const double b = (axis.Axis().IndexToFrequency(static_cast<unsigned>(i - 4 + j)) - x0) * slope + y0;
        if (b == 0.0) {
            report.StatusLine("Water line alignment slope too close to zero.", true);
            return false;
        }
        window[j] = data[static_cast<uint32_t>(i - 4 + j)] / b;
    }

    const CWorkPool work(pool);
    CCachedDoubleFft forward(kWindowPoints, kFftRealInput, *work);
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
    CCachedDoubleFft inverse(kFine, kFftComplexInput, *work);
    double fine[kFine];
    inverse->InverseRealParts(padded, kFine, nullptr, kFine, fine);
    int m = 0;
    for (int k = 1; k < kFine; ++k)
        if (fine[k] < fine[m]) m = k;

    const double h = axis.Axis().GetResolution() * 0.5 * 0.015625;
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
                                                                         double first, double last, double dx,
                                                                         CUserReport& report)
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
        Report(report, "Cannot water line align region %.2f - %.2f due to the frequency range of the spectrum (%.2f - "
               "%.2f).",
               region.start, regionEnd, first, last);
        table.erase(table.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return table;
}

bool CWaterLineAlignment::FitSlope(const std::vector<CLineOffset>& sorted, double& slope, CUserReport& report)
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
        report.StatusLine("Water line alignment slope denominator is zero.", true);
        return false;
    }
    slope = products / squares;
    return true;
}

bool CWaterLineAlignment::Align(const CWaterLineAlignmentAlgorithmParameters& parameters, const CSpectrum& spectrum,
                                CDoubleVector& output, CCallback* callback, CUserReport& report)
{
    return Align(parameters.GetPositions(), spectrum, output, callback, report);
}

int CWaterLineAlignment::Align(const std::vector<double>& positions, CSingleBeam& singleBeam, CDoubleVector& output,
                               CCallback* callback, CUserReport& report)
{
    return Align(positions, static_cast<const CSpectrum&>(singleBeam), output, callback, report) ? 1 : 0;
}

bool CWaterLineAlignment::Align(const std::vector<double>& positions, const CSpectrum& spectrum,
                                CDoubleVector& output, CCallback* callback, CUserReport& report)
{
    const CDoubleVector* data = spectrum.GetData();
    if (!data || data->GetCount() == 0 || !data->GetValues()) return false;
    if (output.GetCount() == 0 || !output.GetValues() || &output == data) return false;
    if (output.GetCount() != data->GetCount()) return false;
    const CProcessingSourceParameters& axis = spectrum.GetSourceParameters();
    if (CFtirResolution(axis.Axis().GetResolution()).GetResolutionClass() > 0) return false;

    std::vector<CLineOffset> entries;
    {
        CPhase phase(callback, 5.0f);
        const uint32_t n = static_cast<uint32_t>(positions.size());
        uint32_t done = 0;
        for (double p : positions) {
            double offset = 0.0;
            if (!FindLineOffset(p, spectrum, offset, report, m_pool.Get())) return false;
            entries.push_back({p, offset});
            if (callback) callback->Progress(++done, n);
        }
    }
    SortOffsets(entries);
    if (!WithinOffsetLimit(entries)) return false;

    const double dx = axis.Axis().GetResolution() * 0.5;
    const std::vector<CWaterLineAlignmentRegion> regions =
        PlaceRegions(DefaultRegions(), axis.Axis().GetFirstWavenumber(), axis.Axis().GetLastWavenumber(), dx, report);
    double slope = 0.0;
    if (!FitSlope(entries, slope, report)) return false;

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
// residues r, so each residue costs one N-point transform instead of the M-point one, and as
// only real parts are read, two residues share it.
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
    const unsigned k0 = axis.Axis().FrequencyToIndex(start);
    if (k0 == kNoIndex || static_cast<uint64_t>(k0) + static_cast<uint64_t>(N) > data->GetCount() ||
        static_cast<uint64_t>(k0) + static_cast<uint64_t>(N) > output.GetCount())
        return false;

    CCachedDoubleFft forward(N, kFftComplexInput, *m_pool, callback);
    forward->EnableComplexOutput(1);
    forward->SetRealInput(data->GetValues() + k0, N);
    forward->Forward();
    const Complex* c = forward->GetComplexOutput();
    const long M = static_cast<long>(N) * d;
    const int h = N / 2;

    CPoolComplexBuffer turned(*m_pool, N), secondTurned(*m_pool, N);
    if (callback) callback->PumpEvents();

    // Which points read which residue: the reads grouped by residue (in the order of the points
    // within each group), each an output index and an entry of the residue's transform.
    const double s = axis.Axis().GetResolution() * 0.5 / d;
    // The factor is a power of two in practice: the residue and entry then come from shifts.
    const bool powerOfTwo = (d & (d - 1)) == 0;
    int shift = 0;
    while (powerOfTwo && (1 << shift) < d) ++shift;
    std::vector<uint32_t> pointResidue, pointAt, pointEntry;
    pointResidue.reserve(static_cast<std::size_t>(N));
    pointAt.reserve(static_cast<std::size_t>(N));
    pointEntry.reserve(static_cast<std::size_t>(N));
    std::vector<uint32_t> first(static_cast<std::size_t>(d) + 1, 0);
    for (long i = d, point = 1; i < M - d; i += d, ++point) {
        const long j = i + RoundShift((start + i * s) * slope);
        if (j < 0 || j >= M) continue;
        const long residue = powerOfTwo ? (j & (d - 1)) : j % d;
        pointResidue.push_back(static_cast<uint32_t>(residue));
        pointAt.push_back(k0 + static_cast<uint32_t>(point));
        pointEntry.push_back(static_cast<uint32_t>(powerOfTwo ? (j >> shift) : j / d));
        ++first[static_cast<std::size_t>(residue) + 1];
    }
    uint32_t total = 0;
    for (long r = 0; r < d; ++r) {
        total += first[static_cast<std::size_t>(r) + 1] ? 1 : 0;
        first[static_cast<std::size_t>(r) + 1] += first[static_cast<std::size_t>(r)];
    }
    std::vector<uint32_t> at(pointAt.size()), entries(pointAt.size());
    {
        std::vector<uint32_t> next(first.begin(), first.end() - 1);
        for (std::size_t p = 0; p < pointAt.size(); ++p) {
            const uint32_t k = next[pointResidue[p]]++;
            at[k] = pointAt[p];
            entries[k] = pointEntry[p];
        }
    }

    if (callback) callback->Progress(14, 100);
    {
        CPhase phase(callback, 82.0f);
        CCachedDoubleFft inverse(N, kFftComplexInput, *m_pool, callback);
        Complex* z = turned.Get();
        Complex* other = secondTurned.Get();
        std::vector<double> values(entries.size());
        std::vector<long> read;  // the residues that points read, in order
        for (long r = 0; r < d; ++r)
            if (first[static_cast<std::size_t>(r)] != first[static_cast<std::size_t>(r) + 1]) read.push_back(r);
        uint32_t done = 0;
        // Only real parts are read, so two residues share one transform (the last alone when
        // their number is odd).
        for (std::size_t q = 0; q < read.size(); q += 2) {
            const long r = read[q];
            const uint32_t from = first[static_cast<std::size_t>(r)], to = first[static_cast<std::size_t>(r) + 1];
            TurnSpectrum(c, N, h, r, M, z);
            uint32_t end = to;
            if (q + 1 < read.size()) {
                const long r2 = read[q + 1];
                const uint32_t from2 = first[static_cast<std::size_t>(r2)], to2 = first[static_cast<std::size_t>(r2) + 1];
                TurnSpectrum(c, N, h, r2, M, other);
                inverse->InverseRealPartsOfTwo(z, other, N, entries.data() + from, static_cast<int>(to - from),
                                               values.data() + from, entries.data() + from2,
                                               static_cast<int>(to2 - from2), values.data() + from2);
                end = to2;
            } else {
                inverse->InverseRealParts(z, N, entries.data() + from, static_cast<int>(to - from), values.data() + from);
            }
            for (uint32_t k = from; k < end; ++k) output[at[k]] = values[k];
            if (callback) callback->Progress(++done, total);
            if (callback && end != to) callback->Progress(++done, total);
        }
    }
    if (callback) {
        callback->Progress(96, 100);
        callback->Progress(100, 100);
    }
    return true;
}
