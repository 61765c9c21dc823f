/*
 * Computes the region map: which stretches of the wavenumber axis are kept, which lane each bar
 * takes and where everything lies in pixels. Build works in wavenumbers: it collects the bars,
 * marks the cells they cover, has BuildSegments cut out the long gaps and AssignLanes stack
 * overlapping bars. Place then turns this into pixels and can be repeated for another size without
 * a new Build. HitTest reads the rectangles of the last Place, so it has to come after it.
 */
#include "setup/region-map/region_map_layout.h"

#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <algorithm>
#include <cstdio>

namespace {
// [v]: adds 0.5 and truncates.
int Round(double value) { return static_cast<int>(value + 0.5); }

// One cell stands for one wavenumber: 1203.7 falls into cell 1203. The clamp keeps every index
// inside the covered array, so -5 gives cell 0.
int ClampCell(float wavenumber)
{
    return std::clamp(static_cast<int>(wavenumber), 0, CRegionMapLayout::kMapCells - 1);
}
} // namespace

float CMolRegionInfoWorker::GetLargestEnd() const
{
    float largest = 0.0f;
    for (const CMolRegionRgnDesc& bar : bars) largest = std::max(largest, bar.end);
    return largest;
}

float CMolRegionInfoWorker::GetSmallestStart() const
{
    // Starting the search from 0 would hide every positive start, so it begins with the first bar;
    // a row without bars gives 0.
    if (bars.empty()) return 0.0f;
    float smallest = bars.front().start;
    for (const CMolRegionRgnDesc& bar : bars) smallest = std::min(smallest, bar.start);
    return smallest;
}

void CRegionMapLayout::Clear()
{
    m_rows.clear();
    m_segments.clear();
    m_labels.clear();
    m_totalLanes = 0;
    m_totalWidth = 0.0f;
    m_largestEnd = 0.0f;
    // A high starting value, so that the first smaller start replaces it in Build.
    m_smallestStart = 30000.0f;
    m_x0 = m_chartWidth = m_axisY = m_lowestBarY = m_firstLabelY = m_secondLabelY = 0;
    m_scale = 0.0;
}

void CRegionMapLayout::Build(const CClsAlgorithmParameters& parameters, const std::vector<std::string>& displayed)
{
    Clear();
    std::vector<unsigned char> covered(kMapCells, 0);
    bool anyBar = false;
    for (const std::string& name : displayed) {
        const CClsChemicalAlgorithmParameters* chemical = parameters.LookupChemical(name);
        // A name the parameters don't know gets no row, while a known chemical without a fitting
        // region keeps its row with no bars.
        if (!chemical) continue;
        CMolRegionInfoWorker row;
        row.name = name;
        for (int r = 0; r < parameters.GetRegionCount(); ++r) {
            const unsigned role = chemical->GetRole(r);
            const CClsRegionAlgorithmParameters* region = parameters.GetRegionParameters(r);
            if (!region || (role != kRoleAnalyte && role != kRoleInterferent)) continue;
            CMolRegionRgnDesc bar;
            bar.start = region->start;
            bar.end = region->end;
            bar.role = static_cast<int>(role);
            row.bars.push_back(bar);
            for (int cell = ClampCell(bar.start); cell <= ClampCell(bar.end); ++cell) covered[cell] = 1;
        }
        // A row without bars reports a smallest start of 0, which would stretch the axis down to
        // 0, so it is left out of the limits.
        if (!row.bars.empty()) {
            anyBar = true;
            m_largestEnd = std::max(m_largestEnd, row.GetLargestEnd());
            m_smallestStart = std::min(m_smallestStart, row.GetSmallestStart());
        }
        m_rows.push_back(std::move(row));
    }
    if (anyBar) BuildSegments(covered);

    for (CMolRegionInfoWorker& row : m_rows) {
        for (CMolRegionRgnDesc& bar : row.bars) {
            // Finds the segment that holds the whole bar; XOf needs it to know which stretch of
            // the axis to measure from.
            for (int s = 0; s < GetSegmentCount(); ++s)
                if (m_segments[s].start <= bar.start && m_segments[s].end >= bar.end) bar.segment = s;
        }
        AssignLanes(row);
        m_totalLanes += row.laneCount;
    }

    m_totalWidth = 0.0f;
    for (const CRegionMapSegment& segment : m_segments)
        if (segment.used) m_totalWidth += segment.end - segment.start;
    // Offsets are shares of the total kept width. Segments 1000 to 1100 and 2000 to 2300 give a
    // total of 400 and offsets 0 and 0.25. Segment limits are whole numbers, so the cast to int
    // loses nothing.
    int running = 0;
    for (CRegionMapSegment& segment : m_segments) {
        if (!segment.used) continue;
        segment.offset = m_totalWidth > 0.0f ? static_cast<float>(running) / m_totalWidth : 0.0f;
        running = static_cast<int>(static_cast<float>(running) + (segment.end - segment.start));
    }
}

