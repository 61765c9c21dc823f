#pragma once
// "Sound Configuration": switches the station's alert sounds on and off, event by event, on a
// working copy of the flags.

#include "setup/sound-configuration/sound_configuration.h"

#include <QDialog>

class CSoundListBox;
class QPushButton;

class CSoundConfigurationDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 124;

    CSoundConfigurationDialog(const CSoundConfiguration::Flags& flags, QWidget* parent = nullptr);

    const CSoundConfiguration::Flags& GetFlags() const { return m_flags; }
    CSoundListBox* List() const { return m_list; }
    QPushButton* ToggleButton() const { return m_toggle; }

    // Toggles the selected event.
    void ToggleSelected();

private:
    void UpdateButtonText();

    CSoundConfiguration::Flags m_flags;
    CSoundListBox* m_list = nullptr;
    QPushButton* m_toggle = nullptr;
};

// Runs the dialog on a copy of the configuration's flags; OK stores them (and writes the
// profile), Cancel changes nothing. True on OK.
bool EditSoundConfiguration(CSoundConfiguration& configuration, QWidget* parent = nullptr);
