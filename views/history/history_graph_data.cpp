/*
 * Copies the displayed chemicals' entries over a span of frames into one window, then derives
 * frame hashes, value ranges and trace pixels from that copy. Read has to run first, because the
 * other methods look at the window and not at the history. A generation counter ties them
 * together: Read and Forget raise it, and each derived cache stores the number it was built from,
 * so a mismatch makes it compute again. TraceShapes takes a finished layout and has each stale
 * trace rebuilt through pixel columns, so a long history squeezed into few pixels costs few line
 * segments.
 */
#include "views/history/history_graph_data.h"

#include "core/results/concentration_history.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
// Converting a double outside the range of int is undefined, so huge values stop at the int
// limits. NaN would pass both tests; classify turns values that are not finite away before they
// get a pixel.
int ClampToPixel(double v)
{
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
} // namespace

// Clears the valid flag so that Read cannot return early on matching arguments, and raises the
// generation so that hashes, ranges, columns and shapes already computed no longer match. The old
// entries stay in the window until the next Read.
void CHistoryGraphData::Forget()
{
    m_window.valid = false;
    ++m_generation;
}

// The history is compared by address, along with its slot count and first frame, not by its
// contents. An entry changed in place therefore goes unnoticed unless Forget is called first.
void CHistoryGraphData::Read(const CConcentrationHistory& history, int first, int last,
                             const std::vector<std::string>& displayed)
{
    CWindow& c = m_window;
    if (c.valid && c.history == &history && c.first == first && c.last == last &&
        c.slotCount == history.GetFrameSlotCount() && c.historyFirst == history.GetFirstFrame() && c.names == displayed)
        return;
    ++m_generation;
    c.history = &history;
    c.first = first;
    c.last = last;
    c.slotCount = history.GetFrameSlotCount();
    c.historyFirst = history.GetFirstFrame();
    c.names = displayed;
    // Frame m sits at index m - first: for frames 10 to 14 there are five places, and frame 12 is
    // at index 2. A last below first gives no places, and the loops below do not run.
    const size_t frames = static_cast<size_t>(std::max(0, last - first + 1));
    c.frameValid.assign(frames, 0);
    for (int m = first; m <= last; ++m) {
        const CConcentrationHistoryFrameData* data = history.GetFrameData(m);
        // A frame without data counts as invalid, just like one whose valid flag is 0.
        c.frameValid[static_cast<size_t>(m - first)] = data && data->valid != 0;
    }
    // Each new frame reads the window again: the rows keep their storage.
    c.entries.resize(displayed.size());
    for (size_t i = 0; i < displayed.size(); ++i) {
        std::vector<CCachedEntry>& entries = c.entries[i];
        const CConcentrationHistoryChemicalHistory* chemical = history.LookupChemical(displayed[i]);
        if (!chemical) {
            // An empty row marks a chemical unknown to the history: it gets no range and a null
            // trace. A known chemical without entries in these frames has a full row of kNoEntry
            // instead.
            entries.clear();
            continue;
        }
        entries.assign(frames, CCachedEntry{});
        for (int m = first; m <= last; ++m) {
            const CConcentrationHistoryChemicalInformation* entry = chemical->GetEntry(m);
            if (!entry) continue;
            CCachedEntry& e = entries[static_cast<size_t>(m - first)];
            e.concentration = entry->concentration;
            e.detectionLimit = entry->detectionLimit;
            // The values of an excluded entry are still copied, so they take part in the frame's
            // hash; the state alone keeps them off the plot.
            e.state = entry->exclusion ? CCachedEntry::kExcluded : CCachedEntry::kEntry;
        }
    }
    c.valid = true;
}

