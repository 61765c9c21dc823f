#pragma once
// A zone choice handed to what converts times that differs from the one the settings hold, so
// that a test tells the zone it was given from the saved choice (what a station without
// windows uses) by the times written.

#include "core/time/selected_time_zone.h"
#include "platform/settings_store.h"

#include <memory>

// Every data, with or without a zone of its own, is shown in `zone`; the saved choice is left
// as it was.
inline std::unique_ptr<CSelectedTimeZone> SelectionShowing(const CTimeZone& zone)
{
    struct CAnswer : ITimeZoneChoiceEditor {
        CTimeZoneChoice answer;
        bool Edit(CTimeZoneChoice& choice) override
        {
            choice = answer;
            return true;
        }
    } editor;
    editor.answer.choice = CSelectedTimeZone::kSpecified;
    editor.answer.unassociatedChoice = CSelectedTimeZone::kSpecified;
    editor.answer.specified = zone;
    editor.answer.specifiedUnassociated = zone;

    const char* const section = "SelectedTimeZone";
    const int source = GetProfileInt(section, "TimeZoneSource", CSelectedTimeZone::kAssociated);
    const int unassociated = GetProfileInt(section, "UnassociatedTimeZoneSource", CSelectedTimeZone::kComputer);
    auto selection = std::make_unique<CSelectedTimeZone>();
    selection->EditSelection(editor);
    WriteProfileInt(section, "TimeZoneSource", source);
    WriteProfileInt(section, "UnassociatedTimeZoneSource", unassociated);
    return selection;
}

// A zone 5 h 45 min east of UTC without daylight time: no computer or data of the tests is in it.
inline CTimeZone GivenTestZone()
{
    TIME_ZONE_INFORMATION z{};
    z.Bias = -345;
    SetTimeZoneName(z.StandardName, "GIVEN");
    SetTimeZoneName(z.DaylightName, "GIVEN");
    return CTimeZone(z);
}
