#include "plotting/graph/line_graphics.h"

#include "plotting/frame/kav_frame.h"
#include "plotting/graph/line_scale_dlg.h"
#include "plotting/widgets/display_element_colors.h"

#include "core/spectra/spectrum.h"
#include "core/util/number_format.h"
#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The factors of the expand, contract and scroll commands are single-precision constants
// widened to double, which decides the rounding of their results.
constexpr double kTenth = static_cast<double>(0.1f);
constexpr double kTwentieth = static_cast<double>(0.05f);
constexpr double kNineTenths = static_cast<double>(0.9f);
constexpr double kElevenTenths = static_cast<double>(1.1f);
constexpr double kMinimumSpan = 1e-9;

bool& DisplayMemo()
{
    static bool display = true;
    return display;
}

enum EAlign { kLeft, kRight, kCenter };

// A press and release this close together are a click, not a drag.
bool IsClick(const QPoint& press, const QPoint& release)
{
    return (release - press).manhattanLength() < QApplication::startDragDistance();
}

// Text with its top at y, aligned at x as a device context aligns it.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text, EAlign align)
{
    const QFontMetrics fm(painter.font(), painter.device());
    int left = x;
    if (align == kRight)
        left = x - fm.horizontalAdvance(text);
    else if (align == kCenter)
        left = x - fm.horizontalAdvance(text) / 2;
    painter.drawText(left, y + fm.ascent(), text);
}

// The plot's screen font, and the smaller ones a small window falls back to.
constexpr int kScreenFontSizes[] = {16, 14, 12, 11, 10, 9};

QFont PlotFont(int pixelSize)
{
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium); // 500
    return font;
}

// An axis-aligned line without its last pixel, as the overlays are toggled: two legs that meet
// invert their common pixel once.
void OverlayLine(QPainter& painter, int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2) return;
    const int dx = x2 > x1 ? -1 : (x2 < x1 ? 1 : 0);
    const int dy = y2 > y1 ? -1 : (y2 < y1 ? 1 : 0);
    painter.drawLine(x1, y1, x2 + dx, y2 + dy);
}
} // namespace

const std::vector<CLineGraphics::CAccelerator>& CLineGraphics::GetAccelerators()
{
    static const std::vector<CAccelerator> accelerators{
        {QKeySequence(Qt::Key_Delete), ID_HIDE_CURSOR},
        {QKeySequence(Qt::Key_Insert), ID_TOGGLE_MEMO},
        {QKeySequence(Qt::Key_F6), ID_SCROLL_RIGHT},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_SCROLL_LEFT},
        {QKeySequence(Qt::Key_PageDown), ID_SCROLL_DOWN},
        {QKeySequence(Qt::Key_PageUp), ID_SCROLL_UP},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), ID_PAGE_LEFT},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), ID_PAGE_RIGHT},
        {QKeySequence(Qt::CTRL | Qt::Key_Left), ID_EXPAND_HORIZONTALLY},
        {QKeySequence(Qt::CTRL | Qt::Key_Right), ID_CONTRACT_HORIZONTALLY},
        {QKeySequence(Qt::CTRL | Qt::Key_Up), ID_EXPAND_VERTICALLY},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), ID_CONTRACT_VERTICALLY},
        {QKeySequence(Qt::ALT | Qt::Key_Z), ID_ZOOM_TO_COORDINATES},
    };
    return accelerators;
}

CLineGraphics::CLineGraphics(QWidget* parent)
    : CKavView(parent), m_blankText(59, QLatin1Char(' ')), m_verticalScreenFont(PlotFont(kScreenFontSizes[0])),
      m_horizontalScreenFont(PlotFont(kScreenFontSizes[0])), m_fittedScreenFont(m_horizontalScreenFont)
{
    DisplayMemo() = GetProfileInt(kLineGraphSection, kDisplayMemoKey, DisplayMemo() ? 1 : 0) != 0;
    setFocusPolicy(Qt::StrongFocus);
}

CLineGraphics::~CLineGraphics() = default;

bool CLineGraphics::IsMemoDisplayed() { return DisplayMemo(); }

QColor CLineGraphics::GetCurveColor(int) { return ToQColor(DisplayColor(CDisplayElementColors::PlotWindowTrace)); }

QString CLineGraphics::FormatXLabel(int index, int) { return QString::number(index); }

int CLineGraphics::DrawPageHeader(QPainter& painter, unsigned lines, bool withFrameNumber)
{
    return DrawPrintHeader(painter, lines, withFrameNumber, nullptr, true);
}

bool CLineGraphics::AskZoomCoordinates(double* start, double* end)
{
    CLineScaleDlg dialog(std::nullopt, this);
    dialog.SetRange(*start, *end);
    if (dialog.exec() != QDialog::Accepted) return false;
    *start = dialog.GetStart();
    *end = dialog.GetEnd();
    return true;
}

bool CLineGraphics::HasPlot() { return HasData() && m_pointCount >= 2 && m_count >= 2; }

void CLineGraphics::ShowAllPoints()
{
    m_first = 0;
    m_count = m_pointCount;
    m_mouseEnabled = true;
}

void CLineGraphics::SetWindow(unsigned first, unsigned count)
{
    m_first = first;
    m_count = count;
}

void CLineGraphics::SetYRange(double top, double bottom)
{
    m_top = top;
    m_bottom = bottom;
}

// --- drawing ---------------------------------------------------------------------------------

const QFont& CLineGraphics::HorizontalFont(const QPainter& painter) const
{
    return IsPrinting(painter) ? m_horizontalPrinterFont : m_fittedScreenFont;
}

const QFont& CLineGraphics::VerticalFont(const QPainter& painter) const
{
    return IsPrinting(painter) ? m_verticalPrinterFont : m_fittedScreenFont;
}

QFont CLineGraphics::GetSmallestScreenFont() { return PlotFont(kScreenFontSizes[std::size(kScreenFontSizes) - 1]); }

QColor CLineGraphics::TextColor(const QPainter& painter) const
{
    return IsPrinting(painter) ? QColor(Qt::black) : ToQColor(DisplayColor(CDisplayElementColors::PlotWindowText));
}

