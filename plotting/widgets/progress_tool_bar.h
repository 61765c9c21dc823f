#pragma once
// The main frame's tool bar. It hosts at most one progress window, placed right of its last
// button, for long operations; the progress meter controller finds it through the progress
// display interface.

#include "plotting/widgets/color_ref.h"

#include <QString>
#include <QToolBar>

#include <memory>

class CProgressWindow;

class CProgressToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kToolBarId = 0xE800;
    static constexpr int kResourceId = 128;

    explicit CProgressToolBar(QWidget* parent = nullptr);
    ~CProgressToolBar() override;

    // Shows a progress window right of the last button; nullptr while one is active (the shown
    // one stays as it is).
    CProgressWindow* StartProgress(const QString& caption, unsigned maximum, COLORREF barColor,
                                   COLORREF backgroundColor);
    // Both repaint at once; false when no progress window is active.
    bool SetProgress(float position);
    bool OffsetProgress(float delta);
    // The window's position, 0 without one.
    float GetProgress() const;
    void EndProgress();

    bool IsActive() const { return m_active; }
    CProgressWindow* GetProgressWindow() const { return m_window.get(); }

private:
    QPoint ProgressWindowPosition() const;

    std::unique_ptr<CProgressWindow> m_window;
    int m_x = 550;
    int m_y = 2;
    bool m_active = false;
};
