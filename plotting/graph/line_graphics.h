#pragma once
// The base view of every line plot. It maps points to pixels and back, lays out the plot area,
// draws axes, ticks, labels, axis titles, a zero line and the curves on the screen and on the
// printer, and offers the interactive operations of a plot: zoom by a dragged rectangle or by
// typed X coordinates, unzoom, vertical auto-scale, paging and scrolling in X, scrolling in Y,
// expanding and contracting around the cursor, a crosshair cursor with a value readout,
// stepping the cursor along the curve with the arrow keys, the statistics of a marked region
// and the data file's memo under the plot.
//
// A derived view supplies the data through the virtual operations and draws the plot from its
// DrawContents with DrawCurrentGraph or DrawZoomedGraph. On the screen the drawn plot is kept
// in a pixmap; the cursor, its readout and the rubber band are painted over it, so moving them
// draws no curve again.

#include "view-document/kav_application_document.h"
#include "plotting/frame/kav_view.h"
#include "plotting/graph/plot_layout.h"

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <vector>

class CSpectrum;

// Over 60 members: the plot every spectrum and history window derives from: scales, cursor, zoom, memo,
// printing and the plot keys in one place, so that each window behaves the same.
class CLineGraphics : public CKavView, public IDocumentObserver {
    Q_OBJECT
public:
    static constexpr const char* kLineGraphSection = "Line Graph";
    static constexpr const char* kDisplayMemoKey = "Display Memo";

    // The keys the main frame binds to the plot commands of the active view.
    struct CAccelerator {
        QKeySequence key;
        int id;
    };
    static const std::vector<CAccelerator>& GetAccelerators();

    explicit CLineGraphics(QWidget* parent = nullptr);
    ~CLineGraphics() override;

    // --- what derived views supply ------------------------------------------------------------
    virtual double GetY(int index, int curve) { return 0.0; }
    virtual int GetCurveCount() { return 1; }
    // The plot trace colour (display element 2) for every curve.
    virtual QColor GetCurveColor(int curve);
    virtual double GetX(int index) { return index; }
    // The text of the X value of a point, at least width characters where a view pads.
    virtual QString FormatXLabel(int index, int width);
    virtual int XToIndex(double x) { return static_cast<int>(x); }
    virtual QString GetYAxisTitle() { return " "; }
    virtual QString GetXAxisTitle() { return " "; }
    virtual QString GetGraphTitle() { return " "; }
    // The file block of a printed page; the base view's block in the default font.
    virtual int DrawPageHeader(QPainter& painter, unsigned lines, bool withFrameNumber);
    // The spectrum whose source parameters hold the memo.
    virtual CSpectrum* GetSpectrum(int curve) { return nullptr; }
    // Asks for an X range (the zoom coordinates dialog without regions), opening at the range
    // given in start and end (the shown one); true on OK with the chosen range there.
    virtual bool AskZoomCoordinates(double* start, double* end);
    virtual bool HasData() { return false; }
    // A curve's values as one array in memory from point 0 (doubles, or single-precision
    // samples), where the view keeps them so and they hold every point the window shows. A
    // window of more points than pixel columns is then drawn from one pass over them; without
    // them GetY is asked point by point.
    struct CCurveSamples {
        const double* values = nullptr;
        const float* samples = nullptr;
    };
    virtual CCurveSamples GetCurveSamples(int curve) { return {}; }