void CLineGraphics::ComputeYRange(bool force)
{
    if (!force && m_first == m_cachedFirst && m_count == m_cachedCount) {
        m_top = m_cachedMaximum;
        m_bottom = m_cachedMinimum;
        return;
    }
    m_cachedFirst = m_first;
    m_cachedCount = m_count;
    ++m_yRangeScans;
    // Values that are not finite stay out of the range.
    bool any = false;
    double maximum = 0.0;
    double minimum = 0.0;
    const int curves = GetCurveCount();
    const unsigned end = m_first + m_count;
    for (int c = 0; c < curves; ++c) {
        for (unsigned i = m_first; i < end; ++i) {
            const double v = GetY(static_cast<int>(i), c);
            if (!std::isfinite(v)) continue;
            if (!any) {
                maximum = minimum = v;
                any = true;
            } else if (v > maximum) {
                maximum = v;
            } else if (v < minimum) {
                minimum = v;
            }
        }
    }
    m_top = m_cachedMaximum = maximum;
    m_bottom = m_cachedMinimum = minimum;
}

CPlotLayout CLineGraphics::ComputeLayout(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    QPaintDevice* device = painter.device();
    const QFontMetrics fm(HorizontalFont(painter), device);
    const int cw = std::max(1, fm.horizontalAdvance(QLatin1Char('H')));
    const int ch = std::max(1, fm.height());
    const unsigned intervals = m_count > 0 ? m_count - 1u : 0u;
    const int deviceWidth = device ? static_cast<int>(device->width() / device->devicePixelRatioF()) : 0;
    const int deviceHeight = device ? static_cast<int>(device->height() / device->devicePixelRatioF()) : 0;
    if (!printing) {
        // A small window (tiled, arranged with many others) keeps its axes and labels in a
        // smaller font; only one too small for the smallest shows the curves alone.
        m_fittedScreenFont = m_horizontalScreenFont;
        for (const int pixels : kScreenFontSizes) {
            const QFont font = pixels == m_horizontalScreenFont.pixelSize() ? m_horizontalScreenFont : PlotFont(pixels);
            const QFontMetrics small(font, device);
            const int w = std::max(1, small.horizontalAdvance(QLatin1Char('H'))), h = std::max(1, small.height());
            if (!PlotFitsIn(QSize(deviceWidth, deviceHeight), w, h)) continue;
            m_fittedScreenFont = font;
            return ComputePlotLayout(QRect(0, 0, deviceWidth, deviceHeight), intervals, w, h, false, DisplayMemo(), 0, 0);
        }
        const QFontMetrics full(m_horizontalScreenFont, device);
        return ComputePlotLayout(QRect(0, 0, deviceWidth, deviceHeight), intervals,
                                 std::max(1, full.horizontalAdvance(QLatin1Char('H'))), std::max(1, full.height()), false,
                                 DisplayMemo(), 0, 0);
    }
    const QRect page(QPoint(3 * cw, 3 * ch), QPoint(deviceWidth - 3 * cw - 1, deviceHeight - ch * (DisplayMemo() ? 4 : 2) - 1));
    // The caption of the frame that holds the view, centred at the top of the page.
    QString title = windowTitle();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) title = frame->windowTitle();
    painter.setFont(HorizontalFont(painter));
    painter.setPen(Qt::black);
    DrawTextAt(painter, deviceWidth / 2, 0, title, kCenter);
    return ComputePlotLayout(page, intervals, cw, ch, true, DisplayMemo(), 6 * cw, ch);
}

void CLineGraphics::DrawAxes(QPainter& painter, const std::vector<CTick>& ticks, int flags)
{
    const CPlotLayout& l = m_layoutInDrawing;
    if (l.tooSmall) return;
    const QPoint corner[3] = {QPoint(l.x0, l.Top()), QPoint(l.x0, l.y0), QPoint(l.Right(), l.y0)};
    painter.drawPolyline(corner, 3);
    const CPlotWindow window = GetPlotWindow();
    const int z = l.ValueToPixel(0.0, window);
    if (l.Top() < z && z < l.y0) {
        painter.drawLine(l.x0, z, l.Right(), z);
        if (m_labelZeroLine) {
            m_labelZeroLine = false;
            painter.setFont(HorizontalFont(painter));
            DrawTextAt(painter, l.x0 - l.cw / 2, z - l.ch / 2, QString::fromStdString(FormatEngineeringNotation(0.0, 4)),
                       kRight);
        }
    }
    for (const CTick& t : ticks) {
        if (flags & 1) painter.drawLine(t.x - l.cw / 2, t.y, t.x + l.cw / 2, t.y);
        if (flags & 2) painter.drawLine(t.x, t.y - l.ch / 2, t.x, t.y + l.ch / 2);
    }
}

void CLineGraphics::DrawTickLabels(QPainter& painter, const std::vector<CTick>& ticks, bool yAxis)
{
    const CPlotLayout& l = m_layoutInDrawing;
    if (l.tooSmall) return;
    std::vector<QString> texts;
    for (const CTick& t : ticks)
        texts.push_back(yAxis ? QString::fromStdString(FormatEngineeringNotation(t.value, 4))
                              : FormatXLabel(static_cast<int>(t.value), 5));
    // The plot's font first; on the screen, labels that do not all fit in it step down through
    // the smaller screen fonts before any is left out.
    QPaintDevice* device = painter.device();
    std::vector<QFont> fonts{HorizontalFont(painter)};
    if (!IsPrinting(painter)) {
        const int plotPixels = QFontInfo(fonts.front()).pixelSize();
        for (const int pixels : kScreenFontSizes)
            if (pixels < plotPixels) fonts.push_back(PlotFont(pixels));
    }
    const auto boxesIn = [&](size_t font) {
        const QFontMetrics fm(fonts[font], device);
        std::vector<QRect> boxes;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const CTick& t = ticks[i];
            const int advance = fm.horizontalAdvance(texts[i]);
            // A Y label stands left of its tick, centred on it; an X label below, centred under it.
            const int x = yAxis ? t.x - l.cw / 2 - advance : t.x - advance / 2;
            const int y = yAxis ? t.y - fm.height() / 2 : t.y + l.ch / 2;
            boxes.emplace_back(x, y, advance, fm.height());
        }
        return boxes;
    };
    const auto gapIn = [&](size_t font) {
        if (yAxis) return 0;
        return font == 0 ? l.cw / 2 : QFontMetrics(fonts[font], device).horizontalAdvance(QLatin1Char('H')) / 2;
    };
    const int width = device ? static_cast<int>(device->width() / device->devicePixelRatioF()) : 0;
    const int height = device ? static_cast<int>(device->height() / device->devicePixelRatioF()) : 0;
    const CAxisLabelFit fit = FitAxisLabels(fonts.size(), boxesIn, gapIn, QRect(0, 0, width, height));
    painter.setFont(fonts[fit.font]);
    const QFontMetrics fm(painter.font(), device);
    std::vector<QRect>& laidOut = yAxis ? m_laidOutText.yLabels : m_laidOutText.xLabels;
    std::vector<size_t>& kept = yAxis ? m_laidOutText.yKept : m_laidOutText.xKept;
    if (m_drawingScreenPlot) {
        laidOut.clear();
        kept.clear();
        (yAxis ? m_laidOutText.yTicks : m_laidOutText.xTicks) = ticks.size();
        (yAxis ? m_laidOutText.yFontPixels : m_laidOutText.xFontPixels) = QFontInfo(fonts[fit.font]).pixelSize();
    }
    for (size_t i = 0; i < fit.boxes.size(); ++i) {
        if (!fit.keep[i]) continue;
        painter.drawText(fit.boxes[i].left(), fit.boxes[i].top() + fm.ascent(), texts[i]);
        if (m_drawingScreenPlot) {
            laidOut.push_back(fit.boxes[i]);
            kept.push_back(i);
        }
    }
    painter.setFont(HorizontalFont(painter));
}

