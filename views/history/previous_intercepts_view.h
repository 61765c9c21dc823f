#pragma once
// The history graph: one coloured trace per displayed chemical over a window of consecutive
// frames of a concentration history, a value axis in the view's concentration units, a frame
// and time-of-day axis, the current frame's marker and a legend of the chemical names. A click
// on a legend name blinks that trace; a click on a frame shows that frame's weather in a tip.
// Derived views say where the history and the tool bar's chemical combo come from, which list
// of chemicals is shown and whether the value axis is signed.
// The widget keeps what the user chose (the window of frames, the zoom, the blinking) and
// answers the commands and clicks; what it reads of the history is CHistoryGraphData's, where
// the parts go is LayOutHistoryGraph's (history_graph_layout.h) and the drawing is
// PaintHistoryGraph's (history_graph_paint.h).

#include "plotting/text/chemical_sort_font_scroll_view.h"
#include "plotting/widgets/color_ref.h"
#include "views/history/history_graph_data.h"
#include "views/history/history_graph_layout.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CConcentrationHistory;
class CDataTipWindow;
class QComboBox;
class QPaintDevice;
class QTimer;

// Over 60 members: the history graph's window keeps the user's choices (window of frames, zoom,
// blinking), the weather tip and the history menu's commands together, with the getters the tool
// bar and tests read them by; they share the one sorted chemical list.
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
    static constexpr double kMinimumSpan = kHistoryMinimumSpan;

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
    bool IsLastPageShown() const { return m_firstFrame + m_framesPerWindow >= LastHistoryFrame(); }
    // The history's last frame (a live run's history keeps its last frames only: its first moves on).
    int LastHistoryFrame() const { return m_historyFirst + m_frameCount - 1; }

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
    void CopyChemicalColors();
    void Repaint();
    // Asks for a paint of what the graph's layout changed since the screen's.
    void RepaintChanges();
    // Lays the graph out for that device and fonts without painting it: the frames shown, the
    // value range, the plot and the labels under it (and keeps the window's and the axis's
    // choices and the plot's place, which commands and clicks read).
    CHistoryGraphLayout LayOut(const QFont& horizontal, const QFont& vertical, QPaintDevice* device, int margin,
                               bool printing);
    // The range of the displayed chemicals over the frames shown, in the view's units: the value
    // axis follows it unless zoomed.
    void FindValueRange(CConcentrationHistory& history, const std::vector<std::string>& displayed);
    void ShowWeather(int frame, const QPoint& globalPoint);
    // Whether a legend name in that colour stands on a dark band (answered once per colour: the
    // legend is drawn at every frame).
    bool NeedsBand(const QColor& color);

    int m_valueAxisMode = 0;
    std::vector<COLORREF> m_chemicalColors;
    double m_top = 5.0;
    int m_framesPerWindow = kDefaultFramesPerWindow;
    int m_frameCount = 0;
    int m_historyFirst = 1;
    int m_firstFrame = 1;
    int m_lastFrame = kDefaultFramesPerWindow;
    bool m_showBdlAsZero = true;
    bool m_verticallyZoomed = false;
    bool m_horizontallyPositioned = false;
    QFont m_verticalScreenFont;
    QFont m_verticalPrinterFont;
    QFont m_horizontalPrinterFont;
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
    std::string m_blinkingChemical;
    bool m_blinkPhase = false;
    QTimer* m_blinkTimer = nullptr;
    std::vector<QRect> m_legendNameRects;
    QString m_weatherValues;
    CHistoryGraphData m_data;
    CHistoryGraphMeasures m_measures;
    std::vector<std::pair<QRgb, bool>> m_legendBands;
    std::optional<CHistoryGraphLayout> m_screenLayout;
    CHistoryGraphPaintedAreas m_painted;
    // A paint of part of the graph was asked for since the last paint.
    bool m_partialPaintAsked = false;
};
