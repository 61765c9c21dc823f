/*
 * Builds the OK, Cancel and Help row shared by the setup dialogs and registers the buttons under
 * fixed control numbers; the caller still has to place the returned box in its layout.
 */
#include "processing/ui/dialog_parts.h"

#include "plotting/widgets/help_topic.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox* AddOkCancelHelpButtons(QDialog& dialog, CDialogControls& controls, unsigned helpTopic)
{
    auto* box = new QDialogButtonBox(&dialog);
    auto* ok = controls.Add(1, box->addButton("OK", QDialogButtonBox::AcceptRole));
    controls.Add(2, box->addButton("Cancel", QDialogButtonBox::RejectRole));
    auto* help = controls.Add(9, box->addButton("Help", QDialogButtonBox::HelpRole));
    ok->setDefault(true);
    // Both slots are virtual, so a dialog's own accept and reject run, with their checks and
    // clean-up.
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, &dialog, [help, helpTopic] { ShowHelpTopic(help, helpTopic); });
    return box;
}
