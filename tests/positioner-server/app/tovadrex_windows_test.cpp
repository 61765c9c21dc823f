/*
 * Drives the main window, its document windows and the dialogs in one process, with the session
 * bus switched off and a simulated positioner behind COM2. The fixture opens the simulator, writes
 * an ini file that maps COM2 to it, starts the application and keeps the main frame and the one
 * document it begins with. Tests then trigger menu actions or call the document and application
 * directly, and read the outcome from action states, window lists, scroll bars and trace lines.
 * The dialog tests need no positioner and do without the fixture.
 */
#include "positioner-server/app/main_frame.h"

#include "positioner-server/app/tovadrex_app.h"
#include "positioner-server/app/tovadrex_dialogs.h"
#include "positioner-server/app/tovadrex_document.h"
#include "positioner-server/app/tovadrex_frame.h"
#include "positioner-server/app/tovadrex_view.h"
#include "positioner-server/app/trace_message_view.h"
#include "simulators/positioner/pty_positioner.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <filesystem>

namespace {

using tovadrex::CMainFrame;

// gtest skips the test body after a fatal failure in SetUp but still runs TearDown. Bodies can
// therefore use frame and document without a null check, while sim.Stop() is reached even when
// Open failed.
class TovadrexWindowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.Open(sandbox.Path("com2"), &error)) << error;
        sim.Start();
        std::filesystem::create_directories(sandbox.Path("config/tovadrex"));
        // This has to be in place before InitInstance, and the path must be the one given to
        // sim.Open, or COM2 would not lead to the simulator.
        ASSERT_TRUE(WriteTextFile(sandbox.Path("config/tovadrex/tovadrex.ini"),
                                  "[SerialPorts]\nCOM2=" + sandbox.Path("com2") + "\n"));
        app.SetUseBus(false);
        app.SetInstallInteraction(false);
        int exitCode = -1;
        ASSERT_TRUE(app.InitInstance(exitCode));
        frame = app.MainFrame();
        ASSERT_EQ(app.Documents().size(), 1);
        document = app.Documents().front();
    }
    void TearDown() override { sim.Stop(); }
    void Run(int command) { frame->Action(command)->trigger(); }

    // Members are destroyed in reverse order: the application goes first, then the simulator, and
    // the sandbox that holds their paths last.
    CTestSandbox sandbox;
    CPtyPositioner sim;
    CTovadrexApp app{QStringList{}};
    CMainFrame* frame = nullptr;
    CTovadrexDocument* document = nullptr;
};

TEST_F(TovadrexWindowsTest, HandStartShowsOneDocumentWindowWithBothPanes)
{
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Positioner Server");
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    CTovadrexFrame* docFrame = frame->FrameOf(document);
    ASSERT_NE(docFrame, nullptr);
    EXPECT_EQ(docFrame->Splitter()->orientation(), Qt::Vertical);
    // Fatal because QSplitter::widget(1) is null when there is no second pane.
    ASSERT_EQ(docFrame->Splitter()->count(), 2);
    EXPECT_EQ(docFrame->Splitter()->widget(1), docFrame->TraceView()) << "trace below the position";
    EXPECT_EQ(document->GetView(), docFrame->PositionerView());
    // grab() renders the view into a pixmap, so its painting runs here although no pixel is
    // compared.
    EXPECT_FALSE(docFrame->PositionerView()->grab().isNull());
    EXPECT_TRUE(std::filesystem::exists(CTovadrexApp::ServiceFilePath().toStdString()))
        << "a hand start brings the registration up to date";
}

TEST_F(TovadrexWindowsTest, CommandsFollowTheConnection)
{
    EXPECT_TRUE(frame->Action(CMainFrame::kConnect)->isEnabled());
    EXPECT_FALSE(frame->Action(CMainFrame::kDisconnect)->isEnabled());
    EXPECT_FALSE(frame->Action(CMainFrame::kMoveToPosition)->isEnabled());
    EXPECT_TRUE(frame->Action(CMainFrame::kCom2)->isChecked()) << "COM2 is the default";
    Run(CMainFrame::kCom3);
    // Port indexes count from zero: COM3 is 2, and COM2 is the 1 that other tests pass to
    // InitializePositioner.
    EXPECT_EQ(document->GetPortIndex(), 2);
    EXPECT_TRUE(frame->Action(CMainFrame::kCom3)->isChecked());
    EXPECT_FALSE(frame->Action(CMainFrame::kCom2)->isChecked());
    // COM2 is the one port the ini file maps, so it must be selected again before connecting.
    Run(CMainFrame::kCom2);

    Run(CMainFrame::kConnect);
    ASSERT_TRUE(document->IsConnected());
    EXPECT_FALSE(frame->Action(CMainFrame::kConnect)->isEnabled());
    EXPECT_FALSE(frame->Action(CMainFrame::kCom1)->isEnabled());
    for (int c : {CMainFrame::kDisconnect, CMainFrame::kMoveToPosition, CMainFrame::kGetPosition,
                  CMainFrame::kSendCommand})
        EXPECT_TRUE(frame->Action(c)->isEnabled()) << c;

    EXPECT_TRUE(frame->Action(CMainFrame::kMoveAzimuthOnlyWhileLevel)->isChecked());
    // The option starts out checked, so a single trigger turns it off in the document.
    Run(CMainFrame::kMoveAzimuthOnlyWhileLevel);
    EXPECT_FALSE(document->GetAzimuthOnlyWhileLevel());

    Run(CMainFrame::kDisconnect);
    EXPECT_FALSE(document->IsConnected());
    EXPECT_TRUE(frame->Action(CMainFrame::kConnect)->isEnabled());
}

