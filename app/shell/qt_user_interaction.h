#pragma once
// The real interaction service of the program: message boxes with the caption "Sorvane",
// status texts in the main frame's message pane, repainted at once, and pumping of waiting
// events for long work.

#include "app/shell/main_frame_status_bar.h"
#include "platform/user_interaction.h"

#include <QPointer>

class QWidget;

class CQtUserInteraction : public IUserInteraction {
public:
    void SetStatusText(const std::string& text) override;
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption = {}) override;
    void PlaySound(const std::string& eventName) override;
    void PumpMessages() override;

    // The bar whose message pane shows status texts (none until the main frame exists).
    void SetStatusBar(CMainFrameStatusBar* bar) { m_statusBar = bar; }

private:
    QPointer<CMainFrameStatusBar> m_statusBar;
};