// Walks the cells from the smallest start to the largest end and closes a segment where a gap
// longer than kGapCells ends. If 1203 to 1248 and 2105 to 2180 are covered, the gap runs from 1249
// and is 856 cells long; if that exceeds kGapCells, the segments are 1200 to 1250 and 2100 to
// 2190. The limit of kMaxSegments - 1 keeps room for the segment added after the loop.
void CRegionMapLayout::BuildSegments(const std::vector<unsigned char>& covered)
{
    const int first = ClampCell(m_smallestStart);
    const int last = ClampCell(m_largestEnd);
    CRegionMapSegment current;
    current.start = static_cast<float>(first / 10 * 10);
    current.firstCovered = m_smallestStart;
    int runStart = -1;
    for (int cell = first; cell <= last; ++cell) {
        if (!covered[cell]) {
            if (runStart < 0) runStart = cell;
            continue;
        }
        // A long gap ends here: cut it out of the axis, unless the axis has no segment left,
        // in which case the gap stays inside the last one.
        if (runStart >= 0 && cell - runStart > kGapCells && GetSegmentCount() < kMaxSegments - 1) {
            current.end = static_cast<float>((runStart / 10 + 1) * 10);
            current.firstUncovered = static_cast<float>(runStart);
            current.used = true;
            m_segments.push_back(current);
            current = CRegionMapSegment();
            current.start = static_cast<float>(cell / 10 * 10);
            current.firstCovered = static_cast<float>(cell);
        }
        // A short gap is forgotten here and stays part of the axis.
        runStart = -1;
    }
    current.end = static_cast<float>(last + 10);
    current.firstUncovered = static_cast<float>(last);
    current.used = true;
    m_segments.push_back(current);
}

// Puts each bar into the lowest lane where it overlaps no earlier bar. If B overlaps A, and C
// overlaps only B, the lanes are 0, 1, 0. When all kMaxLanes are taken, the bar goes to the extra
// lane kMaxLanes, where bars may overlap. A row without bars still counts one lane, which leaves
// room for its name.
void CRegionMapLayout::AssignLanes(CMolRegionInfoWorker& row)
{
    int highest = 0;
    for (std::size_t i = 0; i < row.bars.size(); ++i) {
        CMolRegionRgnDesc& bar = row.bars[i];
        if (i == 0) {
            bar.lane = 0;
            continue;
        }
        int lane = kMaxLanes;
        for (int candidate = 0; candidate < kMaxLanes && lane == kMaxLanes; ++candidate) {
            bool taken = false;
            for (std::size_t j = 0; j < i && !taken; ++j)
                taken = row.bars[j].lane == candidate && row.bars[j].Overlaps(bar);
            if (!taken) lane = candidate;
        }
        bar.lane = lane;
        highest = std::max(highest, lane);
    }
    row.laneCount = highest + 1;
}

