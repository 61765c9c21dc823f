#pragma once
// What one trace of the history graph draws, in pixels and in drawing order: its polylines (the
// points of one pixel column thinned), the dots of lone values and the below-limit markers.
// The graph keeps it between paints while nothing it is computed from changes, so that a blink
// tick recolours it and a paint of part of the window draws only the pieces that reach there.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

class QPainter;

struct CHistoryTraceShape {
    enum EKind : uint8_t { kPolyline, kDot, kMarker };
    struct COp {
        EKind kind;
        uint32_t begin, count; // into points
    };
    std::vector<QPoint> points;
    std::vector<COp> ops;
    // The dots' radius (the markers' arms are twice it).
    int radius = 2;
    // What the ops cover (null: nothing drawn).
    QRect bounds;

    void Clear(int dotRadius);
    void AddDot(const QPoint& centre);
    // A below-limit marker at the point: a V under a flat line.
    void AddMarker(const QPoint& at);
    // How far past an op's points its pixels may reach: the markers' arms and the pen.
    int Reach() const { return 2 * radius + 3; }
};

// Collects the connected segments of one trace into polylines and thins them: of the points
// that land on one pixel column it keeps the column's first, lowest, highest and last, which
// covers the same pixels as all of them.
class CHistoryTracePolylines {
public:
    explicit CHistoryTracePolylines(CHistoryTraceShape& shape) : m_shape(shape) {}
    ~CHistoryTracePolylines() { Flush(); }

    void Segment(const QPoint& from, const QPoint& to);
    // Ends the polyline being collected (a dot or marker comes between).
    void Flush();

private:
    void StartColumn(const QPoint& p);
    void Add(const QPoint& p);
    void EndColumn();
    void Push(const QPoint& p);

    CHistoryTraceShape& m_shape;
    std::vector<QPoint> m_points;
    bool m_open = false;
    QPoint m_last;
    int m_column = 0, m_entry = 0, m_low = 0, m_high = 0, m_exit = 0;
};

// Draws the shape with the painter's pen and brush. area (null: all of it): only the ops and the
// runs of polyline segments that reach into it are drawn; a run is cut only at points farther
// than the reach from it, so the pixels inside are those of the whole shape.
void DrawHistoryTraceShape(QPainter& painter, const CHistoryTraceShape& shape, const QRect& area);