void CLineGraphics::DrawAxisTitles(QPainter& painter)
{
    const CPlotLayout& l = m_layoutInDrawing;
    if (l.tooSmall) return;
    QPaintDevice* device = painter.device();
    const int width = device ? static_cast<int>(device->width() / device->devicePixelRatioF()) : 0;
    const int height = device ? static_cast<int>(device->height() / device->devicePixelRatioF()) : 0;
    painter.save();
    painter.setFont(VerticalFont(painter));
    // The Y title reads upwards, its top towards the left edge.
    painter.translate(2, static_cast<int>(height * 0.5) - 10);
    painter.rotate(-90);
    DrawTextAt(painter, 0, 0, GetYAxisTitle(), kCenter);
    painter.restore();
    painter.setFont(HorizontalFont(painter));
    DrawTextAt(painter, static_cast<int>(width * 0.5) + 40, l.y0 + (3 * l.ch) / 2, GetXAxisTitle(), kCenter);
}

bool CLineGraphics::CCurveLinesKey::operator==(const CCurveLinesKey& o) const
{
    if (samples.size() != o.samples.size()) return false;
    for (size_t c = 0; c < samples.size(); ++c)
        if (samples[c].values != o.samples[c].values || samples[c].samples != o.samples[c].samples) return false;
    // The range compares bit for bit: a NaN range is never the same twice, so it is worked out again.
    return dataGeneration == o.dataGeneration && frame == o.frame && first == o.first && count == o.count &&
           top == o.top && bottom == o.bottom && x0 == o.x0 && y0 == o.y0 && width == o.width && height == o.height;
}

void CLineGraphics::SetColumnDrawing(bool on)
{
    if (m_columnDrawing == on) return;
    m_columnDrawing = on;
    m_curveLinesValid = false;
    InvalidatePlot();
}

void CLineGraphics::BuildCurveLines(int curve, const CPlotWindow& window, bool columns, std::vector<QLineF>& lines)
{
    lines.clear();
    if (columns) {
        const CCurveSamples data = GetCurveSamples(curve);
        if (data.values && DrawColumnLines(m_layoutInDrawing, window, data.values + window.first, lines)) return;
        if (data.samples && DrawColumnLines(m_layoutInDrawing, window, data.samples + window.first, lines)) return;
    }
    DrawCurveLines(
        m_layoutInDrawing, window, [&](unsigned i) { return GetY(static_cast<int>(i), curve); },
        [&](const QLineF& line) { lines.push_back(line); });
}

