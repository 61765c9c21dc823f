/*
 * Edits and stores two settings, the launch flag and the server path, which pass through three
 * places: the widgets, the page's members and the configuration's members. OnKillActive checks the
 * widgets and copies them into the page; EndConfiguration copies the page into the configuration
 * and the machine profile. A value that has not passed the first step is not seen by the second,
 * so the page must have agreed before EndConfiguration is called with OK.
 */
#include "devices/ui/ftir_configuration_page.h"

#include "core/util/program_path.h"
#include "core/util/string_printf.h"
#include "devices/dispatch/ftir_device_dispatch.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Equal to QDialog::Accepted, so the result of a dialog's exec() can be passed to EndConfiguration
// as it is.
constexpr int kIdOk = 1;
} // namespace

// --- the page ----------------------------------------------------------------------------------

CFtirEcotConfigurationDialog::CFtirEcotConfigurationDialog(CFtirDeviceDispatch* ftir, bool launch,
                                                           const std::string& path, QWidget* parent)
    : CDevicePropertyPage("FTIR", kHelpContext, parent), m_pFtir(ftir), m_bLaunch(launch), m_strPath(path)
{
    // The cast is unchecked: the base constructor must already have installed a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    m_launch = new QCheckBox("Launch the FTP server when connecting to the FTIR", this); // 1117
    m_launch->setChecked(launch);
    column->addWidget(m_launch);
    column->addWidget(new QLabel("Path name of the FTP server executable file:", this));
    auto* row = new QHBoxLayout;
    m_path = new QLineEdit(QString::fromStdString(path), this); // 1118
    auto* browse = new QPushButton("...", this);                // 1119
    row->addWidget(m_path);
    row->addWidget(browse);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* fixed = new QPushButton("Fixed Configuration...", this); // 1116
    auto* reset = new QPushButton("Set To Default", this);         // 1120
    buttons->addWidget(fixed);
    buttons->addWidget(reset);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(fixed, &QPushButton::clicked, this, [this] { OnFixedConfiguration(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnSetToDefault(); });
}

bool CFtirEcotConfigurationDialog::OnKillActive()
{
    // Read into locals first, so a refusal leaves the last accepted values in the members.
    const bool launch = m_launch->isChecked();
    const std::string path = m_path->text().toStdString();
    // The path matters only when the program is to be started: the default names a program
    // that a station without it never has.
    if (launch) {
        std::string refusal;
        if (path.empty())
            refusal = "You must specify a path name for the FTP server executable  file.";
        else if (!QFileInfo::exists(QString::fromStdString(path)))
            refusal = "The specified FTP server executable file (" + path + ") does not exist.";
        if (!refusal.empty()) {
            ShowMessage(refusal);
            m_path->setFocus();
            return false;
        }
    }
    m_bLaunch = launch;
    m_strPath = path;
    return true;
}

void CFtirEcotConfigurationDialog::OnFixedConfiguration()
{
    if (!m_pFtir) {
        ShowMessage("Error attaching to the FTIR server");
        return;
    }
    const CDeviceAnswer<CFtirServerVersion> version = m_pFtir->ReadVersion(true);
    // The wavenumber is asked for only once the version has been read; otherwise an empty answer
    // stands in and the server gets no second request.
    const CDeviceAnswer<double> wavenumber = version.Failed() ? CDeviceAnswer<double>{} : m_pFtir->ReadLaserWavenumber();
    // Picks the first failure: the version's if that read failed, else the wavenumber's, which
    // tests false when both reads succeeded.
    if (const auto& failure = version.Failed() ? version.failure : wavenumber.failure) {
        ShowMessage(std::string("Error attaching to the FTIR server\n\n") + failure->what());
        return;
    }
    ShowMessage(StringPrintf("FTIR configuration:\n\nFTIR server version = %d.%d.%d\nLaser wavenumber = %.2f\n",
                             version.value.major, version.value.minor, version.value.revision, wavenumber.value),
                MessageIcon::Information);
}

void CFtirEcotConfigurationDialog::OnBrowse()
{
    const QString current = m_path->text();
    // Starts in the folder of the path now in the edit; a relative path is resolved against the
    // working directory.
    QFileDialog dialog(this, "FTP Server Executable File", QFileInfo(current).absolutePath(), "All files (*)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.selectFile(current);
    // Cancelling leaves the edit as it was. A chosen file changes only the edit and is checked
    // later by OnKillActive.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_path->setText(dialog.selectedFiles().first());
}

void CFtirEcotConfigurationDialog::OnSetToDefault()
{
    // The launch box keeps its state, and the members change only when the page is next left or
    // accepted.
    m_path->setText(QString::fromStdString(CFtirEcotConfiguration::GetDefaultPath()));
}

// --- the configuration -------------------------------------------------------------------------

// The usual TFTP server of a Linux machine. The FTIR server of this station needs none, so a
// station that has not chosen one launches nothing.
std::string CFtirEcotConfiguration::GetDefaultPath() { return "/usr/sbin/in.tftpd"; }

// With nothing stored the flag reads 0, so no launch; a stored value other than 0 counts as true.
// These initializers override the header's default of true.
CFtirEcotConfiguration::CFtirEcotConfiguration()
    : m_bLaunch(GetMachineProfileInt(kSection, "LaunchFtpServer", 0) != 0),
      m_strPath(GetMachineProfileString(kSection, "FtpServerExecutableFilePathName", GetDefaultPath()))
{
}

CFtirEcotConfiguration::~CFtirEcotConfiguration() = default;

CFtirEcotConfigurationDialog* CFtirEcotConfiguration::CreateConfigurationPage(CFtirDeviceDispatch* ftir)
{
    // Assigning deletes an earlier page, so a pointer returned by a previous call dangles from
    // here on.
    m_page = std::make_unique<CFtirEcotConfigurationDialog>(ftir, m_bLaunch, m_strPath);
    return m_page.get();
}

void CFtirEcotConfiguration::EndConfiguration(int result)
{
    // Cancel can follow an accepted tab change: the page's members then hold new values, which are
    // dropped here while the configuration keeps its old ones.
    if (result == kIdOk && m_page) {
        m_bLaunch = m_page->GetLaunch();
        m_strPath = m_page->GetPath();
        // If the first write fails, the second is not tried. Either failure is only logged, and
        // the new values stay in force in memory.
        if (!WriteMachineProfileInt(kSection, "LaunchFtpServer", m_bLaunch ? 1 : 0) ||
            !WriteMachineProfileString(kSection, "FtpServerExecutableFilePathName", m_strPath))
            WriteStatusLog("The FTIR configuration could not be written");
    }
    // A sheet showing this page must have released it by now, because its ReleasePages would
    // otherwise use a deleted page.
    m_page.reset();
}
