/*
 * Edits two title flags through check boxes and lets OK through only while at least one box is
 * ticked. exec() copies the public flags into the boxes, and accept() copies them back, so a
 * cancelled run leaves the flags as they were.
 */
#include "app/shell/view_title_dialog.h"

#include "plotting/widgets/help_topic.h"
#include "platform/user_interaction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

CViewTitleDialog::CViewTitleDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("View Title"));
    m_fileName = new QCheckBox(tr("Include document file name"), this);
    m_fileName->setObjectName("IncludeDocumentFileName");
    m_locationName = new QCheckBox(tr("Include retro location name"), this);
    m_locationName->setObjectName("IncludeRetroLocationName");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CViewTitleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, 167); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fileName);
    layout->addWidget(m_locationName);
    layout->addWidget(buttons);
}

int CViewTitleDialog::exec()
{
    // Loaded on each run, not in the constructor, so flags set after construction count and ticks
    // left from a cancelled run are dropped.
    m_fileName->setChecked(m_bIncludeDocumentFileName);
    m_locationName->setChecked(m_bIncludeRetroLocationName);
    return QDialog::exec();
}

void CViewTitleDialog::accept()
{
    // With both boxes clear the dialog stays open and the flags keep their values, because the
    // return comes before the copy and QDialog::accept().
    if (!m_fileName->isChecked() && !m_locationName->isChecked()) {
        ShowMessage("At least one view title element must be included");
        m_fileName->setFocus();
        return;
    }
    m_bIncludeDocumentFileName = m_fileName->isChecked();
    m_bIncludeRetroLocationName = m_locationName->isChecked();
    QDialog::accept();
}
