/*
 * Measures how much the signal changes from one frame to the next. The first run only stores its
 * single beam; each later run forms the absorbance against the stored one at the points of the
 * regions, fits a line per region and then makes the current frame the stored one. The ratios of
 * each frame are kept as well, so that the next can often subtract instead of taking logarithms
 * again. Frames must therefore be run in order on one object, with StoreResults after the run
 * whose output it is to pass on.
 */
#include "analysis/nea/nea_noise_algorithm.h"

#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/single_beam.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "core/util/frequency_range.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_report.h"
#include "processing/framework/spi_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {
constexpr unsigned kTextWrongSourceKind = 2074;
constexpr unsigned kTextInsufficientMemory = 59142;
const CStringTableRegistration kTexts{
    {kTextWrongSourceKind,
     "Cannot do NEA noise processing unless the kind of processing source data is interferograms or single beams. "},
    {kTextInsufficientMemory, "Insufficient memory to run application."},
};
// The index FrequencyToIndex is tested against for a frequency off the axis.
constexpr unsigned kNoIndex = static_cast<unsigned>(-1);
} // namespace

CNeaNoiseAlgorithm::CNeaNoiseAlgorithm() : m_parameters(std::make_unique<CNeaNoiseAlgorithmParameters>()) {}

// The parameters are copied deeply, so restricting the regions of one object leaves the other's
// alone. Members not listed start empty, which makes the copy's first run a first frame again.
CNeaNoiseAlgorithm::CNeaNoiseAlgorithm(const CNeaNoiseAlgorithm& other)
    : CAlgorithm(other), IAutomaticRunAlgorithm(other),
      m_parameters(std::make_unique<CNeaNoiseAlgorithmParameters>(*other.m_parameters)),
      m_automaticRun(other.m_automaticRun)
{
}

// Defined here because the unique_ptr members need the complete CSingleBeam and CAbsorbance, which
// the header only declares.
CNeaNoiseAlgorithm::~CNeaNoiseAlgorithm() = default;

std::unique_ptr<CAlgorithm> CNeaNoiseAlgorithm::Clone() const
{
    return std::unique_ptr<CAlgorithm>(new CNeaNoiseAlgorithm(*this));
}

bool CNeaNoiseAlgorithm::StoreResults(CResults& record)
{
    if (IsSelected()) SetNeaNoiseResults(record, m_output);
    return true;
}

bool CNeaNoiseAlgorithm::Setup(CSpectrum*, bool selecting)
{
    SetSelected(true);
    return !(selecting && IsValid());
}

bool CNeaNoiseAlgorithm::Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress)
{
    // Stays invalid unless the checks below pass. An unselected algorithm skips the source check
    // and still becomes valid.
    SetValid(false);
    if (IsSelected()) {
        const int kind = source ? source->GetDataKind() : 0;
        if (kind != kKindInterferogram && kind != kKindSingleBeam) {
            Report().Box(LoadStringResource(kTextWrongSourceKind));
            return false;
        }
    }
    if (range) m_parameters->RestrictToRange(range->GetStart(), range->GetEnd(), Report());
    SetValid(true);
    return true;
}

// Writes the section whether or not the algorithm is selected. Its presence alone makes
// ReadParameters select the algorithm, so the caller decides when to write it.
bool CNeaNoiseAlgorithm::WriteParameters(const std::string& spiPath)
{
    CSpiAppendStream out;
    if (!OpenSpiFileForAppending(spiPath, out, Report())) return false;
    out << "\n" << kSectionName << "\n";
    out.close();
    return !out.fail();
}

bool CNeaNoiseAlgorithm::ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription*)
{
    std::ifstream in;
    if (!OpenSpiFileForReading(spiPath, in, Report())) {
        Deselect();
        return false;
    }
    const bool found = FindSpiSection(in, kSectionName);
    SetSelected(found);
    // A missing section is a normal outcome that deselects; only a read error returns false.
    return found || !in.bad();
}

