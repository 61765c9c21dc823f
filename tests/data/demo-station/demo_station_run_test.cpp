// The demo station run in-process, offscreen and unattended, on its own session bus that
// starts the simulators: the demo macro (a frame at once after the other, simulators at a high
// time scale, the scene steady) until three frames are saved. The views show the gases, the
// device panes are dark green, the results file reads back whole and its first frames hold the
// scene's amounts within their uncertainties; build/artifacts/demo-station.png shows the window.
// With the results folder on a small tmpfs filled up (where a mount can be made), the frames
// say the disk is full, the disk window shows FULL, collection goes on and saving resumes once
// space returns. Then the same station ended by SIGTERM, or by closing its window, while a frame is processed:
// the close waits for the processing, the program exits with 0 and the frame is saved whole.

#include "app/main/termination_signals.h"
#include "app/shell/kav_app.h"
#include "devices/dispatch/dispatch_factory.h"
#include "app/shell/main_frame.h"
#include "app/shell/command_ids.h"
#include "app/shell/document_commands.h"
#include "app/document/document_manager.h"
#include "app/document/document_command_ids.h"
#include "app/document/kav_doc.h"
#include "app/windows/document_windows.h"
#include "app/shell/warning_windows.h"
#include "app/station/station.h"
#include "app/shell/main_frame_status_bar.h"
#include "core/interferogram/interferogram.h"
#include "devices/diagnostics/drive_space.h"
#include "devices/diagnostics/ui/drive_full_window.h"
#include "data/demo-station/demo_station.h"
#include "devices/site/device.h"
#include "plotting/frame/kav_frame.h"
#include "platform/settings_store.h"
#include "reports/lookups/results_lookups.h"
#include "simulators/scene/demo_scene.h"
#include "tests/app/main/application_ui.h"
#include "tests/support/test_support.h"
#include "tools/rlt-check/results_file_check.h"
#include "views/concentrations/current_intercepts_view.h"
#include "views/history/concentration_history_view.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The newest file of a pattern in a folder, or empty.
std::string Newest(const std::string& folder, const QString& pattern)
{
    const QFileInfoList files = QDir(QString::fromStdString(folder)).entryInfoList({pattern}, QDir::Files, QDir::Time);
    return files.isEmpty() ? std::string() : files.first().absoluteFilePath().toStdString();
}

int RecordsIn(const std::string& path)
{
    if (path.empty()) return 0;
    CRecordingInteraction quiet;
    CScopedUserInteraction install(quiet);
    CResultsFileReader reader;
    if (reader.OpenHeader(path) != CResultsFileReader::kOk) return 0;
    return reader.GetHeader().GetRecordCount();
}

// The servers the bus starts take the station's folders.
bool UpdateActivationEnvironment(const QMap<QString, QString>& variables)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "UpdateActivationEnvironment");
    call << QVariant::fromValue(variables);
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

// Writes the demo station into the sandbox and takes its environment, the bus's activation
// environment too; the positioner simulator runs on its COM2 link when the options use it.
class CStationRun {
public:
    CStationRun(CTestSandbox& box, const CDemoStationOptions& options) : station(box.Path("station")), m_options(options)
    {
    }
    ~CStationRun()
    {
        if (m_positioner.state() != QProcess::NotRunning) {
            m_positioner.terminate();
            m_positioner.waitForFinished(5000);
        }
        qunsetenv("SORVANE_UNATTENDED");
    }

    void Prepare()
    {
        std::string error;
        ASSERT_TRUE(WriteDemoStation(station, SORVANE_BUILD_DIR, SourceDir() + "/data/demo-station/demo.mac", m_options,
                                     error))
            << error;
        const QMap<QString, QString> environment = {
            {"XDG_CONFIG_HOME", QString::fromStdString(station + "/config")},
            {"XDG_STATE_HOME", QString::fromStdString(station + "/state")},
            {"XDG_DATA_HOME", QString::fromStdString(station + "/share")},
            {"SORVANE_MACHINE_CONFIG", QString::fromStdString(station + "/machine")},
            {"QT_QPA_PLATFORM", "offscreen"}};
        for (auto it = environment.begin(); it != environment.end(); ++it)
            qputenv(qPrintable(it.key()), it.value().toUtf8());
        qputenv("SORVANE_UNATTENDED", "1");
        ResetSettingsStores();
        ASSERT_TRUE(UpdateActivationEnvironment(environment)) << "not on a session bus that can start the simulators";
        if (!m_options.positioner) return;
        m_positioner.start(QString(SORVANE_BUILD_DIR) + "/simulators/positioner/positioner-sim",
                           {"--link", QString::fromStdString(station + "/pos-com2"), "--azimuth",
                            QString::number(kDemoStationAzimuth), "--elevation", QString::number(kDemoStationElevation)});
        ASSERT_TRUE(m_positioner.waitForStarted(10000));
        QElapsedTimer linkWait;
        linkWait.start();
        // The simulator's link, however long a loaded machine takes to start it.
        while (!fs::exists(station + "/pos-com2") && linkWait.elapsed() < 60000) m_positioner.waitForReadyRead(100);
        ASSERT_TRUE(fs::exists(station + "/pos-com2"));
    }

