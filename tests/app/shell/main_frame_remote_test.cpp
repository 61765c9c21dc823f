/*
 * Runs the remote viewing dialog alone, then a whole main frame that writes and follows station
 * definition files. The dialog tests set the dialog's members, act on its controls while exec
 * blocks, and read the members back. The frame tests build a RemoteFrame, call Make once, and
 * check the station's options, the stored profile, the open documents or the definition file.
 * Message boxes end up in the sandbox's recorder, so a test can demand one box or none.
 * WhenModalOpens must come before the step that opens the dialog, because that step returns only
 * once the dialog has closed.
 */
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/document_commands.h"
#include "app/shell/file_commands.h"
#include "app/shell/remote_viewing.h"
#include "app/shell/station_device_windows.h"
#include "app/station/station.h"

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/document/ui/timer_view.h"
#include "app/remote/recent_remote_files.h"
#include "app/remote/remote_access_definition_file.h"
#include "app/remote/ui/remote_viewing_dialog.h"
#include "app/shell/command_ids.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/document_windows.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "plotting/frame/kav_frame.h"
#include "platform/settings_store.h"
#include "tests/app/shell/test_helpers.h"
#include "tests/support/help_recorder.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A frame with real documents and windows, as the program makes it.
struct RemoteFrame {
    // Declared first, so it is destroyed after the other members, which may still use its folder
    // while they go.
    CTestSandbox box;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    CUiServices ui;
    std::unique_ptr<CMainFrame> frame;
    RemoteFrame()
    {
        // The seam is filled here because Make hands the seams to the frame. Documents get a
        // CTimerView for their timers, not a manual clock, so a test that wants a timer pass calls
        // the handler itself.
        seams.documents = std::make_unique<CDocumentManager>(
            CDocumentHosts{}, [](CDocumentHosts host) { return std::make_unique<CTimerView>(host); });
    }
    ~RemoteFrame()
    {
        // Documents are closed while the frame that shows them still exists. Both checks are
        // needed: a test may never have called Make, and the frame may have no document windows.
        if (frame && frame->Documents().GetDocumentWindows()) frame->Documents().GetDocumentWindows()->CloseAllDocuments();
        frame.reset();
    }
    // A failing Create is only recorded, and the frame is returned all the same, because
    // ASSERT_TRUE cannot be used in a function that returns a value.
    CMainFrame& Make()
    {
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        EXPECT_TRUE(frame->Create());
        return *frame;
    }
};

// A results file of n records, frame time 1700000000 + k; the file stays open as its run's
// writer keeps it (a file that no writer holds is a dead run's, opened as a closed file).
void WriteResults(CKavFile& file, const std::string& path, int records)
{
    // The sharing mode keeps other writers out but lets a follower read the file while this handle
    // is open. A failing ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite));
    CResultHdr header;
    ASSERT_TRUE(header.Write(file));
    CResults results(&header, 0, 0, 0);
    // Counting starts at 1, so three records carry the times 1700000001, 1700000002 and
    // 1700000003.
    for (int k = 1; k <= records; ++k) {
        results.SetValid(1);
        results.SetFrameTime(1700000000u + static_cast<uint32_t>(k));
        ASSERT_TRUE(AppendResultsRecord(file, header, results));
    }
}

// Runs the dialog: the stored values in, the test's acts on the open dialog, the answer out.
struct DialogRun {
    bool resultsOnly = true;
    int layout = 1;
    unsigned intervalMs = 4000;
};

} // namespace

