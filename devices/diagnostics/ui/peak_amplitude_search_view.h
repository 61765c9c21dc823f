#pragma once
// The "FTIR Peak Amplitude Search" window: the search grid of the document shaded from white
// (at or below the low threshold) to red (the largest amplitude), the search criteria and the
// position of the largest amplitude above it, and the selected cell's azimuth, elevation and
// amplitude in the frame's status bar. The frame's tool bar holds the low-threshold slider and
// the switch between the automatic (mean - standard deviation) and the manual threshold.

#include "devices/diagnostics/peak_amplitude_search.h"
#include "plotting/text/font_scroll_view.h"

#include <QRect>
#include <QStatusBar>
#include <QToolBar>

class QLabel;
class QSlider;
class QAction;

class CFtirPeakAmplitudeSearchStatusBar : public QStatusBar {
    Q_OBJECT
public:
    enum Pane { kAzimuthPane = 32927, kElevationPane = 32928, kAmplitudePane = 32929 };
    explicit CFtirPeakAmplitudeSearchStatusBar(QWidget* parent = nullptr);
    // "Azimuth: %.3f", "Elevation: %.3f", "Amplitude: %.2f"; updateNow repaints at once.
    void SetAzimuth(float value, bool updateNow);
    void SetElevation(float value, bool updateNow);
    void SetAmplitude(float value, bool updateNow);
    void Clear();
    QString GetPaneText(int pane) const;

private:
    QLabel* Pane(int pane) const;
    QLabel* m_panes[3] = {};
};

class CFtirPeakAmplitudeSearchToolBar : public QToolBar {
    Q_OBJECT
public:
    enum Command { kThresholdSlider = 32932, kManualThreshold = 32933 };
    explicit CFtirPeakAmplitudeSearchToolBar(QWidget* parent = nullptr);
    QSlider* GetSlider() const { return m_slider; }
    QAction* GetManualAction() const { return m_manual; }

private:
    QSlider* m_slider = nullptr;
    QAction* m_manual = nullptr;
};

class CFtirPeakAmplitudeSearchView : public CFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kViewName = "FTIR Peak Amplitude Search";
    static constexpr const char* kNoDataText = "No FTIR peak amplitude search data available";
    static constexpr int kAutoscrollTimerId = 34;
    static constexpr int kAutoscrollMs = 75;

    explicit CFtirPeakAmplitudeSearchView(QWidget* parent = nullptr);
    ~CFtirPeakAmplitudeSearchView() override;

    CLogFont GetDefaultLogFont() const override;
    void DrawView(QPainter& painter) override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;

    // The document's search; none without a data document.
    CFtirPeakAmplitudeSearchData* GetSearch() const;
    // Stores the selection; inside the grid the status bar shows the cell, outside it is empty.
    void SelectCell(int row, int column);
    // The slider moved (not at its end-track): the manual threshold at min(position / 100, 0.9999).
    void OnThresholdSlider(int position);
    // Command 32933: the automatic threshold on or off.
    void ToggleAutomaticThreshold();

    bool IsAutomaticThreshold() const { return m_automatic; }
    float GetThresholdFraction() const { return m_thresholdFraction; }
    int GetSelectedRow() const { return m_selectedRow; }
    int GetSelectedColumn() const { return m_selectedColumn; }
    QRect GetGridFrame() const { return m_gridFrame; }
    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    // The cell's colour as the last screen drawing painted it.
    QColor CellColor(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CFtirPeakAmplitudeSearchStatusBar* StatusBar() const;
    CFtirPeakAmplitudeSearchToolBar* ToolBar() const;
    void HandleMove(const QPoint& viewportPoint);
    void KillAutoscroll();
    QRect CellRect(int row, int column) const;

    float m_thresholdFraction = 0.0f;
    bool m_automatic = true;
    QRect m_gridFrame;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_selectedRow = -1;
    int m_selectedColumn = -1;
    int m_autoscrollTimer = 0;
    bool m_captured = false;
    float m_low = 0.0f;
    float m_range = 0.0f;
};

// Registers the view's tool bar and status bar for its frames.
void RegisterPeakAmplitudeSearchBars();
