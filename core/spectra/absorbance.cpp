/*
 * Forms absorbance and transmittance from a signal and a background single beam on the target
 * spectrum's own grid. Each computation first goes through PrepareFromSingleBeams, which finds
 * where the target's first point lies in either beam; the arithmetic then works from those two
 * indexes. An absorbance can be formed whole, or at chosen points first and completed later from
 * the same beams. The partial state, the list of formed ranges and the remembered beam pointers
 * tell later calls which points hold values and what they were formed from.
 */
#include "core/spectra/absorbance.h"

#include "core/spectra/absorbance_kernels.h"
#include "core/util/double_vector.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr unsigned kNoIndex = static_cast<unsigned>(-1);

// Copies the frame's times and scan header from the signal, and checks that this spectrum's
// axis lies within both single beams. Returns false (a logged status line in the report) when
// it does not.
bool PrepareFromSingleBeams(CSpectrum& target, const CSpectrum& signal, const CSpectrum& background,
                            const char* what, unsigned& is, unsigned& ib, CUserReport& report)
{
    CProcessingSourceParameters& p = target.GetSourceParameters();
    const CProcessingSourceParameters& ps = signal.GetSourceParameters();
    const CProcessingSourceParameters& pb = background.GetSourceParameters();
    p.Acquisition().SetDate(ps.Acquisition().GetDate());
    p.Acquisition().SetStartTime(ps.Acquisition().GetStartTime());
    p.Acquisition().SetStopTime(ps.Acquisition().GetStopTime());
    target.GetScanHeader().CopyFrom(signal.GetScanHeader());
    // The times and the scan header are copied by now, so the target carries those of the new
    // frame even when the call fails here or below.
    if (!target.GetData()) return false;

    const uint64_t n = static_cast<uint64_t>(target.GetPointCount());
    const double x0 = p.Axis().GetFirstWavenumber();
    is = ps.Axis().FrequencyToIndex(x0);
    ib = pb.Axis().FrequencyToIndex(x0);
    const uint64_t signalCount = static_cast<uint64_t>(signal.GetPointCount());
    const uint64_t backgroundCount = static_cast<uint64_t>(background.GetPointCount());
    // The indexes are compared with the counts before the subtractions, which are unsigned and
    // would wrap. With 1000 signal points and is = 400, 600 points remain: a target of 600 fits,
    // one of 601 does not.
    const bool compatible = is != kNoIndex && ib != kNoIndex && is <= signalCount && ib <= backgroundCount &&
                            signalCount - is >= n && backgroundCount - ib >= n;
    if (!compatible) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Cannot form %s due to incompatible frequency ranges among the background single beam "
                      "(%.2f - %.2f cm-1), single single beam (%.2f - %.2f cm-1) and absorbance (%.2f - %.2f).",
                      what, pb.Axis().GetFirstWavenumber(), pb.Axis().GetLastWavenumber(), ps.Axis().GetFirstWavenumber(),
                      ps.Axis().GetLastWavenumber(), x0, p.Axis().GetLastWavenumber());
        report.StatusLine(text, true);
        return false;
    }
    return true;
}

} // namespace

// --- absorbance ------------------------------------------------------------------------------

CAbsorbance::CAbsorbance() { m_source.Acquisition().SetDataKind(kKindAbsorbance); }
// Only the CSpectrum part is taken over. The members of this class start from their defaults, so
// the new object is not partial and remembers no single beams.
CAbsorbance::CAbsorbance(const CSpectrum& other) : CSpectrum(other) {}
CAbsorbance::CAbsorbance(int n, const CSpectrum& templ) : CSpectrum(n, kKindAbsorbance, templ) {}
CAbsorbance::CAbsorbance(double x1, double x2, const CSpectrum& templ) : CSpectrum(x1, x2, kKindAbsorbance, templ) {}