// Each row goes the whole way round: stored milliseconds to seconds, seconds to the edit's text,
// typed text back to the member, and the member to milliseconds again. For 4500 that gives 4, "4",
// 4 and 4000.
TEST(RemoteViewingDialog, ShowsStoredValuesAndChecksTheInterval)
{
    CTestSandbox box;
    struct Case {
        const char* name;
        unsigned storedMs;
        // 0 checks the horizontal button and 1 the vertical one; 7 stands for a value that is
        // neither, which must leave both unchecked.
        int layout;
        const char* typed; // null: leave the shown text
        std::string shown;
        bool accepted;
        // Compared only in accepted rows; the refused ones hold a 0 that nothing reads.
        unsigned storedAfter;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {"4000 ms", 4000, 1, nullptr, "4", true, 4000, false, true},
        {"4500 ms rounds down", 4500, 0, nullptr, "4", true, 4000, true, false},
        {"empty refused", 4000, 1, "", "4", false, 0, false, true},
        {"0 refused", 4000, 1, "0", "4", false, 0, false, true},
        {"66 refused", 4000, 1, "66", "4", false, 0, false, true},
        {"65 accepted", 4000, 7, "65", "4", true, 65000, false, false},
        {"1 accepted", 4000, 1, "1", "4", true, 1000, false, true},
    };
    for (const Case& c : cases) {
        // The sandbox serves all rows, so without this the box of a refused row would still be
        // there when the next row is checked.
        box.recorder.Clear();
        CRemoteViewingDialog dialog;
        dialog.m_nInterval = CRemoteViewingDialog::SecondsOfInterval(c.storedMs);
        dialog.m_nButtonLayout = c.layout;
        std::string shown;
        bool horizontal = false, vertical = false;
        WhenModalOpens([&](QWidget*) {
            auto* edit = dialog.Controls().Get<QLineEdit>(CRemoteViewingDialog::kInterval);
            // The first state is copied into locals before anything is typed, and checked after
            // exec returns.
            shown = edit->text().toStdString();
            horizontal = dialog.Controls().Get<QRadioButton>(CRemoteViewingDialog::kHorizontal)->isChecked();
            vertical = dialog.Controls().Get<QRadioButton>(CRemoteViewingDialog::kVertical)->isChecked();
            if (c.typed) edit->setText(c.typed);
            dialog.Controls().Get<QPushButton>(1)->click();
            // A refused value leaves the dialog open after the click. Rejecting it here lets exec
            // return; otherwise the test would hang on that row.
            if (dialog.isVisible()) dialog.reject();
        });
        const int result = dialog.exec();
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(horizontal, c.horizontal) << c.name;
        EXPECT_EQ(vertical, c.vertical) << c.name;
        EXPECT_EQ(result == QDialog::Accepted, c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(CRemoteViewingDialog::IntervalOfSeconds(dialog.m_nInterval), c.storedAfter) << c.name;
            EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.name;
        } else {
            // Comparing the whole list also proves that one refusal shows exactly one box.
            EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"Please enter an integer between 1 and 65."})
                << c.name;
        }
    }
}

// The owner window records the help topics asked for. The accept click comes last and still has to
// work, which shows that the help button leaves the dialog open.
TEST(RemoteViewingDialog, ClicksSetTheMembersAndHelpAsksForItsTopic)
{
    CTestSandbox box;
    CHelpRecorder owner;
    CRemoteViewingDialog dialog(&owner.window);
    // Any value from 1 to 65 would do; one outside that range would make the accept click fail.
    dialog.m_nInterval = 4;
    WhenModalOpens([&](QWidget*) {
        // A click toggles the box, so the false expected below also means that it started checked.
        dialog.Controls().Get<QCheckBox>(CRemoteViewingDialog::kUpdateResultsOnly)->click();
        dialog.Controls().Get<QRadioButton>(CRemoteViewingDialog::kHorizontal)->click();
        dialog.Controls().Get<QPushButton>(CRemoteViewingDialog::kHelp)->click();
        dialog.Controls().Get<QPushButton>(1)->click();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(dialog.m_bUpdateResultsOnly);
    EXPECT_EQ(dialog.m_nButtonLayout, 0);
    EXPECT_EQ(owner.topics, std::vector<unsigned>{160});
    EXPECT_EQ(dialog.windowTitle(), "Remote Viewing");
}

// The interval is not touched in the dialog, yet accepting changes it from 4500 to 4000, because
// the dialog holds whole seconds. Each choice is checked both in the running station and in the
// profile.
TEST(MainFrameRemote, OptionsCommandStoresTheChoices)
{
    RemoteFrame f;
    CMainFrame& frame = f.Make();
    frame.GetStation().options.remoteUpdateInterval = 4500;
    // -1 is no layout the dialog gives here, so the 0 expected at the end proves that the callback
    // ran.
    int layoutGiven = -1;
    frame.RemoteViewing().m_setHardwareButtonLayout = [&](int layout) { layoutGiven = layout; };
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<CRemoteViewingDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->Controls().Get<QCheckBox>(CRemoteViewingDialog::kUpdateResultsOnly)->click();
        dialog->Controls().Get<QRadioButton>(CRemoteViewingDialog::kHorizontal)->click();
        dialog->Controls().Get<QPushButton>(1)->click();
    });
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_REMOTE_VIEWING));
    EXPECT_EQ(frame.GetStation().options.remoteUpdateInterval, 4000u);
    EXPECT_FALSE(frame.GetStation().options.remoteUpdateOfResultsOnly);
    // The defaults passed here and below differ from the expected values, so an entry that was
    // never written fails the check.
    EXPECT_EQ(GetProfileInt("Options", "RemoteUpdateInterval", 0), 4000);
    EXPECT_EQ(GetProfileInt("Options", "RemoteUpdateOfResultsOnly", 1), 0);
    EXPECT_EQ(GetProfileInt("HardwareStatesWindow", "ButtonLayout", 1), 0);
    EXPECT_EQ(layoutGiven, 0);
}

