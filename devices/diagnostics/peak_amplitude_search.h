#pragma once
// The FTIR peak amplitude search of a collection document: the positioner visits a square grid
// of azimuth and elevation points around a centre, one collection is taken at each point and
// its ZPD peak-to-peak amplitude is recorded there. The grid is walked column by column
// (azimuth outer, elevation inner, both rising); each column is approached from half a degree
// below its first row, and the search starts one degree left of and half a degree below the
// grid's corner. Approach points are collected but not recorded.

#include "devices/diagnostics/matrix.h"

#include <functional>
#include <string>

class CInterferogram;

// One grid cell.
struct CPeakToPeakAmplitudeInformation {
    float azimuth = 0.0f;   // degrees
    float elevation = 0.0f; // degrees
    float amplitude = 0.0f; // volts
    int valid = 0;          // set when the cell was measured
};

// The four values of the set-up dialog, kept in the per-user profile section
// "FtirPeakAmplitudeSearch" as "%f" strings.
struct CPeakAmplitudeSearchSettings {
    static constexpr const char* kSection = "FtirPeakAmplitudeSearch";
    static constexpr float kDefaultAzimuth = -98.0f;
    static constexpr float kDefaultElevation = 0.5f;
    static constexpr float kDefaultExtent = 1.0f;
    static constexpr float kDefaultStep = 0.5f;

    float initialAzimuth = kDefaultAzimuth;
    float initialElevation = kDefaultElevation;
    float extent = kDefaultExtent;
    float step = kDefaultStep;

    // The defaults, then each value the profile holds.
    static CPeakAmplitudeSearchSettings Load();
    void Save() const;
};

class CFtirPeakAmplitudeSearchData {
public:
    using Matrix = CMatrix<CPeakToPeakAmplitudeInformation>;
    // The set-up dialog: true for OK with the values edited in place. The caller hands it to
    // Setup (the program's is PeakAmplitudeSearchDialog); none answers as Cancel.
    using Dialog = std::function<bool(CPeakAmplitudeSearchSettings& settings)>;

    // A 16-bit ZPD peak-to-peak count is this many volts.
    static constexpr float kVoltsPerCount = 0.001953125f;
    // Below this extent (degrees) the positioner moves in its fine mode.
    static constexpr float kFineSearchExtent = 0.03f;
    static constexpr const char* kCompleteText = "FTIR peak amplitude search is complete";

    CFtirPeakAmplitudeSearchData() = default;

    // The dialog with the profile's values; on OK the values are written back and a new search
    // is armed. False at once while a search is active, and for Cancel.
    bool Setup(const Dialog& dialog);
    // Arms a new search with the values (what Setup does on OK, without the profile).
    void Arm(const CPeakAmplitudeSearchSettings& settings);
    // Advances to the next point; false when the grid is done (the search is then inactive).
    bool NextPosition();
    // Records the amplitude (volts) at the current point when it is a grid point.
    void RecordAmplitude(float amplitude);

    CPeakToPeakAmplitudeInformation GetMaximum() const;
    CPeakToPeakAmplitudeInformation GetMinimum() const;
    bool IsFineSearch() const { return m_searchExtent < kFineSearchExtent; }
    bool IsActive() const { return m_active; }
    // The flag the positioner's move takes: a fine move while a fine search is active.
    bool IsFinePositioning() const { return m_active && IsFineSearch(); }
    void SetActive(bool active) { m_active = active; }

    float GetInitialAzimuth() const { return m_initialAzimuth; }
    float GetInitialElevation() const { return m_initialElevation; }
    float GetSearchExtent() const { return m_searchExtent; }
    float GetSearchStep() const { return m_searchStep; }
    float GetCurrentAzimuth() const { return m_currentAzimuth; }
    float GetCurrentElevation() const { return m_currentElevation; }
    // Row (elevation index) and column (azimuth index) of the current point; -1 marks a point
    // that is not recorded.
    int GetCurrentRow() const { return m_j; }
    int GetCurrentColumn() const { return m_i; }
    const Matrix& GetGrid() const { return m_grid; }
    int GetRecordedCount() const { return m_count; }
    float GetMean() const { return m_mean; }
    float GetStandardDeviation() const { return m_standardDeviation; }
    // Azimuth of a column and elevation of a row of the grid.
    float GetColumnAzimuth(int column) const;
    float GetRowElevation(int row) const;

    // n of the n x n grid: the count of -E, -E + s, -E + 2s, ... (float sums) not above
    // E + 0.00001. At least 1 for a positive step; 0 for a step that is not positive.
    static int CountGridSteps(float extent, float step);

private:
    bool m_active = false;
    float m_initialAzimuth = 0.0f;
    float m_initialElevation = 0.0f;
    float m_searchExtent = 0.0f;
    float m_searchStep = 0.0f;
    float m_currentAzimuth = 0.0f;
    float m_currentElevation = 0.0f;
    int m_j = 0;
    int m_i = 0;
    int m_maxRow = 0;
    int m_maxColumn = 0;
    int m_minRow = 0;
    int m_minColumn = 0;
    Matrix m_grid;
    int m_count = 0;
    float m_sum = 0.0f;
    float m_sumOfSquares = 0.0f;
    float m_mean = 0.0f;
    float m_standardDeviation = 0.0f;
};

// What a live document does with its search after each collection: records the signal
// interferogram's ZPD peak-to-peak amplitude (0 V when the collection accepted no scan, so the
// previous point's amplitude is never recorded again), advances, and aims the next collection
// at the new point. False when the search is done: the caller stops with kCompleteText.
bool AdvancePeakAmplitudeSearch(CFtirPeakAmplitudeSearchData& search, CInterferogram& interferogram,
                                bool scansAccepted);
// Aims the interferogram's next collection at the search's current point (the find-peak run
// does this once after Setup, before the document starts).
void AimAtSearchPoint(const CFtirPeakAmplitudeSearchData& search, CInterferogram& interferogram);
// A point the positioner could not reach: it is logged and left unmeasured, and the next
// collection is aimed at the next point. False when the search is done.
bool SkipUnreachableSearchPoint(CFtirPeakAmplitudeSearchData& search, CInterferogram& interferogram);

// --- what the search view draws ---------------------------------------------------------------

// The low threshold of the shading: mean - standard deviation (automatic), else the smallest
// amplitude + (largest - smallest) x min(fraction, 0.9999).
float SearchLowThreshold(const CFtirPeakAmplitudeSearchData& search, bool automatic, float fraction);
// The green and blue of a cell's colour RGB(255, k, k): 255 at or below the low threshold or
// when the range is not positive, down to 0 at low + range.
int SearchCellShade(float amplitude, float low, float range);

// The arrow keys over the grid: from the selection (-1, -1 or outside the grid: cell (0, 0) when
// valid) it steps until it reaches a valid cell. False, with the selection unchanged, when no
// valid cell is reached.
enum class ESearchKey { Up, Down, Left, Right };
bool MoveSearchSelection(const CFtirPeakAmplitudeSearchData::Matrix& grid, ESearchKey key, int& row, int& column);
