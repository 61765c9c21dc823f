/*
 * Drives the main frame through its public commands, settings and child windows, with fakes in
 * place of the document manager, the chemical database and the FTIR server. A fixture owns the
 * sandbox, the seams, the services and the frame; a test usually sets the fakes and stored options
 * first, then makes the frame, runs a command and reads back the profile, the recorded boxes, the
 * status text or the widgets. Commands that open a modal dialog block until it closes, so the
 * handler that works the dialog is registered before the command runs. Timers, the clock and mouse
 * moves are fed by hand, and settings changed for the whole process are put back at the end of the
 * test.
 */
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/document_commands.h"
#include "app/shell/option_commands.h"
#include "app/shell/scheduled_command.h"
#include "app/shell/station_device_windows.h"
#include "app/shell/view_commands.h"
#include "app/shell/warning_windows.h"
#include "app/station/station.h"

#include "app/shell/about_dialog.h"
#include "app/shell/automatic_start.h"
#include "app/shell/automatic_start_dialog.h"
#include "app/shell/command_ids.h"
#include "app/shell/disabled_item_reasons.h"
#include "app/shell/help_opener.h"
#include "app/shell/help_window.h"
#include "app/shell/qt_user_interaction.h"
#include "app/shell/main_frame_status_bar.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/shell/view_title_dialog.h"
#include "core/util/app_paths.h"
#include "core/util/memory_pool.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/frame_select_dialog.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "plotting/widgets/progress_window.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "setup/sound-configuration/sound_configuration.h"
#include "setup/sound-configuration/ui/sound_configuration_dialog.h"

#include "views/warnings/detected_chemicals_window.h"
#include "views/warnings/saturation_warning_window.h"
#include "app/document/document_event_target.h"
#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "tests/app/shell/test_helpers.h"
#include "devices/dispatch/dispatch_factory.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"
#include "views/warnings/warning_documents.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QMessageBox>
#include <QWindow>
#include <QTextBrowser>
#include <QScrollBar>
#include <QPointer>
#include <QDir>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <filesystem>

#include <gtest/gtest.h>

namespace {
// One flag answers three of the questions: with running set there is one open document and the
// documents are not idle; without it there are none and they are idle.
class FakeDocuments : public IDocumentSeam {
public:
    int CountOpenDocuments() const override { return running ? 1 : 0; }
    bool IsAnyDocumentRunning() const override { return running; }
    bool AreAllDocumentsIdle() const override { return !running; }
    bool IsAnyDocumentCollecting() const override { return false; }
    bool OpenDocumentFile(const std::string&) override { return false; }
    // Agrees to the close and counts it, but leaves running as it is, so a test can tell from
    // closeCalls whether the frame got as far as closing the documents.
    bool CloseAllDocuments() override
    {
        ++closeCalls;
        return true;
    }
    bool running = false;
    int closeCalls = 0;
};

// Both open results can be set separately, so a test can fail the list of names or the single
// record alone. No file or driver is touched.
class FakeDatabase : public IChemicalDatabase {
public:
    // The two texts are filled in whatever the result is; the expected boxes show them only for
    // DatabaseError, while NotOpened has a fixed text of its own.
    OpenResult OpenAvailableChemicals(std::string& error, std::string& driver) override
    {
        error = "table Molvex not found";
        driver = "no such table";
        return names;
    }
    OpenResult OpenChemicalRecord(std::string&, std::string&) override { return record; }
    void Close() override {}
    // An empty version counts as a failed question, which is what makes the About box show "n/a".
    bool GetVersion(std::string& text) override
    {
        text = version;
        return !version.empty();
    }
    OpenResult names = Opened, record = Opened;
    std::string version;
};

// The FTIR server the frame attaches (a fake while "attach" is set); no other server is there.
class FakeFtir : public IDispatchFactory {
public:
    std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string& e) override { return None(e); }
    std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string& e) override { return None(e); }
    std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string& e) override { return None(e); }
    std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string& e) override { return None(e); }
    // The attempt is counted before the attach switch is looked at, so asked also covers refused
    // attaches. The caller owns the returned fake; server only points at it and is valid as long
    // as that owner keeps it.
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string& error) override
    {
        ++asked;
        if (!attach)
            return None(error);
        auto fake = std::make_unique<CFakeFtirDeviceDispatch>();
        server = fake.get();
        return fake;
    }
    // A null pointer constant converts to each of the unique_ptr return types, so one helper
    // serves all the refusing factory methods.
    std::nullptr_t None(std::string& error)
    {
        error = "org.freedesktop.DBus.Error.ServiceUnknown";
        return nullptr;
    }
    bool attach = false;
    int asked = 0;
    CFakeFtirDeviceDispatch* server = nullptr;
};

// Keeps the written log lines in order. The log holds only a pointer to it, so it must be unhooked
// before it goes out of scope.
struct CollectingSink : IStatusLogSink {
    std::vector<std::string> lines;
    void Write(const std::string& text) override { lines.push_back(text); }
};

// Member order matters here: members are destroyed in reverse, so the frame goes before the
// services, stations, seams and sandbox it was made with. The sandbox comes first, so it is in
// place before anything else is built.
struct FrameFixture {
    CTestSandbox box;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    // Both fakes are owned by the seams; these pointers are for the tests to set and read, and
    // they dangle once a test resets or replaces the seam's own pointer.
    FakeDocuments* documents = nullptr;
    FakeDatabase* database = nullptr;
    FakeFtir ftirServer;
    FakeFtir* ftir = &ftirServer;
    // The pages the help opened, and whether the stand-in for the browser takes them.
    std::vector<QUrl> helpPages;
    bool browserTakesPages = true;
    CUiServices ui{RecordingHelp()};
    std::unique_ptr<CMainFrame> frame;
    // The frame's clock in whole seconds. It moves only when a test changes it, so due times can
    // be compared exactly.
    int64_t now = 1'000'000;

    // Each raw pointer is taken before its unique_ptr is moved into the seams, since the local one
    // is empty afterwards.
    FrameFixture()
    {
        auto d = std::make_unique<FakeDocuments>();
        documents = d.get();
        seams.documents = std::move(d);
        auto db = std::make_unique<FakeDatabase>();
        database = db.get();
        seams.chemicalDatabase = std::move(db);
        seams.dispatch = &ftirServer;
        // No file-server program is started unless a test asks for it.
        WriteMachineProfileInt("FtirConfiguration", "LaunchFtpServer", 0);
    }
    // The opener captures this and reads browserTakesPages when it is called, so a test may change
    // the flag after the services are made. The fixture must therefore stay at one address.
    CUiServices::SParts RecordingHelp()
    {
        CUiServices::SParts parts;
        parts.helpOpener = [this](const QUrl& url) {
            helpPages.push_back(url);
            return browserTakesPages;
        };
        return parts;
    }
    // Kept apart from the constructor because a test has to write its stored options and set its
    // fakes before the frame is built. The clock is handed over after Create, and reads the
    // fixture's now at each call.
    CMainFrame& Make()
    {
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        EXPECT_TRUE(frame->Create());
        frame->ScheduledCommand().SetClock([this] { return now; });
        return *frame;
    }
    // Sends the timer event straight to the scheduler, so a 65 s wait costs no real time. The id
    // is read at the moment of firing because the scheduler may have started a new timer since the
    // last tick.
    void TimerFires()
    {
        QTimerEvent tick(frame->ScheduledCommand().m_nScheduleTimer);
        QApplication::sendEvent(&frame->ScheduledCommand(), &tick);
    }
};