    // Sorvane on the station's macro, as the command line starts it; its exit code.
    int Run()
    {
        const std::string startIn = "-StartIn:" + station;
        std::vector<char> startInArg(startIn.begin(), startIn.end());
        startInArg.push_back('\0');
        char program[] = "sorvane";
        char macro[] = "demo.mac";
        char* argv[] = {program, startInArg.data(), macro, nullptr};
        CUiServices ui(ApplicationUiParts());
        CBusDispatchFactory bus;  // the servers as the program reaches them
        return SorvaneMain(3, argv, ui, nullptr, &bus);
    }

    std::string Log() const { return ReadTextFile(Newest(station + "/logs", "kav*.log")); }
    std::string Results() const { return Newest(station + "/data", "*.rlt"); }

    const std::string station;

private:
    CDemoStationOptions m_options;
    QProcess m_positioner;
};

// The demo station at a high time scale, a frame at once after the other, the scene steady.
CDemoStationOptions BackToBackOptions(bool positioner)
{
    CDemoStationOptions options;
    options.timeScale = 100;
    options.interval = 0;
    options.steadyScene = true;
    options.positioner = positioner;
    return options;
}

// Closes the main window as SIGTERM does: the running document's question answered Yes, also
// for the close taken again when this one arrives while a frame is processed.
bool CloseAsOnSignal(CKavApp& app, CMainFrame& frame)
{
    app.GetUserInteraction()->SetClosingOnSignal(true);
    return frame.close();
}

// Calls `step` on the running station's main window every `ms` until it returns true (having
// ended the run); past `limitMs` the window is closed instead and `timedOut` set.
void WatchStation(int ms, qint64 limitMs, bool& timedOut, std::function<bool(CKavApp&, CMainFrame&)> step)
{
    auto* timer = new QTimer;
    QElapsedTimer running;
    running.start();
    QObject::connect(timer, &QTimer::timeout, [timer, running, limitMs, &timedOut, step = std::move(step)] {
        CKavApp* app = CKavApp::Instance();
        CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
        if (!frame) return;
        timedOut = running.elapsed() > limitMs;
        if (!timedOut && !step(*app, *frame)) return;
        timer->stop();
        timer->deleteLater();
        if (timedOut) CloseAsOnSignal(*app, *frame);
    });
    timer->start(ms);
}

struct Observations {
    bool timedOut = false;
    bool closed = false;
    std::vector<std::string> concentrationNames;
    int historyFrames = 0;
    QRgb panes[3] = {};
    bool panesShown[3] = {};
};

} // namespace

