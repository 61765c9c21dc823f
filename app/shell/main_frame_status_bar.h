#pragma once
// The status bar at the bottom of the main window: the idle text and menu prompts, the
// program's status messages, and the three device indicators "LN2", "POS" and "WTHR" painted
// in the state colour of the liquid-nitrogen controller, the positioner and the weather
// station. Resting the mouse on a shown indicator shows the device's status lines.

#include "devices/site/hardware_state.h"

#include "platform/screen_pace.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <chrono>
#include <optional>

class CRemoteViewCollection;
class CDeviceIndicatorPane;
class CMessagePane;
class CPromptPane;

// Where the bar takes the machines it shows from (the main frame).
class IStatusBarMachineSource {
public:
    virtual ~IStatusBarMachineSource() = default;
    virtual CHardwareState& GetCurrentMachineState() = 0;
    virtual const CRemoteViewCollection& GetRemoteViewCollection() const = 0;
};

class CMainFrameStatusBar : public QStatusBar {
    Q_OBJECT
public:

    explicit CMainFrameStatusBar(QWidget* parent = nullptr);
    ~CMainFrameStatusBar() override;

    // Builds the five panes; false without a parent or a machine source.
    bool Create(QWidget* parent, IStatusBarMachineSource* source);

    static int GetIndicatorId(int kind);
    static int GetDeviceKind(int indicatorId);
    bool IsDeviceIndicatorShown(int kind) const;
    QRgb GetDeviceIndicatorColor(int kind) const;
    // Repaints the indicator when its colour changed since it was last painted.
    void RefreshDeviceIndicator(int kind);

    // Pane 0: idle text and menu prompts. A text longer than the pane is shown cut with an
    // ellipsis and whole in the pane's tip; it never widens the bar or the window.
    void SetPromptText(const QString& text);
    QString PromptText() const;
    QString ShownPromptText() const;
    QString PromptTip() const;
    // Pane 1: status messages, shown at once even inside long work (a text that follows the
    // last one shown within a screen frame waits for the next pass of the event loop). The
    // text already shown is not set or painted again. A text wider than the pane is shown cut
    // with an ellipsis and whole in the pane's tip.
    void SetMessageText(const QString& text);
    // A message that reports what a command did: shown at once and held for the outcome hold,
    // so that routine progress given meanwhile does not replace it before it can be read; the
    // last routine text given during the hold shows when it ends. Another outcome takes its
    // place at once, with a hold of its own.
    void SetOutcomeText(const QString& text);
    void SetOutcomeHold(std::chrono::milliseconds hold) { m_outcomeHold = hold; }
    bool IsOutcomeHeld() const;
    // The whole text of the pane, what it shows of it, and its tip (empty when shown whole).
    QString MessageText() const;
    QString ShownMessageText() const;
    QString MessageTip() const;
    void SetMessagePaneWidth(int width);
    int MessagePaneWidth() const;
    // The message pane keeps its height while its texts take the same (a new text then lays
    // nothing out again).
    bool IsMessagePaneHeightKept() const;

    // The indicator pane of a device kind, in the bar's coordinates.
    QRect IndicatorRect(int kind) const;
    QString IndicatorText(int kind) const;
    QRgb DrawnColor(int kind) const { return m_drawnColors[kind]; }
    // How often an indicator change asked for a repaint (the bar counts them for its tests).
    int RepaintRequests() const { return m_repaintRequests; }
    bool IsTipShown() const { return m_bCapturing; }
    QString TipText() const { return m_tipText; }

    // Closes a shown tip (a menu or dialog takes over the mouse).
    void CancelTip() { CloseTip(); }

    // Paints one indicator pane (called by the pane's paint event).
    void DrawItem(int kind, QPainter& painter, const QRect& rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void HandleMouseMove(const QPoint& barPoint);
    void CloseTip();
    QString BuildTipText(int kind) const;
    const CDevice* CurrentDevice(int kind) const;

    IStatusBarMachineSource* m_source = nullptr;
    CPromptPane* m_promptPane = nullptr;
    CMessagePane* m_messagePane = nullptr;
    CScreenPace m_messagePace;
    void PutMessage(const QString& text);
    void EndOutcomeHold();
    static constexpr std::chrono::milliseconds kOutcomeHold{6000};
    std::chrono::milliseconds m_outcomeHold = kOutcomeHold;
    QTimer* m_outcomeTimer = nullptr;
    // The routine text given while an outcome is held, shown when the hold ends.
    std::optional<QString> m_afterOutcome;
    CDeviceIndicatorPane* m_indicators[3] = {};
    QRect m_tipRect;
    bool m_bCapturing = false;
    QString m_tipText;
    QRgb m_drawnColors[3] = {0, 0, 0};
    int m_repaintRequests = 0;
};