TEST(MainFrameRemote, OpeningAStationShowsItsFollowersAndKeepsRefreshing)
{
    RemoteFrame f;
    CMainFrame& frame = f.Make();
    frame.resize(1000, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const std::string folder = f.box.Path("station");
    std::filesystem::create_directories(folder + "/runs");
    // Stays open for the rest of the test, so the follower meets a run whose writer is still at
    // work.
    CKavFile writer;
    WriteResults(writer, folder + "/runs/a.rlt", 3);
    std::string rad;
    {
        // The block ends this object before the frame opens the same definition file; only its
        // path is kept.
        CRemoteAccessDefinitionFile station(false);
        ASSERT_TRUE(station.OpenActiveFile(folder));
        station.WriteRecord(folder + "/runs/a.rlt", 1, -1, -1);
        rad = station.GetActivePath();
    }
    // Taken before the open, so that the armed timer found later can be put down to opening the
    // station.
    EXPECT_FALSE(frame.RemoteViewing().IsRemoteUpdateTimerArmed());
    // File Open hands a definition file to remote viewing.
    frame.Files().SetOpenFileChooser([&] { return QStringList{QString::fromStdString(rad)}; });
    frame.Files().OnFileOpen();

    CDocumentWindows& windows = *frame.Documents().GetDocumentWindows();
    // Only the definition file was chosen; the results document must have been opened from the
    // path in its record.
    auto* follower = DataDocumentOf(windows.FindOpenDocument(folder + "/runs/a.rlt"));
    ASSERT_NE(follower, nullptr);
    EXPECT_TRUE(follower->Reads().IsRemoteViewer());
    EXPECT_EQ(follower->Reads().GetTitle(), "Unknown/.../a.rlt");
    // The follower stands at the last of the three records written above.
    EXPECT_EQ(follower->Reads().GetCurrentFrame(), 3);
    const std::vector<CKavFrame*> frames = windows.GetFrames(&follower->Reads());
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.front()->windowTitle().startsWith("Unknown/.../a.rlt")) << frames.front()->windowTitle().toStdString();
    EXPECT_EQ(frame.DeviceWindows().m_strCurrentMachine, CRemoteViewCollection::MakeKey(rad));
    EXPECT_TRUE(frame.RemoteViewing().IsRemoteUpdateTimerArmed());
    EXPECT_EQ(frame.RemoteViewing().GetRecentRemoteFiles().GetEntries(), std::vector<std::string>{rad});
    EXPECT_EQ(GetProfileString("RecentRemoteAccessDefinitionFiles", "File1", ""), rad);

    // The station's share goes away: the refresh timer is armed again after each pass.
    const std::string away = rad + ".away";
    // Renaming makes the path vanish, and the handler is then called directly instead of waiting
    // for the interval. The pass must fail without a message box.
    ASSERT_EQ(std::rename(rad.c_str(), away.c_str()), 0);
    frame.RemoteViewing().OnRemoteUpdateTimer();
    EXPECT_TRUE(frame.RemoteViewing().IsRemoteUpdateTimerArmed());
    EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{});
    // Puts the file back under its own name before the frame is closed.
    ASSERT_EQ(std::rename(away.c_str(), rad.c_str()), 0);
    frame.grab().save(QString::fromStdString(std::string(SORVANE_TEST_BUILD_DIR) + "/artifacts/remote-viewing.png"));
}

