/*
 * Checks how file and folder dialogs remember the last choice under a settings section derived
 * from their title. Most tests skip the window: they pass a choice to AcceptChoice or
 * AcceptFolder, then read it back through the profile functions or a newly built dialog. The
 * stored file path decides the next start folder and, unless the caller keeps its own filter, the
 * next filter. The last test runs real modal dialogs, which need their answer queued before
 * DoModal because that call blocks until the dialog closes.
 */
#include "plotting/widgets/persistent_file_dialog.h"
#include "plotting/widgets/persistent_folder_dialog.h"

#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {
// Description and pattern alternate between bars, and a semicolon separates patterns within one
// filter. Filter indexes count from 1, so Results Files is 2 and All Files is 3.
constexpr const char* kResultsFilter =
    "Data Files (*.dat)|*.dat|Results Files (*.rlt)|*.rlt;*.RLT|All Files (*.*)|*.*||";
// OFN_EXTENSIONDIFFERENT is set here from the start, so a later false from IsExtensionDifferent
// shows that the accepted choice decides the answer and not the flag passed in.
constexpr unsigned kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST;
} // namespace

TEST(PersistentDialogs, SectionNames)
{
    struct Case { const char* title; const char* fileSection; const char* folderSection; };
    // Both kinds of dialog drop blanks, keep letter case and append Dialog. They differ on the
    // colon: the file dialog keeps it, the folder dialog drops it. An empty title still gives a
    // usable section name.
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
    // The closing double bar is optional: a single pair without it still counts as one filter.
    EXPECT_EQ(ParseFileDialogFilter("Bitmap (*.bmp)|*.bmp").size(), 1u);
}

TEST(PersistentDialogs, FirstUseStartsWhereTheCallerSays)
{
    CTestSandbox box;
    CPersistentFileDialog dialog("Open Results", false, true, "rlt", "*.rlt", 0, kResultsFilter);
    // These values hold only while nothing is stored under OpenResultsDialog, a section that other
    // tests here write to.
    const CFileDialogStart start = dialog.GetStartFromProfile();
    EXPECT_EQ(start.folder, "");
    EXPECT_EQ(start.fileName, "*.rlt");
    EXPECT_EQ(start.defaultExtension, "rlt");
    // The index stays at 1 although the caller's extension rlt belongs to filter 2; without a
    // remembered file the extension does not pick the filter.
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
        // The default extension is dat and the chosen file ends in rlt.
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
    // The index comes from the remembered file's extension, not from the stored LastFilterIndex:
    // a.rlt matches the second filter, so the result is 2 although 3 was saved.
    EXPECT_EQ(start.filterIndex, 2);

    // Keep filter: same folder, the caller's filter.
    CPersistentFileDialog keep("Open Results", true, true, "dat", "*.dat", 0, kResultsFilter);
    start = keep.GetStartFromProfile();
    EXPECT_EQ(start.folder, "/data/run 1");
    EXPECT_EQ(start.fileName, "*.dat");
    EXPECT_EQ(start.filterIndex, 1);

    // An extension no filter names keeps the caller's choice.
    WriteProfileString("OpenResultsDialog", "LastSelectedFile", "/other/b.xyz");
    // The same dialog object now gives another start, so the profile is read at the call and not
    // kept from construction.
    start = next.GetStartFromProfile();
    EXPECT_EQ(start.folder, "/other");
    EXPECT_EQ(start.fileName, "*.dat");
    // The stored LastFilterIndex is still 3, yet the fallback is the first filter.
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
    // An empty choice must not create the entry, or the next dialog would take it for a remembered
    // file.
    dialog.StoreChoice({}, 1);
    EXPECT_FALSE(UserValueExists("ExportToBMPDialog", "LastSelectedFile"));
    dialog.AcceptChoice({"/x/picture.BMP"}, 1);
    EXPECT_FALSE(dialog.IsExtensionDifferent()); // extensions compare without case
    dialog.AcceptChoice({"/x/picture.png"}, 2);
    // The second choice on the same object turns the answer from false to true, so nothing carries
    // over from the first.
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
        // The store keeps the path as chosen, trailing slashes included; trimming applies to what
        // GetFolder returns. For "/reports//" that is "/reports", while the root "/" is left
        // whole.
        EXPECT_EQ(GetProfileString("AveragesFolderDialog", "LastSelectedFolder"), c.chosen);
        // This title lacks the colon but leads to the same section, so it finds the folder just
        // stored.
        EXPECT_EQ(CPersistentFolderDialog("Averages Folder").GetLastFolder(), c.chosen);
    }
    EXPECT_EQ(CPersistentFolderDialog("Unused").GetLastFolder(), "");
}

namespace {
// Answers the next modal file dialog from inside its event loop.
void AnswerNextFileDialog(std::function<void(QFileDialog&)> answer)
{
    // A zero timer fires once an event loop runs, which here is the one inside DoModal. The answer
    // is captured by value because this function has returned by then.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "no file dialog is showing";
            if (modal) modal->close(); // never leave the test waiting
            return;
        }
        answer(*dialog);
    });
}
} // namespace

TEST(PersistentDialogs, DialogOpensWhereTheLastChoiceWasMade)
{
    CTestSandbox box;
    ASSERT_TRUE(fs::create_directory(box.Path("runs")));
    const std::string chosen = box.Path("runs") + "/night.rlt";
    // The file has to exist before the dialog is accepted, since the dialog is opened with
    // OFN_FILEMUSTEXIST.
    ASSERT_TRUE(WriteTextFile(chosen, "r"));
    {
        CPersistentFileDialog first("Open Results", false, true, "dat", "*.dat", OFN_FILEMUSTEXIST, kResultsFilter);
        AnswerNextFileDialog([&](QFileDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Open Results");
            EXPECT_EQ(d.nameFilters().size(), 3);
            // The pattern "*.*" reaches Qt as "*", which also matches names without a dot.
            EXPECT_EQ(d.nameFilters()[2].toStdString(), "All Files (*)");
            d.selectNameFilter(d.nameFilters()[1]);
            d.selectFile(QString::fromStdString(chosen));
            // QFileDialog declares accept as protected, so it is invoked by name through the
            // meta-object system.
            QMetaObject::invokeMethod(&d, "accept");
        });
        ASSERT_EQ(first.DoModal(), IDOK);
        EXPECT_EQ(first.GetPathName(), chosen);
        // Qt's list counts from 0 and the stored index from 1, so nameFilters()[1] is saved as 2.
        EXPECT_EQ(GetProfileInt("OpenResultsDialog", "LastFilterIndex", 0), 2);
    }
    CPersistentFileDialog second("Open Results", false, true, "dat", "*.dat", OFN_FILEMUSTEXIST, kResultsFilter);
    AnswerNextFileDialog([&](QFileDialog& d) {
        EXPECT_EQ(fs::path(d.directory().absolutePath().toStdString()), fs::path(box.Path("runs")));
        // The caller asked for dat, but the remembered night.rlt selects the results filter. Its
        // semicolon has become the blank that Qt expects between patterns.
        EXPECT_EQ(d.selectedNameFilter().toStdString(), "Results Files (*.rlt *.RLT)");
        d.reject();
    });
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_EQ(GetProfileString("OpenResultsDialog", "LastSelectedFile"), chosen); // cancel changes nothing
}
