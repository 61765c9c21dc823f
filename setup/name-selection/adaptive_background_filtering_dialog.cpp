/*
 * Adds an upwind direction sector to the name selection dialog. Run hands the names to the base
 * class and calls exec(), which fills the lists and the limit fields through OnInitDialog. On OK
 * the base's accept() asks CanAccept, which reads and confirms both limits before the dialog may
 * close.
 */
#include "setup/name-selection/adaptive_background_filtering_dialog.h"

#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CAdaptiveBackgroundFilteringDialog::CAdaptiveBackgroundFilteringDialog(QWidget* parent)
    : CNameSelection(kAdaptiveBackgroundFiltering, parent), m_lowerEdit(new QLineEdit(this)),
      m_upperEdit(new QLineEdit(this))
{
    m_controls.Add(IDC_LOWER_LIMIT, m_lowerEdit);
    m_controls.Add(IDC_UPPER_LIMIT, m_upperEdit);
    QGridLayout* extra = GetExtraLayout();
    extra->addWidget(new QLabel("Upwind direction:", this), 0, 0);
    extra->addWidget(new QLabel("From", this), 0, 1);
    extra->addWidget(m_lowerEdit, 0, 2);
    extra->addWidget(new QLabel("degrees to", this), 0, 3);
    extra->addWidget(m_upperEdit, 0, 4);
    extra->addWidget(new QLabel("degrees clockwise.", this), 0, 5);
}

void CAdaptiveBackgroundFilteringDialog::OnInitDialog()
{
    CNameSelection::OnInitDialog();
    LoadUpwindDirectionLimits(m_lower, m_upper);
    // Six significant digits, without trailing zeros: 22.5 shows as "22.5" and 90 as "90".
    m_lowerEdit->setText(QString::number(m_lower, 'g', 6));
    m_upperEdit->setText(QString::number(m_upper, 'g', 6));
}

bool CAdaptiveBackgroundFilteringDialog::ReadLimit(QLineEdit* edit, float& value)
{
    bool ok = false;
    const double number = edit->text().trimmed().toDouble(&ok);
    if (!ok || number < 0.0 || number > 360.0) {
        ShowMessage("Please enter a number between 0 and 360.");
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    }
    value = static_cast<float>(number);
    return true;
}

bool CAdaptiveBackgroundFilteringDialog::CanAccept()
{
    // Read into locals first, so a refused entry leaves m_lower and m_upper as they were.
    float lower = 0.0f, upper = 0.0f;
    // The || stops at the first bad field, so the user gets one message and the focus stays there.
    if (!ReadLimit(m_lowerEdit, lower) || !ReadLimit(m_upperEdit, upper)) return false;
    CUserReport report;
    if (!ConfirmUpwindDirectionLimits(lower, upper, report)) {
        ShowUserReport(report);
        m_upperEdit->setFocus(Qt::OtherFocusReason);
        m_upperEdit->selectAll();
        return false;
    }
    m_lower = lower;
    m_upper = upper;
    return true;
}

bool CAdaptiveBackgroundFilteringDialog::Run(CAdaptiveBackgroundFilteringSetupChoice& choice)
{
    // Must be set before exec(), which builds both lists from them. On Cancel the caller's choice
    // is untouched.
    m_allNames = choice.availableNames;
    m_initiallySelected = choice.chosenNames;
    if (exec() != QDialog::Accepted) return false;
    choice.chosenNames = m_result;
    choice.lowerLimit = m_lower;
    choice.upperLimit = m_upper;
    return true;
}