// Each hash starts from the frame's validity and takes in the chemicals in displayed order.
// ChangedArea compares two layouts' hashes place by place to find which frames to repaint, so
// whatever alters a frame's drawing from the window has to be mixed in here.
const std::vector<uint64_t>& CHistoryGraphData::FrameHashes()
{
    // Hashed once per reading of the window: a blink or a second layout of a frame reuses it.
    if (m_frameHashesGeneration == m_generation && m_frameHashes.size() == m_window.frameValid.size())
        return m_frameHashes;
    const auto mix = [](uint64_t h, uint64_t word) {
        h ^= word + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h * 0xff51afd7ed558ccdull;
    };
    const size_t frames = m_window.frameValid.size();
    m_frameHashes.assign(frames, 0);
    for (size_t k = 0; k < frames; ++k) m_frameHashes[k] = mix(0, static_cast<uint64_t>(m_window.frameValid[k]));
    for (const std::vector<CCachedEntry>& entries : m_window.entries) {
        // A chemical without any entry in the history has no row at all.
        for (size_t k = 0; k < frames; ++k) {
            if (k >= entries.size()) {
                // 3 lies outside the EState values 0 to 2, which sets a missing row apart from the
                // states mixed in below.
                m_frameHashes[k] = mix(m_frameHashes[k], 3);
                continue;
            }
            const CCachedEntry& e = entries[k];
            uint32_t c = 0, d = 0;
            // The bit patterns are hashed, not the numbers: 0.0 and -0.0 count as different, while
            // a NaN with unchanged bits counts as the same.
            std::memcpy(&c, &e.concentration, sizeof c);
            std::memcpy(&d, &e.detectionLimit, sizeof d);
            m_frameHashes[k] = mix(mix(m_frameHashes[k], (uint64_t(c) << 32) | d), e.state);
        }
    }
    m_frameHashesGeneration = m_generation;
    return m_frameHashes;
}

bool CHistoryGraphData::FindChemicalRange(size_t index, bool includeInvalid, bool showBdlAsZero, float& low,
                                          float& high) const
{
    // As the history's FindMinMax (below-limit values shown as zero) or
    // FindMinMaxWithDetectionLimit: an excluded entry, or an invalid frame's while such frames
    // are left out, counts as 0. Unlike them, a chemical without any entry in the window gives
    // no range at all, and values that are not finite are passed over.
    const std::vector<CCachedEntry>& entries = m_window.entries[index];
    bool any = false;
    // If no entry counts, these starting values are what the caller gets back, so low and high
    // mean something only when the result is true.
    low = 1e38f;
    high = -1e38f;
    for (size_t k = 0; k < entries.size(); ++k) {
        const CCachedEntry& e = entries[k];
        if (e.state == CCachedEntry::kNoEntry) continue;
        float a = e.concentration, b = e.concentration;
        if (e.state == CCachedEntry::kExcluded || (!includeInvalid && !m_window.frameValid[k])) {
            a = b = 0.0f;
        } else if (!showBdlAsZero) {
            // Both the concentration and its limit must fit on the axis, as either may be drawn: a
            // concentration of 2 with a limit of 5 gives the range 2 to 5.
            a = std::min(e.concentration, e.detectionLimit);
            b = std::max(e.concentration, e.detectionLimit);
        }
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        low = std::min(low, a);
        high = std::max(high, b);
        any = true;
    }
    return any;
}

// An unsigned axis starts both ends at 0, so ranges of 2 to 7 and 1 to 4 give a maximum of 7 and
// leave the minimum at 0 without a name. A signed axis starts with the ends crossed, so that the
// first range found replaces both. The comparisons are strict, so on a tie the chemical displayed
// first keeps its name.
CHistoryGraphData::CFoundRange CHistoryGraphData::FindRange(bool signedAxis, bool includeInvalid, bool showBdlAsZero)
{
    const std::vector<std::string>& displayed = m_window.names;
    CFoundRange found;
    double maximum = signedAxis ? -2e38 : 0.0;
    double minimum = signedAxis ? 2e38 : 0.0;
    // Each chemical's range is read once per reading of the window (a blink or the paint after
    // an update lays the graph out again on the same values).
    CRangeCache& ranges = m_ranges;
    if (!ranges.valid || ranges.generation != m_generation || ranges.includeInvalid != includeInvalid ||
        ranges.showBdlAsZero != showBdlAsZero || ranges.ranges.size() != displayed.size()) {
        ranges.ranges.assign(displayed.size(), std::nullopt);
        for (size_t i = 0; i < displayed.size(); ++i) {
            float low = 0, high = 0;
            if (FindChemicalRange(i, includeInvalid, showBdlAsZero, low, high)) ranges.ranges[i] = std::make_pair(low, high);
        }
        ranges.valid = true;
        ranges.generation = m_generation;
        ranges.includeInvalid = includeInvalid;
        ranges.showBdlAsZero = showBdlAsZero;
    }
    for (size_t i = 0; i < displayed.size(); ++i) {
        if (!ranges.ranges[i]) continue;
        const auto [low, high] = *ranges.ranges[i];
        if (high > maximum) {
            maximum = high;
            found.maximumName = displayed[i];
        }
        if (low < minimum) {
            minimum = low;
            found.minimumName = displayed[i];
        }
    }
    if (signedAxis && maximum < minimum) maximum = minimum = 0.0; // nothing found
    found.maximum = maximum;
    found.minimum = minimum;
    return found;
}