int CNeaNoiseAlgorithm::FitRegion(const CSpectrum* spectrum, const CNeaNoiseRegion& region,
                                  CNeaNoiseRegionOutput& output)
{
    output = CNeaNoiseRegionOutput();
    if (!spectrum || !spectrum->GetData() || spectrum->GetPointCount() == 0) return 1;
    const CDoubleVector& y = *spectrum->GetData();
    // A partial absorbance is never constant (its other points would differ): no need to look.
    const auto* absorbance = dynamic_cast<const CAbsorbance*>(spectrum);
    // An all-zero spectrum is let through, since two equal frames properly fit to zero noise, bias
    // and slope.
    if (y[0] != 0.0 && !(absorbance && absorbance->IsPartial()) && spectrum->IsConstant()) return 1;

    const CProcessingSourceParameters& axis = spectrum->GetSourceParameters();
    const unsigned i1 = axis.Axis().FrequencyToIndex(region.GetStart());
    const unsigned i2 = axis.Axis().FrequencyToIndex(region.GetEnd());
    const unsigned count = static_cast<unsigned>(spectrum->GetPointCount());
    if (i1 == kNoIndex || i2 == kNoIndex || i1 >= count || i2 >= count || i2 < i1) return 1;
    // Both end points count: indices 100 to 102 give 3.
    const double n = static_cast<double>(i2 - i1) + 1.0;
    // A line through fewer than three points leaves no residual to measure.
    if (n < 3.0) return 1;

    // Least squares in two passes, sums first and residuals second. Points (1,1), (2,2), (3,4)
    // give sx 6, sxx 14, sy 7, sxy 17 and delta 6, hence m = 1.5 and b = -0.667. The squared
    // residuals add up to 0.167, and over n - 2 = 1 the root is 0.408.
    double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
    for (unsigned j = i1; j <= i2; ++j) {
        const double x = axis.Axis().IndexToFrequency(j);
        sx += x;
        sxx += x * x;
        sy += y[j];
        sxy += x * y[j];
    }
    const double delta = n * sxx - sx * sx;
    // delta is zero when the x values do not differ. A NaN passes the first test and is caught by
    // isfinite.
    if (!(delta != 0.0) || !std::isfinite(delta)) return 1;
    const double b = (sxx * sy - sxy * sx) / delta;
    const double m = (n * sxy - sx * sy) / delta;
    double s = 0.0;
    for (unsigned j = i1; j <= i2; ++j) {
        const double r = y[j] - b - m * axis.Axis().IndexToFrequency(j);
        s += r * r;
    }
    // The middle of the region's limits, not of the points found on the axis.
    const double centre = region.GetStart() + (region.GetEnd() - region.GetStart()) * 0.5f;
    // Two fitted coefficients leave n - 2 degrees of freedom. Noise and slope are scaled to
    // millionths, bias to thousandths.
    output.noise = std::sqrt(s / (n - 2.0)) * 1e6;
    output.bias = (b + m * centre) * 1000.0;
    output.slope = m * 1e6;
    return 0;
}

void CNeaNoiseAlgorithm::ZeroOutputs()
{
    m_output.RemoveAll();
    // One entry per region, so output i still belongs to region i when nothing was fitted.
    for (int i = 0; i < m_parameters->GetRegionCount(); ++i) m_output.SetRegionOutput(i, CNeaNoiseRegionOutput());
}

