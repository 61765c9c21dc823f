/*
 * Loads two switches from the profile, passes the logging one on to the status reporting and lets
 * a modal dialog change both. The profile fills the members at construction, the members fill the
 * dialog's check boxes, and an accepted dialog hands its check marks to Set, which stores and
 * applies them. The dialog touches neither the profile nor the members, so a cancelled edit
 * changes nothing.
 */
#include "app/shell/diagnostics.h"

#include "plotting/widgets/help_topic.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kSection = "Diagnostics";
} // namespace

CDiagnostics::CDiagnostics()
{
    // With no entry in the profile the defaults 0 and 1 apply: raw scans are not saved, messages
    // are logged. A stored number other than 0 counts as on.
    m_bSaveDiscardedScans = GetProfileInt(kSection, "SaveDiscardedScans", 0) != 0;
    m_bLogStatusMessages = GetProfileInt(kSection, "LogStatusMessages", 1) != 0;
    SetLogStatusMessages(m_bLogStatusMessages);
}

void CDiagnostics::Set(bool saveDiscardedScans, bool logStatusMessages)
{
    m_bSaveDiscardedScans = saveDiscardedScans;
    m_bLogStatusMessages = logStatusMessages;
    WriteProfileInt(kSection, "SaveDiscardedScans", m_bSaveDiscardedScans ? 1 : 0);
    WriteProfileInt(kSection, "LogStatusMessages", m_bLogStatusMessages ? 1 : 0);
    SetLogStatusMessages(m_bLogStatusMessages);
}

// Asks the profile at the call and keeps no member, so Edit and Set neither show nor overwrite
// this entry.
bool CDiagnostics::LogsMemoryPool() { return GetProfileInt(kSection, "LogMemoryPool", 0) != 0; }

bool CDiagnostics::Edit(QWidget* parent)
{
    CDiagnosticsDialog dialog(m_bSaveDiscardedScans, m_bLogStatusMessages, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog has closed but still lives on the stack, so its check boxes can be read here.
    Set(dialog.SaveDiscardedScans(), dialog.LogStatusMessages());
    return true;
}

CDiagnosticsDialog::CDiagnosticsDialog(bool saveDiscardedScans, bool logStatusMessages, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Diagnostics"));
    m_saveDiscarded = new QCheckBox(tr("Save discarded FTIR raw scans to files."), this);
    m_saveDiscarded->setObjectName("SaveDiscardedScans");
    m_saveDiscarded->setChecked(saveDiscardedScans);
    m_logMessages = new QCheckBox(tr("Save status messages in the log file."), this);
    m_logMessages->setObjectName("LogStatusMessages");
    m_logMessages->setChecked(logStatusMessages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, 122); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_saveDiscarded);
    layout->addWidget(m_logMessages);
    layout->addWidget(buttons);
}

bool CDiagnosticsDialog::SaveDiscardedScans() const { return m_saveDiscarded->isChecked(); }
bool CDiagnosticsDialog::LogStatusMessages() const { return m_logMessages->isChecked(); }
