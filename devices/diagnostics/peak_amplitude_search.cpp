// The search's set-up values keep their own settings section ("FtirPeakAmplitudeSearch", per
// user): CPeakAmplitudeSearchSettings::Load and Save are what that struct is for, and the search
// starts from the values its set-up dialog last accepted.
#include "devices/diagnostics/peak_amplitude_search.h"

#include "core/interferogram/interferogram.h"
#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string FormatFloat(float value)
{
    return StringPrintf("%f", static_cast<double>(value));
}

float ReadFloat(const char* key, float fallback)
{
    // The fallback is also passed as the default text, so a missing key parses back to it; text
    // that does not start with a number gives the fallback below.
    const std::string text =
        GetProfileString(CPeakAmplitudeSearchSettings::kSection, key, FormatFloat(fallback));
    float value = fallback;
    if (std::sscanf(text.c_str(), "%f", &value) != 1)
        return fallback;
    return value;
}

} // namespace

// --- settings ------------------------------------------------------------------------------------

CPeakAmplitudeSearchSettings CPeakAmplitudeSearchSettings::Load()
{
    CPeakAmplitudeSearchSettings settings;
    settings.initialAzimuth = ReadFloat("InitialAzimuth", kDefaultAzimuth);
    settings.initialElevation = ReadFloat("InitialElevation", kDefaultElevation);
    settings.extent = ReadFloat("SearchExtent", kDefaultExtent);
    settings.step = ReadFloat("SearchStep", kDefaultStep);
    return settings;
}

// Values are written with six decimals, so finer digits are lost on the next Load.
void CPeakAmplitudeSearchSettings::Save() const
{
    WriteProfileString(kSection, "InitialAzimuth", FormatFloat(initialAzimuth));
    WriteProfileString(kSection, "InitialElevation", FormatFloat(initialElevation));
    WriteProfileString(kSection, "SearchExtent", FormatFloat(extent));
    WriteProfileString(kSection, "SearchStep", FormatFloat(step));
}

// --- the search ----------------------------------------------------------------------------------

int CFtirPeakAmplitudeSearchData::CountGridSteps(float extent, float step)
{
    // The negated comparison also rejects a NaN step. An infinite extent would keep the loop below
    // from ending.
    if (!(step > 0.0f) || !std::isfinite(extent))
        return 0;
    int n = 0;
    // Repeated addition gathers rounding error, and this margin keeps the last point from being
    // missed. Extent 1 and step 0.5 count -1, -0.5, 0, 0.5 and 1, so n = 5.
    const float limit = extent + 0.00001f;
    for (float x = -extent; x <= limit; x += step)
        ++n;
    return n;
}

bool CFtirPeakAmplitudeSearchData::Setup(const Dialog& dialog)
{
    // A running search is not disturbed. When the dialog is missing or declines, neither the
    // stored settings nor the search data change.
    if (m_active)
        return false;
    CPeakAmplitudeSearchSettings settings = CPeakAmplitudeSearchSettings::Load();
    if (!dialog || !dialog(settings))
        return false;
    settings.Save();
    Arm(settings);
    return true;
}

void CFtirPeakAmplitudeSearchData::Arm(const CPeakAmplitudeSearchSettings& settings)
{
    m_initialAzimuth = settings.initialAzimuth;
    m_initialElevation = settings.initialElevation;
    m_searchExtent = settings.extent;
    m_searchStep = settings.step;
    const int n = CountGridSteps(m_searchExtent, m_searchStep);
    m_grid.Resize(n, n, CPeakToPeakAmplitudeInformation{});
    // This start state lies before column 0: the first NextPosition overflows the row, moves to
    // column 0 and sets row -1. Until then RecordAmplitude ignores amplitudes because m_i is
    // negative. With an empty grid (n = 0) the first NextPosition ends the search at once.
    m_j = n;
    m_i = -1;
    m_currentAzimuth = m_initialAzimuth - m_searchExtent - 1.0f;
    m_currentElevation = m_initialElevation - m_searchExtent - 0.5f;
    m_maxRow = m_maxColumn = m_minRow = m_minColumn = 0;
    m_count = 0;
    m_sum = m_sumOfSquares = m_mean = m_standardDeviation = 0.0f;
    m_active = true;
}

float CFtirPeakAmplitudeSearchData::GetColumnAzimuth(int column) const
{
    // Multiplying by the index avoids accumulated rounding. Azimuth 180, extent 1 and step 0.5 put
    // column 3 at 179 + 1.5 = 180.5.
    return (m_initialAzimuth - m_searchExtent) + static_cast<float>(column) * m_searchStep;
}