    // --- the window -------------------------------------------------------------------------
    // Data to plot: HasData and at least two points. Every plot command needs it.
    bool HasPlot();
    void SetPointCount(unsigned count) { m_pointCount = count; }
    unsigned GetPointCount() const { return m_pointCount; }
    // The window over all points, as the owner sets it while the user has chosen none; the
    // mouse commands work from then on.
    void ShowAllPoints();
    void SetWindow(unsigned first, unsigned count);
    unsigned GetFirstPoint() const { return m_first; }
    unsigned GetVisibleCount() const { return m_count; }
    double GetTop() const { return m_top; }
    double GetBottom() const { return m_bottom; }
    void SetYRange(double top, double bottom);
    bool IsWindowSet() const { return m_windowSet; }
    void SetWindowSet(bool set) { m_windowSet = set; }
    // The user chose the Y range (a dragged rectangle, scrolling or expanding in Y): the plot
    // keeps it through new data. Otherwise a window chosen in X alone refits Y to new data.
    bool IsYRangeSetByHand() const { return m_yByHand; }
    CPlotWindow GetPlotWindow() const { return {m_first, m_count, m_top, m_bottom}; }
    // The layout of the last drawing on the screen.
    const CPlotLayout& GetLayout() const { return m_layout; }
    // Where the last drawing on the screen put its text: the tick labels drawn (a label with no
    // room is left out), which of the axis's ticks they belong to, the ticks' count and the labels'
    // font size in pixels, and the cursor readout's blanked box and its text (empty while no
    // cursor is shown).
    struct CLaidOutText {
        std::vector<QRect> xLabels, yLabels;
        std::vector<size_t> xKept, yKept;
        size_t xTicks = 0, yTicks = 0;
        int xFontPixels = 0, yFontPixels = 0;
        QRect readout, readoutText;
    };
    const CLaidOutText& GetLaidOutText() const { return m_laidOutText; }
    unsigned GetScrollStep() const { return m_scrollStep; }
    bool IsZoomPending() const { return m_zoomPending; }
    bool IsRmsMode() const { return m_rmsMode; }
    bool IsMouseEnabled() const { return m_mouseEnabled; }

    // --- drawing ------------------------------------------------------------------------------
    void DrawGraph(QPainter& painter);
    void DrawCurrentGraph(QPainter& painter);
    void DrawZoomedGraph(QPainter& painter);
    // The zoomed drawing while a zoom is pending and no rectangle is being dragged, else the
    // current one.
    void DrawPendingOrCurrentGraph(QPainter& painter);
    void ComputeYRange(bool force);
    // New data under a window chosen in X: the Y range fitted to it again, unless the user set
    // the range himself.
    void RefitYRange();
    // How often the Y range was computed from the data (repaints of one window reuse it).
    int GetYRangeScanCount() const { return m_yRangeScans; }
    // How often the plot was drawn into the screen pixmap.
    int GetPlotRenderCount() const { return m_plotRenders; }
    // How often the curves' lines were worked out from the data. A window of more points than
    // pixel columns keeps them between drawings while the data (InvalidatePlot), the window
    // and the plot area stay the same.
    int GetCurveLineBuildCount() const { return m_curveLineBuilds; }
    // Windows of more points than pixel columns are drawn from per-column summaries (the
    // default); off, every point is drawn in turn, as on the printer. Both give the same lines.
    void SetColumnDrawing(bool on);
    bool IsColumnDrawing() const { return m_columnDrawing; }

    const QFont& GetHorizontalScreenFont() const { return m_horizontalScreenFont; }
    // The font the last screen layout drew with: the screen font, or a smaller one that lets
    // a small window keep its axes.
    const QFont& GetFittedScreenFont() const { return m_fittedScreenFont; }
    static QFont GetSmallestScreenFont();
    const QFont& GetVerticalScreenFont() const { return m_verticalScreenFont; }
    static bool IsMemoDisplayed();

    // --- cursor -------------------------------------------------------------------------------
    bool IsCursorShown() const { return m_cursorShown; }
    double GetCursorX() const { return m_cursorX; }
    double GetCursorY() const { return m_cursorY; }
    int GetCursorCurve() const { return m_cursorCurve; }
    double GetCursorFraction() const { return m_cursorFraction; }
    // Sets the cursor at a pixel of the plot, as the right button does.
    void SetCursorAtPixel(const QPoint& point);
    // Where the cursor's point is drawn (plot pixels); (-1, -1) without a cursor inside the plot.
    QPoint GetCursorMarkerPixel() const;
    // Shows the cursor on the middle point of the visible window (the arrow keys without one).
    void ShowCursorAtMiddle();
    // "X= <x label>  Y= <value>", the readout above the plot.
    QString GetCursorReadout();

    // --- commands -----------------------------------------------------------------------------
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;
    void OnPageLeft();
    void OnPageRight();
    void OnUnzoom();
    void OnScaleVertically();
    void OnExpandVertically();
    void OnContractVertically();
    void OnExpandHorizontally();
    void OnContractHorizontally();
    void OnZoomToCoordinates();
    void OnScrollLeft(ECommandSource source);
    void OnScrollRight(ECommandSource source);
    void OnScrollDown();
    void OnScrollUp();
    void OnHideCursor();
    void OnToggleMemo();

