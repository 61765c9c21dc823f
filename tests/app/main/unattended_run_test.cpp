// An unattended station that cannot do its job ends with a status its service manager can tell
// apart, saying why once; one that can tells a service manager waiting for it that it is ready.
// Each suite starts the program a few times and is run by ctest as a test of its own (with
// SORVANE_TEST_BATCHES a suite is one process): all of them in one would run for minutes on a
// loaded machine.

#include "core/results/result_hdr.h"
#include "core/util/file_creation.h"
#include "core/util/kav_file.h"
#include "tests/app/main/notify_socket.h"
#include "tests/app/main/refused_cuts.h"
#include "tests/support/test_support.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QThread>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Bounds of the waits for the program on a machine loaded to several times its cores; each wait
// ends as soon as what it waits for happens. A station ends by itself (at its start, or once its
// run has stopped) within kStationEndsMs; a running station does the next thing the test waits
// for (says it is ready, writes its first records) within kStationDoesMs.
constexpr int kStationEndsMs = 180000;
constexpr int kStationDoesMs = 120000;

// A program, unattended and offscreen, as the station's service runs it: its home in home, with
// the arguments; NOTIFY_SOCKET when notify is not empty.
void StartUnattendedProgram(QProcess& process, const std::string& home, const QString& program, const QStringList& arguments,
                            const std::string& notify, const std::string& watchdogMicroseconds)
{
    // A test's own variables (set on the process before) come along.
    QProcessEnvironment environment =
        process.processEnvironment().isEmpty() ? QProcessEnvironment::systemEnvironment() : process.processEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SORVANE_UNATTENDED", "1");
    environment.insert("HOME", QString::fromStdString(home));
    environment.remove("JOURNAL_STREAM");
    if (notify.empty()) environment.remove("NOTIFY_SOCKET");
    else environment.insert("NOTIFY_SOCKET", QString::fromStdString(notify));
    environment.remove("WATCHDOG_PID");
    if (watchdogMicroseconds.empty()) environment.remove("WATCHDOG_USEC");
    else environment.insert("WATCHDOG_USEC", QString::fromStdString(watchdogMicroseconds));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
}

// The installed program, and the tests' variant of it (the same start; its faults are asked for
// by its own variables, see tests/fault-station).
const QString kStation = QString(SORVANE_BUILD_DIR) + "/app/main/sorvane";
const QString kFaultStation = QString(SORVANE_BUILD_DIR) + "/app/main/sorvane-faults";

// The station, its logs in home.
void StartUnattended(QProcess& process, const std::string& home, const QStringList& arguments,
                     const std::string& notify = {}, const std::string& watchdogMicroseconds = {},
                     const QString& program = kStation)
{
    StartUnattendedProgram(process, home, program, arguments, notify, watchdogMicroseconds);
}

// The demo station made in the folder with make_demo_station's options, run as its service runs
// it on a session bus of its own that starts the simulated devices (the FTIR, the weather, the
// dewar, the DCS boards) on demand; its status logs in FOLDER/logs, its results in FOLDER/data.
// dbus-run-session ends with the station's status.
bool StartLiveStation(QProcess& process, const std::string& folder, const QStringList& options,
                      const std::string& watchdogMicroseconds, const QString& program = kStation)
{
    const QString build = QString(SORVANE_BUILD_DIR);
    if (QProcess::execute(build + "/data/demo-station/make_demo_station",
                          QStringList{QString::fromStdString(folder), build, QString(SORVANE_SOURCE_DIR) + "/data/demo-station/demo.mac"} + options) != 0)
        return false;
    const QString run = ". \"$1/station.env\" && dbus-update-activation-environment XDG_CONFIG_HOME XDG_STATE_HOME "
                        "XDG_DATA_HOME SORVANE_MACHINE_CONFIG QT_QPA_PLATFORM && exec \"$2\" \"-StartIn:$1\" \"$1/demo.mac\"";
    StartUnattendedProgram(process, folder, "dbus-run-session",
                           {"--config-file=" + build + "/simulators/bus/sorvane-station-bus.conf", "--", "sh", "-c", run, "sh",
                            QString::fromStdString(folder), program},
                           {}, watchdogMicroseconds);
    return true;
}

