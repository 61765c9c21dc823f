#pragma once
// The layout of the chemical region map, apart from its painting: one row per displayed
// chemical with a bar for every region in which the chemical is quantified (role 1) or fitted
// as an interferent (role 2), overlapping bars of a row on separate lanes, and a wavenumber
// axis of at most eight segments from which stretches of more than 100 cm-1 that no region
// covers are cut out. Place() then puts the rows, bars and axis labels on a drawing of a given
// character width, line height and width.

#include <string>
#include <vector>

class CClsAlgorithmParameters;

// One bar: a region of the chemical.
struct CMolRegionRgnDesc {
    float start = 0.0f;
    float end = 0.0f;
    int role = 0;       // 1 concentration, 2 interferent
    int segment = -1;   // the axis segment that holds the region
    int lane = -1;      // 0 ... 30 once placed
    // Where Place() put it: the line from x1 to x2 at y, the hit rectangle around it, and
    // whether its letter ("C" or "I") is drawn (the bar is wider than a character).
    int x1 = 0, x2 = 0, y = 0;
    int hitLeft = 0, hitTop = 0, hitRight = 0, hitBottom = 0;
    bool showsLetter = false;

    bool Overlaps(const CMolRegionRgnDesc& other) const { return start < other.end && other.start < end; }
    bool Hit(int x, int y) const { return x >= hitLeft && x <= hitRight && y >= hitTop && y <= hitBottom; }
};

// One row: a chemical and its bars in CLS region order.
struct CMolRegionInfoWorker {
    std::string name;
    std::vector<CMolRegionRgnDesc> bars;
    int laneCount = 1;
    int top = 0; // set by Place()
    // 0 without bars.
    float GetLargestEnd() const;
    float GetSmallestStart() const;
};

struct CRegionMapSegment {
    float start = 0.0f;          // a multiple of 10
    float end = 0.0f;
    float firstCovered = 0.0f;
    float firstUncovered = 0.0f;
    float offset = 0.0f;         // fraction of the total width before the segment
    bool used = false;
};

// An axis label: a value written at x, left-aligned on the first label line (a segment's start)
// or right-aligned on the second (the end of the segment before).
struct CRegionMapLabel {
    int x = 0;
    int line = 0; // 0 first label line, 1 second
    int value = 0;
    bool separator = false; // a dashed separator is drawn at x
};

class CRegionMapLayout {
public:
    static constexpr int kMaxSegments = 8;
    static constexpr int kMapCells = 10000;     // one cell per wavenumber 0 ... 9999
    static constexpr int kMaxLanes = 30;
    static constexpr int kGapCells = 100;      // a gap must be longer than this to be cut out

    // Rows for the displayed names the CLS parameters know, in displayed order; then the
    // segments, each bar's segment and lane, and the axis widths.
    void Build(const CClsAlgorithmParameters& parameters, const std::vector<std::string>& displayed);
    void Clear();

    // Positions for a drawing: character width c, line height h, name column width (at least
    // 1), the drawing's width and the first row's top.
    void Place(int c, int h, int nameColumnWidth, int drawingWidth, int firstRowTop);

    // The bar under a point, as (row, bar); false when none.
    bool HitTest(int x, int y, int& row, int& bar) const;

    const std::vector<CMolRegionInfoWorker>& GetRows() const { return m_rows; }
    const std::vector<CRegionMapSegment>& GetSegments() const { return m_segments; }
    int GetSegmentCount() const { return static_cast<int>(m_segments.size()); }
    int GetTotalLaneCount() const { return m_totalLanes; }
    float GetTotalWidth() const { return m_totalWidth; }
    float GetLargestEnd() const { return m_largestEnd; }
    float GetSmallestStart() const { return m_smallestStart; }

    // From Place().
    int GetAxisX() const { return m_x0; }
    int GetChartWidth() const { return m_chartWidth; }
    double GetScale() const { return m_scale; }
    int GetAxisY() const { return m_axisY; }
    int GetLowestBarY() const { return m_lowestBarY; }
    int GetFirstLabelY() const { return m_firstLabelY; }
    int GetSecondLabelY() const { return m_secondLabelY; }
    const std::vector<CRegionMapLabel>& GetLabels() const { return m_labels; }
    // x of a wavenumber in a segment.
    int XOf(float wavenumber, int segment) const;

private:
    void BuildSegments(const std::vector<unsigned char>& covered);
    void AssignLanes(CMolRegionInfoWorker& row);

    std::vector<CMolRegionInfoWorker> m_rows;
    std::vector<CRegionMapSegment> m_segments;
    int m_totalLanes = 0;
    float m_totalWidth = 0.0f;
    float m_largestEnd = 0.0f;
    float m_smallestStart = 30000.0f;
    int m_x0 = 0;
    int m_chartWidth = 0;
    double m_scale = 0.0;
    int m_axisY = 0;
    int m_lowestBarY = 0;
    int m_firstLabelY = 0;
    int m_secondLabelY = 0;
    std::vector<CRegionMapLabel> m_labels;
};

// The tip of a bar: the label column and the value column ("%.6g" for the ends).
struct CRegionMapTip {
    std::string labels;
    std::string values;
};
CRegionMapTip MakeRegionMapTip(const std::string& chemical, const CMolRegionRgnDesc& bar);