float CFtirPeakAmplitudeSearchData::GetRowElevation(int row) const
{
    return (m_initialElevation - m_searchExtent) + static_cast<float>(row) * m_searchStep;
}

// Walks the grid column by column with rising elevation. Each column begins at row -1, a lead-in
// point 0.5 below the first row whose amplitude is not recorded, so a 5 x 5 grid takes 30
// positions. Returns false and clears m_active once the last cell has been passed.
bool CFtirPeakAmplitudeSearchData::NextPosition()
{
    const int rows = m_grid.GetRows();
    const int columns = m_grid.GetColumns();
    if (m_j >= rows - 1 && m_i >= columns - 1) {
        m_active = false;
        return false;
    }
    ++m_j;
    if (m_j >= rows) {
        ++m_i;
        m_j = -1;
    }
    m_currentAzimuth = static_cast<float>(m_i) * m_searchStep + (m_initialAzimuth - m_searchExtent);
    m_currentElevation = m_j == -1 ? (m_initialElevation - m_searchExtent) - 0.5f : GetRowElevation(m_j);
    return true;
}

// Stores the amplitude for the current position and updates extremes and statistics. Call it at
// most once per position and before NextPosition: the sums only grow, so a repeated cell would be
// counted twice.
void CFtirPeakAmplitudeSearchData::RecordAmplitude(float amplitude)
{
    if (m_j < 0 || m_i < 0 || !m_grid.Contains(m_j, m_i))
        return;
    // Stored before the comparisons, so a first measurement in cell (0, 0), where both extremes
    // start, finds itself valid and keeps its place.
    m_grid.At(m_j, m_i) = {m_currentAzimuth, m_currentElevation, amplitude, 1};
    // An extreme held by a cell that was never measured (its point could not be reached) gives
    // way to the first measured one; ties keep the earlier cell.
    // Ties keep the earlier cell; an extreme held by a cell that was never measured (its point
    // could not be reached) gives way to the first measured one.
    const CPeakToPeakAmplitudeInformation& largest = m_grid.At(m_maxRow, m_maxColumn);
    if (!largest.valid || amplitude > largest.amplitude) {
        m_maxRow = m_j;
        m_maxColumn = m_i;
    }
    const CPeakToPeakAmplitudeInformation& smallest = m_grid.At(m_minRow, m_minColumn);
    if (!smallest.valid || amplitude < smallest.amplitude) {
        m_minRow = m_j;
        m_minColumn = m_i;
    }
    ++m_count;
    m_sum += amplitude;
    m_sumOfSquares += amplitude * amplitude;
    m_mean = m_sum / static_cast<float>(m_count);
    // A single value has no sample deviation, and n - 1 would be zero; the deviation stays 0 from
    // Arm.
    if (m_count > 1) {
        const float n = static_cast<float>(m_count);
        // Float rounding can leave a tiny negative variance for equal amplitudes.
        const float variance = (m_sumOfSquares * n - m_sum * m_sum) / (n * (n - 1.0f));
        // For amplitudes 1, 2 and 3 the sums are 6 and 14, so the variance is (42 - 36) / 6 = 1
        // and the deviation 1.
        m_standardDeviation = std::sqrt(std::max(variance, 0.0f));
    }
    WriteStatusLog(StringPrintf("FTIR peak amplitude search: azimuth = %7.3f, elevation = %7.3f, amplitude = %6.3f",
                                static_cast<double>(m_currentAzimuth), static_cast<double>(m_currentElevation),
                                static_cast<double>(amplitude)));
}

// An empty grid gives a default record. Before any measurement the result is the unmeasured cell
// (0, 0), so check valid before using it.
CPeakToPeakAmplitudeInformation CFtirPeakAmplitudeSearchData::GetMaximum() const
{
    if (!m_grid.Contains(m_maxRow, m_maxColumn))
        return {};
    return m_grid.At(m_maxRow, m_maxColumn);
}

CPeakToPeakAmplitudeInformation CFtirPeakAmplitudeSearchData::GetMinimum() const
{
    if (!m_grid.Contains(m_minRow, m_minColumn))
        return {};
    return m_grid.At(m_minRow, m_minColumn);
}

// --- the document's step ---------------------------------------------------------------------------