std::string RunLog(const std::string& folder)
{
    const QStringList logs = QDir(QString::fromStdString(folder)).entryList({"kav*.log"});
    return logs.isEmpty() ? std::string() : ReadTextFile(folder + "/" + logs[0].toStdString());
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Waits until the condition holds, the process ends or kStationDoesMs pass (without a condition:
// kStationEndsMs for the end); whether it holds. The process's output and what it says on the
// notification socket are read meanwhile, as a service manager reads them.
bool WaitFor(QProcess& process, CNotifySocket& notify, const std::function<bool()>& holds = {})
{
    process.waitForStarted(kStationDoesMs);
    QElapsedTimer waited;
    waited.start();
    const auto done = [&] { return holds ? holds() : process.state() != QProcess::Running; };
    while (!done() && process.state() == QProcess::Running && waited.elapsed() < (holds ? kStationDoesMs : kStationEndsMs)) {
        process.waitForFinished(20);
        notify.Received();
    }
    notify.Received();
    return done();
}

qint64 FileSize(const std::string& path) { return QFileInfo(QString::fromStdString(path)).size(); }

// A results file's header before a run (2,048 bytes).
constexpr qint64 kResultsHeaderBytes = 2048;

// Whether the results file holds a record: longer than its own header. The start of a run writes
// the header again, longer by the analysis's compounds, and renames it into place: a file longer
// than 2,048 bytes may hold that header alone.
// The header is read from a copy: the station's own opens must never meet the test's locks.
bool HoldsRecords(const std::string& path)
{
    const std::string bytes = ReadTextFile(path);
    if (static_cast<qint64>(bytes.size()) <= kResultsHeaderBytes) return false;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !copy.flush())
        return false;
    CKavFile file;
    CResultHdr header;
    if (!file.Open(copy.fileName().toStdString(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary) ||
        !header.Read(file))
        return false;
    return static_cast<int64_t>(bytes.size()) > header.GetSizeOnFile();
}

// A macro that processes the run in the folder (demo-run.dat, demo-run.bgd) into results at the
// path, against the demo library's setup of the build.
std::string ProcessingMacro(const std::string& run, const std::string& results)
{
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    return "NewProcessDataFromFile(\"" + run + "/demo-run.dat\",\n"
           "    DataToSave(DataToSave_Results, \"" + results + "\"), FramesToSave_All);\n"
           "SetupAlgorithms(0, \"" + run + "/demo-run.bgd\", \"" + data + "demo-library/demo.spi\");\n"
           "Start();\nWait();\n";
}

// A demo run of that many frames in the folder (a long one lasts long enough to be interfered with).
// What the tests need is frames to process, not their variety: the samples repeat every 4 frames,
// so a long run costs the synthesis of 4 scenes, not of the demo's 120.
bool MakeRun(const std::string& folder, int frames)
{
    return QProcess::execute(QString(SORVANE_BUILD_DIR) + "/data/demo-run/make_demo_run",
                             {QString::fromStdString(folder), "--frames", QString::number(frames), "--scenes", "4"}) == 0;
}

// What the program said on the notification socket after the first "READY=1".
std::string AfterReady(const std::string& received)
{
    const size_t ready = received.find("READY=1");
    return ready == std::string::npos ? std::string() : received.substr(ready);
}

} // namespace

TEST(UnattendedRunStart, AStationThatCannotStartItsMacroEndsWithItsStatus)
{
    struct SCase {
        const char* name;
        const char* macro;      // in the working folder
        bool makeFolder;        // the macro is a folder
        const char* reason;     // in the status log's line
    };
    const SCase cases[] = {
        {"missing", "nosuch.mac", false, "cannot open the macro "},
        {"a folder", "folder.mac", true, "cannot open the macro "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string macro = box.Path(c.macro);
        if (c.makeFolder) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(macro)));
        }
        CNotifySocket notify(box.Path("notify"));
        ASSERT_TRUE(notify.IsBound());
        QProcess process;
        StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(macro)},
                        box.Path("notify"));
        ASSERT_TRUE(process.waitForFinished(kStationEndsMs)) << RunLog(box.Dir());
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 66) << said;
        const std::string log = RunLog(box.Dir());
        const std::string line = "The unattended run cannot go on: the macro file cannot be read (" + std::string(c.reason) + macro;
        EXPECT_EQ(Count(log, line), 1u) << log;
        EXPECT_EQ(Count(said, line), 1u) << said;
        // Never ready: its service manager sees the start fail.
        EXPECT_EQ(notify.Received().find("READY=1"), std::string::npos);
    }
}

// The document the macro makes cannot create its results file (its folder and the one above it
// are missing: a folder alone missing is made): the station tells the fault the program handed
// it, and the run ends with 73 instead of processing into nothing.
TEST(UnattendedRunFirstDocument, AResultsFileThatCannotBeCreatedEndsTheStationWithItsStatus)
{
    CTestSandbox box;
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    const std::string results = box.Path("missing") + "/deeper/out.rlt";
    ASSERT_TRUE(WriteTextFile(box.Path("run.mac"),
                              "NewProcessDataFromFile(\"" + data + "demo-run/demo-run.dat\",\n"
                              "    DataToSave(DataToSave_Results, \"" + results + "\"), FramesToSave_All);\n"
                              "SetupAlgorithms(0, \"" + data + "demo-run/demo-run.bgd\", \"" + data +
                                  "demo-library/demo.spi\");\n"
                              "Start();\nWait();\n"));
    QProcess process;
    StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("run.mac"))});
    ASSERT_TRUE(process.waitForFinished(kStationEndsMs)) << RunLog(box.Dir());
    const std::string said = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 73) << said;
    EXPECT_EQ(Count(said, "The unattended run cannot go on: an output file cannot be created (cannot create " + results), 1u)
        << said;
}

// Another station (here this test) is writing the results file a station is told to make: the
// unattended station keeps it, ends as before and says so in this system's words, with no
// text meant for another system. (Which process holds a file is named where a creation gives
// way to it: FileHolders.)
TEST(UnattendedRunFirstDocument, AResultsFileAnotherProcessWritesIsKeptAndTheStationEnds)
{
    CTestSandbox box;
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    const std::string results = box.Path("out.rlt");
    CKavFile other;
    ASSERT_TRUE(other.Open(results, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite));
    const std::string header = "another station's results";
    other.Write(header.data(), static_cast<unsigned>(header.size()));
    other.Flush();
    ASSERT_TRUE(WriteTextFile(box.Path("run.mac"),
                              "NewProcessDataFromFile(\"" + data + "demo-run/demo-run.dat\",\n"
                              "    DataToSave(DataToSave_Results, \"" + results + "\"), FramesToSave_All);\n"
                              "SetupAlgorithms(0, \"" + data + "demo-run/demo-run.bgd\", \"" + data +
                                  "demo-library/demo.spi\");\n"
                              "Start();\nWait();\n"));
    QProcess process;
    StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("run.mac"))});
    ASSERT_TRUE(process.waitForFinished(kStationEndsMs)) << RunLog(box.Dir());
    const std::string said = process.readAllStandardError().toStdString();
    const std::string log = RunLog(box.Dir());
    // Its first document was not made.
    EXPECT_EQ(process.exitCode(), 70) << said;
    EXPECT_EQ(log.find("SHARE.EXE"), std::string::npos) << log;
    EXPECT_EQ(said.find("SHARE.EXE"), std::string::npos) << said;
    EXPECT_NE(log.find("The results file " + results + " already exists and is kept"), std::string::npos) << log;
    EXPECT_EQ(ReadTextFile(results), header);
}