// Expected lines come from the same formatter the program has, so the comparison shows which pool
// was reported and in what state, not how the text is laid out. Call it while the pool is still in
// the state to be compared.
std::vector<std::string> PoolLines(const CMemoryPool& pool)
{
    CMemoryPoolStatistics statistics;
    pool.GetStatistics(statistics);
    return FormatMemoryPoolStatistics(statistics);
}
} // namespace

// The inner block ends the first fixture before the second begins, so the defaults are read in one
// sandbox and the stored values in another.
TEST(MainFrame, OptionsDefaultsAndStoredValues)
{
    {
        FrameFixture f;
        CMainFrame& frame = f.Make();
        EXPECT_FALSE(frame.GetStation().options.promptForMissingFilesOnOpen);
        EXPECT_TRUE(frame.GetStation().options.remoteUpdateOfResultsOnly);
        EXPECT_EQ(frame.GetStation().options.remoteUpdateInterval, 4000u);
        EXPECT_TRUE(frame.GetStation().options.includeDocumentFileNameInViewTitles);
        EXPECT_TRUE(frame.GetStation().options.includeRetroLocationNameInViewTitles);
        EXPECT_EQ(frame.Options().m_bSuppressFutureScanTimeWarnings, 0);
        EXPECT_FALSE(frame.Options().m_bSwitchToCollectingViews);
        EXPECT_EQ(frame.m_bInMenuLoop, 0) << "no menu is shown yet";
        EXPECT_EQ(frame.DeviceWindows().m_strCurrentMachine, "LocalMachine");
    }
    FrameFixture f;
    // These must be written before Make, because the options are checked right after it with no
    // further reload. Each value differs from the default seen above, so a frame that ignored the
    // store would fail.
    WriteProfileInt("Options", "PromptForMissingFilesOnOpen", 1);
    WriteProfileInt("Options", "RemoteUpdateOfResultsOnly", 0);
    WriteProfileInt("Options", "RemoteUpdateInterval", 9000);
    WriteProfileInt("Options", "IncludeRetroLocationNameInViewTitles", 0);
    WriteProfileInt("Options", "SuppressFutureScanTimeWarnings", 7); // any non-zero reads as 1
    CMainFrame& frame = f.Make();
    EXPECT_TRUE(frame.GetStation().options.promptForMissingFilesOnOpen);
    EXPECT_FALSE(frame.GetStation().options.remoteUpdateOfResultsOnly);
    EXPECT_EQ(frame.GetStation().options.remoteUpdateInterval, 9000u);
    EXPECT_FALSE(frame.GetStation().options.includeRetroLocationNameInViewTitles);
    EXPECT_EQ(frame.Options().m_bSuppressFutureScanTimeWarnings, 1);
    EXPECT_TRUE(frame.FindAction(ID_OPTIONS_SUPPRESS_FUTURE_SCAN_WARNINGS)->isChecked());
}

// The reads pass -1 as the default, so a value that was never written cannot be mistaken for a
// stored 0 or 1. The second toggle checks that switching off is written as 0 too.
TEST(MainFrame, TogglesWriteAtOnce)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_PROMPT_MISSING_FILES));
    EXPECT_EQ(GetProfileInt("Options", "PromptForMissingFilesOnOpen", -1), 1);
    EXPECT_TRUE(frame.FindAction(ID_OPTIONS_PROMPT_MISSING_FILES)->isChecked());
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_SUPPRESS_FUTURE_SCAN_WARNINGS));
    EXPECT_EQ(GetProfileInt("Options", "SuppressFutureScanTimeWarnings", -1), 1);
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_SUPPRESS_FUTURE_SCAN_WARNINGS));
    EXPECT_EQ(GetProfileInt("Options", "SuppressFutureScanTimeWarnings", -1), 0);
    // Collecting views is not kept between runs.
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_DISPLAY_COLLECTING_VIEWS));
    EXPECT_TRUE(frame.Options().m_bSwitchToCollectingViews);
    EXPECT_FALSE(UserValueExists("Options", "SwitchToCollectingViews"));
    // A document's commands are there, disabled without a document.
    for (unsigned id : {ID_DOC_RUN_START, ID_DOC_RUN_STOP}) {
        ASSERT_NE(frame.FindAction(id), nullptr) << id;
        EXPECT_FALSE(frame.ExecuteCommand(id)) << id;
    }
}

TEST(MainFrame, ToolBarAndMessagePane)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    EXPECT_EQ(frame.GetToolBar()->actions().size(), CMainFrame::kToolBarEntries);
    EXPECT_EQ(frame.windowTitle(), "Halvern Corp. - Sorvane");
    frame.resize(1000, 600);
    frame.show();
    // The client rectangle and the pane width are only meaningful once the window has been laid
    // out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QRect client = frame.GetMdiClientRect();
    EXPECT_EQ(client.topLeft(), QPoint(0, 0));
    // The pane takes the client width divided by 2.5, cut to a whole number: a client 1000 wide
    // gives 400, one 1001 wide also gives 400.
    EXPECT_EQ(frame.GetStatusBar()->MessagePaneWidth(), static_cast<int>(client.width() / 2.5));
    // Menu prompts go to the first pane and leave the status messages alone.
    frame.GetStatusBar()->SetMessageText("Collecting");
    // Sends the action's status text to the frame as hovering over the menu item would, without
    // opening the menu.
    frame.FindAction(ID_OPTIONS_VIEW_TITLE)->showStatusText(&frame);
    EXPECT_EQ(frame.GetStatusBar()->PromptText(), "Set the view title options");
    EXPECT_EQ(frame.GetStatusBar()->MessageText(), "Collecting");
}

// The documents' long loads and the opening of a long definition file show the services' box:
// the frame's window host hands it to the documents (a host that lost it would leave a long load
// without its Cancel).
TEST(MainFrame, DocumentsShowLongWorkInTheServicesBox)
{
    // Its methods do nothing because only its address is compared below.
    struct QuietBox : ILongWorkBox {
        void Open(const std::string&, int, ELongWorkBox) override {}
        void Show(int) override {}
        bool WasCancelled() const override { return false; }
        void Close() override {}
    };
    FrameFixture f;
    CUiServices::SParts parts;
    parts.longWorkBox = std::make_unique<QuietBox>();
    // Taken before the parts are moved into the services, after which parts no longer holds the
    // box.
    const ILongWorkBox* given = parts.longWorkBox.get();
    CUiServices ui(std::move(parts));
    // Create is not called: the station's window host must be able to hand on the box from
    // construction. The frame is declared after its services, so it is destroyed before them.
    CMainFrame frame(f.seams, f.stations, ui);
    const SLongWorkDisplay display = frame.GetStation().Windows().LongWork();
    EXPECT_EQ(display.box, given);
    // Compared with a default-made threshold set, so the test follows the default if it changes.
    EXPECT_EQ(display.thresholds.steps, SLongWorkThresholds{}.steps);
    EXPECT_EQ(f.ui.LongWork().box, nullptr) << "services made without a box have none to hand on";
}

