// The macro runner on the program's main frame: the Tools menu's "&Macro..." and the hidden
// "Complete" run it, a command-line macro waits through the frame's scheduled command and goes
// on; a frame without document windows says it cannot make documents; with them a macro makes
// its document with its windows, opens and closes windows by name, and its Start and Close reach
// its own document whatever window the user activated meanwhile.

#include "app/document/document_event_target.h"
#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/shell/command_ids.h"
#include "app/windows/document_windows.h"
#include "plotting/frame/kav_frame.h"
#include "views/status/status_view.h"
#include "tests/app/macro/macro_station.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/document_commands.h"
#include "app/shell/scheduled_command.h"
#include "app/station/station.h"
#include "app/shell/main_frame_macro_host.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "tests/support/test_support.h"
#include "platform/user_interaction.h"
#include "plotting/frame/kav_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QScrollBar>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

namespace {

// A main frame with the default service seams and no document manager behind its macros. The
// macros pointer is borrowed from seams, which owns the interpreter, and is null if the seam holds
// another type; tests therefore check it before use.
struct CFrameWithMacros {
    CTestSandbox box;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    CUiServices ui;
    std::unique_ptr<CMainFrame> frame;
    CStationMacroInterpreter* macros = nullptr;
    int64_t now = 1'700'000'000;

    CFrameWithMacros()
    {
        macros = dynamic_cast<CStationMacroInterpreter*>(seams.macroInterpreter.get());
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        EXPECT_TRUE(frame->Create());
        // The frame's timer reads the now field, so time stands still unless a test changes it.
        frame->ScheduledCommand().SetClock([this] { return now; });
        // The null manager is what leaves this frame unable to make documents for a macro.
        if (macros)
            macros->Attach(*frame, nullptr);
    }
    ~CFrameWithMacros()
    {
        // The interpreter is closed here, in the destructor's body, while the frame and the
        // services are still alive; the members are destroyed after it.
        if (macros && macros->GetProcedures())
            macros->GetProcedures()->GetInterpreter().Close();
    }
};

} // namespace

TEST(MainFrameMacros, TheToolsMenuRunsMacrosAndTheFrameResumesThem)
{
    CFrameWithMacros f;
    ASSERT_NE(f.macros, nullptr) << "the station's interpreter is the default seam";
    QAction* run = f.frame->FindAction(ID_RUN_MACRO);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text().toStdString(), "&Macro...");
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(f.frame->ExecuteCommand(ID_RUN_COMPLETED)) << "Complete is a command of the frame";
    EXPECT_TRUE(f.frame->ExecuteCommand(1029));

    const std::string source = f.box.Path("run.dat");
    // The source exists and has the right extension but no valid content, so the macro gets as far
    // as the format check and fails there.
    ASSERT_TRUE(WriteTextFile(source, "not empty"));
    const std::string macro = f.box.Path("start.mac");
    // A delay of zero still suspends the macro: RunMacroFile returns with it under way and no box
    // shown, and the second statement runs only when the frame's queue is pumped.
    ASSERT_TRUE(WriteTextFile(macro, "Delay(0, 0, 0);\nNewProcessDataFromFile(\"" + source +
                                         "\", DataToSave(DataToSave_Results, \"" + f.box.Path("run.rlt") +
                                         "\"), FramesToSave_All);\n"));
    ASSERT_TRUE(f.macros->RunMacroFile(macro));
    CKavMacroProcedures& procedures = *f.macros->GetProcedures();
    EXPECT_TRUE(procedures.IsMacroUnderWay()) << "waiting for Complete";
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    // Two passes, so that a command queued by the work of the first is delivered as well.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(procedures.IsMacroUnderWay());
    ASSERT_FALSE(f.box.recorder.BoxTexts().empty());
    // The source is checked before any document is made: this one is no data file.
    EXPECT_NE(f.box.recorder.BoxTexts().back().find("Incorrect File Format"), std::string::npos)
        << f.box.recorder.BoxTexts().back();
}

