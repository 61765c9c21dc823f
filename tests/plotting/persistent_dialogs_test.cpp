#include "plotting/widgets/persistent_file_dialog.h"
#include "plotting/widgets/persistent_folder_dialog.h"

#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {
constexpr const char* kResultsFilter =
    "Data Files (*.dat)|*.dat|Results Files (*.rlt)|*.rlt;*.RLT|All Files (*.*)|*.*||";
constexpr unsigned kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST;
} // namespace

TEST(PersistentDialogs, SectionNames)
{
    struct Case { const char* title; const char* fileSection; const char* folderSection; };
    const Case cases[] = {
        {"Export To Metafile", "ExportToMetafileDialog", "ExportToMetafileDialog"},
        {"ExportTo  Metafile", "ExportToMetafileDialog", "ExportToMetafileDialog"},
        {"Export To SVG", "ExportToSVGDialog", "ExportToSVGDialog"},
        {"Averages: Folder", "Averages:FolderDialog", "AveragesFolderDialog"},
        {"", "Dialog", "Dialog"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPersistentFileDialog::GetProfileSection(c.title), c.fileSection);
        EXPECT_EQ(CPersistentFolderDialog::GetProfileSection(c.title), c.folderSection);
    }
}

TEST(PersistentDialogs, FilterPairs)
{
    const auto filters = ParseFileDialogFilter(kResultsFilter);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[1].description, "Results Files (*.rlt)");
    EXPECT_EQ(filters[1].pattern, "*.rlt;*.RLT");
    EXPECT_EQ(filters[2].pattern, "*.*");
    EXPECT_TRUE(ParseFileDialogFilter("").empty());
    EXPECT_EQ(ParseFileDialogFilter("Bitmap (*.bmp)|*.bmp").size(), 1u);
}

TEST(PersistentDialogs, FirstUseStartsWhereTheCallerSays)
{
    CTestSandbox box;
    CPersistentFileDialog dialog("Open Results", false, true, "rlt", "*.rlt", 0, kResultsFilter);
    const CFileDialogStart start = dialog.GetStartFromProfile();
    EXPECT_EQ(start.folder, "");
    EXPECT_EQ(start.fileName, "*.rlt");
    EXPECT_EQ(start.defaultExtension, "rlt");
    EXPECT_EQ(start.filterIndex, 1);
}

TEST(PersistentDialogs, ReopensInTheLastFolderWithItsFilter)
{
    CTestSandbox box;
    {
        CPersistentFileDialog dialog("Open  Results", false, true, "dat", "*.dat", 0, kResultsFilter);
        EXPECT_EQ(dialog.AcceptChoice({"/data/run 1/a.rlt"}, 3), IDOK);
        EXPECT_EQ(dialog.GetPathName(), "/data/run 1/a.rlt");
        EXPECT_EQ(dialog.GetFileExt(), "rlt");
        EXPECT_TRUE(dialog.IsExtensionDifferent());
    }
    EXPECT_EQ(GetProfileString("OpenResultsDialog", "LastSelectedFile"), "/data/run 1/a.rlt");
    EXPECT_EQ(GetProfileInt("OpenResultsDialog", "LastFilterIndex", 0), 3);

    // A title that differs only in blanks shares the memory.
    CPersistentFileDialog next("Open Results", false, true, "dat", "*.dat", 0, kResultsFilter);
    CFileDialogStart start = next.GetStartFromProfile();
    EXPECT_EQ(start.folder, "/data/run 1");
    EXPECT_EQ(start.fileName, "*.rlt");
    EXPECT_EQ(start.defaultExtension, "rlt");
    EXPECT_EQ(start.filterIndex, 2);

    // Keep filter: same folder, the caller's filter.
    CPersistentFileDialog keep("Open Results", true, true, "dat", "*.dat", 0, kResultsFilter);
    start = keep.GetStartFromProfile();
    EXPECT_EQ(start.folder, "/data/run 1");
    EXPECT_EQ(start.fileName, "*.dat");
    EXPECT_EQ(start.filterIndex, 1);

    // An extension no filter names keeps the caller's choice.
    WriteProfileString("OpenResultsDialog", "LastSelectedFile", "/other/b.xyz");
    start = next.GetStartFromProfile();
    EXPECT_EQ(start.folder, "/other");
    EXPECT_EQ(start.fileName, "*.dat");
    EXPECT_EQ(start.filterIndex, 1);
}

TEST(PersistentDialogs, MultipleSelectionRemembersTheFirstFile)
{
    CTestSandbox box;
    CPersistentFileDialog dialog("Open Data", false, true, "dat", "", OFN_ALLOWMULTISELECT, kResultsFilter);
    dialog.AcceptChoice({"/d/one.dat", "/d/two.dat"}, 1);
    EXPECT_EQ(dialog.GetPathNames().size(), 2u);
    EXPECT_FALSE(dialog.IsExtensionDifferent());
    EXPECT_EQ(GetProfileString("OpenDataDialog", "LastSelectedFile"), "/d/one.dat");
}

TEST(PersistentDialogs, SaveDialogFlagsAndNothingStoredWithoutAChoice)
{
    CTestSandbox box;
    CPersistentFileDialog dialog("Export To BMP", false, false, "bmp", "*.bmp", kSaveFlags,
                                 "Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||");
    dialog.StoreChoice({}, 1);
    EXPECT_FALSE(UserValueExists("ExportToBMPDialog", "LastSelectedFile"));
    dialog.AcceptChoice({"/x/picture.BMP"}, 1);
    EXPECT_FALSE(dialog.IsExtensionDifferent()); // extensions compare without case
    dialog.AcceptChoice({"/x/picture.png"}, 2);
    EXPECT_TRUE(dialog.IsExtensionDifferent());
}

TEST(PersistentDialogs, FolderDialogRemembersAndTrims)
{
    CTestSandbox box;
    struct Case { const char* chosen; const char* folder; };
    const Case cases[] = {{"/reports/", "/reports"}, {"/reports//", "/reports"}, {"/", "/"}, {"/a/b", "/a/b"}};
    for (const Case& c : cases) {
        CPersistentFolderDialog dialog("Averages: Folder");
        EXPECT_EQ(dialog.AcceptFolder(c.chosen), CPersistentFolderDialog::FolderChosen);
        EXPECT_EQ(dialog.GetFolder(), c.folder);
        EXPECT_EQ(GetProfileString("AveragesFolderDialog", "LastSelectedFolder"), c.chosen);
        EXPECT_EQ(CPersistentFolderDialog("Averages Folder").GetLastFolder(), c.chosen);
    }
    EXPECT_EQ(CPersistentFolderDialog("Unused").GetLastFolder(), "");
}