TEST(MainFrame, ScheduledCommandIsPostedWhenDue)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    QSignalSpy executed(&frame, &CMainFrame::CommandExecuted);

    // Due now or in the past: posted at once (after the event loop runs).
    for (int64_t due : {f.now, f.now - 30}) {
        frame.ScheduledCommand().ScheduleCommand(ID_OPTIONS_DISPLAY_COLLECTING_VIEWS, due);
        EXPECT_EQ(frame.ScheduledCommand().m_nScheduleTimer, 0);
        // The command is posted, not run inside ScheduleCommand, so nothing may have been executed
        // before the event loop turns.
        EXPECT_EQ(executed.count(), 0);
        QCoreApplication::processEvents();
        ASSERT_EQ(executed.count(), 1);
        // takeFirst also empties the spy, so the second due time starts again from a count of 0.
        EXPECT_EQ(executed.takeFirst().at(0).toUInt(), static_cast<unsigned>(ID_OPTIONS_DISPLAY_COLLECTING_VIEWS));
    }

    // 200 s ahead: three 65 s waits, then 5 s, then the command.
    frame.ScheduledCommand().ScheduleCommand(ID_OPTIONS_DISPLAY_COLLECTING_VIEWS, f.now + 200);
    const int expected[] = {65000, 65000, 65000, 5000};
    // At the top of the passes 200, 135, 70 and 5 s remain. A wait is capped at 65 s, so the first
    // three give 65000 ms and the last gives the 5000 ms that are left.
    for (int interval : expected) {
        EXPECT_EQ(frame.ScheduledCommand().GetScheduleTimerInterval(), interval);
        EXPECT_NE(frame.ScheduledCommand().m_nScheduleTimer, 0);
        // The clock moves before the tick, since the scheduler works out the remaining time from
        // it. With the order turned round, the tick would still see the old remainder.
        f.now += interval / 1000;
        f.TimerFires();
        QCoreApplication::processEvents();
        // Only the tick after the 5 s wait may release the command; the earlier ones just start
        // the next wait.
        if (interval != 5000) {
            EXPECT_EQ(executed.count(), 0);
        }
    }
    EXPECT_EQ(frame.ScheduledCommand().m_nScheduleTimer, 0);
    EXPECT_EQ(executed.count(), 1);
}

// There is one schedule slot. The second call drops the first command altogether, so after 20 s
// one command has run and it is the second one.
TEST(MainFrame, SecondScheduleReplacesTheFirst)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    QSignalSpy executed(&frame, &CMainFrame::CommandExecuted);
    frame.ScheduledCommand().ScheduleCommand(ID_OPTIONS_DISPLAY_COLLECTING_VIEWS, f.now + 10);
    frame.ScheduledCommand().ScheduleCommand(ID_OPTIONS_PROMPT_MISSING_FILES, f.now + 20);
    // 20 s is under the 65 s cap, so a single wait covers it and one tick is enough. An interval
    // of 10000 would mean the first schedule was still in force.
    EXPECT_EQ(frame.ScheduledCommand().GetScheduleTimerInterval(), 20000);
    f.now += 20;
    f.TimerFires();
    QCoreApplication::processEvents();
    ASSERT_EQ(executed.count(), 1);
    EXPECT_EQ(executed.at(0).at(0).toUInt(), static_cast<unsigned>(ID_OPTIONS_PROMPT_MISSING_FILES));
}

TEST(MainFrame, ConnectServicesReportsAndGoesOn)
{
    // The database results and the FTIR switch go in, the box texts come out, in the order they
    // must appear.
    struct Case { IChemicalDatabase::OpenResult names, record; bool ftir; std::vector<std::string> boxes; };
    const std::string molvex = "Unable to open the Molvex database file.\nMake sure no other application has the file "
                               "open and the proper drivers are installed.\n";
    const std::string exception = "Error opening the chemical database, table Molvex not found.\n\nDriver specific info: "
                                  "no such table";
    // The first row shows that a failed database does not stop the start: the FTIR attach is still
    // tried and reports its own box after it. The third row fails only the single record and gets
    // the same text as a failed list. The last row, with nothing wrong, shows no box.
    const Case cases[] = {
        {IChemicalDatabase::NotOpened, IChemicalDatabase::Opened, false, {molvex, "Error attaching to the FTIR server"}},
        {IChemicalDatabase::DatabaseError, IChemicalDatabase::Opened, true, {exception}},
        {IChemicalDatabase::Opened, IChemicalDatabase::NotOpened, true, {molvex}},
        {IChemicalDatabase::Opened, IChemicalDatabase::Opened, true, {}},
    };
    for (const auto& c : cases) {
        FrameFixture f;
        f.database->names = c.names;
        f.database->record = c.record;
        f.ftir->attach = c.ftir;
        // Services are connected by a separate call after Make, so the frame is complete before a
        // box can come up.
        f.Make().ConnectServices();
        EXPECT_EQ(f.box.recorder.BoxTexts(), c.boxes);
        // Asked once in each row, whatever the database did: a failure is neither retried nor a
        // reason to skip the server.
        EXPECT_EQ(f.ftir->asked, 1);
    }
}

// A start on a file or a macro needs no FTIR to process a file: a missing server is said on the
// status line and in the log, not in a box that waits.
TEST(MainFrame, AFileRunSaysAMissingFtirServerWithoutABox)
{
    FrameFixture f;
    f.ftir->attach = false;
    // The true argument marks a run on a file. The fake database opens normally here, so the FTIR
    // message is the only one to be placed.
    f.Make().ConnectServices(true);
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    EXPECT_EQ(f.box.recorder.LastStatus(), "Error attaching to the FTIR server");
    EXPECT_EQ(f.ftir->asked, 1);
}

// Without a database from the seams the frame opens its own: a missing data source is reported
// once, its one-chemical recordset stays closed, and the CLS setup, served by it from then on,
// opens it at its first use.
TEST(MainFrame, TheFramesOwnChemicalDatabaseServesTheClsSetupFromConnectServices)
{
    FrameFixture f;
    // An empty seam is what makes the frame use its own database. The fixture's database pointer
    // dangles from here on and must not be used in this test.
    f.seams.chemicalDatabase.reset();
    const std::string sources = f.box.Path("sources");
    // Only the path is stored; the folder itself does not exist yet, which is what makes the first
    // open fail.
    WriteMachineProfileString("DataSources", "Folder", sources);
    CMainFrame& frame = f.Make();
    // Nothing is registered until ConnectServices runs, so a document set up earlier would find no
    // record set.
    EXPECT_EQ(f.ui.AlgorithmEditors().Find<IChemicalRecordSet>(), nullptr);
    frame.ConnectServices();
    EXPECT_EQ(f.box.recorder.BoxTexts(),
              (std::vector<std::string>{"Unable to open the Molvex database file.\nMake sure no other application has "
                                        "the file open and the proper drivers are installed.\n",
                                        "Error attaching to the FTIR server"}));
    // Given with the editors every document's set is handed.
    IChemicalRecordSet* records = f.ui.AlgorithmEditors().Find<IChemicalRecordSet>();
    ASSERT_NE(records, nullptr);
    EXPECT_NE(f.ui.AlgorithmEditors().Find<IClsSetupEditor>(), nullptr);
    EXPECT_FALSE(records->IsOpen());
    // The failed open must not leave a file behind. The copy further down also relies on this,
    // because copy_file reports an error when its target exists.
    EXPECT_FALSE(std::filesystem::exists(sources + "/molvex2_database32.sqlite"));

    std::filesystem::create_directories(sources);
    // Puts the test build's database in the place where the frame looked for it, as if the data
    // source had been installed after the start.
    std::filesystem::copy_file(std::string(SORVANE_TEST_BUILD_DIR) + "/data/data-sources/molvex2_database32.sqlite",
                               sources + "/molvex2_database32.sqlite");
    CChemicalRecord record;
    // Uses the pointer found before the file was there: the record set opens at this first use,
    // with no second ConnectServices.
    ASSERT_TRUE(records->Open());
    ASSERT_TRUE(records->Requery("Methane", record));
    EXPECT_EQ(record.molecule, "Methane");
    std::string version;
    EXPECT_TRUE(frame.GetChemicalDatabase().GetVersion(version));

    // The services outlive the frame, so the frame has to withdraw both editors when it goes;
    // otherwise the services would hand out pointers to destroyed objects.
    f.frame.reset();
    EXPECT_EQ(f.ui.AlgorithmEditors().Find<IChemicalRecordSet>(), nullptr);
    EXPECT_EQ(f.ui.AlgorithmEditors().Find<IClsSetupEditor>(), nullptr);
}