void CLineGraphics::DrawCurves(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    const CPlotWindow window = GetPlotWindow();
    const CPlotLayout& l = m_layoutInDrawing;
    const int curves = GetCurveCount();
    // More points than pixel columns: per-column summaries, kept until the data, the window or
    // the plot area changes. The printer's drawing is made point by point and not kept.
    const bool columns = m_columnDrawing && !printing && window.count >= 2 && l.width >= 0 &&
                         window.count - 1u > static_cast<unsigned>(l.width);
    if (columns) {
        CCurveLinesKey key;
        key.dataGeneration = m_dataGeneration;
        key.frame = GetDocument() ? GetDocument()->GetCurrentFrame() : 0;
        key.first = window.first;
        key.count = window.count;
        key.top = window.top;
        key.bottom = window.bottom;
        key.x0 = l.x0;
        key.y0 = l.y0;
        key.width = l.width;
        key.height = l.height;
        for (int c = 0; c < curves; ++c) key.samples.push_back(GetCurveSamples(c));
        if (!m_curveLinesValid || !(key == m_curveLinesKey)) {
            m_curveLines.resize(static_cast<size_t>(std::max(curves, 0)));
            for (int c = 0; c < curves; ++c) BuildCurveLines(c, window, true, m_curveLines[static_cast<size_t>(c)]);
            m_curveLinesKey = std::move(key);
            m_curveLinesValid = true;
            ++m_curveLineBuilds;
        }
        for (int c = 0; c < curves; ++c) {
            const std::vector<QLineF>& lines = m_curveLines[static_cast<size_t>(c)];
            painter.setPen(QPen(GetCurveColor(c), 1));
            if (!lines.empty()) painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        return;
    }
    std::vector<QLineF> lines;
    ++m_curveLineBuilds;
    for (int c = 0; c < curves; ++c) {
        BuildCurveLines(c, window, false, lines);
        painter.setPen(QPen(printing ? QColor(Qt::black) : GetCurveColor(c), 1));
        if (!lines.empty()) painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
}

void CLineGraphics::DrawGraph(QPainter& painter)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    const bool printing = IsPrinting(painter);
    if (printing && painter.device()) {
        const int pixels = static_cast<int>(painter.device()->logicalDpiY() * 12 / 72.0 + 0.5);
        m_verticalPrinterFont = PlotFont(pixels);
        m_horizontalPrinterFont = PlotFont(pixels);
    }
    const QColor text = TextColor(painter);
    const QPen axisPen(text, 0);
    if (!m_windowSet) ComputeYRange(false);
    if (m_bottom >= m_top) {
        // A flat signal gets a range of 5 above it.
        const double top = m_top;
        m_top = top + 5;
        m_bottom = top;
    }
    m_layoutInDrawing = ComputeLayout(painter);
    if (!printing) m_layout = m_layoutInDrawing;
    const CPlotWindow window = GetPlotWindow();

    painter.setPen(text);
    const std::vector<CTick> yTicks = ComputeYTicks(m_layoutInDrawing, window, m_labelZeroLine);
    DrawTickLabels(painter, yTicks, true);
    DrawAxisTitles(painter);
    painter.setPen(axisPen);
    DrawAxes(painter, yTicks, 1);
    const std::vector<CTick> xTicks = ComputeXTicks(m_layoutInDrawing, window);
    painter.setPen(text);
    DrawTickLabels(painter, xTicks, false);
    painter.setPen(axisPen);
    DrawAxes(painter, xTicks, 2);

    DrawCurves(painter);

    // On the screen the cursor is painted over the kept plot; elsewhere it is part of it.
    if (!m_drawingScreenPlot && m_cursorShown && !m_layoutInDrawing.tooSmall) {
        painter.setPen(QPen(text, 0));
        DrawCursorMarker(painter, printing);
        DrawCursorReadout(painter, printing);
    }
    if (DisplayMemo() && !m_layoutInDrawing.tooSmall) {
        if (CSpectrum* spectrum = GetSpectrum(0)) {
            painter.setFont(HorizontalFont(painter));
            painter.setPen(text);
            const QFontMetrics fm(painter.font(), painter.device());
            const QString memo = QString::fromStdString(spectrum->GetSourceParameters().Acquisition().GetMemoLine1());
            // Under the plot from its left edge; a memo longer than the room to the view's right
            // edge starts further left, and one wider than the whole view ends with an ellipsis.
            QPaintDevice* device = painter.device();
            const int deviceWidth = device ? static_cast<int>(device->width() / device->devicePixelRatioF()) : 0;
            const int cw = std::max(1, fm.horizontalAdvance(QLatin1Char('H')));
            const int inset = printing ? 3 * cw : cw / 2;
            const int right = std::max(m_layoutInDrawing.Right(), deviceWidth - inset);
            const int left = std::min(inset, m_layoutInDrawing.x0);
            const int width = fm.horizontalAdvance(memo);
            const int x = std::max(left, std::min(m_layoutInDrawing.x0, right - width));
            const QString shown = x + width <= right ? memo : fm.elidedText(memo, Qt::ElideRight, right - x);
            DrawTextAt(painter, x, m_layoutInDrawing.y0 + 3 * fm.height(), shown, kLeft);
        }
    }
    if (printing) DrawPageHeader(painter, CKavView::SourceFileLine | CKavView::BackgroundFileLine, true);
    painter.restore();
}

void CLineGraphics::DrawCurrentGraph(QPainter& painter)
{
    if (HasPlot()) DrawGraph(painter);
}

void CLineGraphics::DrawZoomedGraph(QPainter& painter)
{
    m_zoomPending = false;
    if (!HasPlot()) return;
    // The selection is in pixels of the plot as last drawn on the screen.
    const CPlotLayout& l = m_layout;
    const CPlotWindow window = GetPlotWindow();
    int x1 = std::min(m_x1, m_x2), x2 = std::max(m_x1, m_x2);
    int y1 = std::min(m_y1, m_y2), y2 = std::max(m_y1, m_y2);
    x1 = std::clamp(x1, l.x0, l.Right());
    x2 = std::clamp(x2, l.x0, l.Right());
    y1 = std::clamp(y1, l.Top(), l.y0);
    y2 = std::clamp(y2, l.Top(), l.y0);
    if (l.height > 0 && l.width > 0) {
        const double top = m_top - (m_top - m_bottom) / l.height * (y1 - l.y0 + l.height);
        const double bottom = m_top - (m_top - m_bottom) / l.height * (y2 - l.y0 + l.height);
        const int lo = static_cast<int>(l.PixelToIndex(x1, window) + 0.5);
        const int hi = static_cast<int>(l.PixelToIndex(x2, window) + 0.5);
        if (!(hi - lo + 1 <= 2 || y1 == y2 || std::fabs(top - bottom) < kMinimumSpan)) {
            m_first = static_cast<unsigned>(std::max(lo, 0));
            m_count = static_cast<unsigned>(hi - lo + 1);
            m_top = m_cachedMaximum = top;
            m_bottom = m_cachedMinimum = bottom;
            m_yByHand = true;
            KeepCursorInWindow();
        }
    }
    DrawGraph(painter);
}

void CLineGraphics::DrawPendingOrCurrentGraph(QPainter& painter)
{
    if (m_zoomPending && !m_leftDrag)
        DrawZoomedGraph(painter);
    else
        DrawCurrentGraph(painter);
}

// --- cursor ----------------------------------------------------------------------------------

void CLineGraphics::RecomputeCursorFraction()
{
    m_cursorFraction = m_count > 0 ? std::fabs((m_cursorX - 1 - m_first) / m_count) : 0.0;
}

void CLineGraphics::KeepCursorInWindow()
{
    if (m_cursorShown && m_count > 0) {
        const double firstX = m_first + 1.0, lastX = static_cast<double>(m_first) + m_count;
        if (m_cursorX < firstX || m_cursorX > lastX) {
            const double x = std::clamp(m_cursorX, firstX, lastX);
            const int curve = std::clamp(m_cursorCurve, 0, std::max(0, GetCurveCount() - 1));
            const double y = GetY(static_cast<int>(x - 1), curve);
            m_cursorX = x;
            if (std::isfinite(y)) m_cursorY = y;
        }
        const double low = std::min(m_top, m_bottom), high = std::max(m_top, m_bottom);
        if (std::isfinite(m_cursorY)) m_cursorY = std::clamp(m_cursorY, low, high);
    }
    RecomputeCursorFraction();
}

QString CLineGraphics::GetCursorReadout()
{
    return "X= " + FormatXLabel(static_cast<int>(m_cursorX - 1), 5) + "  Y= " +
           QString::fromStdString(FormatEngineeringNotation(m_cursorY, 5));
}

QPoint CLineGraphics::GetCursorMarkerPixel() const
{
    const CPlotLayout& l = m_layout;
    const CPlotWindow window = GetPlotWindow();
    if (!m_cursorShown || l.tooSmall || window.count < 2 || !std::isfinite(m_cursorY)) return QPoint(-1, -1);
    const int x = l.IndexToPixel(m_cursorX - 1, window);
    const int y = l.ValueToPixel(m_cursorY, window);
    return l.IsInside(x, y) ? QPoint(x, y) : QPoint(-1, -1);
}

void CLineGraphics::ShowCursorAtMiddle()
{
    if (!HasPlot()) return;
    const unsigned middle = m_first + (m_count - 1u) / 2u;
    m_cursorCurve = std::clamp(m_cursorCurve, 0, std::max(0, GetCurveCount() - 1));
    m_cursorX = middle + 1.0;
    m_cursorY = GetY(static_cast<int>(middle), m_cursorCurve);
    m_cursorShown = true;
    KeepCursorInWindow();
    viewport()->update();
}

void CLineGraphics::SetCursorAtPixel(const QPoint& point)
{
    const CPlotLayout& l = m_layout;
    m_cursorPixel = point;
    if (l.height > 0) m_cursorY = m_top - (m_top - m_bottom) / l.height * (point.y() - l.y0 + l.height);
    if (l.width > 0 && m_count > 0)
        m_cursorX = static_cast<double>(point.x() - l.x0) / l.width * (m_count - 1u) + m_first + 1.0;
    RecomputeCursorFraction();
    m_cursorShown = true;
    viewport()->update();
}

void CLineGraphics::DrawCursorMarker(QPainter& painter, bool printing)
{
    const CPlotLayout& l = m_layoutInDrawing;
    const CPlotWindow window = GetPlotWindow();
    if (window.count < 2 || !std::isfinite(m_cursorY)) return;
    const int x = l.IndexToPixel(m_cursorX - 1, window);
    const int y = l.ValueToPixel(m_cursorY, window);
    if (!l.IsInside(x, y)) return;
    const int s = printing ? 25 : 5;
    OverlayLine(painter, x, y - s, x, y);
    OverlayLine(painter, x, y + 1, x, y + s);
    OverlayLine(painter, x - s, y, x + s, y);
}

void CLineGraphics::DrawCursorReadout(QPainter& painter, bool printing)
{
    const CPlotLayout& l = m_layoutInDrawing;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setFont(HorizontalFont(painter));
    int x = l.x0 + l.width / 2;
    int y = l.Top() - l.ch;
    if (y < 1) y = l.ch;
    // Centred over the plot, but never reaching left of the Y axis, where the top Y label is, nor
    // past the view's right edge; a window too narrow for it in the plot's font takes a smaller
    // screen font (when even the smallest is too wide it keeps off the label).
    const QString readout = GetCursorReadout();
    QPaintDevice* device = painter.device();
    const int viewWidth = device ? static_cast<int>(device->width() / device->devicePixelRatioF()) : 0;
    if (!printing && QFontMetrics(painter.font(), device).horizontalAdvance(readout) > viewWidth - 1 - (l.x0 + 2)) {
        const int plotPixels = QFontInfo(painter.font()).pixelSize();
        for (const int pixels : kScreenFontSizes) {
            if (pixels >= plotPixels) continue;
            painter.setFont(PlotFont(pixels));
            if (QFontMetrics(painter.font(), device).horizontalAdvance(readout) <= viewWidth - 1 - (l.x0 + 2)) break;
        }
    }
    const QFontMetrics fm(painter.font(), device);
    const int textWidth = fm.horizontalAdvance(readout);
    if (!printing) x = std::min(x, viewWidth - 1 - (textWidth + 1) / 2);
    x = std::max(x, l.x0 + 2 + textWidth / 2);
    if (!printing) {
        // The blank over the last readout, which lay between the Y axis and the right edge too.
        const int blank = fm.horizontalAdvance(m_blankText);
        const int left = std::max(l.x0 + 1, x - blank / 2 - 1);
        const int right = std::min(viewWidth - 1, x - blank / 2 + blank);
        m_laidOutText.readout = QRect(QPoint(left, y), QPoint(right, y + fm.height() - 1));
        painter.fillRect(m_laidOutText.readout, ToQColor(DisplayColor(0)));
    }
    if (!printing) m_laidOutText.readoutText = QRect(x - textWidth / 2, y, textWidth, fm.height());
    painter.setPen(TextColor(painter));
    DrawTextAt(painter, x, y, readout, kCenter);
    painter.restore();
}

void CLineGraphics::DrawOverlays(QPainter& painter)
{
    const CPlotLayout& l = m_layout;
    if (l.tooSmall || !HasPlot()) return;
    m_layoutInDrawing = l;
    const QPen inverting(Qt::white, 0);
    auto leg = [&](int x1, int y1, int x2, int y2, bool onAxis) {
        painter.setCompositionMode(onAxis ? QPainter::CompositionMode_SourceOver : QPainter::RasterOp_NotDestination);
        painter.setPen(onAxis ? QPen(Qt::black, 0) : inverting);
        OverlayLine(painter, x1, y1, x2, y2);
    };
    if (m_tracking && m_leftDrag) {
        const QPoint a = m_anchor, c = m_cursorPixel;
        leg(a.x(), a.y(), a.x(), c.y(), a.x() == l.x0);
        leg(a.x(), c.y(), c.x(), c.y(), c.y() == l.y0);
        leg(c.x(), c.y(), c.x(), a.y(), c.x() == l.x0);
        leg(c.x(), a.y(), a.x(), a.y(), a.y() == l.y0);
    }
    const bool crosshair = m_tracking && m_rightDrag && m_cursorShown;
    if (crosshair) {
        // Drawn where the cursor's point is now: the window or the range may have changed
        // since the mouse put it there.
        const CPlotWindow window = GetPlotWindow();
        const QPoint c = ClampToPlot(QPoint(l.IndexToPixel(m_cursorX - 1, window), l.ValueToPixel(m_cursorY, window)));
        leg(l.x0, c.y(), c.x(), c.y(), c.y() == l.y0);
        leg(c.x(), c.y(), c.x(), l.y0, c.x() == l.x0);
    }
    if (m_cursorShown && !crosshair) {
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(inverting);
        DrawCursorMarker(painter, false);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_laidOutText.readout = m_laidOutText.readoutText = QRect();
    if (m_cursorShown) DrawCursorReadout(painter, false);
}

void CLineGraphics::InvalidatePlot()
{
    m_plotValid = false;
    // The data may have changed in place: the kept curve lines are worked out again.
    ++m_dataGeneration;
    viewport()->update();
}

void CLineGraphics::RefreshView() { InvalidatePlot(); }

void CLineGraphics::OnUpdate(IDocumentObserver*, EUpdateHint) { RefreshView(); }

void CLineGraphics::paintEvent(QPaintEvent*)
{
    const QSize size = viewport()->size();
    if (size.isEmpty()) return;
    if (!m_plotValid || m_plot.size() != size) {
        m_plot = QPixmap(size);
        m_plot.fill(ToQColor(DisplayColor(CDisplayElementColors::PlotWindowBackground)));
        QPainter plot(&m_plot);
        m_drawingScreenPlot = true;
        DrawContents(plot);
        m_drawingScreenPlot = false;
        m_plotValid = true;
        ++m_plotRenders;
    }
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, m_plot);
    DrawOverlays(painter);
}

void CLineGraphics::resizeEvent(QResizeEvent* event)
{
    CKavView::resizeEvent(event);
    m_plotValid = false;
}

// --- mouse and keys --------------------------------------------------------------------------

QPoint CLineGraphics::ClampToPlot(const QPoint& point) const
{
    const CPlotLayout& l = m_layout;
    return QPoint(std::clamp(point.x(), l.x0, std::max(l.x0, l.Right())), std::clamp(point.y(), std::min(l.Top(), l.y0), l.y0));
}

void CLineGraphics::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (!m_mouseEnabled || !HasPlot() || !viewport()->rect().contains(point)) return;
        const QPoint p = ClampToPlot(point);
        viewport()->setCursor(Qt::CrossCursor);
        m_zoomPending = m_tracking = m_leftDrag = true;
        m_x1 = m_x2 = p.x();
        m_y1 = m_y2 = p.y();
        m_anchor = m_cursorPixel = p;
        m_pressPixel = point;
        m_rightDrag = false;
        viewport()->update();
        return;
    }
    if (event->button() == Qt::RightButton) {
        if ((event->buttons() & Qt::LeftButton) && m_leftDrag) {
            // The right button cancels a rectangle being dragged.
            viewport()->unsetCursor();
            m_zoomPending = m_tracking = m_leftDrag = false;
            viewport()->update();
            return;
        }
        if (!m_mouseEnabled || !HasPlot()) return;
        viewport()->setCursor(Qt::CrossCursor);
        m_rightDrag = true;
        m_tracking = true;
        m_pressPixel = point;
        m_menuOnRelease = false;
        SetCursorAtPixel(ClampToPlot(point));
        return;
    }
    CKavView::mousePressEvent(event);
}