// A macro whose first document is refused before it is made (its saved kinds share a path, a
// kind names no path, its source cannot be processed) ends the station with the status of a
// document not made, saying why once; it used to leave the station running with nothing to do.
TEST(UnattendedRunFirstDocument, AFirstDocumentRefusedBeforeItIsMadeEndsTheStation)
{
    struct SCase {
        const char* name;
        const char* source;  // below the build's data/ folder, or in the sandbox
        const char* toSave;  // the DataToSave(...) argument, OUT the sandbox's out.rlt
        const char* reason;
    };
    const SCase cases[] = {
        {"two kinds share a path", "demo-run/demo-run.dat",
         "DataToSave_Results, \"OUT\", DataToSave_Absorbance, \"OUT\"", "names no usable files"},
        {"a kind without a path", "demo-run/demo-run.dat", "DataToSave_Results, \"\"", "names no usable files"},
        {"a source that is not there", "demo-run/nosuch.dat", "DataToSave_Results, \"OUT\"", "cannot be processed"},
    };
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        std::string toSave = c.toSave;
        for (size_t at; (at = toSave.find("OUT")) != std::string::npos;) toSave.replace(at, 3, box.Path("out.rlt"));
        ASSERT_TRUE(WriteTextFile(box.Path("run.mac"),
                                  "NewProcessDataFromFile(\"" + data + c.source + "\",\n"
                                  "    DataToSave(" + toSave + "), FramesToSave_All);\n"
                                  "SetupAlgorithms(0, \"" + data + "demo-run/demo-run.bgd\", \"" + data +
                                      "demo-library/demo.spi\");\n"
                                  "Start();\nWait();\n"));
        QProcess process;
        StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("run.mac"))});
        ASSERT_TRUE(process.waitForFinished(kStationEndsMs)) << RunLog(box.Dir());
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 70) << said;
        EXPECT_EQ(Count(said, "The unattended run cannot go on: the macro's "), 1u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(box.Path("out.rlt"))));
    }
}

TEST(UnattendedRunStart, AMissingWorkingFolderEndsTheStationAtOnce)
{
    CTestSandbox box;
    const std::string gone = box.Path("gone");
    QProcess process;
    StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + gone), QString::fromStdString(box.Path("run.mac"))});
    ASSERT_TRUE(process.waitForFinished(kStationEndsMs));
    EXPECT_EQ(process.exitCode(), 74);
    EXPECT_NE(process.readAllStandardError().toStdString().find("the working folder " + gone + " does not exist"),
              std::string::npos);
    // Nothing was written in the program's folder instead.
    EXPECT_TRUE(QDir(QString(SORVANE_BUILD_DIR) + "/app/main").entryList({"kav*.log"}).isEmpty());
}

// A station whose macro runs says it is ready, once its event loop runs; the working folder taken
// away under it then ends it (the watch looks every 10 s).
TEST(UnattendedRunReady, AStationThatRunsIsReadyAndEndsWhenItsFolderGoes)
{
    CTestSandbox box;
    const std::string folder = box.Path("station");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    ASSERT_TRUE(WriteTextFile(folder + "/idle.mac", "Wait();\n"));
    CNotifySocket notify(box.Path("notify"));
    ASSERT_TRUE(notify.IsBound());
    QProcess process;
    StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + folder), QString::fromStdString(folder + "/idle.mac")},
                    box.Path("notify"));
    ASSERT_TRUE(process.waitForStarted(kStationDoesMs));
    QElapsedTimer waited;
    waited.start();
    while (notify.Received().find("READY=1") == std::string::npos && waited.elapsed() < kStationDoesMs &&
           process.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_NE(notify.Received().find("READY=1"), std::string::npos) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);
    QDir(QString::fromStdString(folder)).removeRecursively();
    ASSERT_TRUE(process.waitForFinished(kStationEndsMs));
    const std::string said = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 74) << said;
    EXPECT_NE(said.find("the working folder " + folder + " does not exist"), std::string::npos) << said;
}

