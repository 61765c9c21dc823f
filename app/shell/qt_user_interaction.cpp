#include "app/shell/qt_user_interaction.h"

#include "app/shell/main_frame_status_bar.h"
#include "app/shell/splash_window.h"

#include "setup/sound-configuration/bell_player.h"

#include "platform/journal_stream.h"
#include "platform/message_answers.h"
#include "platform/status_reporting.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdlib>
#include <cstring>
#include <iostream>

CQtUserInteraction::CQtUserInteraction()
{
    const char* unattended = std::getenv("SORVANE_UNATTENDED");
    m_unattended = unattended && std::strcmp(unattended, "1") == 0;
}

std::string CQtUserInteraction::FormatAnsweredBox(const std::string& text, const std::string& caption,
                                                  MessageAnswer answer)
{
    // One log line: the box's own line breaks become " / ".
    std::string line = "Message box";
    if (!caption.empty()) line += " \"" + caption + "\"";
    line += " answered " + std::string(MessageAnswerName(answer)) + " without waiting: ";
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') {
            while (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) ++i;
            if (i + 1 < text.size()) line += " / ";
        } else {
            line += text[i];
        }
    }
    return line;
}

MessageAnswer CQtUserInteraction::AnswerAtOnce(const std::string& text, const std::string& caption,
                                               MessageAnswer answer)
{
    const std::string line = FormatAnsweredBox(text, caption, answer);
    // Into the log whatever its switch says: the log is the only one who sees the box.
    IStatusLogSink* log = GetStatusLogSink();
    if (log) log->Write(line);
    // The log writes to the journal itself: told there once.
    if (!log || !StandardErrorIsJournal()) std::cerr << "sorvane: " << line << std::endl;
    return answer;
}

QWidget* CQtUserInteraction::WindowForBox(QWidget* fallback)
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window) window = QApplication::activeWindow();
    // The splash closes itself on its timer: a box it owned would go with it, unanswered.
    if (window && window == CMorvelLogo::Current()) window = nullptr;
    if (window && !window->isVisible()) window = nullptr;
    if (!window && fallback && fallback->isVisible()) window = fallback->window();
    return window;
}

QWidget* CQtUserInteraction::MainWindow() const { return m_statusBar ? m_statusBar->window() : nullptr; }

void CQtUserInteraction::SetStatusText(const std::string& text)
{
    if (m_statusBar) m_statusBar->SetMessageText(QString::fromStdString(text));
}

void CQtUserInteraction::SetOutcomeText(const std::string& text)
{
    if (m_statusBar) m_statusBar->SetOutcomeText(QString::fromStdString(text));
}

MessageAnswer CQtUserInteraction::ShowMessageBox(const std::string& text, MessageButtons buttons,
                                                 MessageIcon icon, const std::string& caption)
{
    if (m_closingOnSignal) {
        const bool question = buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel;
        return AnswerAtOnce(text, caption, question ? MessageAnswer::Yes : MessageAnswer::Ok);
    }
    if (m_unattended) return AnswerAtOnce(text, caption, CautiousAnswer(buttons));
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::Information: qtIcon = QMessageBox::Information; break;
    case MessageIcon::Exclamation: qtIcon = QMessageBox::Warning; break;
    case MessageIcon::Error: qtIcon = QMessageBox::Critical; break;
    case MessageIcon::Question: qtIcon = QMessageBox::Question; break;
    case MessageIcon::None: break;
    }
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (buttons) {
    case MessageButtons::Ok: break;
    case MessageButtons::OkCancel: qtButtons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo:
        qtButtons = QMessageBox::Yes | QMessageBox::No;
        defaultButton = QMessageBox::Yes;
        break;
    case MessageButtons::YesNoCancel:
        qtButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        defaultButton = QMessageBox::Yes;
        break;
    }
    QWidget* parent = WindowForBox(MainWindow());
    QPointer<QMessageBox> box =
        new QMessageBox(qtIcon, caption.empty() ? QStringLiteral("Sorvane") : QString::fromStdString(caption),
                        QString::fromStdString(text), qtButtons, parent);
    box->setDefaultButton(defaultButton);
    const int answer = box->exec();
    delete box.data();  // none when its owner went away meanwhile
    switch (answer) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return buttons == MessageButtons::OkCancel || buttons == MessageButtons::Ok
                        ? MessageAnswer::Ok
                        : MessageAnswer::Cancel;
    }
}

void CQtUserInteraction::PlaySound(const std::string& eventName)
{
    (void)eventName; // every alert sounds the desktop's bell
    // The alerts' thread calls this: the player kept alive takes the bell, else the toolkit's
    // beep sounds on the window thread.
    if (BellPlayer().Play()) return;
    QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void CQtUserInteraction::PumpMessages()
{
    // Computations pump between small steps; each pass paints what changed, and passes closer
    // together than the screen shows are paints nobody sees.
    if (!m_pumpPace.IsDue()) return;
    QCoreApplication::processEvents();
    m_pumpPace.Done();
}
