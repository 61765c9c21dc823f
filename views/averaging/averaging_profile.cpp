/*
 * Moves an averaging window's setup between the settings store and the averaging engine. Reading
 * and writing build their section and key names with the same two helpers, so what is written is
 * found again on the next read. The page functions add the engine: loading hands it the kept
 * setup, and storing lets it weigh the new setup against the kept one before the profile is
 * overwritten.
 */
#include "views/averaging/averaging_profile.h"

#include "platform/settings_store.h"

#include <string>

namespace {
// Index 0 selects the first section; every other value selects the second.
std::string SectionOf(int window)
{
    return window == 0 ? "Averaging Window 1 Setup" : "Averaging Window 2 Setup";
}

// Keys count from 1: i = 0 with "Units" gives "Interval 1 Units".
std::string IntervalKey(int i, const char* what)
{
    return "Interval " + std::to_string(i + 1) + " " + what;
}
} // namespace

CStoredAveragingWindow ReadStoredAveragingWindow(int window)
{
    const std::string section = SectionOf(window);
    CStoredAveragingWindow stored;
    stored.enabled = GetProfileInt(section, "Averaging Enabled", 0);
    stored.setup.type = GetProfileInt(section, "Averaging Type", 0);
    stored.setup.numberOfIntervals = GetProfileInt(section, "Number of Intervals", 0);
    // Every slot is read, whatever numberOfIntervals says, matching the write loop.
    for (int i = 0; i < CAvgSetup::kMaxIntervals; ++i) {
        CAvgTimeSetup& interval = stored.setup.intervals[i];
        interval.units = GetProfileInt(section, IntervalKey(i, "Units"), 0);
        interval.averagingTime = GetProfileInt(section, IntervalKey(i, "Averaging Time"), 0);
        interval.start = GetProfileInt(section, IntervalKey(i, "Start Index"), 0);
        interval.end = GetProfileInt(section, IntervalKey(i, "End Index"), 0);
    }
    return stored;
}

void WriteStoredAveragingWindow(int window, const CStoredAveragingWindow& stored)
{
    const std::string section = SectionOf(window);
    WriteProfileInt(section, "Averaging Enabled", stored.enabled);
    WriteProfileInt(section, "Averaging Type", stored.setup.type);
    WriteProfileInt(section, "Number of Intervals", stored.setup.numberOfIntervals);
    for (int i = 0; i < CAvgSetup::kMaxIntervals; ++i) {
        const CAvgTimeSetup& interval = stored.setup.intervals[i];
        WriteProfileInt(section, IntervalKey(i, "Units"), interval.units);
        WriteProfileInt(section, IntervalKey(i, "Averaging Time"), interval.averagingTime);
        WriteProfileInt(section, IntervalKey(i, "Start Index"), interval.start);
        WriteProfileInt(section, IntervalKey(i, "End Index"), interval.end);
    }
}

CAvgSetup LoadAveragingWindowPage(const CConcentrationAverager& engine, int window)
{
    return engine.LoadWindowSetup(window, ReadStoredAveragingWindow(window));
}

bool StoreAveragingWindowPage(CConcentrationAverager& engine, int window, const CAvgSetup& setup)
{
    // The kept setup has to be read before the write below replaces it, or the engine would
    // compare the new setup with itself.
    const bool on = engine.StoreWindowSetup(window, setup, ReadStoredAveragingWindow(window));
    WriteStoredAveragingWindow(window, {on ? 1 : 0, setup});
    return on;
}