void CAbsorbance::ComputeFromSingleBeams(const CSpectrum* signal, const CSpectrum* background, bool correctBaseline,
                                         CUserReport& report)
{
    m_partial = false;
    // Forgotten before any exit, so that after a failed call SignalPointRatios cannot match the
    // beams of an earlier one.
    m_wholeSignal = m_wholeBackground = nullptr;
    // Whatever happens below, the points no longer belong to the previous frame unless they
    // are formed anew.
    if (!signal || !background || !signal->GetData() || !background->GetData()) {
        m_computed = 0;
        return;
    }
    unsigned is = 0, ib = 0;
    if (!PrepareFromSingleBeams(*this, *signal, *background, "absorbance", is, ib, report)) {
        m_computed = 0;
        return;
    }
    NegativeLog10Ratios(signal->GetData()->GetValues() + is, background->GetData()->GetValues() + ib,
                        m_data->GetValues(), m_data->GetCount());
    // BaselineOffset leaves its argument alone when no window applies, so 0 then stays and means
    // that nothing was subtracted. SignalPointRatios adds this value back to recover the raw
    // ratio.
    m_wholeOffset = 0.0;
    if (correctBaseline && BaselineOffset(m_wholeOffset)) {
        CDoubleVector& v = *m_data;
        for (uint32_t i = 0; i < v.GetCount(); ++i) v[i] = std::min(v[i] - m_wholeOffset, 4.0);
    }
    m_computed = 1;
    // Set only once the points are formed. The pointers are not owned and serve just for
    // comparison with the beams a later caller passes in.
    m_wholeSignal = signal;
    m_wholeBackground = background;
    m_wholeSignalIndex = is;
    m_wholeBackgroundIndex = ib;
}

bool CAbsorbance::SignalPointRatios(const CSpectrum* signal, const CSpectrum* background, uint32_t first,
                                    uint32_t count, double* ratios, double* backgroundValues) const
{
    std::fill(ratios, ratios + count, std::numeric_limits<double>::quiet_NaN());
    std::fill(backgroundValues, backgroundValues + count, std::numeric_limits<double>::quiet_NaN());
    // The null test on signal is needed because the remembered pointer is null too when there is
    // no whole computation, and two nulls would match.
    if (!signal || signal != m_wholeSignal || background != m_wholeBackground || !IsComputed() || m_partial ||
        !m_data || !signal->GetData() || !background->GetData())
        return false;
    const double* a = m_data->GetValues();
    const double* b = background->GetData()->GetValues();
    const double* s = signal->GetData()->GetValues();
    const uint64_t points = m_data->GetCount();
    bool checked = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t j = static_cast<uint64_t>(first) + i;
        // Turns an index on the signal's axis into one of this spectrum. With a start index of 100
        // and 50 points, 100 to 149 become 0 to 49 and the others stay NaN.
        if (j < m_wholeSignalIndex || j - m_wholeSignalIndex >= points) continue;
        const uint64_t k = j - m_wholeSignalIndex;
        backgroundValues[i] = b[m_wholeBackgroundIndex + k];
        // 4 stands for an opaque point as well as for the limit: near it the ratio is not known.
        const double raw = a[k] + m_wholeOffset;
        // Both limits are needed. With an offset of -0.1 a raw 3.95 became 4.05 and was cut to 4;
        // adding the offset back gives a wrong 3.9, which only the test on a[k] stops. With an
        // offset of 0.1 a raw 4 is stored as 3.9, and only the test on raw stops it.
        if (!(a[k] < 4.0 && raw < 4.0 - 1e-9 && std::isfinite(raw))) continue;
        ratios[i] = raw;
        if (!checked) {
            // One point formed anew: an absorbance left from an earlier frame in the same
            // spectrum objects does not pass for this one.
            double again = 0.0;
            NegativeLog10Ratios(s + m_wholeSignalIndex + k, b + m_wholeBackgroundIndex + k, &again, 1);
            // Subtracting the offset and adding it back costs some rounding, so the comparison
            // allows a small tolerance. It is written negated so that a NaN counts as a change.
            if (!(std::fabs(again - raw) <= 1e-9 * std::max(1.0, std::fabs(again)))) {
                std::fill(ratios, ratios + count, std::numeric_limits<double>::quiet_NaN());
                std::fill(backgroundValues, backgroundValues + count, std::numeric_limits<double>::quiet_NaN());
                return false;
            }
            checked = true;
        }
    }
    return true;
}

