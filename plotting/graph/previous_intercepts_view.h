#pragma once
// The history graph: one coloured trace per displayed chemical over a window of consecutive
// frames of a concentration history, a value axis in the view's concentration units, a frame
// and time-of-day axis, the current frame's marker and a legend of the chemical names. A click
// on a legend name blinks that trace; a click on a frame shows that frame's weather in a tip.
// Derived views say where the history and the tool bar's chemical combo come from, which list
// of chemicals is shown and whether the value axis is signed.

#include "plotting/graph/history_graph_layout.h"
#include "plotting/graph/history_trace_shape.h"
#include "plotting/text/chemical_sort_font_scroll_view.h"
#include "plotting/widgets/color_ref.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <QFontMetrics>

#include <string>
#include <utility>
#include <vector>

class CConcentrationHistory;
class CDataTipWindow;
class QComboBox;
class QPaintDevice;
class QTimer;

// Over 60 members: the history graph keeps its series per chemical, axes, data tips and the history
// menu's commands together; they share the one sorted chemical list.
class CPreviousInterceptsView : public CChemicalSortFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kSection = "ConcentrationHistoryGraph";
    static constexpr const char* kShowBdlAsZeroKey = "ShowBdlAsZero";
    static constexpr const char* kBlinkHint = "Click a chemical name to toggle blinking of the chemical trace.";
    static constexpr const char* kWeatherTitle = "Weather Data";
    static constexpr const char* kWeatherLabels = "Frame: \nTemperature: \nPressure: \nHumidity: \nWind Speed: \nWind Dir:";
    static constexpr int kBlinkTimerId = 1;
    static constexpr int kBlinkPeriod = 250;
    static constexpr int kDefaultFramesPerWindow = 50;
    static constexpr int kMinimumFramesPerWindow = 10;
    // The smallest value range of the axis: the float 1e-7.
    static constexpr double kMinimumSpan = static_cast<double>(1e-7f);
    static constexpr COLORREF kPlotGrey = MakeColorRef(192, 192, 192);

    explicit CPreviousInterceptsView(QWidget* parent = nullptr);
    ~CPreviousInterceptsView() override;

    // --- what derived views supply --------------------------------------------------------------
    // The document's concentration history; none without a data document.
    virtual CConcentrationHistory* GetConcentrationHistory();
    // The single-chemical combo box (ID_HISTORY_CHEMICAL_LIST) of the frame's history tool bar; none without one.
    virtual QComboBox* GetChemicalCombo() = 0;

    // --- the window of frames -------------------------------------------------------------------
    // The page step of a window width: max(10, trunc(10^trunc(float(log10 w) - 0.5))).
    static int ComputeStep(int framesPerWindow);
    int GetStep() const { return ComputeStep(m_framesPerWindow); }
    bool IsLastPageShown() const { return m_firstFrame + m_framesPerWindow >= m_frameCount; }

    void ZoomInVertically();
    void ZoomOutVertically();

    // --- drawing --------------------------------------------------------------------------------
    void DrawView(QPainter& painter) override;
    bool CreateScreenFonts(const CLogFont& font) override;
    bool CreatePrinterFonts(const CLogFont& font, QPainter& printer) override;
    void DeleteScreenFonts() override;
    void DeletePrinterFonts() override;

    // --- input ----------------------------------------------------------------------------------
    // A left click at a point of the viewport (client coordinates).
    void OnLButtonDown(const QPoint& client);
    // The blink timer (id 1) and any other timer id.
    void OnTimer(int id);
    // The focus goes to another widget (none: to another application).
    void OnKillFocus(QWidget* gaining);
    void StopBlinking();
    // The chosen entry of the chemical combo becomes the only displayed chemical.
    void OnSelectSingleChemical();
    void FillChemicalCombo();

    void OnInitialUpdate() override;
    // A frame or a setting changed: only what the graph draws otherwise is painted again.
    void RefreshView() override;
    // The document changed: the values read from its history are read again at the next drawing.
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;

    // --- state, for the tool bar and tests ------------------------------------------------------
    int GetValueAxisMode() const { return m_valueAxisMode; }
    double GetTop() const { return m_top; }
    double GetBottom() const { return m_bottom; }
    double GetDataMaximum() const { return m_dataMaximum; }
    double GetDataMinimum() const { return m_dataMinimum; }
    int GetFramesPerWindow() const { return m_framesPerWindow; }
    int GetFrameCount() const { return m_frameCount; }
    int GetFirstFrame() const { return m_firstFrame; }
    int GetLastFrame() const { return m_lastFrame; }
    bool GetShowBdlAsZero() const { return m_showBdlAsZero; }
    bool IsVerticallyZoomed() const { return m_verticallyZoomed; }
    bool IsHorizontallyPositioned() const { return m_horizontallyPositioned; }
    int GetPlotLeft() const { return m_plotLeft; }
    int GetPlotBottom() const { return m_plotBottom; }
    int GetXDivision() const { return m_xDivision; }
    int GetYDivision() const { return m_yDivision; }
    bool IsBlinking() const { return m_blinking; }
    bool GetBlinkPhase() const { return m_blinkPhase; }
    const std::string& GetBlinkingChemical() const { return m_blinkingChemical; }
    QRect GetLegendRect() const { return m_legendRect; }
    const std::vector<QRect>& GetLegendNameRects() const { return m_legendNameRects; }
    QTimer* GetBlinkTimer() const { return m_blinkTimer; }
    CDataTipWindow& GetWeatherTip() const { return *m_weatherTip; }
    // The texts of the last weather tip shown.
    const QString& GetWeatherValues() const { return m_weatherValues; }
    COLORREF GetChemicalColor(int index) const;
    // The layout the screen shows or was last asked to show; none before the first.
    const std::optional<CHistoryGraphLayout>& GetScreenLayout() const { return m_screenLayout; }
    const CHistoryGraphPaintedAreas& GetPaintedAreas() const { return m_painted; }