// One frame's point as the trace walk sees it; kNone stands for the time before the first frame.
// The unclipped y is kept for points off the plot because the crossing with the plot's edge is
// worked out from it.
struct CHistoryGraphData::CTracePoint {
    enum EKind { kNone, kNoValue, kBelowLimit, kValue };
    enum ESide { kInside, kAbove, kBelow };
    EKind kind = kNone;
    ESide side = kInside;
    int x = 0;
    int y = 0;     // unclipped
    int endY = 0;  // where the trace drawn to this point ended
};

// Groups neighbouring frames with equal x, so xs must not decrease: 10, 10, 10, 11 gives the
// columns [0, 3) and [3, 4). isValue may depend only on the window and on what the key holds, or a
// stale column would be reused. The reference returned lasts until a call with a higher index
// enlarges the cache.
template <typename IsValue>
const std::vector<CHistoryGraphData::CColumn>& CHistoryGraphData::ColumnsOf(size_t index, const CHistoryGraphLayout& l,
                                                                            const std::vector<int>& xs, double factor,
                                                                            const IsValue& isValue)
{
    CColumnCache& cache = m_columns;
    // The axis's top and bottom are not in the key because columns hold values rather than pixels;
    // a change of those alone reuses them.
    const CColumnKey key{m_generation,  l.firstFrame,    l.lastFrame,     xs.empty() ? 0 : xs.back(),
                         xs.empty() ? 0 : xs.front(), l.showBdlAsZero, l.lowConfidence, l.valueAxisMode,
                         factor};
    if (cache.columns.size() <= index) cache.columns.resize(index + 1);
    if (cache.keys.size() <= index) cache.keys.resize(index + 1);
    if (cache.keys[index] && *cache.keys[index] == key) return cache.columns[index];
    std::vector<CColumn>& columns = cache.columns[index];
    columns.clear();
    size_t k = 0;
    while (k < xs.size()) {
        CColumn column;
        column.begin = k;
        size_t end = k + 1;
        while (end < xs.size() && xs[end] == xs[k]) ++end;
        column.end = end;
        // Starts at the second frame because the first is always drawn as a point of its own.
        for (size_t j = k + 1; j < end; ++j) {
            double v = 0.0;
            if (!isValue(j, v)) {
                // The scan stops here, leaving the lowest, highest and last value incomplete, so
                // restAreValues has to be tested before they are used.
                column.restAreValues = false;
                break;
            }
            column.restMin = std::min(column.restMin, v);
            column.restMax = std::max(column.restMax, v);
            column.restLast = v;
        }
        columns.push_back(column);
        k = end;
    }
    cache.keys[index] = key;
    return columns;
}

// The layout must match the last Read: names in the same order, no more frames than the window
// holds, and a factor for each name. The pointers refer to shapes kept in this object; a later
// call may redraw those shapes or, with more names, move them.
std::vector<const CHistoryTraceShape*> CHistoryGraphData::TraceShapes(const CHistoryGraphLayout& l, int r)
{
    const std::vector<std::string>& displayed = l.names;
    std::vector<const CHistoryTraceShape*> drawn(displayed.size(), nullptr);
    // A window is five divisions wide. With 100 frames and an xDivision of 90, a division holds 20
    // frames at 4.5 pixels each, so the fourth frame stands at 13.5, rounded to 14 pixels right of
    // plotLeft. Fewer than five frames still count as one per division, which avoids dividing by
    // zero.
    const int framesPerDivision = std::max(1, l.framesPerWindow / 5);
    const double pixelsPerFrame = static_cast<float>(l.xDivision) / static_cast<float>(framesPerDivision);
    const int first = l.firstFrame, last = l.lastFrame, plotLeft = l.plotLeft;
    // Every trace puts frame m at the same x (worked out when a trace is computed again).
    std::vector<int> xs;
    // Sized before any is handed out: the pointers stay good.
    if (m_shapes.keys.size() < displayed.size()) {
        m_shapes.keys.resize(displayed.size());
        m_shapes.shapes.resize(displayed.size());
    }
    for (size_t i = 0; i < displayed.size() && i < m_window.entries.size(); ++i) {
        if (m_window.entries[i].empty()) continue;
        const double factor = l.factors[i];
        // The trace's pixels depend on these alone (not on its colour, which the blink turns).
        const CTraceShapeKey key{m_generation,    first,         last,         plotLeft,      l.plotBottom,
                                 l.xDivision,     l.yDivision,   l.framesPerWindow, l.top,    l.bottom,
                                 l.divisionValue, l.showBdlAsZero, l.lowConfidence, l.valueAxisMode, factor, r};
        CHistoryTraceShape& shape = m_shapes.shapes[i];
        if (!m_shapes.keys[i] || !(*m_shapes.keys[i] == key)) {
            if (xs.empty()) {
                xs.resize(static_cast<size_t>(std::max(0, last - first + 1)));
                for (int m = first; m <= last; ++m)
                    xs[static_cast<size_t>(m - first)] = plotLeft + RoundHistoryPixel((m - first) * pixelsPerFrame);
            }
            BuildTraceShape(shape, i, l, xs, factor, r);
            m_shapes.keys[i] = key;
        }
        drawn[i] = &shape;
    }
    return drawn;
}