void CLineGraphics::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) return;
    const QPoint p = ClampToPlot(event->position().toPoint());
    if (m_leftDrag && (event->buttons() & Qt::LeftButton)) {
        m_cursorPixel = p;
        viewport()->update();
    } else if (m_rightDrag && (event->buttons() & Qt::RightButton)) {
        SetCursorAtPixel(p);
    }
}

void CLineGraphics::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_tracking && m_leftDrag) {
        viewport()->unsetCursor();
        const QPoint p = ClampToPlot(event->position().toPoint());
        m_x2 = p.x();
        m_y2 = p.y();
        if (m_rmsMode) {
            ShowRegionStatistics();
            viewport()->update();
            return;
        }
        if (IsClick(m_pressPixel, event->position().toPoint())) {
            // A click, not a rectangle: the cursor goes there and the window stays.
            m_zoomPending = m_tracking = m_leftDrag = false;
            SetCursorAtPixel(p);
            return;
        }
        m_windowSet = true;
        m_tracking = m_leftDrag = false;
        InvalidatePlot(); // the pending zoom is applied by the drawing
        return;
    }
    if (event->button() == Qt::RightButton && m_tracking && m_rightDrag) {
        viewport()->unsetCursor();
        m_tracking = m_rightDrag = false;
        viewport()->update();
        const bool menu = m_menuOnRelease && IsClick(m_pressPixel, event->position().toPoint());
        m_menuOnRelease = false;
        if (menu) {
            QContextMenuEvent open(QContextMenuEvent::Mouse, event->position().toPoint(),
                                   event->globalPosition().toPoint(), event->modifiers());
            CKavView::contextMenuEvent(&open);
        }
    }
}

