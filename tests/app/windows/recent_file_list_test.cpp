// The recent data-file list: order, size, letter case, the profile, the menu texts, and what
// opening files does to it.

#include "app/windows/recent_file_list.h"

#include "platform/settings_store.h"
#include "tests/app/windows/windows_test_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

using Paths = std::vector<std::string>;

// Adds paths one after another to a single list and compares the whole list after each step, so
// the rows depend on their order. Afterwards the profile is read without any explicit saving,
// which shows that Add and Remove write it themselves.
TEST(RecentFileList, NewestFirstFourAtMostAndKeptInTheProfile)
{
    CTestSandbox box;
    CRecentFileList list;
    struct Step {
        std::string add;
        Paths expected;
    };
    // Expected lists run from the newest to the oldest. Adding a known file in other letter case
    // takes over the new spelling and does not lengthen the list, and the empty path in the last
    // row changes nothing.
    const Step steps[] = {
        {"/d/a.rlt", {"/d/a.rlt"}},
        {"/d/b.dat", {"/d/b.dat", "/d/a.rlt"}},
        {"/d/A.RLT", {"/d/A.RLT", "/d/b.dat"}}, // the same file in another case moves up
        {"/d/c.bgd", {"/d/c.bgd", "/d/A.RLT", "/d/b.dat"}},
        {"/d/e.spc", {"/d/e.spc", "/d/c.bgd", "/d/A.RLT", "/d/b.dat"}},
        {"/d/f.rlt", {"/d/f.rlt", "/d/e.spc", "/d/c.bgd", "/d/A.RLT"}}, // the oldest falls off
        {"", {"/d/f.rlt", "/d/e.spc", "/d/c.bgd", "/d/A.RLT"}},
    };
    for (const Step& step : steps) {
        list.Add(step.add);
        EXPECT_EQ(list.GetEntries(), step.expected) << step.add;
    }
    EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), "/d/f.rlt");
    EXPECT_EQ(GetProfileString("Recent File List", "File4", ""), "/d/A.RLT");

    // Matches /d/e.spc although the case differs.
    list.Remove("/d/e.SPC");
    EXPECT_EQ(list.GetEntries(), (Paths{"/d/f.rlt", "/d/c.bgd", "/d/A.RLT"}));
    // The default is not empty, so this tells a slot written as empty from one that is absent.
    EXPECT_EQ(GetProfileString("Recent File List", "File4", "unchanged"), "");

    CRecentFileList again;
    again.ReadList();
    EXPECT_EQ(again.GetEntries(), list.GetEntries());
}

// The newest file is item 0. Both run.rlt entries show their paths because the name alone would
// not tell them apart. An ampersand in a name is doubled so that the menu shows it instead of
// marking a shortcut. An index past the end gives an empty text.
TEST(RecentFileList, MenuTextsNameTheFileOrThePathWhenNamesRepeat)
{
    CTestSandbox box;
    CRecentFileList list;
    list.Add("/one/run.rlt");
    list.Add("/two/run.rlt");
    list.Add("/two/a&b.dat");
    EXPECT_EQ(list.GetMenuText(0), "&1 a&&b.dat");
    EXPECT_EQ(list.GetMenuText(1), "&2 /two/run.rlt");
    EXPECT_EQ(list.GetMenuText(2), "&3 /one/run.rlt");
    EXPECT_EQ(list.GetMenuText(3), "");
}

// The empty File2 does not end the reading, as File4 still arrives. File3 repeats File1 in other
// letter case, and the first spelling stays.
TEST(RecentFileList, RepeatsAndEmptyEntriesOfTheProfileAreSkipped)
{
    CTestSandbox box;
    WriteProfileString("Recent File List", "File1", "/x/a.dat");
    WriteProfileString("Recent File List", "File2", "");
    WriteProfileString("Recent File List", "File3", "/X/A.dat");
    WriteProfileString("Recent File List", "File4", "/x/b.dat");
    CRecentFileList list;
    list.ReadList();
    EXPECT_EQ(list.GetEntries(), (Paths{"/x/a.dat", "/x/b.dat"}));
}

TEST_F(CWindowsTest, OpeningFilesFillsTheRecentListAndAFailedOneLeavesIt)
{
    CRecentFileList& recent = windows.GetRecentFileList();
    const std::string broken = Path("broken.dat");
    ASSERT_TRUE(WriteTextFile(broken, "not a data file"));
    // Put in by hand, so that the failed opening below has an entry to take out.
    recent.Add(broken);
    ASSERT_NE(windows.OpenDocumentFile(Station().run), nullptr);
    ASSERT_NE(windows.OpenDocumentFile(Station().background), nullptr);
    EXPECT_EQ(recent.GetEntries(), (Paths{Station().background, Station().run, broken}));
    EXPECT_EQ(windows.OpenDocumentFile(broken), nullptr);
    EXPECT_EQ(recent.GetEntries(), (Paths{Station().background, Station().run}));
    // New documents do not enter the list.
    CNewDocumentRequest request;
    request.creationKind = 1;
    request.fileName = Path("newlist.dat");
    request.dataToSave.SetAvailable(kSaveInterferogram, true);
    request.dataToSave.SetSelected(kSaveInterferogram, true);
    request.dataToSave.SetFilePath(kSaveInterferogram, request.fileName);
    ASSERT_NE(windows.CreateNewDocument(request), nullptr);
    // Still the two files that were opened.
    EXPECT_EQ(recent.GetEntries().size(), 2u);
}

} // namespace
