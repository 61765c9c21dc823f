/*
 * Lets the user pick one of three starts (none, before login, after login) and edit the macro and
 * working directory that go with it. The constructor fills the controls from the values it is
 * given, the radio buttons drive UpdateEnabling, and the browse slots change only the text of
 * their own field. The public members keep the opening values until accept has checked the input
 * and copied it into them. Nothing is installed or written here: the caller reads the members
 * after OK and acts on them.
 */
#include "app/shell/automatic_start_dialog.h"

#include "app/shell/browse_for_folder_dialog.h"
#include "plotting/widgets/help_topic.h"
#include "platform/user_interaction.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// One trailing '/' is dropped before the lookup, so "/data/" is tested as "/data", while "/" has
// size 1 and stays whole. An empty path gives false, which is why accept asks only about fields
// that are filled in.
bool PathExists(const std::string& path)
{
    std::string p = path;
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return !p.empty() && QFileInfo::exists(QString::fromStdString(p));
}
} // namespace

CAutomaticStartDialog::CAutomaticStartDialog(bool beforeLogin, bool afterLogin,
                                             const std::string& macroFile,
                                             const std::string& workingDirectory, QWidget* parent)
    : QDialog(parent), m_bBeforeLogin(beforeLogin), m_bAfterLogin(afterLogin),
      m_strMacroFile(macroFile), m_strWorkingDirectory(workingDirectory)
{
    // Comes before the edit fields are made, because the directory field takes its first text from
    // this member.
    if (m_strWorkingDirectory.size() > 1 && m_strWorkingDirectory.back() == '/')
        m_strWorkingDirectory.pop_back();

    setWindowTitle(tr("Automatic Start"));
    // The three buttons share this group as parent, which makes Qt treat them as one exclusive
    // set: checking one unchecks the others.
    auto* group = new QGroupBox(tr("When the computer starts"), this);
    m_dontStart = new QRadioButton(tr("Don't start Sorvane"), group);
    m_dontStart->setObjectName("DontStart");
    m_beforeLogin = new QRadioButton(tr("Start Sorvane before login"), group);
    m_beforeLogin->setObjectName("StartBeforeLogin");
    m_beforeLogin->setToolTip(tr("Installs a systemd service that runs the station from boot, unattended and "
                                 "without a window; its messages go to its status log and the journal."));
    m_afterLogin = new QRadioButton(tr("Start Sorvane after login"), group);
    m_afterLogin->setObjectName("StartAfterLogin");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_dontStart);
    groupLayout->addWidget(m_beforeLogin);
    groupLayout->addWidget(m_afterLogin);

    auto* macroLabel = new QLabel(tr("Macro file to run when starting automatically:"), this);
    m_macroEdit = new QLineEdit(QString::fromStdString(m_strMacroFile), this);
    m_macroEdit->setObjectName("MacroFile");
    m_macroEdit->setMaxLength(4096);
    auto* macroBrowse = new QPushButton(tr("Browse..."), this);
    auto* directoryLabel = new QLabel(tr("Working directory when starting automatically:"), this);
    m_directoryEdit = new QLineEdit(QString::fromStdString(m_strWorkingDirectory), this);
    m_directoryEdit->setObjectName("WorkingDirectory");
    m_directoryEdit->setMaxLength(4096);
    auto* directoryBrowse = new QPushButton(tr("Browse..."), this);
    // Labels and browse buttons are listed with the fields so that they grey out together. The
    // copy writes one pointer per element, so this array and m_startControls must keep the same
    // size.
    QWidget* controls[6] = {macroLabel, m_macroEdit, macroBrowse, directoryLabel, m_directoryEdit, directoryBrowse};
    std::copy(std::begin(controls), std::end(controls), m_startControls);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // Goes to the override below, so OK closes the dialog only once the input has passed its
    // checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAutomaticStartDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, 212); });
    connect(macroBrowse, &QPushButton::clicked, this, &CAutomaticStartDialog::BrowseMacro);
    connect(directoryBrowse, &QPushButton::clicked, this, &CAutomaticStartDialog::BrowseDirectory);
    // A change of choice fires toggled twice, for the button going off and the one going on.
    // UpdateEnabling reads the buttons afresh each time, so the last call leaves the right state.
    for (auto* radio : {m_dontStart, m_beforeLogin, m_afterLogin})
        connect(radio, &QRadioButton::toggled, this, &CAutomaticStartDialog::UpdateEnabling);

    auto* layout = new QGridLayout(this);
    layout->addWidget(group, 0, 0, 1, 2);
    layout->addWidget(macroLabel, 1, 0, 1, 2);
    layout->addWidget(m_macroEdit, 2, 0);
    layout->addWidget(macroBrowse, 2, 1);
    layout->addWidget(directoryLabel, 3, 0, 1, 2);
    layout->addWidget(m_directoryEdit, 4, 0);
    layout->addWidget(directoryBrowse, 4, 1);
    layout->addWidget(buttons, 5, 0, 1, 2);
    m_macroEdit->setMinimumWidth(360);

    // If both flags are set, before login wins, the same precedence as in ApplyAutomaticStart.
    if (m_bBeforeLogin) m_beforeLogin->setChecked(true);
    else if (m_bAfterLogin) m_afterLogin->setChecked(true);
    else m_dontStart->setChecked(true);
    UpdateEnabling();
}

