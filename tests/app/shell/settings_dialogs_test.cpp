/*
 * Checks the settings dialogs together with the values they read and store: automatic start,
 * folder browsing, file locations and diagnostics. Each test that shows messages or stores
 * settings works in a CTestSandbox, whose recorder collects message texts instead of leaving a box
 * waiting. Folder choosers are passed in as functions, and the diagnostics dialog is operated by a
 * callback while it is modal. Values are then read back from the object, from the profile store
 * and, for logging, from the global switch.
 */
#include "app/shell/automatic_start_dialog.h"
#include "app/shell/browse_for_folder_dialog.h"
#include "app/shell/diagnostics.h"
#include "app/shell/file_locations_dialog.h"
#include "core/util/app_paths.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "tests/app/shell/test_helpers.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>

#include <gtest/gtest.h>

namespace {
// Finds a child at any depth by its Qt object name. A renamed widget gives null here, and the
// callers use the result without a check.
QRadioButton* Radio(QDialog& dialog, const char* name) { return dialog.findChild<QRadioButton*>(name); }
QLineEdit* Edit(QDialog& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); }
} // namespace

TEST(AutomaticStartDialog, ChecksMacroAndDirectoryOnlyWhenStarting)
{
    CTestSandbox box;
    const std::string missingMacro = box.Path("none.mac");
    const std::string missingDir = box.Path("nowhere");
    struct Case { bool start; std::string macro, directory; std::string message; };
    const std::string macro = box.Path("start.mac");
    WriteTextFile(macro, "");
    // Each failing row has one wrong path, so the expected text tells which check refused. The
    // first row has both paths missing and still passes, because nothing is checked when automatic
    // start is off.
    const Case cases[] = {
        {false, missingMacro, missingDir, ""},
        {true, missingMacro, box.Dir(), "File \"" + missingMacro + "\" does not exist. Select an existing file."},
        {true, macro, missingDir, "Directory \"" + missingDir + "\" does not exist. Select an existing directory."},
        {true, "", "", ""},
        {true, macro, box.Dir(), ""},
    };
    for (const auto& c : cases) {
        // The recorder keeps adding up texts, so without this a refusal in one row would show up
        // in the next.
        box.recorder.Clear();
        CAutomaticStartDialog dialog(false, c.start, c.macro, c.directory);
        // The dialog has to be shown first, or the later check that a refused accept() leaves it
        // open would mean nothing.
        dialog.show();
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.message.empty()) << c.message;
        if (c.message.empty()) {
            EXPECT_TRUE(box.recorder.BoxTexts().empty());
            EXPECT_EQ(dialog.m_bAfterLogin, c.start);
            EXPECT_EQ(dialog.m_strMacroFile, c.macro);
        } else {
            EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(dialog.isVisible());
        }
    }
}

TEST(AutomaticStartDialog, OpeningStateAndEnabling)
{
    struct Case { bool before, after; const char* checked; bool enabled; };
    const Case cases[] = {
        {false, false, "DontStart", false},
        {false, true, "StartAfterLogin", true},
        {true, false, "StartBeforeLogin", true},
    };
    for (const auto& c : cases) {
        CAutomaticStartDialog dialog(c.before, c.after, "/m/a.mac", "/data/");
        EXPECT_TRUE(Radio(dialog, c.checked)->isChecked()) << c.checked;
        EXPECT_EQ(Edit(dialog, "MacroFile")->isEnabled(), c.enabled) << c.checked;
        EXPECT_EQ(Edit(dialog, "WorkingDirectory")->text(), "/data"); // trailing '/' dropped
    }
    // The root folder is the exception to dropping the trailing slash: removing it would leave no
    // path at all.
    CAutomaticStartDialog root(false, true, "", "/");
    EXPECT_EQ(Edit(root, "WorkingDirectory")->text(), "/");
    CAutomaticStartDialog empty(false, true, "", "");
    EXPECT_EQ(Edit(empty, "WorkingDirectory")->text(), "");
    // Choosing "Don't start" disables the fields again.
    Radio(empty, "DontStart")->setChecked(true);
    EXPECT_FALSE(Edit(empty, "WorkingDirectory")->isEnabled());
}

TEST(BrowseForFolderDialog, ResultsAndTrailingSlashes)
{
    CTestSandbox box;
    // One answer from the chooser and what must come of it. "/data/run/" is kept as it is by
    // GetFolder and becomes "/data/run" without the slash, while "/" stays "/" in both.
    struct Case { QString chosen; int result; std::string folder, withoutSlash; };
    const Case cases[] = {
        {"/data/run/", CBrowseForFolderDialog::kChosen, "/data/run/", "/data/run"},
        {"/", CBrowseForFolderDialog::kChosen, "/", "/"},
        {"", CBrowseForFolderDialog::kCancelled, "", ""},
        {"smb://server/share", CBrowseForFolderDialog::kNoFileSystemPath, "", ""},
    };
    QString preselected;
    for (const auto& c : cases) {
        box.recorder.Clear();
        // Takes the place of the desktop's folder dialog and notes the start folder it was handed,
        // which proves that the preselection gets through.
        CBrowseForFolderDialog browser("File Location", "/start/here", [&](const QString& title, const QString& start) {
            EXPECT_EQ(title, "File Location");
            preselected = start;
            return c.chosen;
        });
        EXPECT_EQ(browser.DoModal(), c.result);
        EXPECT_EQ(preselected, "/start/here");
        EXPECT_EQ(browser.GetFolder(), c.folder);
        EXPECT_EQ(browser.GetFolderWithoutTrailingBackslash(), c.withoutSlash);
        // An address without a file system path brings up one message; choosing a folder or
        // cancelling brings up none.
        EXPECT_EQ(box.recorder.BoxTexts().size(), c.result == CBrowseForFolderDialog::kNoFileSystemPath ? 1u : 0u);
    }
}

