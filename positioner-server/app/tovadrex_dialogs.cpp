/*
 * Builds the position, command and about dialogs, and supplies the version strings that the about
 * dialog shows. In the position dialog, OK leads through accept() and Validate() to ReadField(),
 * which either stores a checked number or reports the problem and keeps the dialog open. The
 * command dialog limits only the length of its text.
 */
#include "positioner-server/app/tovadrex_dialogs.h"

#include "platform/user_interaction.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QString GetVersionInfoString(int key)
{
    static const char* const kValues[] = {
        "Halvern", "Tovadrex Positioner Server", "4.0.1.1", "Tovadrex",
        "Copyright (C) Halvern", "tovadrex", "Tovadrex", "4.0.1.1",
    };
    // The bound must follow the table: key 7 is the last entry, and 8 or -1 gives "Error".
    if (key < 0 || key > 7) return "Error";
    return kValues[key];
}

CPositionDialog::CPositionDialog(float azimuth, float elevation, QWidget* parent)
    : QDialog(parent), m_azimuth(azimuth), m_elevation(elevation)
{
    setWindowTitle("Position Dialog");
    // Seven significant digits hide the float's rounding: 12.3f widens to about 12.3000002 but is
    // shown as 12.3.
    m_azimuthEdit = new QLineEdit(QString::number(static_cast<double>(azimuth), 'g', 7), this);
    m_elevationEdit = new QLineEdit(QString::number(static_cast<double>(elevation), 'g', 7), this);
    auto* form = new QFormLayout;
    form->addRow("Azimuth:", m_azimuthEdit);
    form->addRow("Elevation:", m_elevationEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Writes `out` only on success; on failure the field gets the focus with its text selected, ready
// for retyping.
bool CPositionDialog::ReadField(QLineEdit* edit, double low, double high, float& out)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    if (!ok) {
        ShowMessage("Please enter a number.");
    } else if (!(value >= low && value <= high)) {
        ShowMessage(QString("Please enter a number between %1 and %2.").arg(low).arg(high).toStdString());
        ok = false;
    }
    if (!ok) {
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool CPositionDialog::Validate()
{
    // The && stops at the first bad field, so one attempt shows one message. A good azimuth is
    // stored even if the elevation then fails.
    return ReadField(m_azimuthEdit, -180.0, 180.0, m_azimuth) && ReadField(m_elevationEdit, -30.0, 30.0, m_elevation);
}

void CPositionDialog::accept()
{
    // QDialog::accept is virtual, so the OK button's connection lands here, and the dialog closes
    // only when both fields pass.
    if (Validate()) QDialog::accept();
}

CCommandStringDialog::CCommandStringDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Positioner Command");
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(kMaxLength);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Command:", this));
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

QString CCommandStringDialog::Command() const
{
    // The text is returned as typed, blanks included, unlike the trimmed number fields.
    return m_edit->text();
}

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Tovadrex");
    m_version = new QLabel("?.?", this);
    m_version->setObjectName("version");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel("Sorvane Positioner Server  version", this));
    line->addWidget(m_version);
    layout->addLayout(line);
    layout->addWidget(new QLabel(GetVersionInfoString(4), this));
    layout->addWidget(buttons);
    m_version->setText(GetVersionInfoString(7));
}

QString CAboutDialog::VersionText() const
{
    return m_version->text();
}