TEST(DemoStationRun, ThreeFramesOnTheSimulatedDevices)
{
    CTestSandbox box;
    CDemoStationOptions options = BackToBackOptions(true);
    // The run stops by its stop-after count, so the window closes on a station at rest.
    options.stopAfter = 3;
    CStationRun run(box, options);
    ASSERT_NO_FATAL_FAILURE(run.Prepare());

    const std::string picture = std::string(SORVANE_BUILD_DIR) + "/artifacts/demo-station.png";
    fs::remove(picture);
    Observations seen;
    WatchStation(200, 150000, seen.timedOut, [&](CKavApp& app, CMainFrame& frame) {
        const std::string log = run.Log();
        if (RecordsIn(run.Results()) < 3 ||
            log.find("Stop since the \"stop after count\" has been reached") == std::string::npos)
            return false;
        // The picture draws every view; what they drew is read after it.
        fs::create_directories(fs::path(picture).parent_path());
        frame.grab().save(QString::fromStdString(picture));
        for (CConcentrationsView* view : frame.findChildren<CConcentrationsView*>())
            for (const CBarEntry& entry : view->GetEntries()) seen.concentrationNames.push_back(entry.name);
        for (CConcentrationHistoryView* view : frame.findChildren<CConcentrationHistoryView*>())
            seen.historyFrames = std::max(seen.historyFrames, view->GetFrameCount());
        for (int kind = 0; kind < 3; ++kind) {
            seen.panesShown[kind] = frame.GetStatusBar()->IsDeviceIndicatorShown(kind);
            seen.panes[kind] = frame.GetStatusBar()->GetDeviceIndicatorColor(kind);
        }
        seen.closed = CloseAsOnSignal(app, frame);
        return true;
    });

    const int exitCode = run.Run();

    const std::string log = run.Log();
    ASSERT_FALSE(seen.timedOut) << "no three frames saved within 150 s; the log:\n" << log;
    EXPECT_TRUE(seen.closed);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(fs::exists(picture));

    // The views and the panes.
    for (const auto& [name, amount] : DemoSceneBaseAmounts())
        EXPECT_NE(std::find(seen.concentrationNames.begin(), seen.concentrationNames.end(), name),
                  seen.concentrationNames.end())
            << name;
    EXPECT_GE(seen.historyFrames, 3);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_TRUE(seen.panesShown[kind]) << kind;
        EXPECT_EQ(seen.panes[kind], kDeviceDarkGreen) << kind;
    }

    // The results file reads back whole; its first frames hold the scene's amounts.
    const std::string results = run.Results();
    std::ostringstream summary;
    ASSERT_EQ(CheckResultsFile(results, summary), kResultsFileReads) << summary.str();
    CRecordingInteraction quiet;
    CScopedUserInteraction install(quiet);
    CResultsFileReader reader;
    ASSERT_EQ(reader.Open(results), CResultsFileReader::kOk);
    ASSERT_GE(reader.GetRecordCount(), 3);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(reader.ReadFrame(frame));
        int found = 0;
        for (const CArbitratedResult& result : reader.GetRecord().GetArbitratedResults()) {
            const auto base = DemoSceneBaseAmounts().find(result.GetName());
            if (base == DemoSceneBaseAmounts().end()) continue;
            ++found;
            // Within three times the station's uncertainty (itself three standard deviations) and
            // never looser than 10 % of the amount, plus 5 % for the references' own departure
            // from proportion.
            const double allowed = std::min(3.0 * result.uncertainty, 0.1 * base->second) + 0.05 * base->second;
            EXPECT_NEAR(result.concentration, base->second, allowed) << result.GetName() << " +- " << result.uncertainty;
        }
        EXPECT_EQ(found, static_cast<int>(DemoSceneBaseAmounts().size()));
    }
}

namespace {

// The frame of the log's last "Processing started for frame N" (0 when none).
int LastFrameProcessed(const std::string& log)
{
    const std::string text = "Processing started for frame ";
    const size_t at = log.rfind(text);
    return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + text.size());
}

// How the station is told to end while a frame is processed: SIGTERM, the main window closed,
// the document's File Close (as a macro's Close and a following station send it), or every
// window of the document closed (its last one closes the document).
enum class EndRequest { Sigterm, WindowClose, DocumentClose, LastWindowClose };

// The document of the run (none once it has closed).
CKavDoc* RunDocument(CMainFrame& frame)
{
    const std::vector<CKavDoc*> open = frame.GetStation().GetOpenDataDocuments();
    return open.empty() ? nullptr : open.front();
}