void CLineGraphics::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse && m_tracking && m_rightDrag) {
        // The right button is still down: it may drag the cursor; the menu waits for it.
        m_menuOnRelease = true;
        event->accept();
        return;
    }
    // Whatever held the mouse, the menu takes it now.
    if (m_tracking && m_rightDrag) {
        viewport()->unsetCursor();
        m_tracking = m_rightDrag = false;
        viewport()->update();
    }
    CKavView::contextMenuEvent(event);
}

void CLineGraphics::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) m_zoomPending = true;
}

void CLineGraphics::keyPressEvent(QKeyEvent* event)
{
    const QKeySequence pressed(event->keyCombination());
    for (const CAccelerator& a : GetAccelerators()) {
        if (a.key == pressed) {
            HandleCommand(a.id, ECommandSource::Key);
            event->accept();
            return;
        }
    }
    const int key = event->key();
    const bool arrow = key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (!HasPlot() || event->modifiers() != Qt::NoModifier || !arrow) {
        CKavView::keyPressEvent(event);
        return;
    }
    if (!m_cursorShown) {
        // The first arrow brings the cursor up in the middle of what shows.
        ShowCursorAtMiddle();
        event->accept();
        return;
    }
    const auto k = static_cast<long long>(m_cursorX - 0.5);
    const long long first = m_first, count = m_count, points = m_pointCount;
    bool scrolled = false;
    if (key == Qt::Key_Down) {
        double y = GetY(static_cast<int>(k), m_cursorCurve);
        if (y == m_cursorY) {
            m_cursorCurve = (m_cursorCurve + 1) % std::max(1, GetCurveCount());
            y = GetY(static_cast<int>(k), m_cursorCurve);
        }
        m_cursorY = y;
        m_cursorX = static_cast<double>(k + 1);
    } else if (key == Qt::Key_Left) {
        if (k > 0) {
            m_cursorY = GetY(static_cast<int>(k - 1), m_cursorCurve);
            m_cursorX = static_cast<double>(k);
            if (k - 1 < first && first > 0) {
                m_first = static_cast<unsigned>(std::max(0LL, k - count));
                scrolled = true;
            }
        }
    } else if (k < points - 1) {
        m_cursorY = GetY(static_cast<int>(k + 1), m_cursorCurve);
        m_cursorX = static_cast<double>(k + 2);
        if (k + 1 >= first + count) {
            m_first = static_cast<unsigned>(std::max(0LL, std::min(k + 1, points - count)));
            scrolled = true;
        }
    }
    RecomputeCursorFraction();
    if (scrolled)
        InvalidatePlot();
    else
        viewport()->update();
    event->accept();
}

// --- commands --------------------------------------------------------------------------------