// A macro that does not parse as a whole (a syntax error or a line too long after a first
// statement that makes a document, no statement at all) is refused before anything runs: no
// document, no results file, never ready, status 65 and one line that says where. It used to say
// it was ready, answer its own error box, leave an empty results file and idle for ever.
TEST(UnattendedRunStart, AMacroThatDoesNotParseEndsTheStationBeforeItIsReady)
{
    struct SCase {
        const char* name;
        const char* rest;    // after a first statement that makes a document; "-" for an empty file
        const char* reason;  // in the line
    };
    const std::string longLine = "// " + std::string(300, 'x') + "\n";
    const SCase cases[] = {
        {"a syntax error", "SetupAlgorithms(0, \"a.bgd\" \"b.spi\");\nStart();\n", ", line 3: Syntax error"},
        {"a line too long", longLine.c_str(), "Line longer than 255 characters."},
        {"an empty file", "-", "holds no statement"},
        {"comments only", "-// nothing to run\n", "holds no statement"},
    };
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string macro = box.Path("run.mac");
        const std::string results = box.Path("out.rlt");
        const std::string first = "NewProcessDataFromFile(\"" + data + "demo-run/demo-run.dat\",\n"
                                  "    DataToSave(DataToSave_Results, \"" + results + "\"), FramesToSave_All);\n";
        ASSERT_TRUE(WriteTextFile(macro, c.rest[0] == '-' ? std::string(c.rest + 1) : first + c.rest));
        CNotifySocket notify(box.Path("notify"));
        ASSERT_TRUE(notify.IsBound());
        QProcess process;
        StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(macro)},
                        box.Path("notify"), "2000000");
        ASSERT_TRUE(process.waitForFinished(kStationEndsMs)) << RunLog(box.Dir());
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 65) << said;
        EXPECT_EQ(Count(said, "The unattended run cannot go on: the macro does not parse ("), 1u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(results)));
        EXPECT_EQ(notify.Received().find("READY=1"), std::string::npos) << notify.Received();
    }
}

// With a watchdog, a station feeds it while its run progresses (the frames of a file processed,
// a macro's delay) and ends with 75 once nothing progresses any more, saying why; it feeds it no
// more from the moment it says so.
TEST(UnattendedRunWatchdog, AStationFeedsTheWatchdogWhileItWorksAndEndsOnceItsRunHasStopped)
{
    CTestSandbox box;
    ASSERT_TRUE(MakeRun(box.Path("run"), 40));
    struct SCase {
        const char* name;
        std::string macro;
        std::string done;  // a file the work leaves, longer than a results header; empty for none
    };
    const SCase cases[] = {
        {"a file processed", ProcessingMacro(box.Path("run"), box.Path("out.rlt")), box.Path("out.rlt")},
        {"a macro's delay", "Delay(0, 0, 3);\n", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox station;
        ASSERT_TRUE(WriteTextFile(station.Path("run.mac"), c.macro));
        CNotifySocket notify(station.Path("notify"));
        ASSERT_TRUE(notify.IsBound());
        QProcess process;
        StartUnattended(process, station.Dir(),
                        {QString::fromStdString("-StartIn:" + station.Dir()), QString::fromStdString(station.Path("run.mac"))},
                        station.Path("notify"), "4000000");
        ASSERT_TRUE(WaitFor(process, notify)) << RunLog(station.Dir());
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 75) << said;
        // The macro had ended when the station said so: it did not end while the work went on.
        EXPECT_EQ(Count(said, "The unattended run cannot go on: the run has stopped and does not start again (the macro "
                              "has ended and no document runs); ending with exit status 75"),
                  1u)
            << said;
        if (!c.done.empty()) {
            EXPECT_TRUE(HoldsRecords(c.done));
        }
        const std::string heard = AfterReady(notify.Received());
        const size_t last = heard.find("STATUS=The unattended run cannot go on");
        ASSERT_NE(last, std::string::npos) << heard;
        EXPECT_NE(heard.find("WATCHDOG=1"), std::string::npos) << heard;
        EXPECT_EQ(heard.find("WATCHDOG=1", last), std::string::npos) << heard;
    }
}

// The results folder taken away under a run: made again once, and the macro starts again in new
// files there; taken away a second time, or when it cannot be made (a file in its place), the
// station ends with 72. A results file removed from a folder that stays stops the run for good:
// 75. Each says why once.
TEST(UnattendedRunResultsFolder, AResultsFolderTakenAwayIsMadeAgainOnceOrEndsTheStation)
{
    CTestSandbox runs;
    ASSERT_TRUE(MakeRun(runs.Path("run"), 600));
    struct SCase {
        const char* name;
        bool fileOnly;        // the results file goes, its folder stays
        bool fileInItsPlace;  // a plain file where the folder was
        int status;
        const char* reason;
    };
    const SCase cases[] = {
        {"made again, then gone again", false, false, 72, "an output folder is gone and cannot be made again (the output "
                                                          "folder OUT went away again after it was made again)"},
        {"a file in its place", false, true, 72, "an output folder is gone and cannot be made again (the output folder "
                                                 "OUT went away and cannot be made again: "},
        {"the results file alone", true, false, 75, "the run has stopped and does not start again (the macro "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string out = box.Path("out");
        const std::string results = out + "/run.rlt";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out)));
        ASSERT_TRUE(WriteTextFile(box.Path("run.mac"), ProcessingMacro(runs.Path("run"), results)));
        CNotifySocket notify(box.Path("notify"));
        QProcess process;
        StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("run.mac"))},
                        box.Path("notify"), "4000000");
        const auto hasRecords = [&] { return HoldsRecords(results); };
        ASSERT_TRUE(WaitFor(process, notify, hasRecords)) << RunLog(box.Dir());
        if (c.fileOnly) {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(results)));
        } else {
            ASSERT_TRUE(QDir(QString::fromStdString(out)).removeRecursively());
            if (c.fileInItsPlace) {
                ASSERT_TRUE(WriteTextFile(out, "not a folder"));
            }
        }
        if (c.status == 72 && !c.fileInItsPlace) {
            // The run goes on in a new results file in the folder made again.
            ASSERT_TRUE(WaitFor(process, notify, hasRecords)) << RunLog(box.Dir());
            EXPECT_EQ(process.state(), QProcess::Running);
            ASSERT_TRUE(QDir(QString::fromStdString(out)).removeRecursively());
        }
        ASSERT_TRUE(WaitFor(process, notify)) << RunLog(box.Dir());
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), c.status) << said;
        std::string reason = c.reason;
        if (const size_t at = reason.find("OUT"); at != std::string::npos) reason.replace(at, 3, out);
        EXPECT_EQ(Count(said, "The unattended run cannot go on: " + reason), 1u) << said;
        EXPECT_EQ(Count(said, "it was made again, and the macro starts again"), c.status == 72 && !c.fileInItsPlace ? 1u : 0u)
            << said;
    }
}