int CRegionMapLayout::XOf(float wavenumber, int segment) const
{
    if (segment < 0 || segment >= GetSegmentCount()) return m_x0;
    const CRegionMapSegment& s = m_segments[segment];
    // With m_x0 = 100, a chart width of 400, a scale of 1 and a segment from 2000 at offset 0.25,
    // wavenumber 2050 lies at 100 + 100 + 50 = 250. The offset is rounded by itself, as in Place,
    // so a segment's start falls exactly on its label.
    return m_x0 + Round(s.offset * m_chartWidth) + Round((wavenumber - s.start) * m_scale);
}

void CRegionMapLayout::Place(int c, int h, int nameColumnWidth, int drawingWidth, int firstRowTop)
{
    nameColumnWidth = std::max(1, nameColumnWidth);
    m_x0 = c / 2 + nameColumnWidth;
    // Half a character separates the names from the axis and a whole one stays free on the right:
    // a width of 500 with c = 8 and names of 150 leaves 338.
    m_chartWidth = drawingWidth - c / 2 - nameColumnWidth - c;
    // 0 when there is nothing to show or no room; the division by a zero width is avoided.
    m_scale = m_totalWidth > 0.0f && m_chartWidth > 0 ? m_chartWidth / static_cast<double>(m_totalWidth) : 0.0;
    m_lowestBarY = firstRowTop;
    int top = firstRowTop;
    for (CMolRegionInfoWorker& row : m_rows) {
        row.top = top;
        for (CMolRegionRgnDesc& bar : row.bars) {
            // The middle of the bar's lane: with top = 16, h = 16 and lane 1, y is 40.
            bar.y = top + bar.lane * h + h / 2;
            bar.x1 = XOf(bar.start, bar.segment);
            bar.x2 = XOf(bar.end, bar.segment);
            bar.hitLeft = bar.x1;
            bar.hitRight = bar.x2;
            bar.hitTop = bar.y - h / 4;
            bar.hitBottom = bar.y + h / 4;
            bar.showsLetter = bar.x2 - bar.x1 > c;
            m_lowestBarY = std::max(m_lowestBarY, bar.y);
        }
        top += row.laneCount * h;
    }
    m_axisY = firstRowTop + m_totalLanes * h;
    m_firstLabelY = m_axisY + h / 2;
    m_secondLabelY = m_firstLabelY + 2 * h;

    // Place can run many times for one Build, so the old labels must go first.
    m_labels.clear();
    bool first = true;
    const CRegionMapSegment* previous = nullptr;
    for (const CRegionMapSegment& segment : m_segments) {
        if (!segment.used) continue;
        const int x = m_x0 + Round(segment.offset * m_chartWidth);
        m_labels.push_back({x, 0, static_cast<int>(segment.start), !first});
        if (previous) m_labels.push_back({x, 1, static_cast<int>(previous->end), false});
        previous = &segment;
        first = false;
    }
    if (previous) m_labels.push_back({m_x0 + m_chartWidth, 1, static_cast<int>(previous->end), true});
}

// Returns the first match in row and bar order; on a miss, row and bar keep their values.
bool CRegionMapLayout::HitTest(int x, int y, int& row, int& bar) const
{
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        for (std::size_t b = 0; b < m_rows[r].bars.size(); ++b)
            if (m_rows[r].bars[b].Hit(x, y)) {
                row = static_cast<int>(r);
                bar = static_cast<int>(b);
                return true;
            }
    return false;
}

CRegionMapTip MakeRegionMapTip(const std::string& chemical, const CMolRegionRgnDesc& bar)
{
    char start[32], end[32];
    // Six significant digits without trailing zeros: 1203.5 stays 1203.5 and 1200.0 becomes 1200.
    std::snprintf(start, sizeof start, "%.6g", bar.start);
    std::snprintf(end, sizeof end, "%.6g", bar.end);
    CRegionMapTip tip;
    // Labels and values are separate texts matched line by line, so both need the same four lines
    // in the same order.
    tip.labels = "Chemical: \nType:\nStarting Wavenumber: \nEnding Wavenumber:";
    tip.values = chemical + "\n" + (bar.role == kRoleAnalyte ? "Concentration" : "Interferant") + "\n" + start + "\n" + end;
    return tip;
}