void CLineGraphics::ApplyYRange(double top, double bottom)
{
    if (!(top - bottom > kMinimumSpan)) return;
    m_yByHand = true;
    m_top = m_cachedMaximum = top;
    m_bottom = m_cachedMinimum = bottom;
    InvalidatePlot();
}

void CLineGraphics::OnPageLeft()
{
    if (!HasPlot()) return;
    m_first = m_first > m_count / 2 ? m_first - m_count / 2 : 0u;
    RecomputeCursorFraction();
    InvalidatePlot();
}

void CLineGraphics::OnPageRight()
{
    if (!HasPlot()) return;
    const long long last = static_cast<long long>(m_pointCount) - m_count;
    m_first = static_cast<unsigned>(std::max(0LL, std::min(static_cast<long long>(m_first) + m_count / 2, last)));
    RecomputeCursorFraction();
    InvalidatePlot();
}

void CLineGraphics::OnUnzoom()
{
    if (!HasPlot()) return;
    m_windowSet = false;
    m_yByHand = false;
    ComputeYRange(true);
    m_mouseEnabled = false;
    InvalidatePlot();
}

void CLineGraphics::RefitYRange()
{
    if (!HasPlot() || m_yByHand) return;
    ComputeYRange(true);
    KeepCursorInWindow();
}

void CLineGraphics::OnScaleVertically()
{
    if (!HasPlot()) return;
    m_yByHand = false;
    ComputeYRange(true);
    InvalidatePlot();
}

void CLineGraphics::OnScrollDown()
{
    if (!HasPlot()) return;
    const double d = (m_top - m_bottom) * kTenth;
    ApplyYRange(m_top - d, m_bottom - d);
}

void CLineGraphics::OnScrollUp()
{
    if (!HasPlot()) return;
    const double d = (m_top - m_bottom) * kTenth;
    ApplyYRange(m_top + d, m_bottom + d);
}

void CLineGraphics::OnExpandVertically()
{
    if (!HasPlot()) return;
    if (m_cursorShown && m_bottom <= m_cursorY && m_cursorY <= m_top)
        ApplyYRange(m_top - (m_top - m_cursorY) * kTenth, m_bottom + (m_cursorY - m_bottom) * kTenth);
    else
        ApplyYRange(m_top - (m_top - m_bottom) * kTwentieth, m_bottom + (m_top - m_bottom) * kTwentieth);
}

void CLineGraphics::OnContractVertically()
{
    if (!HasPlot()) return;
    if (m_cursorShown && m_bottom <= m_cursorY && m_cursorY <= m_top)
        ApplyYRange(m_top + (m_top - m_cursorY) * kTenth, m_bottom - (m_cursorY - m_bottom) * kTenth);
    else
        ApplyYRange(m_top + (m_top - m_bottom) * kTwentieth, m_bottom - (m_top - m_bottom) * kTwentieth);
}

void CLineGraphics::OnExpandHorizontally()
{
    if (!HasPlot()) return;
    const double n = m_count;
    double b = m_first + 1.0;
    double d = b + n;
    if (m_cursorShown && b <= m_cursorX && m_cursorX <= d) {
        const double f = m_cursorFraction;
        b = std::min(m_cursorX - kNineTenths * n * f, m_cursorX - 1);
        d = std::max(m_cursorX + kNineTenths * n * (1 - f), m_cursorX + 1);
    } else {
        b += kTwentieth * n;
        d -= kTwentieth * n;
    }
    const long long points = m_pointCount;
    const long long count = std::min<long long>(std::max<long long>(static_cast<long long>(d - b + 0.5), 3), points);
    const long long first = std::min(std::max(0LL, static_cast<long long>(b - 1)), points - count);
    m_count = static_cast<unsigned>(count);
    m_first = static_cast<unsigned>(std::max(0LL, first));
    m_windowSet = true;
    InvalidatePlot();
}

void CLineGraphics::OnContractHorizontally()
{
    if (!HasPlot()) return;
    const double n = m_count;
    double b = m_first + 1.0;
    double d = b + n;
    if (m_cursorShown && b <= m_cursorX && m_cursorX <= d) {
        const double f = m_cursorFraction;
        b = m_cursorX - kElevenTenths * n * f;
        d = m_cursorX + kElevenTenths * n * (1 - f);
    } else {
        b -= kTwentieth * n;
        d += kTwentieth * n;
    }
    const long long points = m_pointCount;
    long long first = b < 1 ? 0 : static_cast<long long>(b - 1);
    long long count = std::min(static_cast<long long>(d - 1 - first + 0.5), points - first);
    if (first == m_first && count == m_count) {
        count += count / 10;
        first = std::max(0LL, first - count / 2);
        count = std::min(count, points - first);
        m_first = static_cast<unsigned>(first);
        m_count = static_cast<unsigned>(count);
        RecomputeCursorFraction();
    } else {
        m_first = static_cast<unsigned>(std::max(0LL, first));
        m_count = static_cast<unsigned>(std::max(0LL, count));
    }
    m_windowSet = true;
    InvalidatePlot();
}

void CLineGraphics::OnZoomToCoordinates()
{
    if (!HasPlot()) return;
    const double shownFirst = GetX(static_cast<int>(m_first));
    const double shownLast = GetX(static_cast<int>(m_first + m_count - 1));
    double start = std::min(shownFirst, shownLast), end = std::max(shownFirst, shownLast);
    if (!AskZoomCoordinates(&start, &end)) return;
    if (start > end) std::swap(start, end);
    const double a = GetX(0), z = GetX(static_cast<int>(m_pointCount - 1));
    const double low = std::min(a, z), high = std::max(a, z);
    start = std::clamp(start, low, high);
    end = std::clamp(end, low, high);
    const long long i1 = XToIndex(start);
    const long long i2 = XToIndex(end);
    if (i2 - i1 < 5 || i1 < 0 || i2 >= static_cast<long long>(m_pointCount)) return;
    m_count = static_cast<unsigned>(i2 - i1 + 1);
    m_first = static_cast<unsigned>(i1);
    m_windowSet = true;
    // The range chosen is one of X: the values are fitted to what it shows, now and with
    // each new frame.
    m_yByHand = false;
    ComputeYRange(true);
    KeepCursorInWindow();
    InvalidatePlot();
}