TEST(FileLocationsDialog, ModifyAndUseDefault)
{
    CTestSandbox box;
    std::filesystem::create_directories(box.Dir() + "/program/"); // the user's own tree: the default
    SetProgramFolder(box.Dir() + "/program/");
    SetStartDirectory(box.Dir() + "/start/");
    // Stored before CFileLocations is constructed, so that the constructed object finds the value.
    WriteMachineProfileString("FileLocations", "SessionLogAndDiscardFiles", "/var/log/station/");
    CFileLocations locations;
    EXPECT_EQ(locations.GetPath(2), "/var/log/station/");

    // The callback plays the part of the modal dialog: it edits the entries by reference, and
    // returning true makes Edit keep and store them.
    const bool ok = locations.Edit([&](std::vector<CFileLocationEntry>& entries) {
        CFileLocationsDialog dialog(entries);
        // The chooser answers without a trailing slash. The list shows the path that way, but the
        // stored value and GetPath end in "/", as in "/srv/library/".
        dialog.SetFolderChooser([](const QString&, const QString&) { return QString("/srv/library"); });
        EXPECT_EQ(dialog.LineText(0).toStdString(), "Reference library root\t<executable directory>");
        EXPECT_EQ(dialog.LineText(2).toStdString(), "Session log and discard files\t/var/log/station");
        // Nothing selected: both buttons say so.
        dialog.List()->clearSelection();
        dialog.OnModify();
        dialog.OnUseDefault();
        EXPECT_EQ(box.recorder.BoxTexts(),
                  (std::vector<std::string>{"No file type is selected.", "No file type is selected."}));
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
        dialog.OnModify();
        EXPECT_EQ(dialog.LineText(0).toStdString(), "Reference library root\t/srv/library");
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(2));
        dialog.OnUseDefault();
        EXPECT_EQ(dialog.LineText(2).toStdString(), "Session log and discard files\t<working directory>");
        // Changing a row's text must not lose the selection, so the user can go on working with
        // the same row.
        EXPECT_EQ(dialog.List()->currentItem(), dialog.List()->topLevelItem(2));
        return true;
    }, CShownReport());
    ASSERT_TRUE(ok);
    EXPECT_EQ(locations.GetPath(0), "/srv/library/");
    EXPECT_EQ(GetMachineProfileString("FileLocations", "ReferenceLibraryRootPath"), "/srv/library/");
    // With the default chosen, the path resolves to the start directory set above instead of the
    // old "/var/log/station/".
    EXPECT_EQ(locations.GetPath(2), box.Dir() + "/start/");
    // Going back to the default keeps the key in the store. The fallback "x" would come back if
    // the key were missing.
    EXPECT_TRUE(MachineValueExists("FileLocations", "SessionLogAndDiscardFiles"));
    EXPECT_EQ(GetMachineProfileString("FileLocations", "SessionLogAndDiscardFiles", "x"), "");
    // Both folders are set through free functions and would otherwise carry over into later tests.
    SetProgramFolder("");
    SetStartDirectory("");
}

TEST(Diagnostics, LoadsEditsAndTakesEffect)
{
    CTestSandbox box;
    {
        // With nothing stored yet, the object starts with its defaults, and the log switch is on.
        // The inner scope ends it before the editing starts.
        CDiagnostics diagnostics;
        EXPECT_FALSE(diagnostics.m_bSaveDiscardedScans);
        EXPECT_TRUE(diagnostics.m_bLogStatusMessages);
        EXPECT_TRUE(GetLogStatusMessages());
    }
    CDiagnostics diagnostics;
    WhenModalOpens([](QWidget* modal) {
        modal->findChild<QCheckBox*>("SaveDiscardedScans")->setChecked(true);
        modal->findChild<QCheckBox*>("LogStatusMessages")->setChecked(false);
        // The cast is valid because the modal widget is the diagnostics dialog, a QDialog;
        // accept() also ends the modal loop that Edit waits in.
        static_cast<QDialog*>(modal)->accept();
    });
    ASSERT_TRUE(diagnostics.Edit());
    // The fallback of -1 is neither on nor off, so a value that was never written cannot pass for
    // a stored one.
    EXPECT_EQ(GetProfileInt("Diagnostics", "SaveDiscardedScans", -1), 1);
    EXPECT_EQ(GetProfileInt("Diagnostics", "LogStatusMessages", -1), 0);
    // Accepting the dialog changes the running program's switch too, not just the stored setting.
    EXPECT_FALSE(GetLogStatusMessages());
    CDiagnostics reloaded;
    EXPECT_TRUE(reloaded.m_bSaveDiscardedScans);
    EXPECT_FALSE(reloaded.m_bLogStatusMessages);

    // The box is ticked and then the dialog is cancelled: Edit returns false and the stored 0
    // stays.
    WhenModalOpens([](QWidget* modal) {
        modal->findChild<QCheckBox*>("LogStatusMessages")->setChecked(true);
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(diagnostics.Edit());
    EXPECT_EQ(GetProfileInt("Diagnostics", "LogStatusMessages", -1), 0);
    // The switch is global and was turned off by the accepted edit, so it is put back on for the
    // tests that follow.
    SetLogStatusMessages(true);
}