// Takes the close through its three gates: the question, asked only with a document running; the
// closing of the documents; and the pool statistics, written only if the close went ahead with
// both diagnostics switches on.
TEST(MainFrame, CloseWithRunningDocumentAsksAndNoKeepsAll)
{
    // poolLines: the developers' switch that writes the memory pool's statistics at the close.
    struct Case { bool running; MessageAnswer answer; bool logging; bool closes; bool poolLines = true; };
    // Row by row: idle closes unasked; No keeps everything open; Yes closes; Yes with logging off
    // closes without lines; and idle with the pool switch off also writes nothing.
    const Case cases[] = {
        {false, MessageAnswer::Yes, true, true},
        {true, MessageAnswer::No, true, false},
        {true, MessageAnswer::Yes, true, true},
        {true, MessageAnswer::Yes, false, true},
        {false, MessageAnswer::Yes, true, true, false},
    };
    for (const auto& c : cases) {
        FrameFixture f;
        WriteProfileInt("Diagnostics", "LogStatusMessages", c.logging ? 1 : 0);
        WriteProfileInt("Diagnostics", "LogMemoryPool", c.poolLines ? 1 : 0);
        CMainFrame& frame = f.Make();
        CollectingSink sink;
        SetStatusLogSink(&sink);
        // A block in use in the services' pool: the lines are that pool's, not an empty one's.
        CMemoryPool& pool = *f.ui.MemoryPool();
        // Held across the close so that the statistics have something to show; it is released only
        // after the expected lines have been worked out from the same pool.
        float* block = pool.Allocate(256, sizeof(float), true);
        f.documents->running = c.running;
        // Queued in the idle rows as well, where no question comes up to take it.
        f.box.recorder.QueueAnswer(c.answer);
        QSignalSpy closed(&frame, &CMainFrame::FrameClosed);
        frame.show();
        // close() returns false when the frame refuses the close event, which is how a No shows
        // itself to the caller.
        const bool accepted = frame.close();
        // Unhooked at once, so later status text does not reach the sink and no pointer to this
        // local is left behind.
        SetStatusLogSink(nullptr);

        EXPECT_EQ(accepted, c.closes);
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
        if (c.running) {
            ASSERT_EQ(f.box.recorder.BoxTexts().size(), 1u);
            const auto& question = f.box.recorder.events[0];
            // No says what it waits for: the documents go on until they are stopped.
            if (!c.closes) {
                EXPECT_EQ(f.box.recorder.LastStatus(),
                          "Not exited: frame processing goes on; click Stop, then exit once \"All operations stopped\" shows.");
            }
            EXPECT_EQ(question.buttons, MessageButtons::YesNo);
            // rfind with position 0 can match only at the start, so a result of 0 means that the
            // question begins with this sentence.
            EXPECT_EQ(question.text.rfind("Cannot close the document while frame processing is active.", 0), 0u);
            EXPECT_NE(question.text.find("choose Yes to close the document.\n\nClose even though frame processing is active?"),
                      std::string::npos);
        } else {
            EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
        }
        EXPECT_EQ(frame.isVisible(), !c.closes);
        EXPECT_EQ(f.documents->closeCalls, c.closes ? 1 : 0);
        // Lines are expected only with the close, the logging and the pool switch together. In the
        // other rows the sink must stay empty.
        EXPECT_EQ(sink.lines, c.closes && c.logging && c.poolLines ? PoolLines(pool) : std::vector<std::string>{});
        pool.Release(block);
        // One row runs with status logging off, so it is switched on again for what follows.
        SetLogStatusMessages(true);
    }
}

// The dialog refuses to leave with both boxes cleared, says why, and stays open. It then accepts
// one box, and both options reach the station and the profile.
TEST(MainFrame, ViewTitleCommandStoresBothOptions)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    std::vector<std::string> boxesWhileOpen;
    // Registered before ExecuteCommand, which does not return until the dialog has closed. The
    // ASSERT inside leaves only this handler, not the test.
    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<CViewTitleDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* fileName = dialog->findChild<QCheckBox*>("IncludeDocumentFileName");
        auto* location = dialog->findChild<QCheckBox*>("IncludeRetroLocationName");
        EXPECT_TRUE(fileName->isChecked());
        EXPECT_TRUE(location->isChecked());
        fileName->setChecked(false);
        location->setChecked(false);
        dialog->accept(); // refused: one element must stay
        // Copied while the dialog is still up, to show that the message came from the refused
        // accept and not from the command after it.
        boxesWhileOpen = f.box.recorder.BoxTexts();
        EXPECT_TRUE(dialog->isVisible());
        location->setChecked(true);
        dialog->accept();
    });
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_VIEW_TITLE));
    EXPECT_EQ(boxesWhileOpen, (std::vector<std::string>{"At least one view title element must be included"}));
    EXPECT_FALSE(frame.GetStation().options.includeDocumentFileNameInViewTitles);
    EXPECT_TRUE(frame.GetStation().options.includeRetroLocationNameInViewTitles);
    EXPECT_EQ(GetProfileInt("Options", "IncludeDocumentFileNameInViewTitles", -1), 0);
    EXPECT_EQ(GetProfileInt("Options", "IncludeRetroLocationNameInViewTitles", -1), 1);
}

TEST(MainFrame, AutomaticStartCommandReadsAndReplacesTheEntry)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    // The space in the file name checks that a macro path comes through the writing and reading of
    // the start entry in one piece.
    const std::string macro = f.box.Path("start up.mac");
    WriteTextFile(macro, "");
    std::string error;
    // Writes the entry directly, so the dialog's first view is tested against a known entry and
    // not against what the dialog itself wrote.
    ASSERT_TRUE(WriteAutomaticStartEntry("/opt/st/sorvane", macro, f.box.Dir(), error));

    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<CAutomaticStartDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // An existing entry is what preselects "after login"; the next test shows that the button
        // is off without one.
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("StartAfterLogin")->isChecked());
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("StartBeforeLogin")->isEnabled());
        EXPECT_EQ(dialog->findChild<QLineEdit*>("MacroFile")->text().toStdString(), macro);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("WorkingDirectory")->text().toStdString(), f.box.Dir());
        // Only the directory is edited. The macro must come back unchanged, which shows that the
        // dialog writes the whole entry from its fields.
        dialog->findChild<QLineEdit*>("WorkingDirectory")->setText(QString::fromStdString(f.box.Dir() + "/config"));
        dialog->accept();
    });
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_AUTOMATIC_START));
    CAutomaticStartEntry entry = ReadAutomaticStartEntry();
    EXPECT_EQ(entry.macroFile, macro);
    EXPECT_EQ(entry.workingDirectory, f.box.Dir() + "/config");

    // "Don't start Sorvane" removes the entry and writes nothing.
    WhenModalOpens([](QWidget* modal) {
        modal->findChild<QRadioButton*>("DontStart")->setChecked(true);
        static_cast<QDialog*>(modal)->accept();
    });
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_AUTOMATIC_START));
    // found tells a missing entry from one with empty fields.
    EXPECT_FALSE(ReadAutomaticStartEntry().found);
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
}

