#include "platform/run_fault.h"
#include "platform/status_reporting.h"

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
        {kFileHardIO, false},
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
