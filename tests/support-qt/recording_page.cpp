/*
 * Gives a test a paint device that draws into an image and also records each text with its font
 * and position. A QPainter opened on the page talks to the page's own engine, which repeats state
 * changes and drawing calls on a second painter whose target is the image. The recorded texts can
 * then be checked without reading pixels, while the image still shows the whole page.
 */
#include "tests/support-qt/recording_page.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

// Passes every drawing on to a painter of the page's image, keeping the texts on the way.
class CRecordingPage::CEngine : public QPaintEngine {
public:
    // Claiming all features makes QPainter hand its calls over as they are, instead of emulating
    // some of them with simpler ones first.
    explicit CEngine(CRecordingPage& page) : QPaintEngine(QPaintEngine::AllFeatures), m_page(page) {}

    // Ignores the device passed in and opens the inner painter on the page's image; a failure
    // there is returned to the outer painter.
    bool begin(QPaintDevice*) override { return m_painter.begin(&m_page.m_image); }
    bool end() override { return m_painter.end(); }
    Type type() const override { return QPaintEngine::User; }

    // Copies only what is marked as changed; the inner painter keeps the rest from earlier calls.
    // A property missing here would silently stay at its old value in the image.
    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen) m_painter.setPen(state.pen());
        if (dirty & DirtyBrush) m_painter.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin) m_painter.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyBackground) m_painter.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode) m_painter.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyFont) m_painter.setFont(state.font());
        // Comes before the clips, because the painter reads a clip region or path in the
        // coordinates of its current transform.
        if (dirty & DirtyTransform) m_painter.setTransform(state.transform());
        if (dirty & DirtyClipRegion) m_painter.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipPath) m_painter.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyClipEnabled) m_painter.setClipping(state.isClipEnabled());
        if (dirty & DirtyHints) m_painter.setRenderHints(state.renderHints());
        if (dirty & DirtyCompositionMode) m_painter.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity) m_painter.setOpacity(state.opacity());
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // The position is stored in image pixels: with a translation of (100, 50), a text at (10,
        // 20) is recorded at (110, 70).
        m_page.m_texts.push_back({item.text(), item.font(), m_painter.transform().map(p)});
        // The item's font is set for this text only. Without the restore it would stay in the
        // inner painter, as no dirty flag would bring the old one back.
        m_painter.save();
        m_painter.setFont(item.font());
        m_painter.drawText(p, item.text());
        m_painter.restore();
    }
    void drawRects(const QRectF* rects, int count) override { m_painter.drawRects(rects, count); }
    void drawLines(const QLineF* lines, int count) override { m_painter.drawLines(lines, count); }
    void drawEllipse(const QRectF& rect) override { m_painter.drawEllipse(rect); }
    void drawPath(const QPainterPath& path) override { m_painter.drawPath(path); }
    void drawPoints(const QPointF* points, int count) override { m_painter.drawPoints(points, count); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // A polyline stays open and unfilled. Of the rest, winding mode has its own fill rule;
        // odd-even also serves convex polygons, which fill alike under both rules.
        if (mode == PolylineMode)
            m_painter.drawPolyline(points, count);
        else
            m_painter.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        m_painter.drawPixmap(r, pixmap, source);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override
    {
        m_painter.drawImage(r, image, source, flags);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override
    {
        m_painter.drawTiledPixmap(r, pixmap, offset);
    }

private:
    CRecordingPage& m_page;
    QPainter m_painter;
};

CRecordingPage::CRecordingPage(int width, int height)
    : m_image(width, height, QImage::Format_RGB32), m_engine(std::make_unique<CEngine>(*this))
{
    // A new QImage has undefined pixels, so the page is made white before anything is drawn.
    m_image.fill(Qt::white);
}

// Defined here, where CEngine is complete, as the unique_ptr needs to delete it.
CRecordingPage::~CRecordingPage() = default;

QPaintEngine* CRecordingPage::paintEngine() const { return m_engine.get(); }

// Reports the image's own size and resolution, so that a layout computed from the page fits the
// image.
int CRecordingPage::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_image.width();
    case PdmHeight: return m_image.height();
    case PdmWidthMM: return m_image.widthMM();
    case PdmHeightMM: return m_image.heightMM();
    case PdmNumColors: return m_image.colorCount();
    case PdmDepth: return m_image.depth();
    case PdmDpiX: return m_image.logicalDpiX();
    case PdmDpiY: return m_image.logicalDpiY();
    case PdmPhysicalDpiX: return m_image.physicalDpiX();
    case PdmPhysicalDpiY: return m_image.physicalDpiY();
    case PdmDevicePixelRatio: return 1;
    // The same ratio of 1, in the fixed-point scale Qt expects for this metric; the two must
    // agree.
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}