TEST(MainFrame, AutomaticStartWithoutEntryStartsInTheStartDirectory)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    // Stands for the directory the program was started in, which the dialog offers when no entry
    // supplies one.
    SetStartDirectory(f.box.Dir() + "/state/");
    QString shownDirectory;
    // Starts as true, so the false checked below can only have been read from the dialog.
    bool afterLogin = true;
    WhenModalOpens([&](QWidget* modal) {
        afterLogin = modal->findChild<QRadioButton*>("StartAfterLogin")->isChecked();
        shownDirectory = modal->findChild<QLineEdit*>("WorkingDirectory")->text();
        // Cancelled, so showing the proposed directory must not create an entry.
        static_cast<QDialog*>(modal)->reject();
    });
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_AUTOMATIC_START));
    EXPECT_FALSE(afterLogin);
    EXPECT_EQ(shownDirectory.toStdString(), f.box.Dir() + "/state"); // the trailing '/' dropped
    EXPECT_FALSE(ReadAutomaticStartEntry().found);
    // The start directory is kept outside the fixture and would otherwise carry over to later
    // tests.
    SetStartDirectory("");
}

TEST(MainFrame, UnreadableAutomaticStartEntryStopsTheCommand)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    std::filesystem::create_directories(f.box.Dir() + "/config/autostart");
    // The file is there but holds only a name, with no command to start, so it counts as neither a
    // usable entry nor a missing one.
    WriteTextFile(f.box.Dir() + "/config/autostart/sorvane.desktop", "[Desktop Entry]\nName=Sorvane\n");
    // Returns true although the command gives up: the result says that the command was handled,
    // not that it reached its end. No modal handler is registered, because the message is expected
    // in place of the dialog.
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_AUTOMATIC_START));
    EXPECT_EQ(f.box.recorder.BoxTexts(), (std::vector<std::string>{"Read unexpected registry value type code"}));
}

TEST(MainFrame, AboutShowsVersionsOrNotAvailable)
{
    FrameFixture f;
    {
        // No server and an empty database version: both lines fall back to "n/a" while the program
        // version still shows.
        CAboutDlg about(nullptr, f.database);
        EXPECT_EQ(about.ProgramVersion().toStdString(), SORVANE_TEST_PRODUCT_VERSION);
        EXPECT_EQ(about.FtirDriverVersion(), "n/a");
        EXPECT_EQ(about.DatabaseVersion(), "n/a");
        EXPECT_EQ(about.windowTitle(), "About Sorvane");
    }
    CFakeFtirDeviceDispatch server;
    f.database->version = "2.4";
    {
        CAboutDlg about(&server, f.database);
        EXPECT_EQ(about.FtirDriverVersion(), "2.5");
        EXPECT_EQ(about.DatabaseVersion(), "2.4");
    }
    // A server that fails the question shows "n/a" and the box still opens.
    server.failOn = "GetVersionMinor";
    // Only the minor number fails here. The whole version becomes "n/a"; no half version such as
    // "2." is shown.
    CAboutDlg about(&server, f.database);
    EXPECT_EQ(about.FtirDriverVersion(), "n/a");
}

TEST(MainFrame, HelpOpensTopicsAndNamesAMissingFile)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    // The folder is given with its trailing '/', and the help page is looked up below it as
    // help/index.html.
    SetProgramFolder(f.box.Dir() + "/");
    ASSERT_TRUE(frame.ExecuteCommand(ID_HELP_FINDER));
    EXPECT_EQ(f.box.recorder.BoxTexts(), (std::vector<std::string>{"The help file " + f.box.Dir() +
                                                                    "/help/index.html does not exist."}));
    // The page is looked for before the opener is called, so a missing file leads to the box and
    // never to the browser.
    EXPECT_TRUE(f.helpPages.empty());

    std::filesystem::create_directories(f.box.Dir() + "/help");
    WriteTextFile(f.box.Dir() + "/help/index.html", "<html></html>");
    // The same frame finds the file now that it exists: the earlier failure is not remembered.
    ASSERT_TRUE(frame.ExecuteCommand(ID_HELP_FINDER));
    ASSERT_EQ(f.helpPages.size(), 1u);
    EXPECT_EQ(f.helpPages[0], QUrl::fromLocalFile(QString::fromStdString(f.box.Dir() + "/help/index.html")));
    // The program folder is set for the whole process, so it is cleared again for later tests.
    SetProgramFolder("");
}

// The Help button of a dialog the menus open reaches the opener the program was given, whichever
// layer made the dialog: with the main window as its parent, or without one (it is shown over the
// main window).
TEST(MainFrame, DialogHelpButtonsReachTheProgramsOpener)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    frame.resize(900, 600);
    frame.show();
    // Makes the frame the active window by hand. The dialog without a parent has no other link to
    // the frame.
    QApplication::setActiveWindow(&frame);
    SetProgramFolder(f.box.Dir() + "/");
    std::filesystem::create_directories(f.box.Dir() + "/help");
    WriteTextFile(f.box.Dir() + "/help/index.html", "<html></html>");
    // Presses the dialog's Help button, then closes it.
    const auto pressHelp = [] {
        WhenModalOpens([](QWidget* modal) {
            QPushButton* help = nullptr;
            // Button texts carry '&' for the shortcut key, so "&Help" is compared as "Help".
            // Hidden buttons are passed over, since a user could not press them.
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->isVisible() && button->text().remove('&') == "Help") help = button;
            ASSERT_NE(help, nullptr) << modal->windowTitle().toStdString();
            help->click();
            static_cast<QDialog*>(modal)->reject();
        });
    };
    // The open function runs the dialog to its end, so the help page has already been recorded
    // when it returns.
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* topic;
    };
    const Case cases[] = {
        {"Options > Automatic Start (app/shell)", [&] { frame.ExecuteCommand(ID_OPTIONS_AUTOMATIC_START); }, "topic-212"},
        {"Options > Colors (plotting/widgets)", [&] { frame.ExecuteCommand(ID_OPTIONS_COLOR); }, "topic-123"},
        {"Options > Sound (setup/)", [&] { frame.ExecuteCommand(ID_OPTIONS_SOUND); }, "topic-124"},
        {"a dialog made without a parent (plotting/widgets)",
         [] {
             // Made and run directly, as no menu command is involved. It must still reach the same
             // opener.
             CFrameSelectDialog orphan(1);
             orphan.exec();
         },
         "topic-209"},
    };
    for (const Case& c : cases) {
        // Cleared for each dialog, so a count of 1 belongs to this Help button alone.
        f.helpPages.clear();
        pressHelp();
        c.open();
        ASSERT_EQ(f.helpPages.size(), 1u) << c.what;
        // The topic is the part of the address after '#', so one help file serves the dialogs and
        // only the fragment tells them apart.
        EXPECT_EQ(f.helpPages[0].fragment(), c.topic) << c.what;
    }
    SetProgramFolder("");
}

