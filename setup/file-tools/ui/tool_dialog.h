#pragma once
// What the three tool dialogs share: while a run is busy "Create" reads "Stop" and only asks
// the run to stop, and "Close", Escape and the window's close button are refused. The run's
// callback drives the main frame's progress bar and pumps the user interface.

#include "core/util/toolbar_progress_meter_callback.h"
#include "processing/file-tools/tool_checks.h"

#include <QDialog>

#include <map>

class QPushButton;

class CToolDialog : public QDialog {
    Q_OBJECT
public:
    // progress: where a run shows its bar and lets events through (null: nowhere).
    explicit CToolDialog(QWidget* parent = nullptr, const CProgressDisplay* progress = nullptr);

    bool IsBusy() const { return m_busy; }
    QPushButton* CreateButton() const { return m_create; }
    QPushButton* CloseButton() const { return m_close; }
    CToolBarProgressMeterCallback& Callback() { return m_callback; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Adds Create, Close and Help in a row at the bottom of the given layout.
    QLayout* MakeButtonRow(unsigned helpTopic);
    // Create while idle.
    virtual void OnCreate() = 0;
    // Busy on: "Stop", "Close" disabled, the progress bar with the caption.
    void BeginRun(const char* caption);
    void EndRun();
    // Focus on the widget a failed check names (an edit box gets its text selected).
    void FocusOn(EToolFocus focus);
    std::map<EToolFocus, QWidget*> m_focusTargets;

private:
    bool m_busy = false;
    QPushButton* m_create = nullptr;
    QPushButton* m_close = nullptr;
    CToolBarProgressMeterCallback m_callback;
};