protected:
    void SetValueAxisMode(int mode) { m_valueAxisMode = mode; }
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct CTracePoint;
    // The history's entries of the displayed chemicals over the frames shown, read once and kept
    // until the document changes or another window or list is drawn (blinking repaints reuse it).
    struct CCachedEntry {
        enum EState : uint8_t { kNoEntry, kEntry, kExcluded };
        float concentration = 0.0f;
        float detectionLimit = 0.0f;
        EState state = kNoEntry;
    };
    struct CTraceCache {
        const CConcentrationHistory* history = nullptr;
        int first = 0, last = -1, slotCount = -1, historyFirst = 0;
        std::vector<std::string> names;
        std::vector<char> frameValid;
        std::vector<std::vector<CCachedEntry>> entries;
        bool valid = false;
    };
    // Per frame of the window, a hash of what the cache holds there.
    const std::vector<uint64_t>& HashFrames();
    void ReadTraceCache(const CConcentrationHistory& history, const std::vector<std::string>& displayed);
    // The frames of one pixel column [begin, end) and, of all but its first, whether each is a
    // value and their lowest, highest and last value.
    struct CColumn {
        size_t begin = 0, end = 0;
        bool restAreValues = true;
        double restMin = 1e300, restMax = -1e300, restLast = 0.0;
    };
    struct CColumnKey {
        unsigned generation;
        int first, last, lastX, firstX;
        bool showBdlAsZero, lowConfidence;
        int axisMode;
        double factor;
        bool operator==(const CColumnKey&) const = default;
    };
    struct CColumnCache {
        std::vector<std::optional<CColumnKey>> keys;
        std::vector<std::vector<CColumn>> columns;
    };
    // isValue(k, v): whether frame k of the window is a value, and which (called per frame, so a
    // template rather than a std::function).
    template <typename IsValue>
    const std::vector<CColumn>& ColumnsOf(size_t index, const std::vector<int>& xs, double factor,
                                          const IsValue& isValue);

    // What a trace's pixels are computed from: its shape is kept while they hold.
    struct CTraceShapeKey {
        unsigned generation;
        int first, last, plotLeft, plotBottom, xDivision, yDivision, framesPerWindow;
        double top, bottom, divisionValue;
        bool showBdlAsZero, lowConfidence;
        int axisMode;
        double factor;
        int radius;
        bool operator==(const CTraceShapeKey&) const = default;
    };
    struct CTraceShapes {
        std::vector<std::optional<CTraceShapeKey>> keys;
        std::vector<CHistoryTraceShape> shapes;
    };
    // Computes displayed chemical i's trace over the frames at xs, its values times factor.
    void BuildTraceShape(CHistoryTraceShape& shape, size_t i, const std::vector<int>& xs, double factor, int r);

    void CopyChemicalColors();
    void Repaint();
    // Asks for a paint of what the graph's layout changed since the screen's.
    void RepaintChanges();
    // Lays the graph out for that device and fonts without painting it: the frames shown, the
    // value range, the plot and the labels under it (sets the members the drawing reads).
    CHistoryGraphLayout LayOut(const QFont& horizontal, const QFont& vertical, QPaintDevice* device, int margin,
                               bool printing);
    // The range of the displayed chemicals over the frames shown, in the view's units.
    void FindValueRange(CConcentrationHistory& history, const std::vector<std::string>& displayed);
    // The range of a displayed chemical's finite values over the frames shown, as the history's
    // range searches give it; false when it has no entry there.
    bool FindChemicalRange(size_t index, bool includeInvalid, float& low, float& high) const;
    // legendNames: the legend's names, whose rows the screen layout leaves room for below the
    // plot, so that a window shows its legend without scrolling.
    // Returns the width the graph takes.
    int ComputeLayout(const QFont& font, const QFontMetrics& fm, QPaintDevice* device, const QString& lastFrameText, int margin,
                      bool printing, const std::vector<std::string>& legendNames = {});
    // The legend's names as shown (shortened to elideWidth) and their advances in the font's
    // metrics, kept while the font, the device's resolution, the width and the names hold.
    struct CLegendNames {
        QFont font;
        int dpiX = 0, dpiY = 0, elideWidth = 0;
        std::vector<std::string> names;
        std::vector<QString> shown;
        std::vector<int> advances;
    };
    const CLegendNames& LegendNames(const QFont& font, const QPaintDevice* device, const std::vector<std::string>& names,
                                    int elideWidth);
    // The rows the legend takes over a plot of that width.
    int LegendRowCount(const QFont& font, QPaintDevice* device, const std::vector<std::string>& names,
                       int plotWidth);
    void DrawAxes(QPainter& painter);
    void DrawValueLabels(QPainter& painter, const QFont& font);
    // One row of labels under the divisions; a label that would touch `keepClear` (the current
    // frame's box) is left out.
    void DrawLabelRow(QPainter& painter, const QFont& font, int row, const std::vector<QString>& texts,
                      const QRect& keepClear = QRect());
    // areas: where each trace was drawn (none: not recorded).
    void DrawTraces(QPainter& painter, CConcentrationHistory& history, const std::vector<std::string>& displayed,
                    bool printing, std::vector<QRect>* areas);
    // nameAreas: where each displayed chemical's name was drawn (none: not recorded).
    int DrawLegend(QPainter& painter, const QFont& font, const std::vector<std::string>& displayed,
                   std::vector<QRect>* nameAreas);
    void ShowWeather(int frame, const QPoint& globalPoint);
    // Whether a legend name in that colour stands on a dark band.
    bool NeedsLegendBand(const QColor& color) const;
    QColor TraceColor(int index, const std::string& name) const;

    int m_valueAxisMode = 0;
    std::vector<COLORREF> m_chemicalColors;
    double m_top = 5.0;
    int m_displayedCount = 0;
    int m_framesPerWindow = kDefaultFramesPerWindow;
    int m_frameCount = 0;
    int m_firstFrame = 1;
    int m_lastFrame = kDefaultFramesPerWindow;
    bool m_showBdlAsZero = true;
    bool m_verticallyZoomed = false;
    bool m_horizontallyPositioned = false;
    QFont m_verticalScreenFont;
    QFont m_verticalPrinterFont;
    QFont m_horizontalPrinterFont;
    int m_unitsTitleWidth = 0;
    int m_unitsTitleHeight = 0;
    int m_charWidth = 0;
    int m_charHeight = 0;
    double m_bottom = 0.0;
    double m_dataMaximum = 0.0;
    double m_dataMinimum = 0.0;
    double m_divisionValue = 1.0;
    int m_plotLeft = 0;
    int m_plotBottom = 0;
    int m_xDivision = 0;
    int m_yDivision = 0;
    int m_xDivisionCount = 0;
    std::unique_ptr<CDataTipWindow> m_weatherTip;
    bool m_blinking = false;
    QRect m_legendRect;
    // How low the legend may reach on the screen (0: no limit, as on a printed page).
    int m_legendBottomLimit = 0;
    // The bottom of the part of the view in sight without scrolling (0 on a printed page).
    int m_inSightBottom = 0;
    // The width the legend's rows take (the plot's, or less in a window narrower than it).
    int m_legendRowWidth = 0;
    std::string m_blinkingChemical;
    bool m_blinkPhase = false;
    QTimer* m_blinkTimer = nullptr;
    std::vector<QRect> m_legendNameRects;
    QString m_weatherValues;
    CTraceCache m_cache;
    CColumnCache m_columnCache;
    CTraceShapes m_traceShapes;
    // Each displayed chemical's range of values over the window (none: no entry there), per
    // reading of the window and the settings that choose the values.
    struct CRangeCache {
        bool valid = false;
        unsigned generation = 0;
        bool includeInvalid = false, showBdlAsZero = false;
        std::vector<std::optional<std::pair<float, float>>> ranges;
    };
    CRangeCache m_rangeCache;
    std::vector<CLegendNames> m_legendNames;
    struct CLastFrameMeasure {
        QString text;
        QFont font;
        int dpiY = 0;
        int advance = 0;
    };
    CLastFrameMeasure m_lastFrameMeasure;
    mutable std::vector<std::pair<QRgb, bool>> m_legendBands;
    unsigned m_cacheGeneration = 0;
    std::vector<uint64_t> m_frameHashes;
    unsigned m_frameHashesGeneration = 0;
    std::optional<CHistoryGraphLayout> m_screenLayout;
    CHistoryGraphPaintedAreas m_painted;
    // A paint of part of the graph was asked for since the last paint.
    bool m_partialPaintAsked = false;
};
