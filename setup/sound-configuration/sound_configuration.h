#pragma once
// CSoundConfiguration: which station events sound the alert. One flag per event, read from the
// per-user profile section "SoundConfiguration" under the event's name (default on). The main
// frame owns the one configuration of the program; the parts that detect the events call
// PlayEvent (the beam block is event 0). The alerts play on a queue of their own (alert_queue.h):
// the caller does not wait for the sound or the pause after it.

#include "setup/sound-configuration/alert_queue.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class CSoundConfiguration {
public:
    static constexpr int kEventCount = 7;
    enum Event {
        BeamBlockDetected = 0,
        DiskDriveSpaceLow = 1,
        DiskDriveFull = 2,
        ChemicalDetected = 3,
        ChemicalConcentrationAboveWarningThreshold = 4,
        ChemicalConcentrationAboveTriggerThreshold = 5,
        SaturationDetected = 6,
    };
    using Flags = std::array<bool, kEventCount>;
    // Waits the given milliseconds (tests pass a fake clock's).
    using Pause = std::function<void(int milliseconds)>;

    static constexpr int kPauseMs = 100;
    static constexpr const char* kSection = "SoundConfiguration";

    // Reads the flags from the profile; pause (on the alerts' thread) defaults to sleeping it.
    explicit CSoundConfiguration(Pause pause = {});
    ~CSoundConfiguration();

    // Sounds the alert when the event's flag is set.
    void PlayEvent(int event);
    // The alert: the interaction service's default sound, then a pause so that alerts one
    // after another stay distinct, both on the alerts' thread.
    void PlaySound();
    // Returns once the alerts asked for so far have played (tests).
    void WaitForAlerts();

    bool IsEnabled(int event) const;
    const Flags& GetFlags() const { return m_flags; }
    // Takes the flags an edit accepted and writes each to the profile.
    void SetFlags(const Flags& flags);

    // The event names, which are also the profile keys, by index.
    static const std::array<std::string, kEventCount>& EventNames();

private:
    Flags m_flags {};
    Pause m_pause;
    std::unique_ptr<CAlertQueue> m_alerts;
};