// The request arrives while a frame is processed (the processing lets events through): the
// close waits until the processing has returned, so the frame in hand is saved whole and the
// program ends with 0. A document's own close leaves the program running: it is closed once the
// document has gone.
void EndWhileAFrameIsProcessed(EndRequest request)
{
    CTestSandbox box;
    CStationRun run(box, BackToBackOptions(false));
    ASSERT_NO_FATAL_FAILURE(run.Prepare());

    bool handlersInstalled = false;
    bool requested = false;
    bool timedOut = false;
    int frameInHand = 0;
    WatchStation(1, 90000, timedOut, [&](CKavApp& app, CMainFrame& frame) {
        // The close deadline raised: on a loaded machine a close that goes as it should can pass
        // the program's 1.8 s, and the deadline would end this test's own process with 1.
        if (!handlersInstalled) {
            qputenv("SORVANE_CLOSE_DEADLINE_MS", "120000");
            handlersInstalled = InstallTerminationSignalHandlers();
        }
        if (requested) {
            // The document's close taken again once its frame was done: then the program ends.
            if (RunDocument(frame)) return false;
            EXPECT_TRUE(CloseAsOnSignal(app, frame));
            return true;
        }
        // A frame's processing, not the run's start (its background computation counts as
        // processing too): a frame has said it started.
        if (!frame.GetStation().IsAnyDocumentProcessingFrame()) return false;
        frameInHand = LastFrameProcessed(run.Log());
        if (frameInHand < 1) return false;
        requested = true;
        CKavDoc* document = RunDocument(frame);
        if (!document) {
            ADD_FAILURE() << "a frame is processed but no document is open";
            CloseAsOnSignal(app, frame);
            return true;
        }
        switch (request) {
        case EndRequest::Sigterm: ::kill(::getpid(), SIGTERM); return true;
        case EndRequest::WindowClose:
            EXPECT_FALSE(CloseAsOnSignal(app, frame)) << "a close while a frame is processed waits";
            return true;
        case EndRequest::DocumentClose:
            // The questions answered as a signal's close answers them.
            app.GetUserInteraction()->SetClosingOnSignal(true);
            document->OnCommand(ID_DOC_FILE_CLOSE);
            break;
        case EndRequest::LastWindowClose: {
            app.GetUserInteraction()->SetClosingOnSignal(true);
            const std::vector<CKavFrame*> windows = frame.Documents().GetDocumentWindows()->GetFrames(&document->Reads());
            EXPECT_FALSE(windows.empty());
            for (CKavFrame* window : windows) window->close();
            break;
        }
        }
        // What the close posted runs now, still inside the frame's processing, as it would at
        // the processing's next pass through the events.
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.GetStation().IsAnyDocumentProcessingFrame());
        const std::vector<CKavDoc*> open = frame.GetStation().GetOpenDataDocuments();
        EXPECT_NE(std::find(open.begin(), open.end(), document), open.end())
            << "a close while a frame is processed waits for the frame";
        return false;
    });
    const int exitCode = run.Run();

    const std::string log = run.Log();
    ASSERT_TRUE(handlersInstalled);
    ASSERT_FALSE(timedOut) << "no frame was seen being processed within 90 s; the log:\n" << log;
    ASSERT_TRUE(requested);
    ASSERT_GE(frameInHand, 1) << log;
    EXPECT_EQ(exitCode, 0) << log;
    if (request == EndRequest::Sigterm) {
        EXPECT_NE(log.find("Closing on SIGTERM"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("Exception: "), std::string::npos) << log;
    std::ostringstream summary;
    ASSERT_EQ(CheckResultsFile(run.Results(), summary), kResultsFileReads) << summary.str();
    EXPECT_GE(RecordsIn(run.Results()), frameInHand) << "the frame processed at the request is saved\n"
                                                     << summary.str() << "the log:\n" << log;
}

} // namespace

TEST(DemoStationRun, SigtermWhileAFrameIsProcessedEndsCleanly)
{
    EndWhileAFrameIsProcessed(EndRequest::Sigterm);
}

TEST(DemoStationRun, ClosingTheWindowWhileAFrameIsProcessedEndsCleanly)
{
    EndWhileAFrameIsProcessed(EndRequest::WindowClose);
}

TEST(DemoStationRun, ClosingTheDocumentWhileAFrameIsProcessedWaitsForTheFrame)
{
    EndWhileAFrameIsProcessed(EndRequest::DocumentClose);
}

TEST(DemoStationRun, ClosingTheDocumentsWindowsWhileAFrameIsProcessedWaitsForTheFrame)
{
    EndWhileAFrameIsProcessed(EndRequest::LastWindowClose);
}

