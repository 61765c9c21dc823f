// Installing averaging window setups: from the macro language (checked here) and from the
// setup sheet's pages (which the sheet keeps in the per-user profile).

#include "reports/averaging/concentration_averager.h"

#include "core/util/string_printf.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"

#include <cstdio>
#include <strings.h>

namespace {

const CStringTableRegistration kAveragingSetupTexts{
    {2081, "Maximum Number of Intervals Exceeded"},
    {2133, "The concentration averaging type must be either Continuous or Interval."},
    {2134, "Only one averaging interval may be specified for continuous concentration averaging."},
    {2135, "Concentration averaging interval time ranges cannot overlap."},
    {2136, "The save file path %1 is the same as the save file path of another concentration averaging window."},
};

// Returns false so that a check can show its message and end the caller in one statement.
bool Refuse(const std::string& text, CUserReport& report)
{
    report.Box(text);
    return false;
}

// Lets the setup sheet treat two names that differ only in case as the same file.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

// Every check comes before the first change to a member, so a refused call leaves the windows as
// they were. Entries of intervals beyond numberOfIntervals are neither checked nor kept.
bool CConcentrationAverager::AddAveragingWindow(int numberOfIntervals, int type, int writeToFile, const std::string& path,
                                         const std::vector<CAvgTimeSetup>& intervals)
{
    if (type == CAvgSetup::kContinuous && numberOfIntervals > 1) return Refuse(LoadStringResource(2134), m_report);
    if (type != CAvgSetup::kContinuous && type != CAvgSetup::kInterval) return Refuse(LoadStringResource(2133), m_report);
    if (numberOfIntervals > CAvgSetup::kMaxIntervals) return Refuse(LoadStringResource(2081), m_report);
    // A window without an interval would average nothing and could never start.
    if (numberOfIntervals < 1 || static_cast<int>(intervals.size()) < numberOfIntervals)
        return Refuse("At least one averaging interval must be specified for concentration averaging.", m_report);

    for (int i = 0; i < numberOfIntervals; ++i) {
        const CAvgTimeSetup& interval = intervals[i];
        if (interval.units != 0 && interval.units != 1)
            return Refuse(StringPrintf("The averaging interval time units value of %d of averaging interval %d is not valid.",
                                 interval.units, i + 1), m_report);
        // Start and end are checked for continuous averaging too, although StartWindow does not
        // use them there.
        if (interval.start < 0 || interval.start > 47)
            return Refuse(StringPrintf("The start time index value of %d is not in the legalrange of %d to %d", interval.start,
                                 0, 47), m_report);
        if (interval.end < 0 || interval.end > 47)
            return Refuse(
                StringPrintf("The end time index value of %d is not in the legalrange of %d to %d", interval.end, 0, 47), m_report);
        // Periods of no length cannot be stepped through.
        if (interval.averagingTime <= 0)
            return Refuse(StringPrintf("The averaging interval time of averaging interval %d must be greater than zero.",
                                 i + 1), m_report);
        const int minutes = interval.GetMinutes();
        // The limit is one day and is itself allowed: 24 hours give 1440 minutes and pass, 25
        // hours give 1500 and are refused.
        if (type == CAvgSetup::kContinuous && minutes > 1440)
            return Refuse(StringPrintf("The continous averaging interval time of %d minutes is larger than the maximum legal "
                                 "continuous averaging interval time of %d minutes.",
                                 minutes, 1440), m_report);
        if (type == CAvgSetup::kInterval && minutes > 1380)
            return Refuse(StringPrintf("The interval averaging interval time of %d minutes is larger than the maximum legal "
                                 "interval averaging interval time of %d minutes.",
                                 minutes, 1380), m_report);
        // A range from 44 (22:00) to 4 (02:00) is active for (48 + 4 - 44) * 30 = 240 minutes, so
        // 4 hours fit and 5 do not. Equal start and end give 0 minutes and are refused for any
        // averaging time.
        if (type == CAvgSetup::kInterval && interval.GetActiveMinutes() < minutes)
            return Refuse(StringPrintf("A concentration averaging interval time of %d minutes is specified with an active "
                                 "duration (end time - start time) of %d minutes. The active duration cannot be less "
                                 "than the interval time.",
                                 minutes, interval.GetActiveMinutes()), m_report);
    }

    if (type == CAvgSetup::kInterval) {
        for (int i = 0; i < numberOfIntervals; ++i) {
            for (int j = i + 1; j < numberOfIntervals; ++j) {
                const int si = intervals[i].start, sj = intervals[j].start;
                const int ei = intervals[i].end + (intervals[i].end < si ? 48 : 0);
                const int ej = intervals[j].end + (intervals[j].end < sj ? 48 : 0);
                // Ranges may touch: 16 to 24 and 24 to 30 pass because 24 < 24 is false, while 16
                // to 24 and 20 to 30 are refused because 20 < 24.
                const bool overlap = si == sj || ei == ej || (si < sj ? sj < ei : si < ej);
                if (overlap) return Refuse(LoadStringResource(2135), m_report);
            }
        }
    }

    if (writeToFile) {
        for (int w = 0; w < kWindows; ++w) {
            // A window that is off or does not write may hold the same path, since it puts nothing
            // into the file.
            if (m_on[w] && m_setups[w].writeToFile && m_fileNames[w] == path) {
                std::string text = LoadStringResource(2136);
                // The registered text has to keep its %1: without it find returns npos and replace
                // throws std::out_of_range.
                text.replace(text.find("%1"), 2, path);
                return Refuse(text, m_report);
            }
        }
    }

    for (int w = 0; w < kWindows; ++w) {
        if (m_on[w]) continue;
        m_on[w] = 1;
        CAvgSetup& setup = m_setups[w];
        // Starting from an empty setup zeroes the intervals past the number in use, which
        // StoreWindowSetup relies on when it compares all of them.
        setup = CAvgSetup();
        setup.numberOfIntervals = numberOfIntervals;
        setup.type = type;
        setup.writeToFile = writeToFile;
        setup.fileName = path;
        for (int i = 0; i < numberOfIntervals; ++i) setup.intervals[i] = intervals[i];
        m_fileNames[w] = path;
        // With m_reopen set, the file is created at the first accepted frame rather than here,
        // because its header needs that frame's source and chemical names.
        m_write[w] = m_reopen[w] = writeToFile ? 1 : 0;
        break;
    }
    UpdateBothOn();
    return true;
}

// Type and intervals come from the stored profile, but the file name and the write switch come
// from the running state, since CreateAveragingFile can put a default name in m_fileNames and
// clear m_write. A window index out of range throws from at().
CAvgSetup CConcentrationAverager::LoadWindowSetup(int window, const CStoredAveragingWindow& stored) const
{
    CAvgSetup setup;
    setup.type = stored.setup.type;
    setup.numberOfIntervals = stored.setup.numberOfIntervals;
    setup.intervals = stored.setup.intervals;
    setup.fileName = m_fileNames.at(window);
    setup.writeToFile = m_write.at(window);
    return setup;
}

// Installs the setup at once and leaves flags for AddConcentrationResults, which does the restart
// and the file work when a frame comes. The result tells whether the window is on, which needs at
// least one interval.
bool CConcentrationAverager::StoreWindowSetup(int window, const CAvgSetup& setup, const CStoredAveragingWindow& stored)
{
    // The at() checks the index for the whole method; the plain subscripts below depend on it.
    m_setups.at(window) = setup;
    m_on[window] = setup.numberOfIntervals > 0 ? 1 : 0;
    m_write[window] = setup.writeToFile ? 1 : 0;

    // Changed when any kept value differs from the new setup.
    bool changed = stored.enabled != m_on[window] || stored.setup.type != setup.type ||
                   stored.setup.numberOfIntervals != setup.numberOfIntervals;
    // Compares the unused intervals as well, so they must be zero on both sides or an unchanged
    // setup would look changed and restart the window.
    for (int i = 0; i < CAvgSetup::kMaxIntervals; ++i) {
        const CAvgTimeSetup& interval = setup.intervals[i];
        const CAvgTimeSetup& kept = stored.setup.intervals[i];
        changed = changed || kept.units != interval.units || kept.averagingTime != interval.averagingTime ||
                  kept.start != interval.start || kept.end != interval.end;
    }
    // Has to come before m_fileNames is overwritten below, or the old and new names would always
    // match. A new name alone asks for a new file but does not restart the averaging, so the
    // period in progress keeps its sums.
    if (!EqualNoCase(setup.fileName, m_fileNames[window]) && m_write[window] && !setup.fileName.empty())
        m_reopen[window] = 1;
    // A changed setup cannot go on with sums gathered under the old one, so a running window is
    // reset and started again at the next accepted frame.
    m_restart[window] = changed ? 1 : 0;
    m_fileNames[window] = setup.fileName;
    UpdateBothOn();
    return m_on[window] != 0;
}

bool CConcentrationAverager::CheckWindowFileNames(const CAvgSetup& window1, const CAvgSetup& window2,
                                                  CUserReport& report)
{
    // The checks run on after a refusal, so the user sees all the problems at once.
    bool refused = false;
    // A window without intervals is off and needs no file name.
    const bool writes1 = window1.numberOfIntervals > 0 && window1.writeToFile;
    const bool writes2 = window2.numberOfIntervals > 0 && window2.writeToFile;
    if (writes1 && window1.fileName.empty()) {
        report.Box("Averaging window 1 has no file name selected. Please select a file name.");
        refused = true;
    }
    if (writes2 && window2.fileName.empty()) {
        report.Box("Averaging window 2 has no file name selected.\nPlease select a file name.");
        refused = true;
    }
    if (window1.writeToFile && window2.writeToFile && EqualNoCase(window1.fileName, window2.fileName)) {
        report.Box("Both averaging windows can not use the same file name.\nPlease change one or both file names.");
        refused = true;
    }
    return !refused;
}
