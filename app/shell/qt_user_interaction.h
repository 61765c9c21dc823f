#pragma once
// The real interaction service of the program: message boxes with the caption "Sorvane",
// status texts in the main frame's message pane, repainted at once (at most once a screen
// frame: a text that follows sooner is painted with the next pass of the event loop), and
// pumping of waiting events for long work (at most one pass a screen frame).
//
// Unattended (SORVANE_UNATTENDED=1 in the environment): no box is shown. Each box's text and
// the answer taken (OK, or No, or Cancel, as nobody is there to choose) go to the status log
// and standard error, and the call returns at once, so that a box raised at night never holds
// the station. While the program closes on a termination signal every box is answered the
// same way at once, questions with Yes (close the running documents, keep their data).

#include "app/shell/main_frame_status_bar.h"
#include "platform/screen_pace.h"
#include "platform/user_interaction.h"

#include <QPointer>

class QWidget;

class CQtUserInteraction : public IUserInteraction {
public:
    CQtUserInteraction();
    void SetStatusText(const std::string& text) override;
    void SetOutcomeText(const std::string& text) override;
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption = {}) override;
    void PlaySound(const std::string& eventName) override;
    void PumpMessages() override;

    // The bar whose message pane shows status texts (none until the main frame exists).
    void SetStatusBar(CMainFrameStatusBar* bar) { m_statusBar = bar; }

    // True when SORVANE_UNATTENDED is "1" (read when the object is made).
    bool IsUnattended() const { return m_unattended; }
    void SetUnattended(bool on) { m_unattended = on; }
    // While set, boxes are answered at once: Yes for questions, OK otherwise (closing on a signal).
    void SetClosingOnSignal(bool on) { m_closingOnSignal = on; }
    bool IsClosingOnSignal() const { return m_closingOnSignal; }

    // The line an answered-at-once box leaves in the status log.
    static std::string FormatAnsweredBox(const std::string& text, const std::string& caption, MessageAnswer answer);

    // The window a box belongs to: the modal dialog the user works in, else the active window,
    // else `fallback` (the main window). A box with that parent stays above it under a window
    // manager, instead of coming up behind a maximised main window. The splash screen, which
    // closes itself on a timer, never owns one.
    static QWidget* WindowForBox(QWidget* fallback);
    // The main window: the boxes' parent when no window of the program is active.
    QWidget* MainWindow() const;

private:
    MessageAnswer AnswerAtOnce(const std::string& text, const std::string& caption, MessageAnswer answer);

    bool m_unattended = false;
    bool m_closingOnSignal = false;
    QPointer<CMainFrameStatusBar> m_statusBar;
    CScreenPace m_pumpPace;
};