// first and last are indexes of this spectrum, both included, and first must not exceed last, or
// the unsigned count wraps. is and ib shift them into the beams.
void CAbsorbance::FormPoints(const CSpectrum& signal, const CSpectrum& background, unsigned is, unsigned ib,
                             uint32_t first, uint32_t last, const KnownRatios& known)
{
    double* a = m_data->GetValues();
    const double* s = signal.GetData()->GetValues() + is;
    const double* b = background.GetData()->GetValues() + ib;
    if (!known) {
        NegativeLog10Ratios(s + first, b + first, a + first, last - first + 1);
    } else {
        known(first, last, a + first);
        // Neighbouring unknown points go to the kernel in one call. If known gives 0.3, NaN, NaN,
        // 0.5 for points 10 to 13, points 11 and 12 are formed together and the scan goes on at
        // 13.
        for (uint32_t i = first; i <= last;) {
            if (!std::isnan(a[i])) {
                ++i;
                continue;
            }
            uint32_t end = i;
            while (end < last && std::isnan(a[end + 1])) ++end;
            NegativeLog10Ratios(s + i, b + i, a + i, end - i + 1);
            i = end + 1;
        }
    }
    // Off during the first pass of ComputePointsFromSingleBeams, which needs raw values. On
    // completion it applies the offset found then, so late points match the early ones.
    if (m_partOffsetApplies)
        for (uint32_t i = first; i <= last; ++i) a[i] = std::min(a[i] - m_partOffset, 4.0);
}