// Whatever stops an unattended station's run, the station ends and names the cause, with or
// without a service manager: the watch looks at the run's progress whether or not WATCHDOG_USEC
// asks for a watchdog (without one over its own period of 120 s: those cases wait a minute).
//   A fault stops the run: the macro then waits for a run that has stopped, and the station ends
//   with 75 naming the document's "Stop since ..." line.
//   The run ends as the macro or its operator asked (a file processed to its end, which ends the
//   run as End does; the macro's Close; its CloseWindow of the document's last window): the macro
//   goes on past its wait and, once it has ended, the station ends with 75 saying so.
// The file-based causes are provoked here on the real road: the results file taken away or
// replaced under the run, a spectrum data file in a format that cannot be written, a file system
// that refuses the record (the file size limit, as a full quota does), a results file cut short
// under the run that the kernel then refuses to cut back to its whole records (a seccomp filter
// on the station's cuts). A tick timer is never refused by Qt: the tests' variant of the program
// refuses one (SORVANE_REFUSE_TICK_TIMER).
TEST(UnattendedRunStops, AStoppedRunEndsTheStationNamingTheCause)
{
    CTestSandbox runs;
    ASSERT_TRUE(MakeRun(runs.Path("run"), 600));
    ASSERT_TRUE(MakeRun(runs.Path("short"), 4));
    using Interfere = std::function<bool(const std::string& results, qint64 station)>;
    enum EEnd { kFault, kMacroEnds };
    constexpr int kCutsNotRefused = 121;
    struct SCase {
        const char* name;
        const char* watchdog;    // WATCHDOG_USEC, none without a service manager's
        const char* run;         // the run processed: "run" (600 frames) or "short" (4)
        const char* absorbance;  // the absorbance file's name; empty: none saved
        const char* after;       // the macro's statements after Start()
        Interfere interfere;     // after the first records; none: the run stops by itself
        const char* stop;        // the status log's "Stop since ..." (RESULTS: the results file)
        EEnd end;
        const char* refuseTickTimer = "";  // SORVANE_REFUSE_TICK_TIMER: the Nth start or stop refused
        bool refuseCuts = false;           // the station's files cannot be cut short (RefuseCuttingFiles)
        // The same fault met by the station's own append rather than its watch: a cut that falls
        // between a record's write and the watch's look at the file's length is taken for the
        // run's own length, and the next append finds the incomplete record and cannot cut it.
        // Its line in the status log, and the stop the station then names.
        const char* racedSign = "";
        const char* racedStop = "";
    };
    const auto removed = [](const std::string& results, qint64) { return QFile::remove(QString::fromStdString(results)); };
    const auto renamed = [](const std::string& results, qint64) {
        return QFile::rename(QString::fromStdString(results), QString::fromStdString(results + ".moved"));
    };
    // A copy of the file put at its name as a hard link, as another writer replacing it does.
    const auto hardLinked = [](const std::string& results, qint64) {
        const std::string copy = results + ".copy";
        std::error_code error;
        return std::filesystem::copy_file(results, copy, error) && ::unlink(results.c_str()) == 0 &&
               ::link(copy.c_str(), results.c_str()) == 0;
    };
    // The file system takes no byte more in the station's files than the results file holds now,
    // as a full quota does (the disk itself has room).
    const auto full = [](const std::string& results, qint64 station) {
        const auto size = static_cast<rlim_t>(FileSize(results));
        const struct rlimit limit {size, size};
        return ::prlimit(static_cast<pid_t>(station), RLIMIT_FSIZE, &limit, nullptr) == 0;
    };
    // The results file cut inside its last record. Its header is longer than kResultsHeaderBytes
    // here: the cut waits for the file to grow once more, by a record. A cut that falls inside the
    // station's append of a record is written over by it (the file grows past the cut) and is
    // made again.
    const auto cutShort = [](const std::string& results, qint64) {
        const std::string folder = QFileInfo(QString::fromStdString(results)).absolutePath().toStdString();
        const auto stopped = [&] { return RunLog(folder).find("Stop since") != std::string::npos; };
        const qint64 first = FileSize(results);
        QElapsedTimer grown;
        grown.start();
        while (!stopped() && FileSize(results) <= first && grown.elapsed() < kStationDoesMs)
            QThread::msleep(20);
        if (FileSize(results) <= first) return false;
        for (;;) {
            const qint64 cut = FileSize(results) - 1;
            if (::truncate(results.c_str(), cut) != 0) return false;
            QElapsedTimer waited;
            waited.start();
            while (!stopped() && FileSize(results) <= cut && waited.elapsed() < kStationDoesMs)
                QThread::msleep(20);
            if (stopped()) return true;
            if (FileSize(results) <= cut) return false;
        }
    };
    const char* const kRemovedOrReplaced = "Stop since the results file RESULTS was removed or replaced";
    const SCase cases[] = {
        {"the results file removed, no watchdog", "", "run", "", "Wait();\n", removed, kRemovedOrReplaced, kFault},
        {"the results file renamed away", "4000000", "run", "", "Wait();\n", renamed, kRemovedOrReplaced, kFault},
        {"the results file replaced by a hard link", "4000000", "run", "", "Wait();\n", hardLinked, kRemovedOrReplaced,
         kFault},
        {"a spectrum data file that cannot be written", "4000000", "run", "run.abs", "Wait();\n", {},
         "Stop since writing spectrum data failed", kFault},
        {"a record the file system refuses", "4000000", "run", "", "Wait();\n", full,
         "Stop since writing results failed", kFault},
        {"a results file cut short that cannot be cut back", "4000000", "run", "", "Wait();\n", cutShort,
         "Stop since the results file RESULTS could not be cut back to its whole records", kFault, "", true,
         "Error seeking to end of file. / File: RESULTS", "Stop since writing results failed"},
        // The first start and stop of the tick timer are the run's start and first step.
        {"the tick timer not started again", "4000000", "run", "", "Wait();\n", {},
         "Stop since starting the document timer failed", kFault, "start:2"},
        {"the tick timer not stopped", "4000000", "run", "", "Wait();\n", {},
         "Stop since stopping the document timer failed", kFault, "stop:2"},
        {"the file processed to its end", "4000000", "short", "", "Wait();\n", {}, "Stop since End button was pressed",
         kMacroEnds},
        {"the macro closes the document", "4000000", "run", "", "Delay(0, 0, 1);\nClose();\n", {},
         "Stop since close of the document was requested", kMacroEnds},
        // Once its run has ended: a window closed while a frame is processed is refused.
        {"the macro closes the document's last window", "4000000", "short", "", "Wait();\nCloseWindow(\"Concentrations\");\n"
         "CloseWindow(\"Concentration History\");\nCloseWindow(\"Status\");\n",
         {}, "Stop since closing a frame window", kMacroEnds},
    };
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string results = box.Path("run.rlt");
        const std::string absorbance = *c.absorbance ? box.Path(c.absorbance) : std::string();
        const std::string alsoSaved = absorbance.empty() ? std::string() : ", DataToSave_Absorbance, \"" + absorbance + "\"";
        ASSERT_TRUE(WriteTextFile(box.Path("run.mac"),
                                  "NewProcessDataFromFile(\"" + runs.Path(c.run) + "/demo-run.dat\",\n"
                                  "    DataToSave(DataToSave_Results, \"" + results + "\"" + alsoSaved +
                                      "), FramesToSave_All);\n"
                                  "SetupAlgorithms(0, \"" + runs.Path(c.run) + "/demo-run.bgd\", \"" + data +
                                      "demo-library/demo.spi\");\n"
                                  "Start();\n" + c.after));
        CNotifySocket notify(box.Path("notify"));
        QProcess process;
        // A station whose cuts cannot be refused ends with a status of its own, before it starts.
        // The file-size limit is the station's own to meet: nothing is set for it here.
        process.setChildProcessModifier([refuseCuts = c.refuseCuts] {
            if (refuseCuts && !RefuseCuttingFiles()) ::_exit(kCutsNotRefused);
        });
        if (*c.refuseTickTimer) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("SORVANE_REFUSE_TICK_TIMER", c.refuseTickTimer);
            process.setProcessEnvironment(environment);
        }
        StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("run.mac"))},
                        {}, c.watchdog, *c.refuseTickTimer ? kFaultStation : kStation);
        if (c.interfere) {
            const auto hasRecords = [&] { return HoldsRecords(results); };
            ASSERT_TRUE(WaitFor(process, notify, hasRecords))
                << RunLog(box.Dir()) << (process.exitCode() == kCutsNotRefused ? "the kernel took no seccomp filter" : "");
            ASSERT_TRUE(c.interfere(results, process.processId())) << RunLog(box.Dir());
        }
        ASSERT_TRUE(WaitFor(process, notify)) << RunLog(box.Dir());
        const std::string said = process.readAllStandardError().toStdString();
        ASSERT_NE(process.exitCode(), kCutsNotRefused) << "the kernel took no seccomp filter";
        EXPECT_EQ(process.exitCode(), 75) << said;
        const auto named = [&results](std::string text) {
            if (const size_t at = text.find("RESULTS"); at != std::string::npos) text.replace(at, 7, results);
            return text;
        };
        std::string stop = named(c.stop);
        if (*c.racedSign && RunLog(box.Dir()).find(named(c.racedSign)) != std::string::npos) stop = named(c.racedStop);
        const std::string why = c.end == kFault ? "the macro waits for a run that has stopped: " + stop
                                                : std::string("the macro has ended and no document runs");
        EXPECT_EQ(Count(said, "The unattended run cannot go on: the run has stopped and does not start again (" + why +
                                  "); ending with exit status 75"),
                  1u)
            << said;
        // The run stopped for that cause before the station ended (its close stops what runs too).
        const std::string log = RunLog(box.Dir());
        EXPECT_LT(log.find(stop), log.find("The unattended run cannot go on")) << log;
    }
}
// The causes only a live run meets, on the demo station's simulated devices: the FTIR's frames
// counted to the "stop after count" (the run's own end: the macro goes on past its wait, and the
// station ends once the macro has); a document spectrum file (the interferograms saved) that
// cannot be updated because it was taken away under the run, as another station writing the same
// folder does; the frame count at its 16-bit wrap when new files cannot be made because every
// automatic name of the day is taken, as a station restarted often leaves them (both faults: the
// macro waits for a run that has stopped). The wrap comes after 32,767 frames, half an hour of the
// simulators' fastest clock: the tests' variant of the program counts the first frame near it
// (SORVANE_FIRST_FRAME).
TEST(UnattendedRunStops, ALiveRunStoppedEndsTheStationNamingTheCause)
{
    // Done to the results folder once the first record is saved; whether it could be.
    using Interfere = std::function<bool(const QString& data)>;
    const auto interferogramsRemoved = [](const QString& data) {
        const QStringList interferograms = QDir(data).entryList({"*.dat"}, QDir::Files);
        bool removed = !interferograms.isEmpty();
        for (const QString& file : interferograms) removed = QFile::remove(data + "/" + file) && removed;
        return removed;
    };
    // The names are MMDD, the letter and a number from 00 to 99: those of the results file's day
    // are taken, and those of the next day should midnight pass before the wrap.
    const auto namesTaken = [](const QString& data) {
        const QStringList results = QDir(data).entryList({"*.rlt"}, QDir::Files);
        if (results.isEmpty() || results.front().size() < 5) return false;
        const QString letter = results.front().mid(4, 1);
        const QDate day(QDate::currentDate().year(), results.front().left(2).toInt(), results.front().mid(2, 2).toInt());
        bool taken = day.isValid();
        for (const QDate& date : {day, day.addDays(1)})
            for (int number = 0; number < 100 && taken; ++number) {
                const QString name = data + "/" + date.toString("MMdd") + letter + QString::asprintf("%02d.rlt", number);
                if (!QFile::exists(name)) taken = WriteTextFile(name.toStdString(), "another run");
            }
        return taken;
    };
    struct SCase {
        const char* name;
        QStringList options;     // make_demo_station's, beside a frame every second
        const char* firstFrame;  // SORVANE_FIRST_FRAME; empty: none
        Interfere interfere;     // none: the run stops by itself
        const char* stop;        // the status log's "Stop since ..."
        const char* why;         // the station's line, in its brackets
    };
    const SCase cases[] = {
        {"the stop after count", {"--stop-after", "2"}, "", {}, "Stop since the \"stop after count\" has been reached",
         "the macro has ended and no document runs"},
        {"a document spectrum file taken away", {}, "", interferogramsRemoved, "Stop since updating a document spectrum file failed",
         "the macro waits for a run that has stopped: Stop since updating a document spectrum file failed"},
        // Four frames before the wrap.
        {"the frame count's wrap without new files", {}, "32764", namesTaken,
         "Stop since the output files hold as many frames as they can and new ones could not be made",
         "the macro waits for a run that has stopped: Stop since the output files hold as many frames as they can and new "
         "ones could not be made"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string station = box.Path("station");
        QProcess process;
        if (*c.firstFrame) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("SORVANE_FIRST_FRAME", c.firstFrame);
            process.setProcessEnvironment(environment);
        }
        // A watchdog long enough for a frame's processing on a loaded machine.
        ASSERT_TRUE(StartLiveStation(process, station,
                                     QStringList{"--interval", "1", "--time-scale", "50", "--no-positioner", "--steady"} + c.options,
                                     "20000000", *c.firstFrame ? kFaultStation : kStation));
        CNotifySocket notify(box.Path("notify"));
        const QString data = QString::fromStdString(station + "/data");
        if (c.interfere) {
            const auto hasRecords = [&] {
                const QFileInfoList results = QDir(data).entryInfoList({"*.rlt"}, QDir::Files);
                return !results.isEmpty() && HoldsRecords(results.front().filePath().toStdString());
            };
            ASSERT_TRUE(WaitFor(process, notify, hasRecords)) << RunLog(station + "/logs");
            ASSERT_TRUE(c.interfere(data));
        }
        ASSERT_TRUE(WaitFor(process, notify)) << RunLog(station + "/logs");
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 75) << said;
        EXPECT_EQ(Count(said, "The unattended run cannot go on: the run has stopped and does not start again (" +
                                  std::string(c.why) + "); ending with exit status 75"),
                  1u)
            << said;
        const std::string log = RunLog(station + "/logs");
        EXPECT_LT(log.find(c.stop), log.find("The unattended run cannot go on")) << log;
    }
}
// A results folder missing at the start is made as a running station makes one that went away,
// when the folder above it is there and writable, and the run goes on; else the start ends with
// 73, naming the folder. (A restart after 72 used to fail with 73 for ever: the folder was made
// again only under a running station.)
TEST(UnattendedRunResultsFolder, AResultsFolderMissingAtTheStartIsMadeWhereItsParentIsWritable)
{
    CTestSandbox runs;
    ASSERT_TRUE(MakeRun(runs.Path("run"), 4));
    struct SCase {
        const char* name;
        const char* folder;  // the results folder, under the sandbox; missing at the start
        int status;          // -1: runs and writes records
        const char* said;    // in the status log (FOLDER: the results folder)
    };
    const SCase cases[] = {
        {"made", "out", -1, "The output folder FOLDER was missing; it was made"},
        {"its parent missing too", "gone/out", 73,
         "an output file cannot be created (cannot create FOLDER/run.rlt: its folder FOLDER does not exist and cannot be "
         "made: the folder above it, "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string folder = box.Path(c.folder);
        const std::string results = folder + "/run.rlt";
        ASSERT_TRUE(WriteTextFile(box.Path("run.mac"), ProcessingMacro(runs.Path("run"), results)));
        CNotifySocket notify(box.Path("notify"));
        QProcess process;
        StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("run.mac"))},
                        box.Path("notify"));
        std::string said = c.said;
        for (size_t at; (at = said.find("FOLDER")) != std::string::npos;) said.replace(at, 6, folder);
        if (c.status < 0) {
            ASSERT_TRUE(WaitFor(process, notify, [&] { return HoldsRecords(results); })) << RunLog(box.Dir());
            EXPECT_EQ(Count(RunLog(box.Dir()), said), 1u) << RunLog(box.Dir());
            process.terminate();
            ASSERT_TRUE(process.waitForFinished(kStationEndsMs));
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            // A results file that holds records is kept, whatever the close removes.
            EXPECT_TRUE(HoldsRecords(results));
            continue;
        }
        ASSERT_TRUE(WaitFor(process, notify)) << RunLog(box.Dir());
        const std::string stderrText = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), c.status) << stderrText;
        EXPECT_EQ(Count(stderrText, said), 1u) << stderrText;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    }
}

