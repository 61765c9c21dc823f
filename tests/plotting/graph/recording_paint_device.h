/*
 * Captures what a QPainter draws as lists of lines and texts that a test can compare. A painter
 * opened on CRecordingPaintDevice draws through the device's engine, which remembers the pen
 * colour and transform from updateState and applies them to the shapes that follow. Entries pile
 * up in drawing order until Clear.
 */
#pragma once
// A paint device that keeps what is drawn on it instead of pixels: every line (polylines
// broken into their segments) and every text with its position, in device coordinates.

#include <QPaintDevice>
#include <QColor>
#include <QPaintEngine>
#include <QTransform>

#include <vector>

struct CRecordedLine {
    QLineF line;
    QColor color; // the pen's
};

struct CRecordedText {
    QPointF position; // the baseline's left end
    QString text;
};

class CRecordingPaintEngine : public QPaintEngine {
public:
    // With every feature claimed, QPainter leaves transforming to the engine, which is why lines
    // and texts are mapped here.
    CRecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        // Only parts flagged as changed are read; the last transform and colour stay in force for
        // later shapes.
        if (state.state() & QPaintEngine::DirtyTransform) m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen) m_color = state.pen().color();
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) Add(lines[i]);
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) Add(QLineF(lines[i]));
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        for (int i = 0; i + 1 < count; ++i) Add(QLineF(points[i], points[i + 1]));
        // A closed triangle gives three lines, an open polyline of three points two. The count
        // check keeps a two-point polygon from recording its one segment twice.
        if (mode != PolylineMode && count > 2) Add(QLineF(points[count - 1], points[0]));
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.push_back({m_transform.map(p), item.text()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    // Keeps the transform and colour, since the painter sends them again only when they change.
    void Clear()
    {
        lines.clear();
        texts.clear();
    }

    std::vector<CRecordedLine> lines;
    std::vector<CRecordedText> texts;

private:
    void Add(const QLineF& line) { lines.push_back({m_transform.map(line), m_color}); }

    QTransform m_transform;
    QColor m_color;
};

class CRecordingPaintDevice : public QPaintDevice {
public:
    CRecordingPaintDevice(int width, int height) : m_width(width), m_height(height) {}
    ~CRecordingPaintDevice() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    CRecordingPaintEngine& Engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        // 254 / 960 is 25.4 mm per 96 pixels in whole numbers, matching the 96 dpi below: 960
        // pixels give 254 mm.
        case PdmWidthMM: return m_width * 254 / 960;
        case PdmHeightMM: return m_height * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int m_width;
    int m_height;
    // Mutable because paintEngine() is const but must return an engine that can be written to.
    mutable CRecordingPaintEngine m_engine;
};
