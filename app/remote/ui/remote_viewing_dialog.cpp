/*
 * Builds the options dialog and carries its values between the public members and the controls.
 * Running it first copies the members into the controls. From then on clicks change the check box
 * and layout members at once, while the interval is taken over only when OK finds it in range.
 */
#include "app/remote/ui/remote_viewing_dialog.h"

#include "plotting/widgets/help_topic.h"
#include "platform/user_interaction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CRemoteViewingDialog::CRemoteViewingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Remote Viewing"));
    auto* resultsOnly = m_controls.Add(kUpdateResultsOnly, new QCheckBox(tr("Update results only"), this));
    auto* group = new QGroupBox(tr("Remote Hardware State Button Layout"), this);
    auto* horizontal = m_controls.Add(kHorizontal, new QRadioButton(tr("Horizontal"), group));
    auto* vertical = m_controls.Add(kVertical, new QRadioButton(tr("Vertical"), group));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(horizontal);
    groupLayout->addWidget(vertical);
    auto* interval = m_controls.Add(kInterval, new QLineEdit(this));
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(new QLabel(tr("Remote update interval:"), this));
    intervalRow->addWidget(interval);
    intervalRow->addWidget(new QLabel(tr("seconds"), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_controls.Add(1, buttons->button(QDialogButtonBox::Ok));
    m_controls.Add(2, buttons->button(QDialogButtonBox::Cancel));
    m_controls.Add(kHelp, buttons->button(QDialogButtonBox::Help));
    // OK goes through this class's accept, so a refused interval can keep the dialog open; Cancel
    // goes straight to the base class.
    connect(buttons, &QDialogButtonBox::accepted, this, &CRemoteViewingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpContext); });

    // The check box and the radio buttons set their members as they are clicked.
    connect(resultsOnly, &QCheckBox::clicked, this, [this] { m_bUpdateResultsOnly = !m_bUpdateResultsOnly; });
    // Unlike toggled, clicked is not emitted by setChecked, so filling the controls in exec leaves
    // the members alone.
    connect(horizontal, &QRadioButton::clicked, this, [this] { m_nButtonLayout = 0; });
    connect(vertical, &QRadioButton::clicked, this, [this] { m_nButtonLayout = 1; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(resultsOnly);
    layout->addWidget(group);
    layout->addLayout(intervalRow);
    layout->addWidget(buttons);
}

// Limits the seconds before multiplying, so the product cannot overflow: 0 gives 1000 ms, 30 gives
// 30000 and 500 gives 65000.
unsigned CRemoteViewingDialog::IntervalOfSeconds(unsigned seconds)
{
    if (seconds < 2) seconds = 1;
    if (seconds > 64) seconds = 65;
    return seconds * 1000;
}

int CRemoteViewingDialog::exec()
{
    // The click handler flips the member instead of reading the box, so the two must agree before
    // the dialog shows.
    m_controls.Get<QCheckBox>(kUpdateResultsOnly)->setChecked(m_bUpdateResultsOnly);
    auto* horizontal = m_controls.Get<QRadioButton>(kHorizontal);
    auto* vertical = m_controls.Get<QRadioButton>(kVertical);
    // Neither is selected for a layout other than 0 and 1.
    horizontal->setAutoExclusive(false);
    // Qt ignores unchecking the checked button of an exclusive group. With exclusivity on, a
    // dialog shown with layout 1 and then with 2 would still have Vertical selected.
    vertical->setAutoExclusive(false);
    horizontal->setChecked(m_nButtonLayout == 0);
    vertical->setChecked(m_nButtonLayout == 1);
    horizontal->setAutoExclusive(true);
    vertical->setAutoExclusive(true);
    // Shown without limiting it: the default of 0 would be refused at OK, so the caller sets 1 to
    // 65 first.
    m_controls.Get<QLineEdit>(kInterval)->setText(QString::number(m_nInterval));
    return QDialog::exec();
}

void CRemoteViewingDialog::accept()
{
    auto* edit = m_controls.Get<QLineEdit>(kInterval);
    bool ok = false;
    // Empty text, 2.5 or -3 leaves ok false; 0 and 66 are parsed but fail the range test.
    const unsigned seconds = edit->text().trimmed().toUInt(&ok);
    if (!ok || seconds < 1 || seconds > 65) {
        ShowMessage("Please enter an integer between 1 and 65.");
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    m_nInterval = seconds;
    QDialog::accept();
}