TEST(MainFrameRemote, StationWritesItsRecordsOnTheDocumentsOccasions)
{
    RemoteFrame f;
    CMainFrame& frame = f.Make();
    ASSERT_TRUE(f.seams.stationDefinitionFile->OpenActiveFile(f.box.Dir()));
    CKavDoc doc(frame.GetStation(), frame.GetStation().Windows());
    // Only the path name is set; no results file exists there, and the station's records need
    // none.
    doc.State().pathName = f.box.Path("a.rlt");
    frame.GetStation().WriteDocumentRecord(doc.Reads());
    // The document must have its new name before RecordFileChange, which takes the old path as an
    // argument and the new one from the document.
    doc.State().pathName = f.box.Path("b.rlt");
    frame.GetStation().RecordFileChange(doc.Reads(), f.box.Path("a.rlt"));
    frame.GetStation().RecordDocumentClosed(doc.Reads());
    frame.GetStation().WriteStationDeviceStatuses();

    CRemoteAccessDefinitionFile reader;
    // Opened without denying anything, as the station still has the same file open for writing
    // until the Close at the end.
    ASSERT_TRUE(reader.Open(f.box.Path("active.rad"), CFile::modeRead | CFile::shareDenyNone));
    CHardwareState state;
    EXPECT_TRUE(reader.ReadHeader(state));
    CRemoteAccessRecord a, b;
    ASSERT_TRUE(reader.ReadRecord(0, a));
    ASSERT_TRUE(reader.ReadRecord(1, b));
    EXPECT_EQ(a.m_strPath, f.box.Path("a.rlt"));
    EXPECT_EQ(a.m_nState, 0);
    // The change of file links the records: a.rlt, record 0, points on to b.rlt, record 1.
    EXPECT_EQ(a.m_nNextIndex, 1);
    EXPECT_EQ(b.m_strPath, f.box.Path("b.rlt"));
    EXPECT_EQ(b.m_nState, 0);
    EXPECT_EQ(b.m_nPreviousIndex, -1); // the close rewrote it
    f.seams.stationDefinitionFile->Close();
}

TEST(MainFrameRemote, RecentDefinitionFilesFillTheFileMenu)
{
    RemoteFrame f;
    // Both entries are stored before Make, so they are there whenever the frame reads its list.
    WriteProfileString("RecentRemoteAccessDefinitionFiles", "File1", "/mnt/north/active.rad");
    // This path has 11 + 80 + 11 = 102 characters. The checks below limit the menu text's length
    // and want the path's start and file name kept.
    WriteProfileString("RecentRemoteAccessDefinitionFiles", "File2", "/mnt/south/" + std::string(80, 'x') + "/active.rad");
    CMainFrame& frame = f.Make();
    QMenu* file = nullptr;
    for (QAction* action : frame.menuBar()->actions())
        if (action->text() == "&File") file = action->menu();
    ASSERT_NE(file, nullptr);
    // The menu is never opened on the screen; sending its signal by hand is what makes the frame
    // fill in the entries.
    emit file->aboutToShow();
    QAction* first = frame.findChild<QAction*>("Command32964");
    QAction* second = frame.findChild<QAction*>("Command32965");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text().toStdString(), "&1 /mnt/north/active.rad");
    // The 3 allows for the prefix "&2 ", which the length limit for the path does not count.
    EXPECT_LE(second->text().size(), 3 + CRecentRemoteFileList::kMenuTextLength);
    EXPECT_TRUE(second->text().startsWith("&2 /")) << second->text().toStdString();
    EXPECT_TRUE(second->text().endsWith("/active.rad")) << second->text().toStdString();

    // Choosing an entry opens it (here: a file that is not there, with its box).
    first->trigger();
    ASSERT_EQ(f.box.recorder.BoxTexts().size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(f.box.recorder.BoxTexts()[0].rfind("Error occurred opening file ", 0), 0u);
}