// The main window as the program makes it shows the help in its own window: F1 in a modal
// dialog (Options > Diagnostics) brings it up at once at the dialog's topic, over the dialog and
// not shut out by it, while the dialog stays up; F1 in the main window shows the contents in the
// same window. A screenshot of it is kept under the build's artifacts.
TEST(MainFrame, F1ShowsTheHelpWindowAtOnceOverTheDialogThatAsked)
{
    FrameFixture f;
    CUiServices programs;  // no opener: the program's help window
    // Built here and not by Make, because the fixture's services carry an opener that records
    // pages in place of the help window. It is declared after its services, so it is destroyed
    // first.
    CMainFrame frame(f.seams, f.stations, programs);
    ASSERT_TRUE(frame.Create());
    frame.resize(1000, 700);
    frame.show();
    QApplication::setActiveWindow(&frame);
    // Points at the help in the source tree: the real page is long enough to scroll, which the
    // check on the scroll bar needs.
    SetProgramFolder(std::string(SORVANE_TEST_SOURCE_DIR) + "/");
    ASSERT_TRUE(std::filesystem::exists(std::string(SORVANE_TEST_SOURCE_DIR) + "/help/index.html"));

    // Turns null if the window is destroyed, so a help window that went away with the dialog would
    // be noticed below.
    QPointer<CHelpWindow> shown;
    QString dialogTitle, page;
    bool overTheDialog = false, dialogStillUp = false, textShown = false;
    WhenModalOpens([&](QWidget* modal) {
        dialogTitle = modal->windowTitle();
        // The key goes to the widget with the focus, as it would from a keyboard, and to the
        // dialog itself when nothing has the focus.
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_F1);
        // F1 has returned: the window is up and the dialog is still the modal one.
        shown = frame.findChild<CHelpWindow*>();
        if (shown) {
            page = shown->Page().fragment();
            // The help window's transient parent must be the dialog, so that the window manager
            // keeps it above the dialog and not just above the main window.
            overTheDialog = shown->windowHandle() && shown->windowHandle()->transientParent() == modal->windowHandle();
            // A scroll position above 0 shows that the page was moved to its topic; a page shown
            // from the top would stay at 0.
            textShown = shown->isVisible() && shown->Browser()->verticalScrollBar()->value() > 0;
            QDir().mkpath(SORVANE_ARTIFACTS_DIR);
            shown->grab().save(QStringLiteral(SORVANE_ARTIFACTS_DIR "/help-window-diagnostics.png"));
        }
        dialogStillUp = QApplication::activeModalWidget() == modal;
        modal->close();
    });
    // Blocks until the handler has closed the dialog. The findings are therefore kept in locals
    // and checked afterwards, where a failed ASSERT ends the test itself.
    frame.FindAction(ID_OPTIONS_DIAGNOSTICS)->trigger();
    EXPECT_EQ(dialogTitle, "Diagnostics");
    ASSERT_NE(shown, nullptr) << "F1 showed no help window";
    EXPECT_EQ(page, "topic-122");
    EXPECT_TRUE(overTheDialog) << "the help window belongs to the dialog it was asked from";
    EXPECT_TRUE(textShown) << "the page is shown, scrolled to its topic";
    EXPECT_TRUE(dialogStillUp) << "F1 did not wait with the dialog shut out";
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty()) << "no box came";

    // F1 in the main window: the contents, in the same window.
    QTest::keyClick(&frame, Qt::Key_F1);
    // The count stays at 1: the second F1 reuses the window that the dialog's F1 made and only
    // changes its page.
    EXPECT_EQ(frame.findChildren<CHelpWindow*>().size(), 1);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->Page().fragment(), "contents");
    SetProgramFolder("");
}

// The help window's Open in Browser starts the desktop's browser (xdg-open) and goes on at
// once; when none could show the page the window says so and names the page, with no box.
TEST(MainFrame, HelpWindowOpensAnOutsideBrowserOnlyWhenAskedAndSaysWhenThereIsNone)
{
    // No frame is needed: the help window is used alone, with a plain widget as its owner.
    CTestSandbox box;
    const std::string help = box.Dir() + "/help/index.html";
    std::filesystem::create_directories(box.Dir() + "/help");
    WriteTextFile(help, "<html><body><h1 id=\"contents\">Contents</h1><h2 id=\"topic-152\">Positioner</h2></body></html>");
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(help));
    url.setFragment("topic-152");
    const std::string bin = box.Dir() + "/bin";
    std::filesystem::create_directories(bin);
    const std::string asked = box.Dir() + "/asked.txt";
    // Saved so that the real search path can be put back after each click.
    const QByteArray path = qgetenv("PATH");
    struct Case {
        const char* what;
        std::string script;  // empty: no xdg-open on the path
        bool shown;
    };
    // The two scripts write the address they are given to a file, then leave with 3 or 0; only 0
    // counts as shown. They name the shell by its full path and use its built-in echo, because the
    // search path will hold nothing but the bin folder.
    const Case cases[] = {
        {"no program for the page", "#!/bin/sh\necho \"$1\" > '" + asked + "'\necho 'xdg-open: no method available' >&2\nexit 3\n", false},
        {"no xdg-open", "", false},
        {"a browser takes it", "#!/bin/sh\necho \"$1\" > '" + asked + "'\nexit 0\n", true},
    };
    QWidget owner;
    CHelpWindow window(&owner);
    window.ShowPage(url);
    EXPECT_EQ(window.Page(), url);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left, so that the second case really has no xdg-open and a
        // stale address cannot pass for a new one.
        std::filesystem::remove(bin + "/xdg-open");
        std::filesystem::remove(asked);
        if (!c.script.empty()) {
            WriteTextFile(bin + "/xdg-open", c.script);
            // A file written as plain text cannot be run; without this the script would count as a
            // program that does not start.
            std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        }
        // The bin folder alone replaces the search path, so the desktop's own xdg-open cannot be
        // started by the test.
        qputenv("PATH", QByteArray::fromStdString(bin));
        box.recorder.Clear();
        window.OutsideBrowserButton()->click();
        // Put back as soon as the click returns, so the program has to be looked up during the
        // click.
        qputenv("PATH", path);
        // The click returned before the browser was done with.
        EXPECT_EQ(window.Note(), "Opening the page in the desktop's browser...");
        // Lets the event loop run until the result arrives, for 30 s at most. The note changes
        // only when the outcome is known.
        QTRY_VERIFY_WITH_TIMEOUT(window.Note() != "Opening the page in the desktop's browser...", 30000);
        if (c.shown)
            EXPECT_TRUE(window.Note().isEmpty()) << window.Note().toStdString();
        else
            EXPECT_EQ(window.Note().toStdString(), "No browser could show the page: this desktop has none for it. Open " +
                                                       url.toString().toStdString() + " in a browser.");
        if (!c.script.empty()) {
            ASSERT_TRUE(std::filesystem::exists(asked));
            // The address must arrive whole, with its '#topic-152'; the newline at the end comes
            // from echo.
            EXPECT_EQ(ReadTextFile(asked), url.toString().toStdString() + "\n");
        }
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
    }
}

