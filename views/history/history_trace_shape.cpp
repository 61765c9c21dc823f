/*
 * Records a trace as a flat list of points plus ops that index into it, then replays the ops onto
 * a painter. Segments are thinned column by column and reach the shape at a Flush, while dots and
 * markers are appended at once, so a caller must flush before adding either to keep the drawing
 * order. Bounds grow with what is added, and drawing leaves out pieces that stay clear of the
 * wanted area.
 */
#include "views/history/history_trace_shape.h"

#include <QPainter>

#include <algorithm>
#include <climits>

namespace {
QRect Span(const QPoint& a, const QPoint& b)
{
    // Both corners count as inside a QRect, so even a level segment is one pixel high and can
    // intersect.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}
} // namespace

void CHistoryTraceShape::Clear(int dotRadius)
{
    points.clear();
    ops.clear();
    // Set before dots and markers are added, because their bounds and the markers' points are
    // computed from it.
    radius = dotRadius;
    bounds = QRect();
}

void CHistoryTraceShape::AddDot(const QPoint& centre)
{
    ops.push_back({kDot, static_cast<uint32_t>(points.size()), 1});
    points.push_back(centre);
    bounds |= QRect(centre.x() - radius, centre.y() - radius, 2 * radius + 1, 2 * radius + 1);
}

void CHistoryTraceShape::AddMarker(const QPoint& at)
{
    const int x = at.x(), y = at.y(), r = radius;
    // With r = 2 at (10, 20) this gives (6,20), (8,20), (10,24), (12,20) and (15,20).
    const QPoint marker[5] = {{x - 2 * r, y}, {x - r, y}, {x, y + 2 * r}, {x + r, y}, {x + 2 * r + 1, y}};
    ops.push_back({kMarker, static_cast<uint32_t>(points.size()), 5});
    points.insert(points.end(), marker, marker + 5);
    bounds |= QRect(QPoint(x - 2 * r, y), QPoint(x + 2 * r + 1, y + 2 * r));
}

void CHistoryTracePolylines::Segment(const QPoint& from, const QPoint& to)
{
    // A start that differs from the last end is a gap: the polyline so far is closed and a new one
    // begins.
    if (!m_open || m_last != from) {
        Flush();
        m_open = true;
        StartColumn(from);
    }
    Add(to);
}

void CHistoryTracePolylines::Flush()
{
    if (!m_open) return;
    EndColumn();
    // Equal neighbours are dropped by Push, so a segment from a point to itself leaves one point
    // and adds no op.
    if (m_points.size() >= 2) {
        int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
        for (const QPoint& p : m_points) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        m_shape.bounds |= QRect(QPoint(left, top), QPoint(right, bottom));
        m_shape.ops.push_back({CHistoryTraceShape::kPolyline, static_cast<uint32_t>(m_shape.points.size()),
                               static_cast<uint32_t>(m_points.size())});
        m_shape.points.insert(m_shape.points.end(), m_points.begin(), m_points.end());
    }
    m_points.clear();
    m_open = false;
}

void CHistoryTracePolylines::StartColumn(const QPoint& p)
{
    m_column = p.x();
    m_entry = m_low = m_high = m_exit = p.y();
    m_last = p;
}

void CHistoryTracePolylines::Add(const QPoint& p)
{
    if (p.x() == m_column) {
        m_low = std::min(m_low, p.y());
        m_high = std::max(m_high, p.y());
        m_exit = p.y();
    } else {
        EndColumn();
        StartColumn(p);
    }
    m_last = p;
}

void CHistoryTracePolylines::EndColumn()
{
    // Pushes at most four points: y values 10, 3, 18, 12 stay as they are, while 10, 14, 11, 12
    // become 10, 14, 12. The entry and exit must stay at the ends so that the lines to the
    // neighbouring columns keep their slope.
    Push(QPoint(m_column, m_entry));
    if (m_low != m_entry && m_low != m_exit) Push(QPoint(m_column, m_low));
    if (m_high != m_entry && m_high != m_exit) Push(QPoint(m_column, m_high));
    Push(QPoint(m_column, m_exit));
}

void CHistoryTracePolylines::Push(const QPoint& p)
{
    if (m_points.empty() || m_points.back() != p) m_points.push_back(p);
}

void DrawHistoryTraceShape(QPainter& painter, const CHistoryTraceShape& shape, const QRect& area)
{
    const int r = shape.radius;
    const int reach = shape.Reach();
    // A null area must stay null, as it stands for drawing everything.
    const QRect near = area.isNull() ? QRect() : area.adjusted(-reach, -reach, reach, reach);
    const auto meets = [&](const QRect& rect) { return near.isNull() || near.intersects(rect); };
    for (const CHistoryTraceShape::COp& op : shape.ops) {
        const QPoint* p = shape.points.data() + op.begin;
        switch (op.kind) {
        case CHistoryTraceShape::kDot:
            if (meets(QRect(p->x() - r, p->y() - r, 2 * r + 1, 2 * r + 1))) painter.drawEllipse(*p, r, r);
            break;
        case CHistoryTraceShape::kMarker:
            if (meets(QRect(QPoint(p[0].x(), p[0].y()), QPoint(p[4].x(), p[2].y())))) painter.drawPolyline(p, 5);
            break;
        case CHistoryTraceShape::kPolyline: {
            if (near.isNull()) {
                painter.drawPolyline(p, static_cast<int>(op.count));
                break;
            }
            // Runs of segments that reach the area, each drawn as one polyline: where a run is
            // cut, the point lies on a segment that keeps the reach away from the area.
            uint32_t start = 0;
            bool inRun = false;
            for (uint32_t j = 0; j + 1 < op.count; ++j) {
                const bool in = near.intersects(Span(p[j], p[j + 1]));
                if (in && !inRun) start = j;
                // Segment j is the first one outside, so its start point still belongs to the run:
                // with segments 0 and 1 inside and 2 outside, points 0 to 2 are drawn.
                if (!in && inRun) painter.drawPolyline(p + start, static_cast<int>(j - start + 1));
                inRun = in;
            }
            if (inRun) painter.drawPolyline(p + start, static_cast<int>(op.count - start));
            break;
        }
        }
    }
}