// Called back while the absorbance is being formed, once per range. With background 100, previous
// signal 100 and current signal 10, the two frames hold 0 and 1; the difference 1 equals -log10(10
// / 100), so the background cancels.
void CNeaNoiseAlgorithm::KnownRatios(const CSpectrum* signal, const CSpectrum* background,
                                     const CSpectrum* absorbance, uint32_t first, uint32_t last, double* out)
{
    const uint32_t count = last - first + 1;
    // NaN marks a point still to be formed from the single beams, so each early return below
    // leaves the whole range to that path.
    std::fill(out, out + count, std::numeric_limits<double>::quiet_NaN());
    if (!signal || !background) return;
    const auto* frame = dynamic_cast<const CAbsorbance*>(absorbance);
    if (!frame) return;
    // The ranges lie end to end in flat vectors. The pointers are taken after the resize, which
    // may move the storage.
    const size_t at = m_frameRatios.ratios.size();
    m_frameRatios.ratios.resize(at + count);
    m_frameRatios.background.resize(at + count);
    double* ratios = m_frameRatios.ratios.data() + at;
    double* backgroundValues = m_frameRatios.background.data() + at;
    // Kept even when the absorbance gives nothing (all NaN), so that the ranges stay in step.
    frame->SignalPointRatios(signal, background, first, count, ratios, backgroundValues);
    const size_t range = m_frameRatios.ranges.size();
    m_frameRatios.ranges.emplace_back(first, last);
    const CProcessingSourceParameters& axis = signal->GetSourceParameters();
    m_frameRatios.axis = {axis.Axis().GetFirstWavenumber(), axis.Axis().GetLastWavenumber(), static_cast<double>(axis.Axis().GetPointCount())};
    if (m_frameRatios.axis != m_previousRatios.axis) return;
    // The previous frame's values of the same range (the ranges come in the same order while
    // the regions and the axis stay).
    if (range >= m_previousRatios.ranges.size() || m_previousRatios.ranges[range] != std::make_pair(first, last))
        return;
    // The offset is the total length of the earlier ranges: after (10,19) and (30,34) the third
    // starts at 15.
    size_t previousAt = 0;
    for (size_t r = 0; r < range; ++r)
        previousAt += m_previousRatios.ranges[r].second - m_previousRatios.ranges[r].first + 1;
    if (previousAt + count > m_previousRatios.ratios.size()) return;
    const double* previous = m_previousRatios.ratios.data() + previousAt;
    const double* previousBackground = m_previousRatios.background.data() + previousAt;
    for (uint32_t i = 0; i < count; ++i)
        // NaN (not known) in either stays NaN; a changed background leaves the point to form.
        if (backgroundValues[i] == previousBackground[i]) out[i] = ratios[i] - previous[i];
}