namespace {

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Fills a folder's file system up to `leftBytes` free bytes with one file; false when it cannot.
bool FillUpTo(const std::string& folder, uint64_t leftBytes)
{
    struct statvfs space {};
    if (statvfs(folder.c_str(), &space) != 0) return false;
    const uint64_t free = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
    if (free <= leftBytes) return true;
    const int fd = ::open((folder + "/filler").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool filled = posix_fallocate(fd, 0, static_cast<off_t>(free - leftBytes)) == 0;
    ::close(fd);
    return filled;
}

} // namespace

// Runs in a mount namespace of its own (CTest starts it under unshare -m); without the right to
// mount it is skipped.
TEST(DemoStationRun, AFullResultsFolderSkipsTheSavesAndCollectionGoesOn)
{
    CTestSandbox box;
    CStationRun run(box, BackToBackOptions(false));
    ASSERT_NO_FATAL_FAILURE(run.Prepare());
    const std::string data = run.station + "/data";
    if (::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs on the results folder (" << std::strerror(errno) << ")";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{data};

    enum Phase { kSaving, kFull, kSpaceBack, kDone } phase = kSaving;
    int fullLinesBefore = 0, recordsWhenFilled = 0, recordsWhenFreed = 0;
    int recordsAddedWhileFull = 0, framesWhileFull = 0;
    bool filled = false, windowShown = false, windowSaysFull = false, timedOut = false;
    WatchStation(50, 120000, timedOut, [&](CKavApp& app, CMainFrame& frame) {
        const std::string log = run.Log();
        const int records = RecordsIn(run.Results());
        if (phase == kSaving && records >= 2) {
            fullLinesBefore = CountOf(log, "Insufficient disk space to save results");
            recordsWhenFilled = records;
            filled = FillUpTo(data, kDriveFullThresholdBytes / 2);
            framesWhileFull = -LastFrameProcessed(log);
            phase = filled ? kFull : kDone;
        } else if (phase == kFull && CountOf(log, "Insufficient disk space to save results") - fullLinesBefore >= 3) {
            CDriveFullWindow* window = frame.WarningWindows().GetDriveFullWindow();
            windowShown = window && window->isVisible();
            if (window) {
                window->grab(); // paints it
                for (const CDiagnosticText& line : window->GetDrawnText())
                    if (line.text.contains(" is FULL (")) windowSaysFull = true;
            }
            recordsAddedWhileFull = records - recordsWhenFilled;
            framesWhileFull += LastFrameProcessed(log);
            fs::remove(data + "/filler");
            recordsWhenFreed = records;
            phase = kSpaceBack;
        } else if (phase == kSpaceBack && records >= recordsWhenFreed + 2) {
            phase = kDone;
        }
        if (phase != kDone) return false;
        CloseAsOnSignal(app, frame);
        return true;
    });
    const int exitCode = run.Run();

    const std::string log = run.Log();
    ASSERT_TRUE(filled) << "the tmpfs could not be filled";
    ASSERT_FALSE(timedOut) << "stuck in step " << phase << "; the log:\n" << log;
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(windowSaysFull);
    // A record may have been on its way when the disk filled.
    EXPECT_LE(recordsAddedWhileFull, 1);
    EXPECT_GE(framesWhileFull, 3) << "collection goes on while the disk is full";
    // The status line and log say how many frames were not stored since when.
    EXPECT_NE(log.find(": the disk holding " + data + " is full: 3 frames not stored since "), std::string::npos) << log;
    std::ostringstream summary;
    ASSERT_EQ(CheckResultsFile(run.Results(), summary), kResultsFileReads) << summary.str();
    EXPECT_GE(RecordsIn(run.Results()), recordsWhenFreed + 2) << "saving resumes";
    // The data file's header counts only the frames stored, however many were skipped: the
    // last frame it counts reads.
    CInterferogram interferogram;
    ASSERT_TRUE(interferogram.GetFile()->Open(Newest(data, "*.dat"), CFile::modeRead | CFile::shareDenyNone));
    ASSERT_TRUE(interferogram.ReadHeaderFromFile());
    const int counted = interferogram.GetSourceParameters().Acquisition().GetStopScan();
    ASSERT_GE(counted, 1);
    EXPECT_TRUE(interferogram.ReadFrameFromFile(counted)) << "the header counts " << counted << " frames";
}

namespace {

const char kMethaneNotCalculated[] = "Methane is assigned to a DCS channel but is not being calculated in any document.";

std::vector<CKavDoc*> OpenDocuments(CMainFrame& frame)
{
    CDocumentWindows* windows = frame.Documents().GetDocumentWindows();
    return windows ? windows->GetDocumentManager().GetDocuments() : std::vector<CKavDoc*>{};
}

CKavDoc* OpenDocumentAt(CMainFrame& frame, const std::string& path)
{
    for (CKavDoc* document : OpenDocuments(frame))
        if (document->Reads().GetPathName() == path) return document;
    return nullptr;
}

// Tools > NEA Noise Test as the menu gives it.
void ChooseNeaNoiseTest(CMainFrame& frame)
{
    frame.Documents().UpdateDocumentCommands();
    QAction* action = frame.FindAction(ID_TOOLS_NEA_NOISE_TEST);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
}

// The demo macro's run, stopped by its stop-after count: the station at rest, its document open
// (it calculates the methane of the DCS channel the macro assigned).
bool DemoRunStopped(const CStationRun& run, CMainFrame& frame)
{
    return run.Log().find("Stop since the \"stop after count\" has been reached") != std::string::npos &&
           !frame.GetStation().IsAnyDocumentBusy();
}

CDemoStationOptions TwoFramesThenRest()
{
    CDemoStationOptions options = BackToBackOptions(false);
    options.stopAfter = 2;
    return options;
}

} // namespace

// The demo station after its macro ran, its document closed: methane stays on a DCS channel and
// no document calculates it. A NEA test then cannot run: it says so once and leaves no document.
TEST(DemoStationRun, ANeaTestThatTheDcsCheckRefusesSaysSoOnceAndLeavesNoDocument)
{
    CTestSandbox box;
    CStationRun run(box, TwoFramesThenRest());
    ASSERT_NO_FATAL_FAILURE(run.Prepare());
    const std::string neaPath = run.station + "/NeaNoise.rlt";

    enum Phase { kDemoRunning, kTestChosen, kDone } phase = kDemoRunning;
    int ticks = 0, boxes = -1, openDocuments = -1;
    bool testDocumentOpen = true, timedOut = false;
    WatchStation(200, 120000, timedOut, [&](CKavApp& app, CMainFrame& frame) {
        if (phase == kDemoRunning) {
            if (!DemoRunStopped(run, frame)) return false;
            for (CKavDoc* document : OpenDocuments(frame)) {
                document->Reads().SetModifiedFlag(false);
                frame.Documents().GetDocumentWindows()->CloseDocument(document->Reads());
            }
            ChooseNeaNoiseTest(frame);
            phase = kTestChosen;
            return false;
        }
        if (phase == kTestChosen && ++ticks < 10) return false;  // two seconds to start or not
        testDocumentOpen = OpenDocumentAt(frame, neaPath) != nullptr;
        openDocuments = static_cast<int>(OpenDocuments(frame).size());
        boxes = CountOf(run.Log(), kMethaneNotCalculated);
        phase = kDone;
        CloseAsOnSignal(app, frame);
        return true;
    });
    const int exitCode = run.Run();

    const std::string log = run.Log();
    ASSERT_FALSE(timedOut) << "stuck in step " << phase << "; the log:\n" << log;
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(testDocumentOpen) << log;
    EXPECT_EQ(openDocuments, 0);
    EXPECT_EQ(boxes, 1) << log;
}

// The demo station after its macro ran, its document open and at rest: a NEA test starts its own
// document alone (the demo document is not started again), runs its frames to its count and
// writes each record with its own frame's collection time; a second NEA test replaces the first
// document. The simulators' clock runs at 10 times its pace here, not 100: the test's 17 frames
// of one scan each then take some seconds, so that a record stamped with any other time than
// its own frame's is seen.
TEST(DemoStationRun, ANeaTestRunsItsOwnDocumentAloneAndStampsEachFrame)
{
    CTestSandbox box;
    CDemoStationOptions options = TwoFramesThenRest();
    options.timeScale = 10;
    CStationRun run(box, options);
    ASSERT_NO_FATAL_FAILURE(run.Prepare());
    const std::string neaPath = run.station + "/NeaNoise.rlt";
    const std::string firstResults = box.Path("first-NeaNoise.rlt");
    const std::string firstData = box.Path("first-NeaNoise.dat");

    enum Phase { kDemoRunning, kTestRunning, kSecondChosen, kDone } phase = kDemoRunning;
    CKavDoc* demo = nullptr;
    CKavDoc* first = nullptr;
    std::string demoResults;
    int demoRecords = -1, demoRecordsAfter = -1, testsOpenAfterSecond = -1, documentsAfterSecond = -1;
    int firstFrames = 0;
    bool demoStartedAgain = false, firstReplaced = false, timedOut = false;
    WatchStation(200, 200000, timedOut, [&](CKavApp& app, CMainFrame& frame) {
        if (phase == kDemoRunning) {
            if (!DemoRunStopped(run, frame)) return false;
            const std::vector<CKavDoc*> open = OpenDocuments(frame);
            if (open.size() != 1) {
                phase = kDone;
                CloseAsOnSignal(app, frame);
                return true;
            }
            demo = open.front();
            demoResults = run.Results();
            demoRecords = RecordsIn(demoResults);
            ChooseNeaNoiseTest(frame);
            first = OpenDocumentAt(frame, neaPath);
            phase = kTestRunning;
            return false;
        }
        if (phase == kTestRunning) {
            demoStartedAgain = demoStartedAgain || demo->Reads().IsBusy() || demo->State().run.RunMode() != 0;
            if (!first || CountOf(run.Log(), "Stop since the \"stop after count\" has been reached") < 2 ||
                frame.GetStation().IsAnyDocumentBusy())
                return false;
            fs::copy_file(neaPath, firstResults, fs::copy_options::overwrite_existing);
            fs::copy_file(run.station + "/NeaNoise.dat", firstData, fs::copy_options::overwrite_existing);
            demoRecordsAfter = RecordsIn(demoResults);
            firstFrames = first->State().run.CurrentFrame();
            ChooseNeaNoiseTest(frame);
            phase = kSecondChosen;
            return false;
        }
        const std::vector<CKavDoc*> open = OpenDocuments(frame);
        documentsAfterSecond = static_cast<int>(open.size());
        testsOpenAfterSecond = static_cast<int>(
            std::count_if(open.begin(), open.end(), [&](CKavDoc* d) { return d->Reads().GetPathName() == neaPath; }));
        // A new document (it may take the first one's memory): its run starts from its first frame.
        const CKavDoc* second = OpenDocumentAt(frame, neaPath);
        firstReplaced = second && second->State().run.CurrentFrame() < firstFrames;
        phase = kDone;
        CloseAsOnSignal(app, frame);
        return true;
    });
    const int exitCode = run.Run();

    const std::string log = run.Log();
    ASSERT_FALSE(timedOut) << "stuck in step " << phase << "; the log:\n" << log;
    ASSERT_NE(first, nullptr) << log;
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(CountOf(log, kMethaneNotCalculated), 0) << "the demo document calculates methane";
    EXPECT_FALSE(demoStartedAgain) << "the test's start is for its own document";
    EXPECT_EQ(demoRecordsAfter, demoRecords);
    EXPECT_EQ(documentsAfterSecond, 2);
    EXPECT_EQ(testsOpenAfterSecond, 1);
    EXPECT_TRUE(firstReplaced);

    // The first test's results: whole, and each record at its own frame's collection time, as
    // the same frame's interferogram in the data file has it.
    std::ostringstream summary;
    ASSERT_EQ(CheckResultsFile(firstResults, summary), kResultsFileReads) << summary.str();
    CInterferogram interferogram;
    ASSERT_TRUE(interferogram.GetFile()->Open(firstData, CFile::modeRead | CFile::shareDenyNone));
    ASSERT_TRUE(interferogram.ReadHeaderFromFile());
    const int frames = interferogram.GetSourceParameters().Acquisition().GetStopScan();
    std::vector<int64_t> frameTimes;
    for (int n = 1; n <= frames; ++n) {
        ASSERT_TRUE(interferogram.ReadFrameFromFile(n)) << n;
        frameTimes.push_back(interferogram.GetTime(nullptr));
    }
    CRecordingInteraction quiet;
    CScopedUserInteraction install(quiet);
    CResultsFileReader reader;
    ASSERT_EQ(reader.Open(firstResults), CResultsFileReader::kOk);
    // One record a frame, in order, each at the collection time of its own frame.
    ASSERT_EQ(reader.GetRecordCount(), frames);
    ASSERT_GE(frames, 2);
    ASSERT_LT(frameTimes.front(), frameTimes.back()) << "the frames were collected within one second: their times "
                                                        "cannot tell a record's time from another's";
    for (int record = 1; record <= frames; ++record) {
        SCOPED_TRACE(record);
        ASSERT_TRUE(reader.ReadFrame(record));
        EXPECT_EQ(static_cast<int64_t>(reader.GetRecord().GetFrameTime()), frameTimes[static_cast<size_t>(record - 1)]);
    }
}
