// Default file names and the schedule on which a running document changes files.

#include "core/results/automatic_file_names.h"
#include "core/results/data_to_save.h"
#include "core/time/computer_time_zone.h"
#include "core/time/zoned_time.h"
#include "core/util/app_paths.h"
#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kHour = 3600;
// 2026-03-03 12:00:00 UTC.
constexpr int64_t kNoon = 1772539200;

// The clock reads the caller's variable by reference: changing now moves the scheduler's time, and
// the variable has to outlive the scheduler.
CAutomaticFileNameScheduler AtTime(int64_t& now)
{
    CAutomaticFileNameScheduler s;
    s.SetClock([&now] { return now; });
    return s;
}

} // namespace

TEST(AutomaticFileNameScheduler, FrameCountsWrapAt32767)
{
    int64_t now = kNoon;
    CAutomaticFileNameScheduler s = AtTime(now);
    s.SetMode(0);
    s.SetInterval(100);
    s.SetLastChangeFrame(32700);
    EXPECT_TRUE(s.IsDue(33)); // 33 - 32700 + 32767 = 100
    EXPECT_FALSE(s.IsDue(32));
    // 32767 - 32700 is 67 frames, short of 100 and without any wrap.
    EXPECT_FALSE(s.IsDue(32767));
    int64_t nextTime = 0;
    int nextFrame = 0;
    EXPECT_EQ(s.GetNextRollover(nextTime, nextFrame), 0);
    // The next frame wraps like the count does: 32700 + 100 - 32767 = 33.
    EXPECT_EQ(nextFrame, 33);

    now += 500;
    // A rollover by frame count records the time as well as the frame. The next one is due at 33 +
    // 100 = 133.
    s.MarkRollover(33);
    EXPECT_EQ(s.GetLastChangeFrame(), 33);
    EXPECT_EQ(s.GetLastChangeTime(), now);
    EXPECT_FALSE(s.IsDue(132));
    EXPECT_TRUE(s.IsDue(133));
}

// Boundaries are the start time plus or minus whole intervals. Before the start the number of
// intervals has to be rounded down, not towards zero: at 11:30 the distance is -0.5 intervals, and
// zero would give 12:00, which is still ahead. In the last case, 5 hours and 1 second before the
// start gives 6 hours before it.
TEST(AutomaticFileNameScheduler, AlignedRestartFindsTheLatestBoundaryNotAfterNow)
{
    struct Case {
        int64_t now;
        int64_t last;
    };
    // Start 12:00, interval one hour.
    const std::vector<Case> cases = {
        {kNoon + 2 * kHour + 1800, kNoon + 2 * kHour}, // 14:30 -> 14:00
        {kNoon + 2 * kHour, kNoon + 2 * kHour},        // on a boundary
        {kNoon - 1800, kNoon - kHour},                 // start still ahead: 11:30 -> 11:00
        {kNoon - kHour, kNoon - kHour},                // 11:00 sharp stays 11:00, not 10:00
        {kNoon - 5 * kHour - 1, kNoon - 6 * kHour},
    };
    for (const Case& c : cases) {
        int64_t now = c.now;
        CAutomaticFileNameScheduler s = AtTime(now);
        s.SetMode(CAutomaticFileNameScheduler::kModeTime);
        s.SetInterval(static_cast<int>(kHour));
        // Any value but 0, to show that the restart resets the frame.
        s.SetLastChangeFrame(50);
        // Setting the start time switches alignment on and restarts at once, so the mode and the
        // interval have to be set before it.
        s.SetStartTime(kNoon);
        EXPECT_TRUE(s.IsAligned());
        EXPECT_TRUE(s.IsStarted());
        EXPECT_EQ(s.GetLastChangeFrame(), 0);
        EXPECT_EQ(s.GetLastChangeTime(), c.last) << c.now - kNoon;
        EXPECT_FALSE(s.IsDue(0)) << "a restart is never due at once";
        int64_t nextTime = 0;
        int nextFrame = 0;
        EXPECT_EQ(s.GetNextRollover(nextTime, nextFrame), CAutomaticFileNameScheduler::kModeTime);
        EXPECT_EQ(nextTime, c.last + kHour);
    }
}