// Walks the frames from left to right, comparing each point with the one before to decide on a
// line, a dot or a limit marker. Lines are cut at the plot's top and bottom here, and the shape is
// cleared first, so nothing of the earlier trace remains.
void CHistoryGraphData::BuildTraceShape(CHistoryTraceShape& shape, size_t i, const CHistoryGraphLayout& l,
                                        const std::vector<int>& xs, double factor, int r)
{
    const bool signedAxis = l.valueAxisMode == 1;
    const bool lowConfidence = l.lowConfidence;
    const int framesPerDivision = std::max(1, l.framesPerWindow / 5);
    const double pixelsPerFrame = static_cast<float>(l.xDivision) / static_cast<float>(framesPerDivision);
    // A division value of 0 gives a scale of 0, which puts all values on the bottom line instead
    // of dividing by zero.
    const double pixelsPerUnit = l.divisionValue != 0 ? l.yDivision / l.divisionValue : 0.0;
    const int plotTop = l.plotBottom - 5 * l.yDivision;
    const std::vector<char>& frameValid = m_window.frameValid;
    const std::vector<CCachedEntry>& entries = m_window.entries[i];
    const int plotBottom = l.plotBottom;
    const double top = l.top, bottom = l.bottom;
    const bool showBdlAsZero = l.showBdlAsZero;
    shape.Clear(r);
    {
        // Its lines, and its point and limit markers.
        CHistoryTracePolylines lines(shape);
        CTracePoint previous;
        bool pending = false;
        // A value that starts a run is held back as pending, since a line to the next value makes
        // its dot needless. It becomes a dot when the run ends before any line was drawn from it.
        auto drawPending = [&] {
            if (!pending) return;
            lines.Flush();
            shape.AddDot(QPoint(previous.x, previous.y));
            pending = false;
        };
        // Finds where the line between two neighbouring frames meets an edge. At 10 pixels a
        // frame, a line from x 100, y 50 to y 150 meets the edge y 100 at 100 + 10 * 50 / 100 =
        // 105. Equal heights divide by 1 instead of 0.
        auto crossingX = [&](int fromX, int fromY, int toY, int edgeY) {
            const int diff = toY - fromY != 0 ? toY - fromY : 1;
            return fromX + static_cast<int>(pixelsPerFrame * (static_cast<double>(edgeY) - fromY) / diff);
        };

        // One frame's point, k frames after the first shown.
        auto classify = [&](size_t k, double& v) {
            const CCachedEntry& entry = entries[k];
            v = 0.0;
            // Missing and excluded entries, and those of invalid frames unless low confidence is
            // on, give no value and so break the line.
            if (entry.state != CCachedEntry::kEntry || (!frameValid[k] && !lowConfidence)) return CTracePoint::kNoValue;
            const double c = entry.concentration, d = entry.detectionLimit;
            // On an unsigned axis a positive concentration is plotted even below its limit: 2 with
            // a limit of 5 gives a limit marker at 2, while 0 with that limit gives one at 5. A
            // signed axis compares magnitudes: 1 with a limit of 2 gives a marker at 2, and -3
            // with a limit of 2 is the value -3. The factor is applied to the chosen number, and
            // the comparisons use the unscaled ones.
            v = (signedAxis ? std::abs(d) < std::abs(c) : c > 0) ? c : d;
            v *= factor;
            const bool below = signedAxis ? std::abs(d) > std::abs(c) : (c < d || c <= 0);
            // Shown as zero, a reading below its limit counts as a value, so lines run through it
            // and it gets no marker.
            if (below && showBdlAsZero) {
                v = 0.0;
                return CTracePoint::kValue;
            }
            // A value that is not a number has no place on the plot.
            if (!std::isfinite(v)) return CTracePoint::kNoValue;
            return below ? CTracePoint::kBelowLimit : CTracePoint::kValue;
        };
        // Pixels grow downward, so the height is taken from plotBottom. With plotBottom 400,
        // bottom 0 and 30 pixels a unit, 1.5 gives 45 pixels and y 355.
        auto pixelY = [&](double v) { return ClampToPixel(plotBottom - std::trunc((v - bottom) * pixelsPerUnit + 0.5)); };
        // Draws what frame k adds after the previous point and then becomes that previous point,
        // so frames must be passed in ascending order without gaps.
        auto step = [&](size_t k) {
            CTracePoint point;
            point.x = xs[k];
            double v = 0.0;
            point.kind = classify(k, v);
            if (point.kind != CTracePoint::kNoValue) {
                point.y = pixelY(v);
                // The side is judged by the value, not by the rounded pixel, so a value just
                // beyond the axis counts as outside even when it rounds onto the edge.
                point.side = v > top ? CTracePoint::kAbove : v < bottom ? CTracePoint::kBelow : CTracePoint::kInside;
            }
            point.endY = point.y;

            if (point.kind == CTracePoint::kValue) {
                const bool prevValue = previous.kind == CTracePoint::kValue;
                if (point.side == CTracePoint::kInside) {
                    if (prevValue && previous.side == CTracePoint::kInside) {
                        lines.Segment(QPoint(previous.x, previous.endY), QPoint(point.x, point.y));
                        pending = false;
                    } else if (prevValue && previous.side != CTracePoint::kInside) {
                        // The trace comes back into the plot: the line starts where it crosses the
                        // edge it had left by.
                        const int edge = previous.side == CTracePoint::kAbove ? plotTop : plotBottom;
                        lines.Segment(QPoint(crossingX(previous.x, previous.y, point.y, edge), edge),
                                      QPoint(point.x, point.y));
                        pending = false;
                    } else {
                        drawPending();
                        pending = true;
                    }
                } else {
                    const int edge = point.side == CTracePoint::kAbove ? plotTop : plotBottom;
                    if (prevValue && previous.side == CTracePoint::kInside) {
                        if (previous.y != point.y)
                            lines.Segment(QPoint(previous.x, previous.endY),
                                          QPoint(crossingX(previous.x, previous.y, point.y, edge), edge));
                        pending = false;
                        point.endY = edge;
                    } else if (prevValue && previous.side != point.side) {
                        // The trace jumps from one side of the plot to the other between two
                        // frames, so the part between the two edges is drawn although neither
                        // point is visible.
                        const int fromEdge = previous.side == CTracePoint::kAbove ? plotTop : plotBottom;
                        lines.Segment(QPoint(crossingX(previous.x, previous.y, point.y, fromEdge), fromEdge),
                                      QPoint(crossingX(previous.x, previous.y, point.y, edge), edge));
                    } else {
                        drawPending();
                    }
                }
            } else {
                // Whatever is not a value ends the run, so a lone value before it gets its dot
                // now. A limit marker is never joined to its neighbours by a line.
                drawPending();
                if (point.kind == CTracePoint::kBelowLimit && point.side == CTracePoint::kInside) {
                    lines.Flush();
                    shape.AddMarker(QPoint(point.x, point.y));
                }
            }
            previous = point;
        };

        // Frames that share a pixel column: after the column's first point, a run of values
        // that all lie inside the plot draws the same pixels as a line down to the column's
        // lowest, up to its highest and back to its last value, so only those are drawn.
        const std::vector<CColumn>& columns =
            ColumnsOf(i, l, xs, factor, [&](size_t k, double& v) { return classify(k, v) == CTracePoint::kValue; });
        for (const CColumn& column : columns) {
            step(column.begin);
            // The shortcut needs the column's first point, just drawn by step, to be a value
            // inside the plot as well. A gap, a limit marker or a value beyond the axis sends the
            // column through step frame by frame instead.
            if (column.end > column.begin + 1 && column.restAreValues && previous.kind == CTracePoint::kValue &&
                previous.side == CTracePoint::kInside && column.restMin >= bottom && column.restMax <= top) {
                const QPoint from(previous.x, previous.endY);
                const QPoint high(previous.x, pixelY(column.restMax));
                const QPoint low(previous.x, pixelY(column.restMin));
                const QPoint lastPoint(previous.x, pixelY(column.restLast));
                lines.Segment(from, high);
                lines.Segment(high, low);
                lines.Segment(low, lastPoint);
                pending = false;
                // The next column's line has to start from this column's last value, not from its
                // first point, which step left in previous.
                previous.y = previous.endY = lastPoint.y();
                continue;
            }
            for (size_t k = column.begin + 1; k < column.end; ++k) step(k);
        }
        // A value still pending after the last frame has no later point to join, so it is drawn as
        // a dot here.
        drawPending();
        lines.Flush();
    }
}