// The macro is parked in Wait() with one statement left. The stop is set through the station's
// window interface and read back from the procedures, which shows that the frame passes it on to
// the macro.
TEST(MainFrameMacros, AUserStopRecordedByTheFrameCancelsAWaitingMacro)
{
    CFrameWithMacros f;
    ASSERT_NE(f.macros, nullptr);
    const std::string macro = f.box.Path("wait.mac");
    ASSERT_TRUE(WriteTextFile(macro, "Wait();\nRunAlignment();\n"));
    f.macros->RunMacroFile(macro);
    CKavMacroProcedures& procedures = *f.macros->GetProcedures();
    ASSERT_TRUE(procedures.IsMacroUnderWay());
    f.frame->GetStation().Windows().SetLastUserStopTime(f.now);
    EXPECT_EQ(procedures.GetLastUserStopTime(), f.now);
    f.frame->GetStation().Windows().PostCommand(ID_RUN_COMPLETED);
    QApplication::processEvents();
    // Had Complete resumed the macro, it would have run its last statement and ended. That it
    // still counts as under way is the sign that the command was ignored.
    EXPECT_TRUE(procedures.IsMacroUnderWay()) << "cancelled: Complete does nothing";
}

namespace {

namespace fs = std::filesystem;

// Gives one name for each frame, in the order of GetFrames, so a view open twice appears twice and
// the size of the result equals the number of frames.
std::vector<std::string> FrameNames(CDocumentWindows& windows, const IDataViewDocument* document)
{
    std::vector<std::string> names;
    for (CKavFrame* frame : windows.GetFrames(document))
        names.push_back(frame->GetViewName().toStdString());
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The program's frame with its document windows over documents on a manual clock, in the demo
// run's folder.
class FrameMacroRun : public CDemoRunFolderTest {
public:
    void SetUp() override
    {
        CDemoRunFolderTest::SetUp();
        // The manager has to be in the seams before the frame is built from them, so that the
        // frame and the macros work on the same documents. The factory gives each document an
        // event target on the fixture's manual clock.
        seams.documents = std::make_unique<CDocumentManager>(
            CDocumentHosts{}, [this](CDocumentHosts host) { return std::make_unique<CManualEventTarget>(clock, host); });
        manager = dynamic_cast<CDocumentManager*>(seams.documents.get());
        macros = dynamic_cast<CStationMacroInterpreter*>(seams.macroInterpreter.get());
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        ASSERT_TRUE(frame->Create());
        // The frame's timer and the documents share one clock, here turned into whole seconds:
        // 1500 ms gives kStart + 1. Advancing the clock therefore moves both the run and a macro's
        // delay.
        frame->ScheduledCommand().SetClock([this] { return kStart + clock.NowMs() / 1000; });
        frame->resize(1200, 800);
        frame->show();
        ASSERT_NE(macros, nullptr);
        macros->Attach(*frame, manager);
    }

    void TearDown() override
    {
        // SetUp can stop at a failed assertion before macros is set or attached, so both pointers
        // are checked. The interpreter is closed while the frame it runs on still exists.
        if (macros && macros->GetProcedures())
            macros->GetProcedures()->GetInterpreter().Close();
        // The frame goes before the base class restores the current directory, so anything it does
        // on closing still happens in the demo run's folder.
        frame.reset();
        CDemoRunFolderTest::TearDown();
    }

    // Runs the documents' clock and the frame's queue until both are quiet.
    void Settle()
    {
        // Work passes to and fro between the two queues: a clock callback can post a command to
        // the frame, and that command can put new work on the clock. Each round carries it across
        // once more. The number of rounds is fixed and nothing tests for quiet, so a longer chain
        // of such steps needs a higher count.
        for (int round = 0; round < 50; ++round) {
            QApplication::processEvents();
            clock.RunUntilIdle();
            QApplication::processEvents();
        }
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = Path("demo-run/" + name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(WriteTextFile(path, text));
        return path;
    }

    static constexpr int64_t kStart = 1'700'000'000;
    CManualClock clock;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    CDocumentManager* manager = nullptr;
    CStationMacroInterpreter* macros = nullptr;
    CUiServices ui;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameMacroRun, AMacroMakesItsDocumentWithItsWindowsAndOpensAndClosesWindowsByName)
{
    // The relative names resolve because the fixture has made demo-run the current directory.
    // Wait() splits the script, so the windows can be checked while open and again after Complete.
    // The second CloseWindow repeats the first to cover a name with no window left.
    const std::string macro = Write("windows.mac",
                                    "NewProcessDataFromFile(\"demo-run.dat\", DataToSave(DataToSave_Results, "
                                    "\"windows.rlt\"), FramesToSave_All);\n"
                                    "SetupAlgorithms(Mertz, \"demo-run.bgd\", \"../demo-library/demo.spi\");\n"
                                    "OpenWindow(\"Concentration History\");\n"
                                    "OpenWindow(\"Timer\");\n"
                                    "Wait();\n"
                                    "CloseWindow(\"Concentration History\");\n"
                                    "CloseWindow(\"Concentration History\");\n");
    ASSERT_TRUE(macros->RunMacroFile(macro));
    CKavMacroProcedures& procedures = *macros->GetProcedures();
    CKavDoc* document = procedures.GetMacroDocument();
    // With no document there may or may not be a message box, so the text for the failure checks
    // the list before taking its first entry.
    ASSERT_NE(document, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
    EXPECT_EQ(document->Reads().GetPathName(), Path("demo-run/windows.rlt"));
    CDocumentWindows& windows = *frame->Documents().GetDocumentWindows();
    const std::vector<std::string> names = FrameNames(windows, &document->Reads());
    EXPECT_TRUE(Has(names, "Status"));
    EXPECT_TRUE(Has(names, "Concentration History"));
    EXPECT_EQ(windows.GetActiveDocument(), document);
    // The counts agree only because the macro's document is the only one open; a second document
    // would add windows that names does not hold.
    EXPECT_EQ(static_cast<int>(frame->GetMdiArea()->subWindowList().size()), static_cast<int>(names.size()))
        << "the frames are windows of the document area";
    // An unknown window name is logged and does not end the macro, which goes on to the Wait()
    // after it.
    EXPECT_TRUE(log.Has("Window name \"Timer\" is unknown"));
    EXPECT_TRUE(procedures.IsMacroUnderWay());

    frame->GetStation().Windows().PostCommand(ID_RUN_COMPLETED);
    Settle();
    EXPECT_FALSE(procedures.IsMacroUnderWay());
    EXPECT_FALSE(Has(FrameNames(windows, &document->Reads()), "Concentration History"));
    EXPECT_TRUE(log.Has("No windows named \"Concentration History\" found")) << "the second found none";
    // The text after << is evaluated only when the expectation fails, that is, when the list has
    // an entry, so front() is not called on an empty list.
    EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
}

TEST_F(FrameMacroRun, StartAndCloseReachTheMacroDocumentWhileTheUserActivatedAnother)
{
    // The two waits end differently: the test posts Complete for the first, while the second is
    // ended by the run that Start() began. Close() is then reached with the other document's
    // window active.
    const std::string macro = Write("mine.mac",
                                    "NewProcessDataFromFile(\"demo-run.dat\", DataToSave(DataToSave_Results, "
                                    "\"mine.rlt\"), FramesToSave_All);\n"
                                    "SetupAlgorithms(Mertz, \"demo-run.bgd\", \"../demo-library/demo.spi\");\n"
                                    "Wait();\n"
                                    "Start();\n"
                                    "Wait();\n"
                                    "Close();\n"
                                    "ArrangeAllDocumentsWindows();\n");
    ASSERT_TRUE(macros->RunMacroFile(macro));
    CKavMacroProcedures& procedures = *macros->GetProcedures();
    CKavDoc* mine = procedures.GetMacroDocument();
    ASSERT_NE(mine, nullptr);
    CDocumentWindows& windows = *frame->Documents().GetDocumentWindows();

    // The user opens the background meanwhile: its window is the active one.
    auto* other = DataDocumentOf(windows.OpenDocumentFile(Path("demo-run/demo-run.bgd")));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(windows.GetActiveDocument(), other);

    frame->GetStation().Windows().PostCommand(ID_RUN_COMPLETED);
    // Only the frame's queue is pumped, not the manual clock. Start() is carried out, but run
    // steps waiting on the clock stay there, which leaves room to change the active window in the
    // middle of the run.
    QApplication::processEvents();
    EXPECT_EQ(windows.GetActiveDocument(), mine) << "Start activated the macro's document";
    // The user clicks the background's window again while the run goes on.
    windows.SetActiveFrame(windows.GetFrames(&other->Reads()).front());
    // The document windows and Qt's area each have a notion of the active window; both are set, so
    // the macro's document is active in neither.
    frame->GetMdiArea()->setActiveSubWindow(windows.GetFrames(&other->Reads()).front());
    Settle();

    EXPECT_FALSE(procedures.IsMacroUnderWay()) << "the run's end resumed the macro and Close went on";
    const std::vector<CKavDoc*> open = manager->GetDocuments();
    // Comparing the whole list shows both that the macro's document is gone and that the user's is
    // still open.
    EXPECT_EQ(open, std::vector<CKavDoc*>{other}) << "Close took the macro's document, not the active one";
    // The macro lets go of its document on closing, so mine is a dangling pointer from here on and
    // must not be used.
    EXPECT_EQ(procedures.GetMacroDocument(), nullptr);
    EXPECT_TRUE(fs::exists(Path("demo-run/mine.rlt")));
    EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
}

TEST_F(FrameMacroRun, AProcessingSourceMustBeADataFileOfInterferogramsSingleBeamsOrAbsorbances)
{
    // The host is called directly, without a macro, so the test sees the answer and the box of
    // each check by itself.
    CMainFrameMacroHost host(*frame, manager);
    ASSERT_TRUE(WriteTextFile(Path("notes.txt"), "text"));
    ASSERT_TRUE(WriteTextFile(Path("text.dat"), "text"));
    struct SCase {
        std::string path;
        bool accepted;
        // A part of the expected message, or null when the source is accepted and no box may
        // appear.
        const char* box;
    };
    // Each refusal comes from a different point: the background and the notes exist but have the
    // wrong extension, missing.dat has a good extension but no file, and text.dat passes both of
    // those and fails on its content.
    const SCase cases[] = {
        {Path("demo-run/demo-run.dat"), true, nullptr},
        {Path("demo-run/demo-run.bgd"), false, "Invalid file extension: A dat or spc file is required."},
        {Path("notes.txt"), false, "Invalid file extension: A dat or spc file is required."},
        {Path("missing.dat"), false, "Error occurred opening file "},
        {Path("text.dat"), false, "Incorrect File Format"},
    };
    for (const SCase& c : cases) {
        // Boxes pile up in the recorder, so it is emptied for each case; otherwise the count of
        // one below would fail from the second refusal on.
        Recorder().Clear();
        EXPECT_EQ(host.ValidateProcessingSourceFile(c.path), c.accepted) << c.path;
        if (!c.box) {
            EXPECT_TRUE(Recorder().BoxTexts().empty()) << c.path;
            continue;
        }
        ASSERT_EQ(Recorder().BoxTexts().size(), 1u) << c.path;
        EXPECT_NE(Recorder().BoxTexts()[0].find(c.box), std::string::npos) << Recorder().BoxTexts()[0];
    }
}

// The demo's file run (data/demo-run/process-demo.mac, as scripts/run.sh starts it) in a main
// window of the size given: a picture of the window with the views the demo opens, saved under
// build/artifacts/, and the status panel shows every line whole: no scroll bar, and each line
// ends inside the panel.
void RunTheDemoAt(FrameMacroRun& run, CMainFrame& frame, QSize size, const std::string& picture)
{
    // The size is set and its events handled before the macro opens windows, so they are laid out
    // in the final area.
    frame.resize(size);
    QApplication::processEvents();
    const std::string text = ReadTextFile(SORVANE_TEST_SOURCE_DIR "/data/demo-run/process-demo.mac");
    // A fatal assertion here leaves this helper and not the calling test, so a caller that went on
    // afterwards would have to check for failure itself.
    ASSERT_FALSE(text.empty());
    const std::string macro = run.Write("process-demo.mac", text);
    // A macro keeps a results file that exists: each demo run starts without the one before.
    std::error_code removed;
    // The overload with an error code is used because the files may well be absent, which is no
    // failure here.
    fs::remove(fs::path(macro).parent_path() / "demo-run.rlt", removed);
    fs::remove(fs::path(macro).parent_path() / "demo-runa.dat", removed);
    CStationMacroInterpreter& macros = *dynamic_cast<CStationMacroInterpreter*>(run.seams.macroInterpreter.get());
    ASSERT_TRUE(macros.RunMacroFile(macro));
    run.Settle();
    CKavMacroProcedures& procedures = *macros.GetProcedures();
    ASSERT_FALSE(procedures.IsMacroUnderWay()) << "the run ended and the macro with it";

    const std::string path = std::string(SORVANE_TEST_BUILD_DIR) + "/artifacts/" + picture;
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(frame.grab().save(QString::fromStdString(path)));

    // Hidden panels are left out, since only what the user can see is measured; exactly one must
    // remain.
    std::vector<CStatusView*> panels;
    for (CStatusView* view : frame.findChildren<CStatusView*>())
        if (view->isVisible()) panels.push_back(view);
    ASSERT_EQ(panels.size(), 1u) << "the document's one status panel";
    CStatusView& panel = *panels.front();
    EXPECT_FALSE(panel.verticalScrollBar()->isVisible()) << size.width() << "x" << size.height();
    EXPECT_FALSE(panel.horizontalScrollBar()->isVisible()) << size.width() << "x" << size.height();
    // Recording is switched on just for one forced repaint: the old lines are cleared, grab()
    // paints the viewport at once, and recording goes off again. The list then holds a single
    // drawing of the panel, not a mix of several.
    panel.SetRecordTextOutput(true);
    panel.ClearRecordedText();
    panel.viewport()->grab();
    panel.SetRecordTextOutput(false);
    const QSize visible = panel.viewport()->size();
    // Without this the loop below would pass on an empty list, having checked nothing.
    ASSERT_GT(panel.GetRecordedText().size(), 20u) << "the panel drew its lines";
    bool sawFrameLine = false;
    for (const CTextOutputRecord& line : panel.GetRecordedText()) {
        // Each line is measured in the font it was drawn with. A line at x = 10 that is 300 wide
        // needs a viewport of at least 310; the same sum is made downwards with y and the font's
        // height.
        const QFontMetrics metrics(line.font, panel.viewport());
        EXPECT_LE(line.x + metrics.horizontalAdvance(line.text), visible.width())
            << size.width() << "x" << size.height() << ": \"" << line.text.toStdString() << "\" is cut at the right";
        EXPECT_LE(line.y + metrics.height(), visible.height())
            << size.width() << "x" << size.height() << ": \"" << line.text.toStdString() << "\" is below the panel";
        sawFrameLine = sawFrameLine || line.text.startsWith(QStringLiteral("Frame:"));
    }
    EXPECT_TRUE(sawFrameLine);
}

// The interaction of the program with one thing more: at the first pump of a frame's processing
// after it is armed (the frame part made), Edit > Copy is chosen, as a Ctrl+C waiting in the
// queue would be then.
class CCopyMidFrame : public IUserInteraction {
public:
    // The inner interaction is held by reference and has to outlive this object. Status texts,
    // boxes and sounds are handed on to it.
    CCopyMidFrame(IUserInteraction& inner, std::function<void()> copy) : m_inner(inner), m_copy(std::move(copy)) {}
    void SetStatusText(const std::string& text) override { m_inner.SetStatusText(text); }
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption) override
    {
        return m_inner.ShowMessageBox(text, buttons, icon, caption);
    }
    void PlaySound(const std::string& name) override { m_inner.PlaySound(name); }
    void PumpMessages() override
    {
        if (armed) {
            // Disarmed before the copy is made, so a pump caused by the copy itself does not start
            // a second one. Pumps are not handed on to the inner interaction, so the copy is the
            // only thing that happens in the middle of a frame.
            armed = false;
            m_copy();
        }
    }
    // Set by the test just before the step it wants to interrupt; finding it false afterwards
    // proves that a pump took place.
    bool armed = false;

private:
    IUserInteraction& m_inner;
    std::function<void()> m_copy;
};

// Edit > Copy in the Concentrations Text window while the next frame is being processed: the
// copy holds the frame the window shows (its "Frame Number"), not the half-made next one, and
// once the frame is done and shown, a copy holds that one.
TEST_F(FrameMacroRun, CopyInTheMiddleOfAFrameGivesTheFrameTheWindowShows)
{
    // The script has no Start(), so the document is ready but not running, and the test moves it
    // one frame at a time.
    const std::string macro = Write("copy.mac",
                                    "NewProcessDataFromFile(\"demo-run.dat\", DataToSave(DataToSave_Results, "
                                    "\"copy.rlt\"), FramesToSave_All);\n"
                                    "SetupAlgorithms(Mertz, \"demo-run.bgd\", \"../demo-library/demo.spi\");\n"
                                    "OpenWindow(\"Concentrations Text\");\n");
    ASSERT_TRUE(macros->RunMacroFile(macro));
    Settle();
    CKavDoc* document = macros->GetProcedures()->GetMacroDocument();
    ASSERT_NE(document, nullptr);
    CKavFrame* text = nullptr;
    for (CKavFrame* each : frame->Documents().GetDocumentWindows()->GetFrames(&document->Reads()))
        if (each->GetViewName() == "Concentrations Text") text = each;
    ASSERT_NE(text, nullptr);
    // Copy works on the active window, so the text window is put in front before the action is
    // triggered.
    frame->GetMdiArea()->setActiveSubWindow(text);
    QAction* copy = frame->FindAction(CKavView::kIdEditCopy);
    ASSERT_NE(copy, nullptr);
    // Takes the first filled tab field after the label: from "Frame Number:", a tab, "3 of 10" and
    // a further field it returns "3 of 10". Empty fields are skipped, so several tabs after the
    // label do no harm. Without the label the result is an empty string.
    const auto frameNumber = [](const QString& copied) {
        const QStringList lines = copied.split('\n');
        for (const QString& line : lines)
            if (const int at = line.indexOf("Frame Number:"); at >= 0)
                return line.mid(at + int(strlen("Frame Number:"))).section('\t', 0, 0, QString::SectionSkipEmpty).trimmed();
        return QString();
    };
    QString copiedMidFrame;
    // Zero means that the callback has not run; it is overwritten with the document's own frame
    // number at the moment of the copy.
    int frameDuringCopy = 0;
    // UserInteraction() is read before the replacement is installed, so calls are handed on to the
    // interaction in force until then and not back to midFrame. The callback refers to locals
    // declared above, which therefore outlive it.
    CCopyMidFrame midFrame(UserInteraction(), [&] {
        frameDuringCopy = document->Reads().GetCurrentFrame();
        copy->trigger();
        copiedMidFrame = QApplication::clipboard()->text();
    });
    CScopedUserInteraction installed(midFrame);

    // Two frames processed and shown, then Copy while the third is under way.
    for (int step = 0; step < 2; ++step) {
        frame->ExecuteCommand(ID_DOC_RUN_STEP);
        Settle();
    }
    const int shown = document->Reads().GetCurrentFrame();
    ASSERT_GE(shown, 2);
    // The clipboard is emptied first, so text left by an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    copy->trigger();
    const QString whenShown = frameNumber(QApplication::clipboard()->text());
    // The " of " belongs to the comparison: with shown = 2, "2 of " does not match "20 of 50",
    // which a bare "2" would.
    EXPECT_TRUE(whenShown.startsWith(QString::number(shown) + " of "))
        << whenShown.toStdString();

    midFrame.armed = true;
    frame->ExecuteCommand(ID_DOC_RUN_STEP);
    // Checked before Settle(), so the pump must have come within ExecuteCommand itself. As a fatal
    // check it also guards the comparison below, which would otherwise look at an empty copy.
    ASSERT_FALSE(midFrame.armed) << "the frame's processing pumped the queue";
    EXPECT_NE(frameDuringCopy, 0);
    // The document may already count the new frame while the window still shows the old one, so
    // the copy is compared with the text taken before the step and not with the document's number.
    EXPECT_EQ(frameNumber(copiedMidFrame).toStdString(), whenShown.toStdString()) << "mid-frame (document at frame " << frameDuringCopy << ")";
    Settle();
    QApplication::clipboard()->clear();
    copy->trigger();
    // After Settle() the new frame is on screen: if 2 was shown before, the copy must now begin
    // with "3 of ".
    EXPECT_TRUE(frameNumber(QApplication::clipboard()->text()).startsWith(QString::number(shown + 1) + " of "))
        << frameNumber(QApplication::clipboard()->text()).toStdString();
}

TEST_F(FrameMacroRun, TheDemoRunShowsItsWholeStatusPanelAt1280x800)
{
    // The picture's name carries the size, so the two demo tests do not overwrite each other's
    // file. Nothing follows the call, so a fatal failure in the helper ends the test as well.
    RunTheDemoAt(*this, *frame, QSize(1280, 800), "demo-station-1280x800.png");
}

TEST_F(FrameMacroRun, TheDemoRunShowsItsWholeStatusPanelAt1600x1000)
{
    RunTheDemoAt(*this, *frame, QSize(1600, 1000), "demo-station-1600x1000.png");
}

} // namespace