// A dialog made without a parent (as a lower layer makes one) still belongs to the main
// window: the window manager gets the main window as its transient parent before the dialog is
// mapped, so it cannot come up behind it.
TEST(MainFrame, ADialogWithoutAParentBelongsToTheMainWindow)
{
    // The same ground as the Help button test covers, but with a bare QDialog, so no dialog class
    // of the program can have set the parent itself.
    FrameFixture f;
    CMainFrame& frame = f.Make();
    frame.resize(900, 600);
    frame.show();
    QApplication::setActiveWindow(&frame);
    QWindow* transientParent = nullptr;
    bool active = false;
    WhenModalOpens([&](QWidget* modal) {
        // Read inside the handler, while the dialog is up, because the link is between native
        // windows and not between widgets.
        transientParent = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr;
        // Activation arrives as an event, so it has to be let through before the active window is
        // asked for.
        QApplication::processEvents();
        active = QApplication::activeWindow() == modal;
        modal->close();
    });
    QDialog orphan;
    orphan.setWindowTitle("Orphan");
    orphan.exec();
    EXPECT_EQ(transientParent, frame.windowHandle());
    EXPECT_TRUE(active) << "a modal dialog takes the keyboard";
}

// A grey item says why on the status line when the mouse rests on it: a Setup item that needs a
// document, the Recent File placeholder of an empty list.
TEST(MainFrame, AGreyItemSaysWhyOnTheStatusLine)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    frame.resize(800, 600);
    // Brings the document commands into their state for no active document, which greys the Setup
    // item.
    frame.Documents().UpdateDocumentCommands();
    const struct {
        unsigned id;
        QString says;
    } cases[] = {
        // No document is active: the item needs one first.
        {ID_SETUP_FTIR, QStringLiteral("No data document is active: open or create one, or click one of its windows.")},
        {ID_FILE_MRU_FILE1, QStringLiteral("No recent file: the list of recent files is empty.")},
    };
    for (const auto& c : cases) {
        QMenu* shown = nullptr;
        QAction* item = nullptr;
        // Each action carries its command id as data, so the search finds both the item and the
        // menu that holds it; the menu is needed for the item's position.
        for (QMenu* menu : frame.findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->data().toUInt() == c.id) {
                    shown = menu;
                    item = action;
                }
        ASSERT_NE(shown, nullptr) << c.id;
        // popup returns at once, where exec would wait. The menu has to be shown for
        // actionGeometry to give a real position.
        shown->popup(QPoint(0, 0));
        ASSERT_TRUE(item->isVisible() && !item->isEnabled()) << c.id;
        const QPointF at = shown->actionGeometry(item).center();
        // Built by hand and sent to the menu, so the test does not depend on where the real
        // pointer is.
        QMouseEvent move(QEvent::MouseMove, at, shown->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(shown, &move);
        EXPECT_EQ(frame.GetStatusBar()->PromptText(), c.says) << c.id;
        shown->close();
    }
    EXPECT_FALSE(SetupCommandDisabledReason(ID_SETUP_FTIR).isEmpty());
}

TEST(MainFrame, CurrentMachineFallsBackToTheFirstAttachedStation)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    // With the local machine as the current one, the frame's own hardware state is returned, by
    // address and not as a copy.
    EXPECT_EQ(&frame.DeviceWindows().GetCurrentMachineState(), &frame.DeviceWindows().m_HardwareState);
    auto detached = std::make_unique<CRemoteViewEntry>();
    detached->key = "/r/a.rad";
    // Added first but not attached, so a fallback that simply took the first entry would be
    // caught.
    f.stations.Add(std::move(detached));
    auto attached = std::make_unique<CRemoteViewEntry>();
    attached->key = "/r/b.rad";
    attached->attached = true;
    CRemoteViewEntry& b = f.stations.Add(std::move(attached));
    // This name is in no entry, so the lookup fails and the first attached station, /r/b.rad, is
    // used instead.
    frame.DeviceWindows().SetRemoteMachineName("/r/gone.rad");
    EXPECT_EQ(&frame.DeviceWindows().GetCurrentMachineState(), &b.hardwareState);
    // The fallback also changes the current machine's name, so the name and the state shown belong
    // to the same station.
    EXPECT_EQ(frame.DeviceWindows().m_strCurrentMachine, "/r/b.rad");
}

TEST(MainFrame, DocumentWindowsArePlacedByViewName)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    frame.resize(1000, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Measured before a child is added; the placement of each view is then worked out from this
    // same rectangle.
    const QRect client = frame.GetMdiClientRect();
    for (const char* name : {"Concentration History", "Absorbance Spectrum", "Concentrations"}) {
        auto* child = new CKavFrame;
        // The child passes to the MDI area here, so the test does not delete it.
        frame.Views().AddViewFrame(child, name, true);
        EXPECT_EQ(child->GetViewName(), name);
        EXPECT_EQ(child->geometry(), CKavFrame::GetPlacement(name, client)) << name;
        // No document gives the frame a title of its own: the view's name alone, no " : " before it.
        EXPECT_EQ(child->windowTitle(), name);
    }
    // Added without being shown, yet it counts as a subwindow: three visible views and this one
    // make the four below.
    auto* hidden = new CKavFrame;
    frame.Views().AddViewFrame(hidden, "Timer", false);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(frame.GetMdiArea()->subWindowList().size(), 4);
}

TEST(MainFrame, ToolBarIsTheProgressDisplay)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    frame.resize(1000, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    IProgressToolBar* bar = f.ui.ProgressDisplay().ToolBar();
    // The cast picks out the interface part of the tool bar, whose address may differ from that of
    // the widget.
    ASSERT_EQ(bar, static_cast<IProgressToolBar*>(frame.GetToolBar()));
    ASSERT_TRUE(bar->StartProgress("Processing:", 100, 0x0000FF, 0xFFFFFF));
    // The first progress is still running, so a second start is refused and does not take over the
    // bar; EndProgress frees it.
    EXPECT_FALSE(bar->StartProgress("Second:", 100, 0x0000FF, 0xFFFFFF));
    QWidget* window = frame.GetToolBar()->GetProgressWindow();
    ASSERT_NE(window, nullptr);
    const QRect help = frame.GetToolBar()->actionGeometry(frame.FindAction(ID_CONTEXT_HELP));
    // The progress window has to start to the right of the last tool button, so that it covers
    // none of them.
    EXPECT_GE(window->geometry().left(), help.right());
    bar->EndProgress();
    // The tool bar goes with the frame: the services' display is left without one.
    f.frame.reset();
    EXPECT_EQ(f.ui.ProgressDisplay().ToolBar(), nullptr);
}

TEST(MainFrame, DocumentQuestionsAndUniqueStrings)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    // These questions go through the station to the fake documents, which have nothing running.
    EXPECT_TRUE(frame.GetStation().AreAllDocumentsIdle());
    EXPECT_FALSE(frame.GetStation().IsAnyDocumentCollecting());
    EXPECT_EQ(frame.Documents().CountOpenDocuments(), 0);
    std::vector<std::string> names{"CO"};
    CMainFrame::AddUniqueString(names, "NH3");
    CMainFrame::AddUniqueString(names, "CO");
    // The comparison heeds case: the second "CO" is dropped while "co" is kept as a new name. The
    // order of first arrival is preserved.
    CMainFrame::AddUniqueString(names, "co");
    EXPECT_EQ(names, (std::vector<std::string>{"CO", "NH3", "co"}));
    frame.show();
    const QRect uncovered = frame.Views().GetUncoveredClientRect();
    // A QRect's bottom() is its last row inside: a tool bar at top 0 with height 30 has its bottom
    // at 29, and the free area begins at 30. The status bar is met in the same way from above.
    EXPECT_EQ(uncovered.top(), frame.GetToolBar()->geometry().bottom() + 1);
    EXPECT_EQ(uncovered.bottom(), frame.GetStatusBar()->geometry().top() - 1);
}

