#include "platform/run_fault.h"
#include "platform/status_reporting.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A results file that cannot be created ends an unattended run only when its folder is missing
// or closed to the station, or another file was put at its temporary name: a full disk is
// waited out (the run skips its saves and goes on).
TEST(RunFault, OnlyAFolderThatCannotBeWrittenIsAFaultOfTheRun)
{
    struct SCase {
        unsigned cause;
        bool fault;
    };
    const SCase cases[] = {
        {kFileAccessDenied, true}, {kFileNotFound, true},       {kFileBadPath, true},
        {kFileReplaced, true},     {kFileDiskFull, false},        {kFileTooManyOpenFiles, false},
        {kFileHardIO, false},      {kFileRemoved, true},
    };
    std::vector<std::pair<ERunFault, std::string>> reported;
    const CRunFaults faults([&](ERunFault fault, const std::string& reason) { reported.emplace_back(fault, reason); }, {});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.cause);
        reported.clear();
        faults.ReportCreationFault("/station/data/1214D01.rlt", c.cause);
        ASSERT_EQ(reported.size(), c.fault ? 1u : 0u);
        if (!c.fault) continue;
        EXPECT_EQ(reported[0].first, ERunFault::ResultsNotWritable);
        EXPECT_EQ(static_cast<int>(reported[0].first), 73);
        EXPECT_EQ(reported[0].second, "cannot create /station/data/1214D01.rlt: " +
                                             GetFileExceptionText(c.cause, "/station/data/1214D01.rlt"));
    }
    // Without a handler (a station with a user) a report does nothing.
    reported.clear();
    CRunFaults().ReportCreationFault("/station/data/1214D01.rlt", kFileAccessDenied);
    NoRunFaults().ReportStarted();
    EXPECT_TRUE(reported.empty());
}

// The run's progress as the watch sees it: a frame stored is progress and ends a run of frames
// not stored; a frame not stored is not, and while frames are not stored no wait is either (the
// period after a frame would feed the watch for ever); a frame discarded for a reason the run
// gave is progress but leaves the count standing; the run's start clears it.
TEST(RunFault, WhileFramesAreNotStoredOnlyAFrameAccountedForIsProgress)
{
    using namespace std::chrono;
    using Step = std::function<void(const CRunFaults&)>;
    const Step stored = [](const CRunFaults& f) { f.MarkFrameStored(); };
    const Step notStored = [](const CRunFaults& f) { f.MarkFrameNotStored("the disk holding /data is full: 1 frame not stored since 14:05:12"); };
    const Step discarded = [](const CRunFaults& f) { f.MarkFrameDiscarded(); };
    const Step started = [](const CRunFaults& f) { f.MarkRunStarted(); };
    const Step hourWait = [](const CRunFaults& f) { f.MarkProgress(hours(1)); };
    struct SCase {
        const char* name;
        std::vector<Step> steps;
        bool waitHolds;        // the hour's wait is in the progress's due time
        bool movedAfterStart;  // progress was marked after the faults were made
        bool notStoredLeft;
    };
    const SCase cases[] = {
        {"a frame stored, then its period", {stored, hourWait}, true, true, false},
        {"a frame not stored, then its period", {notStored, hourWait}, false, false, true},
        {"the period of a stored frame, then a frame not stored", {stored, hourWait, notStored}, true, true, true},
        {"not stored, then stored again", {notStored, hourWait, stored, hourWait}, true, true, false},
        {"not stored, then discarded", {notStored, discarded, hourWait}, false, true, true},
        {"not stored, then the run starts again", {notStored, started, hourWait}, true, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRunFaults faults([](ERunFault, const std::string&) {}, {});
        const auto made = steady_clock::now();
        // The marks below come strictly after the faults were made.
        while (steady_clock::now() == made) {}
        for (const Step& step : c.steps) step(faults);
        const SRunProgress progress = faults.Progress();
        EXPECT_EQ(progress.due > made + minutes(30), c.waitHolds);
        EXPECT_EQ(progress.due > made, c.movedAfterStart);
        EXPECT_EQ(progress.notStored.empty(), !c.notStoredLeft) << progress.notStored;
    }
    // Without a handler (a station with a user) nothing is kept.
    const CRunFaults attended;
    notStored(attended);
    EXPECT_TRUE(attended.Progress().notStored.empty());
    EXPECT_EQ(static_cast<int>(ERunFault::NothingStored), 71);
}