// A late rollover is dated to the grid and not to the moment it happens: at 15:10 the last change
// becomes 15:00. The hours missed are made up by one rollover, and the next is due at 16:00.
TEST(AutomaticFileNameScheduler, TimeModeStaysOnItsGrid)
{
    int64_t now = kNoon;
    CAutomaticFileNameScheduler s = AtTime(now);
    s.SetMode(CAutomaticFileNameScheduler::kModeTime);
    s.SetInterval(static_cast<int>(kHour));
    s.Restart(); // not aligned: now
    EXPECT_EQ(s.GetLastChangeTime(), kNoon);
    now = kNoon + kHour - 1;
    EXPECT_FALSE(s.IsDue(0));
    now = kNoon + 3 * kHour + 600; // the station was busy for a while
    EXPECT_TRUE(s.IsDue(0));
    s.MarkRollover(12);
    EXPECT_EQ(s.GetLastChangeTime(), kNoon + 3 * kHour);
    EXPECT_EQ(s.GetLastChangeFrame(), 12);
    EXPECT_FALSE(s.IsDue(0));
}

TEST(AutomaticFileNameScheduler, IntervalOfZeroIsNeverDue)
{
    int64_t now = kNoon;
    for (int mode : {0, CAutomaticFileNameScheduler::kModeTime}) {
        CAutomaticFileNameScheduler s = AtTime(now);
        s.SetMode(mode);
        // Alignment is switched on so that Restart, too, has to cope with a grid whose step is
        // zero.
        s.SetAligned(true);
        s.SetInterval(0);
        s.Restart();
        EXPECT_FALSE(s.IsDue(5));
        now += 1000;
        s.MarkRollover(5); // returns at once
        EXPECT_FALSE(s.IsDue(5));
    }
}

TEST(AutomaticFileNameScheduler, StartsWithItsDefaults)
{
    const CAutomaticFileNameScheduler s;
    EXPECT_FALSE(s.IsEnabled());
    EXPECT_EQ(s.GetInterval(), 0);
    EXPECT_EQ(s.GetMode(), 0);
    EXPECT_EQ(s.GetFileLetter(), "Z");
    EXPECT_EQ(s.GetDirectory(), "");
    EXPECT_FALSE(s.IsAligned());
    EXPECT_FALSE(s.IsStarted());
}

// The name is built from two digits each for month and day, one letter and the number padded to
// two digits: 3 March, Z and 7 give 0303Z07. Only the first letter of a longer text is used, an
// empty one gives Z, and a missing separator after the folder is added.
TEST(DefaultFileNames, BaseNameIsMonthDayLetterAndNumber)
{
    CTestSandbox box;
    TIME_ZONE_INFORMATION utc;
    // The date in the name is taken in the computer's time zone, so the test fixes the zone
    // instead of depending on the machine's.
    CScopedComputerTimeZone zone(utc, "UTC");
    WriteMachineProfileInt("DefaultFilePathComponents", "DefaultFileNumber", 7);
    EXPECT_EQ(MakeDefaultBaseNameAt("Z", "/data/", kNoon), "/data/0303Z07");
    EXPECT_EQ(MakeDefaultBaseNameAt("Quiet", "/data", kNoon), "/data/0303Q07");
    EXPECT_EQ(MakeDefaultBaseNameAt("", "/data/", kNoon), "/data/0303Z07");

    const std::string base = MakeDefaultBaseName("A", "/d/");
    // Indexed by the kind number, so the order is that of the data kinds and there has to be an
    // entry for each one the loop reaches. Numbers outside the kinds, such as 6 and -1, give an
    // empty name.
    const char* suffixes[] = {"i.dat", "b.dat", "s.dat", "a.dat", "t.dat", ".rlt"};
    for (int k = 0; k < kDataKindsToSave; ++k) {
        EXPECT_EQ(MakeDefaultFileNameForKind(k, "/d/0303A07"), std::string("/d/0303A07") + suffixes[k]);
        EXPECT_EQ(MakeDefaultFilePathForKind(k, "A", "/d/"), base + suffixes[k]);
    }
    EXPECT_EQ(MakeDefaultFileNameForKind(6, "/d/x"), "");
    EXPECT_EQ(MakeDefaultFileNameForKind(-1, "/d/x"), "");
    EXPECT_EQ(MakeDefaultResultsFilePath("A", "/d/"), base + ".rlt");
    EXPECT_EQ(MakeDefaultInterferogramFilePath("A", "/d/"), base + "i.dat");
    // Backgrounds have a suffix of their own that is not in the table of kinds.
    EXPECT_EQ(MakeDefaultBackgroundFilePath("A", "/d/"), base + "j.bgd");
    EXPECT_EQ(MakeDefaultAveragesFilePath("A", "/d/"), base + ".avg");

    // Without a folder argument the names start from the start directory. It is a setting of the
    // whole program, which is why the test sets it again at the end.
    SetStartDirectory(box.Dir());
    EXPECT_EQ(MakeDefaultResultsFilePath("A"), MakeDefaultBaseName("A", box.Dir() + "/") + ".rlt");
    EXPECT_EQ(MakeDefaultInterferogramFilePath("A").rfind(box.Dir() + "/", 0), 0u);
    EXPECT_EQ(MakeDefaultBackgroundFilePath("A").substr(MakeDefaultBackgroundFilePath("A").size() - 5), "j.bgd");
    SetStartDirectory("");
}