// Disabled fields keep their text, so it is still there when the user switches back to a start,
// and accept stores it even with "Don't start" chosen.
void CAutomaticStartDialog::UpdateEnabling()
{
    const bool starting = m_beforeLogin->isChecked() || m_afterLogin->isChecked();
    for (QWidget* control : m_startControls) control->setEnabled(starting);
}

void CAutomaticStartDialog::BrowseMacro()
{
    const QString current = m_macroEdit->text();
    const QString folder = QFileInfo(current).path();
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Macro"), current.isEmpty() ? folder : current,
                                                        tr("Macro (*.mac)"));
    // A cancelled file dialog returns an empty string, and the field then keeps what it had.
    if (!chosen.isEmpty()) m_macroEdit->setText(chosen);
}

void CAutomaticStartDialog::BrowseDirectory()
{
    CBrowseForFolderDialog browser("Startup Working Directory", m_directoryEdit->text().toStdString());
    if (browser.DoModal(this) == CBrowseForFolderDialog::kChosen)
        m_directoryEdit->setText(QString::fromStdString(browser.GetFolder()));
}

void CAutomaticStartDialog::accept()
{
    const bool beforeLogin = m_beforeLogin->isChecked();
    const bool afterLogin = m_afterLogin->isChecked();
    const std::string macro = m_macroEdit->text().trimmed().toStdString();
    const std::string directory = m_directoryEdit->text().trimmed().toStdString();
    const bool starting = beforeLogin || afterLogin;
    // Paths are checked only when a start is chosen, and an empty field is allowed. Returning
    // without calling the base class keeps the dialog open, with the wrong text selected for
    // retyping.
    if (starting && !macro.empty() && !PathExists(macro)) {
        ShowMessage("File \"" + macro + "\" does not exist. Select an existing file.");
        m_macroEdit->setFocus();
        m_macroEdit->selectAll();
        return;
    }
    if (starting && !directory.empty() && !PathExists(directory)) {
        ShowMessage("Directory \"" + directory + "\" does not exist. Select an existing directory.");
        m_directoryEdit->setFocus();
        m_directoryEdit->selectAll();
        return;
    }
    // Reached only when both checks have passed, so a refused OK or a Cancel leaves the members
    // untouched. They are set before the base call, which ends the dialog and lets the caller read
    // them.
    m_bBeforeLogin = beforeLogin;
    m_bAfterLogin = afterLogin;
    m_strMacroFile = macro;
    m_strWorkingDirectory = directory;
    QDialog::accept();
}