bool AdvancePeakAmplitudeSearch(CFtirPeakAmplitudeSearchData& search, CInterferogram& interferogram,
                                bool scansAccepted)
{
    // Rejected scans count as a measured amplitude of 0, which enters the mean and can become the
    // minimum; a skipped point leaves its cell unmeasured instead.
    const float amplitude = scansAccepted ? static_cast<float>(interferogram.GetScanHeader().GetZpdPeakToPeakRaw()) *
                                                CFtirPeakAmplitudeSearchData::kVoltsPerCount
                                          : 0.0f;
    // Recording uses the current row and column, so it must come before the move.
    search.RecordAmplitude(amplitude);
    if (!search.NextPosition())
        return false;
    AimAtSearchPoint(search, interferogram);
    return true;
}

void AimAtSearchPoint(const CFtirPeakAmplitudeSearchData& search, CInterferogram& interferogram)
{
    CProcessingSourceParameters& source = interferogram.GetSourceParameters();
    source.Acquisition().Instrument().SetDestinationAzimuth(search.GetCurrentAzimuth());
    source.Acquisition().Instrument().SetDestinationElevation(search.GetCurrentElevation());
}

bool SkipUnreachableSearchPoint(CFtirPeakAmplitudeSearchData& search, CInterferogram& interferogram)
{
    // Logged before NextPosition replaces the coordinates. Nothing is recorded, so the count and
    // sums stay as they are.
    WriteStatusLog(StringPrintf("FTIR peak amplitude search: azimuth = %7.3f, elevation = %7.3f, not reached; point "
                                "skipped",
                                static_cast<double>(search.GetCurrentAzimuth()),
                                static_cast<double>(search.GetCurrentElevation())));
    if (!search.NextPosition())
        return false;
    AimAtSearchPoint(search, interferogram);
    return true;
}

// --- drawing helpers -------------------------------------------------------------------------------

float SearchLowThreshold(const CFtirPeakAmplitudeSearchData& search, bool automatic, float fraction)
{
    if (automatic)
        return search.GetMean() - search.GetStandardDeviation();
    const float smallest = search.GetMinimum().amplitude;
    const float largest = search.GetMaximum().amplitude;
    // The cap keeps the threshold just under the maximum when the two extremes differ. With
    // extremes 1 and 3, fraction 0.25 gives 1.5 and fraction 1 gives 2.9998.
    return smallest + (largest - smallest) * std::min(fraction, 0.9999f);
}

int SearchCellShade(float amplitude, float low, float range)
{
    // Also catches NaN, and a zero range that would divide by zero.
    if (!(range > 0.0f) || !(amplitude > low))
        return 255;
    // The shade falls as amplitude rises: with low 1 and range 2, amplitude 2 gives 255 - 127 =
    // 128. Amplitudes beyond low + range are clamped to 0.
    const float k = 255.0f - std::trunc((amplitude - low) * 255.0f / range);
    return static_cast<int>(std::clamp(k, 0.0f, 255.0f));
}

bool MoveSearchSelection(const CFtirPeakAmplitudeSearchData::Matrix& grid, ESearchKey key, int& row, int& column)
{
    const int rows = grid.GetRows();
    const int columns = grid.GetColumns();
    if (rows < 1 || columns < 1)
        return false;
    // With no selection inside the grid, any key selects cell (0, 0), provided it was measured.
    if (!grid.Contains(row, column)) {
        if (!grid.At(0, 0).valid)
            return false;
        row = column = 0;
        return true;
    }
    int r = row;
    int c = column;
    // Each key follows a cycle through all cells, so rows * columns steps end back at the start. A
    // lone measured cell that is already selected is therefore found again, and false means that
    // no cell is valid.
    for (int steps = 0; steps < rows * columns; ++steps) {
        switch (key) {
        case ESearchKey::Up:
            // Up raises the row because elevation grows with it. Past the last row it enters the
            // previous column at row 0: in a 3 x 3 grid (2, 1) leads to (0, 0), and (2, 0) to (0,
            // 2). Down runs the same cycle backwards.
            if (++r >= rows) {
                r = 0;
                if (--c < 0) c = columns - 1;
            }
            break;
        case ESearchKey::Down:
            if (--r < 0) {
                r = rows - 1;
                if (++c >= columns) c = 0;
            }
            break;
        case ESearchKey::Left:
            // Left past column 0 continues at the last column one row higher; Right reverses that
            // path.
            if (--c < 0) {
                c = columns - 1;
                if (++r >= rows) r = 0;
            }
            break;
        case ESearchKey::Right:
            if (++c >= columns) {
                c = 0;
                if (--r < 0) r = rows - 1;
            }
            break;
        }
        // Unmeasured cells are stepped over, and the caller's row and column change only once a
        // valid cell is found.
        if (grid.At(r, c).valid) {
            row = r;
            column = c;
            return true;
        }
    }
    return false;
}