TEST(DefaultFileNames, FileNumberRunsFrom0To99)
{
    CTestSandbox box;
    EXPECT_EQ(GetDefaultFileNumber(), 0);
    IncrementDefaultFileNumber();
    EXPECT_EQ(GetDefaultFileNumber(), 1);
    WriteMachineProfileInt("DefaultFilePathComponents", "DefaultFileNumber", 99);
    IncrementDefaultFileNumber();
    // Read directly with -1 as the default, so a stored 0 can be told from a missing value.
    EXPECT_EQ(GetMachineProfileInt("DefaultFilePathComponents", "DefaultFileNumber", -1), 0);
    // A number only in the per-user profile is taken over.
    DeleteMachineProfileValue("DefaultFilePathComponents", "DefaultFileNumber");
    WriteProfileInt("DefaultFilePathComponents", "DefaultFileNumber", 42);
    EXPECT_EQ(GetDefaultFileNumber(), 42);
    // A stored number that does not fit two digits.
    WriteMachineProfileInt("DefaultFilePathComponents", "DefaultFileNumber", 123);
    // Only the last two digits count, 123 giving 23. The number in the machine profile also goes
    // before the 42 written to the per-user one.
    EXPECT_EQ(GetDefaultFileNumber(), 23);
}

// A separator is added only where a folder is given without one; an empty folder must not turn
// into a path from the root. Unlike in the base name, the text AB is used whole.
TEST(DefaultFileNames, TextResultsPathHasOneSeparator)
{
    EXPECT_EQ(MakeDefaultTextResultsFilePath("Z", "/data/"), "/data/resultsZ.txt");
    EXPECT_EQ(MakeDefaultTextResultsFilePath("Z", "/data"), "/data/resultsZ.txt");
    EXPECT_EQ(MakeDefaultTextResultsFilePath("AB", ""), "resultsAB.txt");
}

// The letter goes only if it is one of the kinds recognised here, i, s or a in either case, and is
// followed by the .dat extension, also in either case. A b stays, as does the i of runi, since the
// dot in v1.2 belongs to a folder and the file has no extension. A name that is nothing but the
// letter leaves just its folder.
TEST(DefaultFileNames, BaseNameOfDataFileDropsTheSourceKindLetter)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/0303Z07i.dat", "/data/0303Z07"},
        {"/data/0303Z07S.dat", "/data/0303Z07"},
        {"/data/0303Z07a.DAT", "/data/0303Z07"},
        {"/data/0303Z07b.dat", "/data/0303Z07b"},
        {"d:\\data\\0303Z07i.dat", "d:\\data\\0303Z07"},
        {"/data/noextension", "/data/noextension"},
        {"/data/v1.2/runi", "/data/v1.2/runi"},
        {"0303Z07i.dat", "0303Z07"},
        {"/i.dat", "/"},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(GetBaseNameOfDataFile(path), base) << path;
}
