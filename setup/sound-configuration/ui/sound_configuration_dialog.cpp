/*
 * Edits a copy of the flags, so that Cancel leaves the configuration as it was. Row i of the list
 * stands for event i and flag i throughout. The button or a double click flips the selected flag,
 * after which the list entry and the button text are brought in line, and EditSoundConfiguration
 * hands the copy back only after OK.
 */
#include "setup/sound-configuration/ui/sound_configuration_dialog.h"

#include "plotting/widgets/help_topic.h"
#include "setup/sound-configuration/ui/sound_list_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSoundConfigurationDialog::CSoundConfigurationDialog(const CSoundConfiguration::Flags& flags, QWidget* parent)
    : QDialog(parent), m_flags(flags)
{
    setWindowTitle(QStringLiteral("Sound Configuration"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Sound Events:"), this));
    m_list = new CSoundListBox(this);
    layout->addWidget(m_list);
    m_toggle = new QPushButton(QStringLiteral("Enable Sound"), this);
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);

    const auto& names = CSoundConfiguration::EventNames();
    for (int i = 0; i < CSoundConfiguration::kEventCount; ++i)
        m_list->AddEvent(QString::fromStdString(names[static_cast<size_t>(i)]), m_flags[static_cast<size_t>(i)]);
    m_list->setCurrentRow(0);
    // The hint is measured from the rows, so the events must be in the list before this.
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + 30);
    // Called directly because the selection signal is connected only below, after row 0 was
    // selected.
    UpdateButtonText();

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateButtonText(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { ToggleSelected(); });
    connect(m_toggle, &QPushButton::clicked, this, [this] { ToggleSelected(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });
}

void CSoundConfigurationDialog::ToggleSelected()
{
    const int row = m_list->currentRow();
    // Without a selection currentRow is -1, and nothing is flipped.
    if (row < 0 || row >= CSoundConfiguration::kEventCount) return;
    bool& flag = m_flags[static_cast<size_t>(row)];
    flag = !flag;
    m_list->SetEnabled(row, flag);
    m_list->viewport()->update();
    UpdateButtonText();
}

void CSoundConfigurationDialog::UpdateButtonText()
{
    const int row = m_list->currentRow();
    const bool enabled = row >= 0 && row < CSoundConfiguration::kEventCount && m_flags[static_cast<size_t>(row)];
    // The text names what a click will do, not the present state: an event that sounds shows
    // "Disable Sound".
    m_toggle->setText(enabled ? QStringLiteral("Disable Sound") : QStringLiteral("Enable Sound"));
}

bool EditSoundConfiguration(CSoundConfiguration& configuration, QWidget* parent)
{
    CSoundConfigurationDialog dialog(configuration.GetFlags(), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // This writes all seven flags to the profile, even when none was changed.
    configuration.SetFlags(dialog.GetFlags());
    return true;
}