int CNeaNoiseAlgorithm::RunConcentrationDetermination(CSpectrum* source, CFloatArray*, CSpectrum* signal,
                                                      CSpectrum* background, CSpectrum* absorbance, CSpectrum*,
                                                      CCallback*)
{
    m_output.SetScanCount(source ? source->GetScanHeader().GetScansCoAdded() : 0);
    // The stored frame is left alone here, so the next usable frame is ratioed against the last
    // usable one.
    if (!signal || !signal->GetData()) {
        ZeroOutputs();
        return kRunDataError;
    }
    const int n = signal->GetPointCount();

    if (!m_previous) {
        try {
            m_previous = std::make_unique<CSingleBeam>(n, *signal);
        } catch (const std::bad_alloc&) {
            m_previous.reset();
        }
        // A point count other than n is treated like a failed allocation.
        if (!m_previous || m_previous->GetPointCount() != n) {
            m_previous.reset();
            Report().InternalError(LoadStringResource(kTextInsufficientMemory), "Neansalg", __LINE__);
            return kRunFatalError;
        }
        static_cast<CSpectrum&>(*m_previous) = *signal;
        // No ratios are kept for a first frame, so the second is formed from the single beams
        // alone and differences can start with the third.
        m_previousRatios.Clear();
        ZeroOutputs();
        return kRunSuccess;
    }

    // The absorbance object is reused from frame to frame and replaced only when the point count
    // changes.
    if (m_absorbance && m_absorbance->GetPointCount() != n) m_absorbance.reset();
    if (!m_absorbance) {
        try {
            m_absorbance = std::make_unique<CAbsorbance>(n, *signal);
        } catch (const std::bad_alloc&) {
            m_absorbance.reset();
        }
        if (m_absorbance && m_absorbance->GetPointCount() != n) m_absorbance.reset();
    }
    int result = kRunSuccess;
    if (m_absorbance) {
        // The points of the regions (as FitRegion finds them); the rest is formed on request.
        std::vector<std::pair<uint32_t, uint32_t>> points;
        const CProcessingSourceParameters& axis = m_absorbance->GetSourceParameters();
        for (int i = 0; i < m_parameters->GetRegionCount(); ++i) {
            const CNeaNoiseRegion& region = *m_parameters->GetRegion(i);
            const unsigned i1 = axis.Axis().FrequencyToIndex(region.GetStart());
            const unsigned i2 = axis.Axis().FrequencyToIndex(region.GetEnd());
            // Regions off the axis are left out here; FitRegion reports them later with result 1.
            if (i1 != kNoIndex && i2 != kNoIndex && i1 <= i2) points.emplace_back(i1, i2);
        }
        // KnownRatios appends, so the vectors must be empty before the ranges are visited.
        m_frameRatios.Clear();
        m_absorbance->ComputePointsFromSingleBeams(
            signal, m_previous.get(), true, points, [&](uint32_t first, uint32_t last, double* out) {
                KnownRatios(signal, background, absorbance, first, last, out);
            });
        Report().Append(m_absorbance->GetReport());
    }
    if (!m_absorbance || !m_absorbance->IsComputed()) {
        // Nothing to fit: the absorbance of an earlier pair must not be fitted again.
        ZeroOutputs();
        result = kRunDataError;
    } else {
        m_output.RemoveAll();
        for (int i = 0; i < m_parameters->GetRegionCount(); ++i) {
            CNeaNoiseRegionOutput output;
            // One region that cannot be fitted makes the frame's result 1, while the others keep
            // their fitted values.
            result = std::max(result, FitRegion(m_absorbance.get(), *m_parameters->GetRegion(i), output));
            m_output.SetRegionOutput(i, output);
        }
    }
    // The previous frame stays as the absorbance's background, the frame becomes the previous one
    // (in the single beam the background held before, when it has the frame's point count).
    std::swap(m_previous, m_absorbanceBackground);
    std::swap(m_previousRatios, m_frameRatios);
    // Left empty so that a next frame without an absorbance passes on no ratios rather than
    // outdated ones.
    m_frameRatios.Clear();
    if (m_previous && m_previous->GetPointCount() == n) {
        static_cast<CSpectrum&>(*m_previous) = *signal;
    } else {
        // The frame changed its point count: it becomes the previous frame as a new single beam.
        try {
            // The second frame also comes this way, because the background was still null before
            // the swap.
            auto previous = std::make_unique<CSingleBeam>(n, *signal);
            if (previous->GetPointCount() == n) {
                static_cast<CSpectrum&>(*previous) = *signal;
                m_previous = std::move(previous);
            } else {
                std::swap(m_previous, m_absorbanceBackground);
                // These ratios belong to the frame just run, not to the one put back as previous.
                m_previousRatios.Clear();
            }
        } catch (const std::bad_alloc&) {
            Report().InternalError(LoadStringResource(kTextInsufficientMemory), "Neansalg", __LINE__);
            // With no previous frame, the next run starts over as a first frame.
            m_previous.reset();
            m_previousRatios.Clear();
            return kRunFatalError;
        }
    }
    return result;
}

// Between runs m_previous holds the latest frame, so here it is the signal and no longer the
// background. The method is const but fills in the absorbance it points to. The object stays owned
// by the algorithm, and the next run may rewrite or replace it.
const CAbsorbance* CNeaNoiseAlgorithm::GetFrameToFrameAbsorbance(CUserReport& report) const
{
    if (m_absorbance && m_absorbance->IsPartial()) {
        m_absorbance->CompleteFromSingleBeams(m_previous.get(), m_absorbanceBackground.get());
        report.Append(m_absorbance->GetReport());
    }
    return m_absorbance.get();
}
