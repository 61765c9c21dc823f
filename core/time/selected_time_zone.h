#pragma once
// The zone in which every time of a data file is shown, chosen once for the whole program: the
// zone recorded with the data, the computer's own zone, or a named zone; data that carries no
// zone gets a second choice of its own. Kept in the per-user profile, section
// "SelectedTimeZone". The main frame owns one and hands it down: to the views (CViewServices),
// to the documents (IDocumentWindowHost::TimeZone()), to the reports and the SPC writers that
// convert times; whoever converts a time is given it, none reads it from the process.

#include "core/time/time_zone.h"

#include <cstdint>
#include <functional>
#include <string>

// What the choice needs to know of some data (the data's source parameters fill it).
struct CDataTimeZoneInfo {
    // The data yields a zone: its stored zone record is valid, or its stored zone name is found
    // among the computer's zones.
    bool hasZone = false;
    CTimeZone zone{TIME_ZONE_INFORMATION{}};
    // The UTC time of the first scan, when it is known (seconds since 1970).
    bool firstFrameTimeKnown = false;
    std::int64_t firstFrameTime = 0;
    // The data's collection date and start time read as the computer's local time.
    std::int64_t collectionTime = 0;
};

// The choices the dialog edits.
struct CTimeZoneChoice {
    int choice = 0;             // 0 the data's zone, 1 the computer's zone, 2 the specified zone
    int unassociatedChoice = 1; // for data without a zone: 1 the computer's zone, 2 the specified one
    CTimeZone specified{TIME_ZONE_INFORMATION{}};
    CTimeZone specifiedUnassociated{TIME_ZONE_INFORMATION{}};
};

// Shows the choices to the user; true when confirmed (the choices then hold the answer).
class ITimeZoneChoiceEditor {
public:
    virtual ~ITimeZoneChoiceEditor() = default;
    virtual bool Edit(CTimeZoneChoice& choice) = 0;
};

class CSelectedTimeZone {
public:
    enum Source { kAssociated = 0, kComputer = 1, kSpecified = 2 };

    // All three zones the computer's current zone, the data's zone with the computer's zone for
    // data without one; then the saved choices and zones are read (a saved zone name no longer
    // found leaves the computer's zone in its place). tell shows the user why a zone correction
    // is refused (default: a line on standard error, for a program without a window).
    using Tell = std::function<void(const std::string&)>;
    explicit CSelectedTimeZone(Tell tell = {});
    virtual ~CSelectedTimeZone() = default;

    // The zone to use for some data.
    void GetTimeZoneFor(CTimeZone& zone, const CDataTimeZoneInfo& data) const;
    // Re-reads the computer's zone; true when the computer's zone is in use.
    bool OnTimeChange();
    // Runs the editor; on OK takes over the choices and saves them. True when confirmed.
    bool EditSelection(ITimeZoneChoiceEditor& editor);

    int GetSource() const { return m_source; }
    int GetUnassociatedSource() const { return m_unassociatedSource; }
    const CTimeZone& GetSpecifiedZone() const { return m_specified; }
    const CTimeZone& GetSpecifiedUnassociatedZone() const { return m_specifiedUnassociated; }
    const CTimeZone& GetComputerZone() const { return m_computer; }

private:
    int m_source = kAssociated;
    int m_unassociatedSource = kComputer;
    CTimeZone m_specified;
    CTimeZone m_specifiedUnassociated;
    CTimeZone m_computer;
    Tell m_tell;
};

// The zone in which the times of some data are shown under selection; with none, a choice read
// afresh from the saved settings answers (a station without windows, a test, a tool run alone).
CTimeZone TimeZoneFor(const CSelectedTimeZone* selection, const CDataTimeZoneInfo& data);
