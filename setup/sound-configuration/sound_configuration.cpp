// The sound switches keep their own settings section (per user): the user's choice of which
// events sound, read when the configuration is made and written when the dialog changes it.
#include "setup/sound-configuration/sound_configuration.h"

#include "platform/settings_store.h"
#include "platform/user_interaction.h"

#include <chrono>
#include <thread>

const std::array<std::string, CSoundConfiguration::kEventCount>& CSoundConfiguration::EventNames()
{
    // The order must match enum Event, since the index is the event number: 2 gives
    // "DiskDriveFull". A changed text no longer finds the choice stored under the old one.
    static const std::array<std::string, kEventCount> kNames = {
        "BeamBlockDetected",
        "DiskDriveSpaceLow",
        "DiskDriveFull",
        "ChemicalDetected",
        "ChemicalConcentrationAboveWarningThreshold",
        "ChemicalConcentrationAboveTriggerThreshold",
        "SaturationDetected",
    };
    return kNames;
}

CSoundConfiguration::CSoundConfiguration(Pause pause) : m_pause(std::move(pause))
{
    // Calling an empty Pause would throw, so the default goes in before m_pause is handed to the
    // queue below.
    if (!m_pause) m_pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    for (int i = 0; i < kEventCount; ++i)
        m_flags[static_cast<size_t>(i)] = GetProfileInt(kSection, EventNames()[static_cast<size_t>(i)], 1) != 0;
    // The queue calls this lambda on its own thread, so PlaySound of the interaction service is
    // reached from outside the caller's thread.
    m_alerts = std::make_unique<CAlertQueue>([](const std::string& name) { UserInteraction().PlaySound(name); },
                                             m_pause, kPauseMs);
}

CSoundConfiguration::~CSoundConfiguration() = default;

bool CSoundConfiguration::IsEnabled(int event) const
{
    // The range test runs first, so an event of -1 or 7 counts as disabled and never indexes the
    // array.
    return event >= 0 && event < kEventCount && m_flags[static_cast<size_t>(event)];
}

void CSoundConfiguration::PlayEvent(int event)
{
    if (IsEnabled(event)) PlaySound();
}

void CSoundConfiguration::PlaySound() { m_alerts->Post("SystemDefault"); }

void CSoundConfiguration::WaitForAlerts() { m_alerts->WaitUntilIdle(); }

void CSoundConfiguration::SetFlags(const Flags& flags)
{
    m_flags = flags;
    for (int i = 0; i < kEventCount; ++i)
        WriteProfileInt(kSection, EventNames()[static_cast<size_t>(i)], m_flags[static_cast<size_t>(i)] ? 1 : 0);
}