// A station stopped before its first frame (its FTIR server never answers) leaves no file of its
// own: the results file and every data file its document made hold their headers alone and are
// removed at the close, each said once, so that restarts do not use up the day's automatic
// names. It used to keep one results file of no record per start, then the data files.
TEST(UnattendedRunResultsFile, ARunThatWroteNoFrameLeavesNoFileOfItsOwn)
{
    struct SCase {
        const char* name;
        // The kinds saved, each with the file name it is given in the macro.
        std::vector<std::pair<std::string, std::string>> saved;
    };
    const SCase cases[] = {
        {"results alone", {{"Results", "live.rlt"}}},
        {"results and interferogram", {{"Results", "live.rlt"}, {"Interferogram", "live.dat"}}},
        {"every kind",
         {{"Results", "live.rlt"},
          {"Interferogram", "live.dat"},
          {"BackgroundSingleBeam", "liveb.dat"},
          {"SignalSingleBeam", "lives.dat"},
          {"Absorbance", "livea.dat"},
          {"Transmittance", "livet.dat"}}},
        {"interferogram alone", {{"Interferogram", "live.dat"}}},
    };
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        std::string kinds;
        for (const auto& [kind, name] : c.saved)
            kinds += std::string(kinds.empty() ? "" : ",\n    ") + "DataToSave_" + kind + ", \"" + box.Path(name) + "\"";
        ASSERT_TRUE(WriteTextFile(box.Path("live.mac"),
                                  "NewCollectAndProcess(DataToSave(" + kinds + "), FramesToSave_All, False, 0,\n"
                                  "    AutomaticFileNameFrequencyUnits_Frames, \"D\", \"" + box.Dir() + "\");\n"
                                  "SetupFtir(1, 10, 200, 1, HalfWaveNumber, False, 0, True, 0, \"no FTIR here\", 0);\n"
                                  "SetupSite(\"Retro\", \"Site\", \"City\", \"DS\", \"DEM\", 29.92, 45, 0, 293, 200, 6, \"x\", 0,\n"
                                  "    False, False, 0, 0, False);\n"
                                  "SetupAlgorithms(0, \"" + data + "demo-run/demo-run.bgd\", \"" + data + "demo-library/demo.spi\");\n"
                                  "Start();\nWait();\n"));
        CNotifySocket notify(box.Path("notify"));
        ASSERT_TRUE(notify.IsBound());
        QProcess process;
        // No FTIR server on this bus (its name is not activatable): the run waits for one for ever.
        StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("live.mac"))},
                        box.Path("notify"));
        ASSERT_TRUE(WaitFor(process, notify, [&] {
            return RunLog(box.Dir()).find("Error attaching to the FTIR server") != std::string::npos &&
                   notify.Received().find("READY=1") != std::string::npos;
        })) << RunLog(box.Dir());
        // The files the run made: the results and interferogram files with their headers alone,
        // the other data files empty until their first frame.
        std::vector<std::string> made;
        std::vector<qint64> sizes;
        for (const auto& [kind, name] : c.saved) {
            made.push_back(box.Path(name));
            sizes.push_back(kind == "Results" ? kResultsHeaderBytes : kind == "Interferogram" ? 512 : 0);
            EXPECT_EQ(FileSize(made.back()), sizes.back()) << made.back();
        }
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(kStationEndsMs));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const std::string log = RunLog(box.Dir());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(made[i]))) << made[i];
            const char* what = c.saved[i].first == "Results" ? "results" : "data";
            EXPECT_EQ(Count(log, std::string("No frame was written: the ") + what + " file " + made[i] + " (its header alone) is removed"),
                      sizes[i] > 0 ? 1u : 0u)
                << log;
        }
        EXPECT_EQ(Count(log, "is kept with its header and no records"), 0u) << log;
        // Nothing of the run's is left in its folder but the macro and the log.
        for (const QFileInfo& left : QDir(QString::fromStdString(box.Dir())).entryInfoList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(left.fileName() == "live.mac" || left.fileName().startsWith("kav") || left.fileName() == "notify")
                << left.fileName().toStdString();
    }
}