void CLineGraphics::OnScrollLeft(ECommandSource source)
{
    if (!HasPlot()) return;
    if (source == ECommandSource::ToolBar && m_scrollStep < m_pointCount / 40)
        m_scrollStep = m_scrollStep * 3 / 2 + 1;
    else if (source != ECommandSource::ToolBar)
        m_scrollStep = 1;
    const long long first = m_first;
    long long next = first == 0 ? 0 : first - m_scrollStep;
    next = std::max(0LL, next);
    const long long last = static_cast<long long>(m_pointCount) - m_count;
    if (next + m_count >= m_pointCount) next = last;
    if (next != first && last > 0) m_first = static_cast<unsigned>(std::max(0LL, next));
    InvalidatePlot();
}

void CLineGraphics::OnScrollRight(ECommandSource source)
{
    if (!HasPlot()) return;
    if (source == ECommandSource::ToolBar && m_scrollStep < m_pointCount / 40)
        m_scrollStep = m_scrollStep * 3 / 2 + 1;
    else if (source != ECommandSource::ToolBar)
        m_scrollStep = 1;
    const long long first = m_first;
    long long next = first < m_pointCount ? first + m_scrollStep : first;
    const long long last = static_cast<long long>(m_pointCount) - m_count;
    if (next + m_count >= m_pointCount) next = last;
    if (next != first && last > 0) m_first = static_cast<unsigned>(std::max(0LL, next));
    InvalidatePlot();
}

void CLineGraphics::OnHideCursor()
{
    if (!m_cursorShown) return;
    m_cursorShown = false;
    InvalidatePlot();
}

void CLineGraphics::OnToggleMemo()
{
    DisplayMemo() = !DisplayMemo();
    WriteProfileInt(kLineGraphSection, kDisplayMemoKey, DisplayMemo() ? 1 : 0);
    UpdateAllDocumentViews();
}

void CLineGraphics::ShowRegionStatistics()
{
    m_zoomPending = m_tracking = m_leftDrag = false;
    const CPlotLayout& l = m_layout;
    if (l.width <= 0 || m_count < 2) return;
    const int x1 = std::clamp(std::min(m_x1, m_x2), l.x0, l.Right());
    const int x2 = std::clamp(std::max(m_x1, m_x2), l.x0, l.Right());
    const double intervals = m_count - 1u;
    const auto lo = static_cast<unsigned>(m_first + intervals * (x1 - l.x0) / l.width + 0.5);
    const auto hi = static_cast<unsigned>(m_first + intervals * (x2 - l.x0) / l.width + 0.5);
    if (lo > m_pointCount || hi > m_pointCount || hi < lo + 2) return; // RMS mode stays on
    const unsigned n = hi - lo;
    double maximum = GetY(static_cast<int>(lo), m_cursorCurve);
    double minimum = maximum;
    double sum = 0.0;
    for (unsigned i = lo; i < hi; ++i) {
        const double v = GetY(static_cast<int>(i), m_cursorCurve);
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
        sum += v;
    }
    const double mean = sum / n;
    double squares = 0.0;
    for (unsigned i = lo; i < hi; ++i) {
        const double v = GetY(static_cast<int>(i), m_cursorCurve) - mean;
        squares += v * v;
    }
    const double rms = std::sqrt(squares / n);
    const double sigma = std::sqrt(squares) / n;
    const std::string text = StringPrintf("Max = %g\r\nMin = %g\r\nRMS = %g\r\nMean = %g\r\nSigma = %g", maximum,
                                          minimum, rms, mean, sigma);
    UserInteraction().ShowMessageBox(text, MessageButtons::Ok, MessageIcon::Information, "RMS Info");
    m_rmsMode = false;
}

bool CLineGraphics::HandleCommand(int id, ECommandSource source)
{
    switch (id) {
    case ID_PAGE_LEFT: OnPageLeft(); return true;
    case ID_PAGE_RIGHT: OnPageRight(); return true;
    case ID_UNZOOM: OnUnzoom(); return true;
    case ID_SCALE_VERTICALLY: OnScaleVertically(); return true;
    case ID_LINE_CHART: InvalidatePlot(); return true;
    case ID_EXPAND_VERTICALLY: OnExpandVertically(); return true;
    case ID_CONTRACT_VERTICALLY: OnContractVertically(); return true;
    case ID_EXPAND_HORIZONTALLY: OnExpandHorizontally(); return true;
    case ID_CONTRACT_HORIZONTALLY: OnContractHorizontally(); return true;
    case ID_ZOOM_TO_COORDINATES: OnZoomToCoordinates(); return true;
    case ID_RMS:
        if (HasPlot()) m_rmsMode = !m_rmsMode;
        return true;
    case ID_SCROLL_LEFT: OnScrollLeft(source); return true;
    case ID_SCROLL_RIGHT: OnScrollRight(source); return true;
    case ID_SCROLL_DOWN: OnScrollDown(); return true;
    case ID_SCROLL_UP: OnScrollUp(); return true;
    case ID_HIDE_CURSOR: OnHideCursor(); return true;
    case ID_TOGGLE_MEMO:
    case ID_TOGGLE_MEMO_MENU: OnToggleMemo(); return true;
    default: return CKavView::HandleCommand(id, source);
    }
}

bool CLineGraphics::UpdateCommandUi(int id, CCommandUi& ui)
{
    const bool data = HasPlot();
    ui.checked = false;
    switch (id) {
    case ID_PAGE_LEFT:
    case ID_SCROLL_LEFT: ui.enabled = data && m_first > 0; return true;
    case ID_PAGE_RIGHT:
    case ID_SCROLL_RIGHT: ui.enabled = data && m_first + m_count != m_pointCount; return true;
    case ID_UNZOOM: ui.enabled = data && !(m_first == 0 && m_count == m_pointCount); return true;
    case ID_SCALE_VERTICALLY:
    case ID_EXPAND_VERTICALLY:
    case ID_CONTRACT_VERTICALLY:
    case ID_EXPAND_HORIZONTALLY:
    case ID_CONTRACT_HORIZONTALLY:
    case ID_ZOOM_TO_COORDINATES:
    case ID_SCROLL_DOWN:
    case ID_SCROLL_UP: ui.enabled = data; return true;
    case ID_RMS:
        ui.enabled = data;
        ui.checked = data && m_rmsMode;
        return true;
    case ID_LINE_CHART:
    case ID_HIDE_CURSOR:
    case ID_TOGGLE_MEMO: ui.enabled = true; return true;
    case ID_TOGGLE_MEMO_MENU:
        ui.enabled = true;
        ui.checked = DisplayMemo();
        return true;
    default: return CKavView::UpdateCommandUi(id, ui);
    }
}
