/*
 * Shows three fixed paragraphs above a check box and records the box's state only when the user
 * presses OK. The choice lives in the public m_neverShowAgain: DoModal copies it into the box
 * before the dialog opens, and accept() copies it back. A caller therefore reads it after DoModal
 * has returned IDOK.
 */
#include "plotting/widgets/future_scan_time_warning_dialog.h"

#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/help_topic.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

const char* const CFutureScanTimeWarningDialog::kWarningText =
    "A scan time more than 1 day in the future has been found. Such time values are not considered "
    "valid and may indicate a corrupted file. You can ignore this warning and continue using the "
    "file if desired.";
const char* const CFutureScanTimeWarningDialog::kThisDocumentText =
    "This message will not be displayed again for this document while the document remains open.";
const char* const CFutureScanTimeWarningDialog::kEnableAgainText =
    "Future scan time warnings can be enabled again by unchecking the Options -> Suppress Future "
    "Scan Time Warnings menu item.";
const char* const CFutureScanTimeWarningDialog::kNeverShowAgainText =
    "Never show this warning again for any document.";

CFutureScanTimeWarningDialog::CFutureScanTimeWarningDialog()
    : QDialog(nullptr), m_check(new QCheckBox(kNeverShowAgainText, this))
{
    setWindowTitle("Future Scan Time Warning");
    auto* layout = new QVBoxLayout(this);
    // The loop order is the order on screen, and the check box and buttons are added below. Word
    // wrap matters because the texts have no line breaks and would otherwise stretch the dialog to
    // their full length.
    for (const char* text : {kWarningText, kThisDocumentText, kEnableAgainText}) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    m_check->setChecked(false);
    layout->addWidget(m_check);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                             QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFutureScanTimeWarningDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFutureScanTimeWarningDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    layout->addWidget(buttons);
}

void CFutureScanTimeWarningDialog::accept()
{
    // Must come before exec() returns to the caller. Cancel skips this line, so the earlier choice
    // survives.
    m_neverShowAgain = m_check->isChecked();
    QDialog::accept();
}

int CFutureScanTimeWarningDialog::DoModal()
{
    // Discards a tick left in the box by a run that was cancelled, since the same dialog object
    // can be opened again.
    m_check->setChecked(m_neverShowAgain);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