TEST(MainFrame, MenuLoopFlagAndTipFollowTheMenus)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    // Gives the positioner indicator a device to tell about, so that a tip can be shown for it.
    f.frame->DeviceWindows().m_HardwareState.SetDevice(kPositioner, std::make_unique<CFakeDevice>(true, kDeviceRed));
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CMainFrameStatusBar* bar = frame.GetStatusBar();
    // The move has to go to the child that lies under the indicator, with the position in that
    // child's own coordinates, or the tip would be worked out for the wrong place.
    QWidget* pane = bar->childAt(bar->IndicatorRect(kPositioner).center());
    const QPoint local = pane->mapFrom(bar, bar->IndicatorRect(kPositioner).center());
    QMouseEvent move(QEvent::MouseMove, local, pane->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &move);
    ASSERT_TRUE(bar->IsTipShown());

    // Reaches the menu through the first object that holds one of its actions; value(0) gives null
    // for an empty list, which the ASSERT then catches.
    auto* options = qobject_cast<QMenu*>(frame.FindAction(ID_OPTIONS_VIEW_TITLE)->associatedObjects().value(0));
    ASSERT_NE(options, nullptr);
    // The signal is sent by hand, so the flag and the tip are tested without a menu that grabs the
    // mouse.
    emit options->aboutToShow();
    EXPECT_EQ(frame.m_bInMenuLoop, 1);
    EXPECT_FALSE(bar->IsTipShown());
    emit options->aboutToHide();
    EXPECT_EQ(frame.m_bInMenuLoop, 0);
}

TEST(MainFrame, ToolCommandsOpenTheirDialogsAndSoundEditsTheFramesConfiguration)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    struct Case { unsigned id; const char* title; };
    for (const Case& c : {Case{ID_TOOLS_CREATE_SPECTRUM, "Create Spectrum File"},
                          Case{ID_TOOLS_CREATE_INTERFEROGRAM, "Create Interferogram File"},
                          Case{ID_TOOLS_IDA_TO_SPC, "Convert Sorvane to Grams"},
                          Case{ID_TOOLS_RESULTS_TO_ASCII, "Convert Results To Delimited ASCII Text"},
                          Case{ID_TOOLS_AVERAGES, "Daily / Weekly / Monthly Averages"}}) {
        QString seen;
        // Cancels each dialog as soon as its title is read, so no conversion is started and no
        // file is asked for.
        WhenModalOpens([&](QWidget* dialog) {
            seen = dialog->windowTitle();
            static_cast<QDialog*>(dialog)->reject();
        });
        ASSERT_TRUE(frame.ExecuteCommand(c.id)) << c.title;
        EXPECT_EQ(seen, c.title);
    }
    // Opening and cancelling the tools must leave no message on the status line.
    EXPECT_EQ(f.box.recorder.LastStatus(), "");

    EXPECT_TRUE(frame.Options().GetSoundConfiguration().IsEnabled(0));
    WhenModalOpens([](QWidget* dialog) {
        auto* sounds = static_cast<CSoundConfigurationDialog*>(dialog);
        // Toggles the sound selected at the start, which the checks show to be number 0.
        sounds->ToggleSelected();
        sounds->accept();
    });
    ASSERT_TRUE(frame.ExecuteCommand(ID_OPTIONS_SOUND));
    EXPECT_FALSE(frame.Options().GetSoundConfiguration().IsEnabled(0));
    // The default given is 1, so a 0 can only come from what the dialog stored.
    EXPECT_EQ(GetProfileInt("SoundConfiguration", "BeamBlockDetected", 1), 0);
}

TEST(MainFrame, MakesBothWarningWindowsHiddenAndRunsTheDetectedChemicalsOptions)
{
    FrameFixture f;
    CMainFrame& frame = f.Make();
    ASSERT_NE(frame.WarningWindows().GetSaturationWarningWindow(), nullptr);
    ASSERT_NE(frame.WarningWindows().GetDetectedChemicalsWindow(), nullptr);
    // The frame is the parent, so the window is destroyed with it.
    EXPECT_EQ(frame.WarningWindows().GetSaturationWarningWindow()->parentWidget(), &frame);
    EXPECT_TRUE(frame.WarningWindows().GetSaturationWarningWindow()->isHidden());
    EXPECT_TRUE(frame.WarningWindows().GetDetectedChemicalsWindow()->isHidden());
    int asked = 0;
    // Stands in for the options dialog: it sets the choice through the reference, and its true
    // result means that the choice was accepted and is to be taken over.
    frame.WarningWindows().GetDetectedChemicalsWindow()->SetOptionsEditor([&](QWidget*, int& option) {
        ++asked;
        option = 1;
        return true;
    });
    EXPECT_TRUE(frame.ExecuteCommand(ID_OPTIONS_DETECTED_CHEMICALS));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(frame.WarningWindows().GetDetectedChemicalsWindow()->GetChemicalsToDisplay(), 1);
}

TEST(MainFrame, WarningWindowsSeeTheOpenDataDocuments)
{
    FrameFixture f;
    // The event targets refer to this clock, and the fixture that ends up owning the manager is
    // declared before it and so outlives it. The documents are therefore removed before the test
    // ends.
    CManualClock clock;
    auto manager = std::make_unique<CDocumentManager>(
        CDocumentHosts{}, [&clock](CDocumentHosts host) { return std::make_unique<CManualEventTarget>(clock, host); });
    CDocumentManager* documents = manager.get();
    // Replaces the fake documents, so the fixture's documents pointer must not be used after this.
    // It has to come before Make, which hands the seams to the frame.
    f.seams.documents = std::move(manager);
    CMainFrame& frame = f.Make();
    const CWarningSources& sources = frame.WarningWindows().Sources();
    ASSERT_TRUE(sources.openDocuments);
    // The source is a function asked anew each time, so documents opened later appear without the
    // windows being told.
    EXPECT_TRUE(sources.openDocuments().empty());
    CKavDoc* first = documents->CreateDocument();
    CKavDoc* second = documents->CreateDocument();
    // Compared by address and in order of creation; the windows get the reading side of a
    // document, not the document itself.
    EXPECT_EQ(sources.openDocuments(),
              (std::vector<IDataViewDocument*>{&first->Reads(), &second->Reads()}));
    // A refresh after a frame reaches both windows; with nothing to warn of they stay hidden.
    frame.GetStation().Windows().RefreshSaturationWarning();
    frame.GetStation().Windows().RefreshDetectedChemicals();
    EXPECT_TRUE(frame.WarningWindows().GetSaturationWarningWindow()->isHidden());
    EXPECT_TRUE(frame.WarningWindows().GetDetectedChemicalsWindow()->isHidden());
    // Taken out through the manager, as a closing document would be, while the warning windows and
    // their sources still exist.
    documents->RemoveDocument(&first->Reads());
    documents->RemoveDocument(&second->Reads());
    // The sources are the frame's: the windows that read them must go with it.
    QPointer<QWidget> saturation = frame.WarningWindows().GetSaturationWarningWindow();
    QPointer<QWidget> detected = frame.WarningWindows().GetDetectedChemicalsWindow();
    // Destroys the frame before the checks; a QPointer becomes null when its widget is deleted,
    // which shows that neither window outlived the sources.
    f.frame.reset();
    EXPECT_TRUE(saturation.isNull() && detected.isNull()) << "the frame takes its sources away with it";
}