void CAbsorbance::ComputePointsFromSingleBeams(const CSpectrum* signal, const CSpectrum* background,
                                               bool correctBaseline,
                                               const std::vector<std::pair<uint32_t, uint32_t>>& ranges,
                                               const KnownRatios& known)
{
    m_report.Clear();
    m_partial = false;
    m_wholeSignal = m_wholeBackground = nullptr;
    if (!signal || !background || !signal->GetData() || !background->GetData()) {
        m_computed = 0;
        return;
    }
    unsigned is = 0, ib = 0;
    if (!PrepareFromSingleBeams(*this, *signal, *background, "absorbance", is, ib, m_report)) {
        m_computed = 0;
        return;
    }
    const uint32_t count = m_data->GetCount();
    m_formed.clear();
    // With 100 points, 90 to 120 is cut to 90 to 99, while 100 to 110 is dropped. An empty
    // spectrum keeps no range, so count - 1 is not reached with a count of 0.
    for (const auto& [first, last] : ranges)
        if (first <= last && first < count) m_formed.emplace_back(first, std::min(last, count - 1));
    uint32_t windowFirst = 0, windowLast = 0;
    const bool window = correctBaseline && BaselineWindow(windowFirst, windowLast);
    // The window is formed along with the requested ranges, since the offset is the same as for a
    // whole spectrum only if all its points are there.
    if (window) m_formed.emplace_back(windowFirst, windowLast);
    std::sort(m_formed.begin(), m_formed.end());
    std::vector<std::pair<uint32_t, uint32_t>> merged;
    for (const auto& range : m_formed) {
        // Overlapping and touching ranges become one: 10 to 20 and 21 to 30 give 10 to 30. This
        // relies on the sort, and it keeps a shared point from having the offset subtracted twice
        // below.
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    m_formed = std::move(merged);

    // The raw points first: the offset is taken from them.
    m_partOffsetApplies = false;
    for (const auto& [first, last] : m_formed) FormPoints(*signal, *background, is, ib, first, last, known);
    m_partOffsetApplies = window && BaselineOffset(m_partOffset);
    double* a = m_data->GetValues();
    if (m_partOffsetApplies)
        for (const auto& [first, last] : m_formed)
            for (uint32_t i = first; i <= last; ++i) a[i] = std::min(a[i] - m_partOffset, 4.0);
    m_computed = 1;

    uint64_t formed = 0;
    bool differ = false;
    for (const auto& [first, last] : m_formed) {
        formed += last - first + 1;
        for (uint32_t i = first; i <= last && !differ; ++i) differ = a[i] != a[m_formed.front().first];
    }
    m_partial = formed < count;
    // Equal formed points could make the partial spectrum look constant when the whole one is not.
    // The cheap fill is tried first; if the ratios differ, or no point was formed at all, the rest
    // is computed now.
    if (m_partial && !differ && !FillWhereTheRatioIsTheSame(*signal, *background, is, ib))
        CompleteFromSingleBeams(signal, background);
}

bool CAbsorbance::FillWhereTheRatioIsTheSame(const CSpectrum& signal, const CSpectrum& background, unsigned is,
                                             unsigned ib)
{
    // A point's value depends on its ratio alone: the others equal to the ratio of a formed
    // point take its value without a logarithm (two identical frames: all ratios are 1).
    if (m_formed.empty()) return false;
    const double* s = signal.GetData()->GetValues() + is;
    const double* b = background.GetData()->GetValues() + ib;
    const uint32_t at = m_formed.front().first;
    const double ratio = s[at] / (b[at] == 0.0 ? kEmptyBackgroundPoint : b[at]);
    const uint32_t count = m_data->GetCount();
    if (!RatiosAllEqual(s, b, count, ratio)) return false;
    double* a = m_data->GetValues();
    // The formed point already has the offset subtracted and the limit applied, so its value can
    // be copied as it is.
    std::fill(a, a + count, a[at]);
    m_partial = false;
    return true;
}

void CAbsorbance::CompleteFromSingleBeams(const CSpectrum* signal, const CSpectrum* background)
{
    m_report.Clear();
    if (!m_partial || !signal || !background || !signal->GetData() || !background->GetData()) return;
    unsigned is = 0, ib = 0;
    if (!PrepareFromSingleBeams(*this, *signal, *background, "absorbance", is, ib, m_report)) return;
    // Walks the gaps between the formed ranges, which must be ascending and apart. With 5 to 9 and
    // 20 to 29 formed out of 50 points, it forms 0 to 4, 10 to 19 and 30 to 49. The test on first
    // also keeps first - 1 from wrapping at 0.
    uint32_t next = 0;
    for (const auto& [first, last] : m_formed) {
        if (first > next) FormPoints(*signal, *background, is, ib, next, first - 1);
        next = last + 1;
    }
    if (next < m_data->GetCount()) FormPoints(*signal, *background, is, ib, next, m_data->GetCount() - 1);
    m_partial = false;
}

bool CAbsorbance::BaselineWindow(uint32_t& first, uint32_t& last) const
{
    if (!m_data || m_data->GetCount() == 0) return false;
    const double a = std::max(800.0, m_source.Axis().GetFirstWavenumber());
    const double b = std::min(2800.0, m_source.Axis().GetLastWavenumber());
    // Rejects an axis that does not overlap 800 to 2800 cm-1: one that starts at 3000 gives a =
    // 3000 and b = 2800.
    if (!(a < b)) return false;
    const uint32_t count = m_data->GetCount();
    uint32_t s = m_source.Axis().FrequencyToIndex(a);
    uint32_t e = m_source.Axis().FrequencyToIndex(b);
    if (s == kNoIndex || e == kNoIndex) return false;
    if (s >= count) s = count - 1;
    if (e >= count) e = count - 1;
    if (e < s) return false;
    // Too few points give no correction at all. An overlap from 1000 to 1400 cm-1 has about 801
    // points at a spacing of 0.5 and passes, but only about 401 at a spacing of 1.
    if (e - s + 1 < 500) return false;
    first = s;
    last = e;
    return true;
}

bool CAbsorbance::BaselineOffset(double& offset) const
{
    uint32_t s = 0, e = 0;
    if (!BaselineWindow(s, e)) return false;
    const uint32_t g = e - s + 1;
    const CDoubleVector& v = *m_data;
    double sum = 0.0;
    for (uint32_t i = s; i <= e; ++i) sum += v[i];
    // Points at or above the mean's magnitude count as absorption and stay out of the sum; the
    // floor of 0.05 keeps the threshold usable when the mean is near zero. For 900 points at 0.02
    // and 100 at 1.0 the mean is 0.118, the small points add up to 18, and the offset is 18 / 1000
    // = 0.018, since the divisor is the whole window.
    const double t = std::max(std::fabs(sum / g), 0.05);
    double small = 0.0;
    for (uint32_t i = s; i <= e; ++i)
        if (std::fabs(v[i]) < t) small += v[i];
    offset = small / g;
    return true;
}

void CAbsorbance::CorrectBaselineOffset()
{
    double offset = 0.0;
    // Without a usable window the points and the remembered beams stay as they are. The offset
    // comes from the current values, so a call on an already corrected spectrum subtracts a
    // further one.
    if (!BaselineOffset(offset)) return;
    CDoubleVector& v = *m_data;
    for (uint32_t i = 0; i < v.GetCount(); ++i) v[i] = std::min(v[i] - offset, 4.0);
    // A second limit to 4 hides which points were limited: the ratios are no longer given.
    m_wholeSignal = m_wholeBackground = nullptr;
}

bool CAbsorbance::IsMostlyOpaque() const
{
    if (!m_data) return false;
    static const double kRegions[3][2] = {{750, 1250}, {1950, 2150}, {2400, 2900}};
    const double first = m_source.Axis().GetFirstWavenumber();
    const double last = m_source.Axis().GetLastWavenumber();
    const uint32_t count = m_data->GetCount();
    uint64_t total = 0, opaque = 0;
    for (const auto& r : kRegions) {
        // Each region is cut to the spectrum's axis, and one that lies wholly outside it is
        // skipped, so the share is taken over the points that exist.
        const double lo = std::max(r[0], first);
        const double hi = std::min(r[1], last);
        if (lo > hi) continue;
        const unsigned i1 = m_source.Axis().FrequencyToIndex(lo);
        unsigned i2 = m_source.Axis().FrequencyToIndex(hi);
        if (i1 == kNoIndex || i2 == kNoIndex || count == 0) continue;
        if (i2 >= count) i2 = count - 1;
        for (unsigned i = i1; i <= i2; ++i) {
            ++total;
            if ((*m_data)[i] > 0.5) ++opaque;
        }
    }
    // The points of all regions are pooled, so a wide region weighs more than a narrow one. Of
    // 1000 points 751 must be opaque, as 750 give exactly 0.75; with no point tested the answer is
    // false.
    return total > 0 && static_cast<double>(opaque) / static_cast<double>(total) > 0.75;
}

bool CAbsorbance::ReadFromFile(const std::string& path)
{
    CFileException error;
    if (!m_file->Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error)) {
        m_report.Clear();
        m_report.FileError("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    // The points are about to come from the file, so ratios can no longer be derived from the
    // earlier single beams.
    m_wholeSignal = m_wholeBackground = nullptr;
    if (!ReadHeaderFromFile() || m_source.Acquisition().GetDataKind() != kKindAbsorbance) return false;
    // The frame's read starts a report of its own: the header's notes come first.
    CUserReport header = m_report;
    const bool read = ReadFrameFromFile(1);
    header.Append(m_report);
    m_report = header;
    if (!read) return false;
    m_file->Abort();
    return true;
}

// --- transmittance ---------------------------------------------------------------------------

CTransmittance::CTransmittance() { m_source.Acquisition().SetDataKind(kKindTransmittance); }
CTransmittance::CTransmittance(int n, const CSpectrum& templ) : CSpectrum(n, kKindTransmittance, templ) {}

void CTransmittance::ComputeFromSingleBeams(const CSpectrum* signal, const CSpectrum* background, CUserReport& report)
{
    if (!signal || !background || !signal->GetData() || !background->GetData()) {
        m_computed = 0;
        return;
    }
    unsigned is = 0, ib = 0;
    if (!PrepareFromSingleBeams(*this, *signal, *background, "transmittance", is, ib, report)) {
        m_computed = 0;
        return;
    }
    // The points are formed whole in one pass, with no baseline step and no record of the beams.
    // The check above has made sure that enough values follow is and ib.
    TransmittancePercents(signal->GetData()->GetValues() + is, background->GetData()->GetValues() + ib,
                          m_data->GetValues(), m_data->GetCount());
    m_computed = 1;
}
