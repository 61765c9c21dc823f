/*
 * Asks for one frame number, with the edit holding raw text and m_frameNumber the last accepted
 * value. Text crosses from one to the other only in accept(), after ParseFrameNumber has approved
 * it, so Cancel leaves the number as it was. A caller runs DoModal and then reads GetFrameNumber.
 */
#include "plotting/widgets/frame_select_dialog.h"

#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/help_topic.h"

#include "platform/user_interaction.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CFrameSelectDialog::CFrameSelectDialog(int frameNumber, QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit(this)), m_frameNumber(frameNumber)
{
    setWindowTitle("Frame");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Frame to view:", this));
    row->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                             QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFrameSelectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFrameSelectDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    SetFrameNumber(frameNumber);
}

void CFrameSelectDialog::SetFrameNumber(int frameNumber)
{
    m_frameNumber = frameNumber;
    m_edit->setText(QString::number(frameNumber));
}

std::optional<int> CFrameSelectDialog::ParseFrameNumber(const QString& text)
{
    bool ok = false;
    // toInt also fails on empty text, trailing letters and values too large for int. So " 42 "
    // gives 42, while "", "12a", "0" and "1000001" give nullopt.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < kMinimumFrame || value > kMaximumFrame) return std::nullopt;
    return value;
}

std::string CFrameSelectDialog::RangeMessage()
{
    return "Please enter an integer between " + std::to_string(kMinimumFrame) + " and " +
           std::to_string(kMaximumFrame) + ".";
}

void CFrameSelectDialog::accept()
{
    const auto value = ParseFrameNumber(m_edit->text());
    if (!value) {
        // Returning without calling QDialog::accept keeps exec() running. The rejected text is
        // left selected, so typing replaces it. The constructor's default of 0 ends up here too
        // when OK is pressed unchanged, as the minimum is 1.
        ShowMessage(RangeMessage(), MessageIcon::Exclamation);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    m_frameNumber = *value;
    QDialog::accept();
}

int CFrameSelectDialog::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }
