/*
 * Implements the run cycle shared by the tool dialogs. MakeButtonRow creates the buttons that
 * BeginRun and EndRun relabel and enable, so a derived dialog must call it before its first run.
 * m_busy decides what a click on Create does and whether the dialog may close.
 */
#include "setup/file-tools/ui/tool_dialog.h"

#include "plotting/widgets/help_topic.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

CToolDialog::CToolDialog(QWidget* parent, const CProgressDisplay* progress) : QDialog(parent), m_callback(progress) {}

QLayout* CToolDialog::MakeButtonRow(unsigned helpTopic)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_create = new QPushButton(QStringLiteral("Create"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    // Without this, Enter in an edit box could press one of these buttons.
    m_create->setAutoDefault(false);
    m_close->setAutoDefault(false);
    help->setAutoDefault(false);
    row->addWidget(m_create);
    row->addWidget(m_close);
    row->addWidget(help);
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (m_busy)
            m_callback.Cancel();
        else
            OnCreate();
    });
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [this, helpTopic] { ShowHelpTopic(this, helpTopic); });
    return row;
}

// Escape arrives here as well as the Close button, so one test covers both.
void CToolDialog::reject()
{
    if (!m_busy) QDialog::reject();
}

void CToolDialog::closeEvent(QCloseEvent* event)
{
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CToolDialog::BeginRun(const char* caption)
{
    m_busy = true;
    m_create->setText(QStringLiteral("Stop"));
    m_close->setEnabled(false);
    m_callback.BeginProgress(caption, 0x00FF0000);
}

void CToolDialog::EndRun()
{
    m_callback.EndProgress();
    // Drops a stop request left from this run before the next one begins.
    m_callback.ClearCancel();
    m_busy = false;
    m_create->setText(QStringLiteral("Create"));
    m_close->setEnabled(true);
}

void CToolDialog::FocusOn(EToolFocus focus)
{
    const auto it = m_focusTargets.find(focus);
    // A target that is not registered, or is null, leaves the focus alone.
    if (it == m_focusTargets.end() || !it->second) return;
    it->second->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(it->second)) edit->selectAll();
}