    // The view's plot must be drawn again (window, data or options changed).
    void InvalidatePlot();
    void RefreshView() override;
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    std::string GetViewName() const override { return GetViewTitle().toStdString(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A right click's menu comes when the button goes up, and only when the mouse stayed put:
    // a right drag moves the cursor and leaves the readout in sight.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CPlotLayout ComputeLayout(QPainter& painter);
    void DrawAxes(QPainter& painter, const std::vector<CTick>& ticks, int flags);
    void DrawTickLabels(QPainter& painter, const std::vector<CTick>& ticks, bool yAxis);
    void DrawAxisTitles(QPainter& painter);
    void DrawCurves(QPainter& painter);
    // The lines of curve c over the window, point by point or from per-column summaries.
    void BuildCurveLines(int curve, const CPlotWindow& window, bool columns, std::vector<QLineF>& lines);
    // The marker and the readout of the cursor (and, on the screen, the crosshair and the
    // rubber band) over the drawn plot.
    void DrawCursorMarker(QPainter& painter, bool printing);
    void DrawCursorReadout(QPainter& painter, bool printing);
    void DrawOverlays(QPainter& painter);
    void RecomputeCursorFraction();
    // After a zoom: a cursor outside the new window moves to the nearest point of its curve
    // inside it, and its value into the Y range.
    void KeepCursorInWindow();
    void ApplyYRange(double top, double bottom);
    void ShowRegionStatistics();
    QPoint ClampToPlot(const QPoint& point) const;
    const QFont& HorizontalFont(const QPainter& painter) const;
    const QFont& VerticalFont(const QPainter& painter) const;
    QColor TextColor(const QPainter& painter) const;

    // The window.
    double m_top = 0.0;
    double m_bottom = 0.0;
    unsigned m_first = 0;
    unsigned m_count = 0;
    unsigned m_pointCount = 0;
    // The selection (pixels) and the plot as last drawn on the screen.
    int m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
    CPlotLayout m_layout;
    // The layout of the drawing under way (the printer's while printing).
    CPlotLayout m_layoutInDrawing;
    CLaidOutText m_laidOutText;
    bool m_labelZeroLine = false;
    bool m_windowSet = false;
    QPoint m_anchor;
    bool m_zoomPending = false;
    bool m_tracking = false;
    QPoint m_cursorPixel;
    bool m_rightDrag = false;
    bool m_leftDrag = false;
    // Where the button went down (a press and release close together are a click), and a
    // context menu held back until the right button goes up.
    QPoint m_pressPixel;
    bool m_menuOnRelease = false;
    bool m_yByHand = false;
    double m_cursorX = 0.0;
    double m_cursorY = 0.0;
    bool m_cursorShown = false;
    bool m_mouseEnabled = false;
    QString m_blankText;
    unsigned m_cachedFirst = 0xFFFF;
    unsigned m_cachedCount = 0xFFFF;
    QFont m_verticalScreenFont;
    QFont m_horizontalScreenFont;
    QFont m_fittedScreenFont;
    QFont m_verticalPrinterFont;
    QFont m_horizontalPrinterFont;
    double m_cachedMaximum = 0.0;
    double m_cachedMinimum = 0.0;
    double m_cursorFraction = 0.0;
    bool m_rmsMode = false;
    int m_cursorCurve = 0;
    unsigned m_scrollStep = 1;

    // The screen's drawn plot and what is drawn on top of it.
    QPixmap m_plot;
    bool m_plotValid = false;
    bool m_drawingScreenPlot = false;
    int m_plotRenders = 0;
    int m_yRangeScans = 0;

    // The curves' lines kept for a window of more points than pixel columns, and what they
    // were worked out for.
    struct CCurveLinesKey {
        unsigned long long dataGeneration = 0;
        int frame = 0;
        unsigned first = 0, count = 0;
        double top = 0.0, bottom = 0.0;
        int x0 = 0, y0 = 0, width = 0, height = 0;
        std::vector<CCurveSamples> samples;
        bool operator==(const CCurveLinesKey& other) const;
    };
    bool m_columnDrawing = true;
    bool m_curveLinesValid = false;
    CCurveLinesKey m_curveLinesKey;
    std::vector<std::vector<QLineF>> m_curveLines;
    unsigned long long m_dataGeneration = 0;
    int m_curveLineBuilds = 0;
};
