#pragma once
// The main frame's tool bar. It hosts at most one progress window, placed right of its last
// button, for long operations. Its owner shows the progress of long work on it (the program's
// CUiServices' progress display, which the progress objects of the data code are handed) and
// takes it out again before it goes.

#include "core/util/progress_display.h"
#include "plotting/widgets/color_ref.h"
#include "platform/screen_pace.h"

#include <QString>
#include <QToolBar>

#include <memory>
#include <optional>

class CProgressWindow;

class CProgressToolBar : public QToolBar, public IProgressToolBar {
    Q_OBJECT
public:
    static constexpr int kToolBarId = 0xE800;
    static constexpr int kResourceId = 128;

    explicit CProgressToolBar(QWidget* parent = nullptr);
    ~CProgressToolBar() override;

    // Shows a progress window right of the last button; false while one is active (the shown
    // one stays as it is).
    bool StartProgress(const std::string& caption, unsigned maximum, COLORREF barColor,
                       COLORREF backgroundColor) override;
    // A change of the bar's picture is painted by the next pass of the event loop; work that
    // keeps the loop from passing for a screen frame gets it painted at its next step (at most
    // once a screen frame). False when no progress window is active.
    bool SetProgress(float position) override;
    bool OffsetProgress(float delta) override;
    // The window's position, 0 without one.
    float GetProgress() const override;
    void EndProgress() override;

    bool IsActive() const { return m_active; }
    // The active progress's window, null between progresses.
    CProgressWindow* GetProgressWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint ProgressWindowPosition() const;
    void RepaintWhenDue();

    std::unique_ptr<CProgressWindow> m_window;
    // Since when a change of the window waits for its paint (none: all is painted).
    std::optional<CScreenPace::Clock::time_point> m_unpaintedSince;
    int m_x = 550;
    int m_y = 2;
    bool m_active = false;
};