TEST_F(TovadrexWindowsTest, DeleteTraceMessagesThenConnectShowsOnlyTheConnectLine)
{
    for (int i = 0; i < 5; ++i) document->GetTraceBuffer().AddMessage("old " + std::to_string(i), false);
    Run(CMainFrame::kDeleteTraceMessages);
    Run(CMainFrame::kConnect);
    const QStringList lines = frame->FrameOf(document)->TraceView()->Lines();
    EXPECT_EQ(lines, (QStringList{"Trace Messages:", "", "Connecting via COM2"}));
}

TEST_F(TovadrexWindowsTest, TraceViewFollowsTheNewestUnlessScrolledUp)
{
    CTraceMessageView* view = frame->FrameOf(document)->TraceView();
    frame->resize(500, 300);
    // Lets the new size reach the scroll bar before the lines are added.
    QApplication::processEvents();
    QScrollBar* bar = view->verticalScrollBar();
    for (int i = 0; i < 60; ++i) {
        document->GetTraceBuffer().AddMessage("line " + std::to_string(i), false);
        document->UpdateAllViews();
    }
    // With no scroll range, value and maximum would both be 0 and the checks below would pass
    // without proving anything.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "follows the newest";
    bar->setValue(0); // the user scrolls up
    document->GetTraceBuffer().AddMessage("one more", false);
    document->UpdateAllViews();
    EXPECT_EQ(bar->value(), 0) << "keeps the user's place";
    // Back at the bottom, the view has to take up following again with the next message.
    bar->setValue(bar->maximum());
    document->GetTraceBuffer().AddMessage("and another", false);
    document->UpdateAllViews();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(view->grab().isNull());
}

TEST_F(TovadrexWindowsTest, FileNewAndCloseManageDocuments)
{
    Run(CMainFrame::kFileNew);
    ASSERT_EQ(app.Documents().size(), 2);
    CTovadrexDocument* second = app.Documents().back();
    EXPECT_EQ(frame->ActiveDocument(), second);
    ASSERT_TRUE(second->InitializePositioner(1));
    Run(CMainFrame::kFileClose);
    // The document may go only once events have run, so the count is polled instead of read at
    // once.
    ASSERT_TRUE(WaitUntil([&] { return app.Documents().size() == 1; }));
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    // The closed document let the line go.
    EXPECT_TRUE(document->InitializePositioner(1));
}

TEST_F(TovadrexWindowsTest, ADocumentHeldByAClientStaysUntilTheClientLetsGo)
{
    // With the bus off, the client name is just the key that ReleaseClient is given further down.
    const QString path = app.CreateBusDocument(":1.42");
    EXPECT_TRUE(path.startsWith("/Tovadrex/Document"));
    ASSERT_EQ(app.Documents().size(), 2);
    CTovadrexDocument* held = app.Documents().back();
    // subWindowList() is in creation order by default, so back() is the window of the document
    // just made for the client, and File Close acts on that one.
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().back());
    Run(CMainFrame::kFileClose);
    // Gives a postponed close time to happen, so that a count still at 2 means the close was
    // refused.
    RunEventsFor(100);
    EXPECT_EQ(app.Documents().size(), 2) << "closing the window would pull the document from under the client";
    EXPECT_EQ(app.Documents().back(), held);
    app.ReleaseClient(":1.99"); // someone else leaving changes nothing
    EXPECT_EQ(app.Documents().size(), 2);
    app.ReleaseClient(":1.42");
    EXPECT_EQ(app.Documents().size(), 1);
    EXPECT_EQ(app.Documents().front(), document);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
}

TEST(TovadrexDialogsTest, PositionDialogRefusesOutOfRangeValues)
{
    // Qt cannot build a widget without a QApplication, so this comes before the first dialog.
    TestApplication();
    CTestSandbox sandbox;
    // The limits themselves are valid. "nan" parses as a number, so it is the range check that
    // turns it away, with the range message.
    const struct {
        const char* azimuth;
        const char* elevation;
        bool ok;
        const char* message;
    } cases[] = {
        {"180", "-30", true, ""},
        {"180.01", "0", false, "Please enter a number between -180 and 180."},
        {"0", "30.5", false, "Please enter a number between -30 and 30."},
        {"abc", "0", false, "Please enter a number."},
        {"nan", "0", false, "Please enter a number between -180 and 180."},
    };
    for (const auto& c : cases) {
        // Each case expects exactly one message box, so those of the case before must go.
        sandbox.recorder.Clear();
        CPositionDialog dialog;
        dialog.AzimuthEdit()->setText(c.azimuth);
        dialog.ElevationEdit()->setText(c.elevation);
        EXPECT_EQ(dialog.Validate(), c.ok) << c.azimuth << " " << c.elevation;
        if (!c.ok) {
            ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
            EXPECT_EQ(sandbox.recorder.BoxTexts()[0], c.message);
        }
    }
    CPositionDialog dialog(12.5f, -3.0f);
    ASSERT_TRUE(dialog.Validate());
    EXPECT_FLOAT_EQ(dialog.Azimuth(), 12.5f);
    EXPECT_FLOAT_EQ(dialog.Elevation(), -3.0f);
}

TEST(TovadrexDialogsTest, CommandDialogAndAboutBox)
{
    TestApplication();
    CCommandStringDialog command;
    // 100 characters go in and 80 come out: the dialog caps the command's length.
    command.CommandEdit()->setText(QString(100, 'x'));
    EXPECT_EQ(command.Command().size(), 80);
    CAboutDialog about;
    EXPECT_EQ(about.VersionText(), "4.0.1.1");
    EXPECT_EQ(GetVersionInfoString(6), "Tovadrex");
    EXPECT_EQ(GetVersionInfoString(8), "Error");
    EXPECT_EQ(GetVersionInfoString(-1), "Error");
}

} // namespace
