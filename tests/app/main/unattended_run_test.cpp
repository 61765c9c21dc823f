// An unattended station that cannot do its job ends with a status its service manager can tell
// apart, saying why once; one that can tells a service manager waiting for it that it is ready.

#include "core/util/file_creation.h"
#include "core/util/kav_file.h"
#include "tests/app/main/notify_socket.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// The program, unattended and offscreen, as its service runs it: its home and logs in home,
// with the arguments; NOTIFY_SOCKET when notify is not empty.
void StartUnattended(QProcess& process, const std::string& home, const QStringList& arguments,
                     const std::string& notify = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SORVANE_UNATTENDED", "1");
    environment.insert("HOME", QString::fromStdString(home));
    environment.remove("JOURNAL_STREAM");
    if (notify.empty()) environment.remove("NOTIFY_SOCKET");
    else environment.insert("NOTIFY_SOCKET", QString::fromStdString(notify));
    process.setProcessEnvironment(environment);
    process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane", arguments);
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

} // namespace

TEST(UnattendedRun, AStationThatCannotStartItsMacroEndsWithItsStatus)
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
        ASSERT_TRUE(process.waitForFinished(60000)) << RunLog(box.Dir());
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

// The document the macro makes cannot create its results file: the station tells the fault the
// program handed it, and the run ends with 73 instead of processing into nothing.
TEST(UnattendedRun, AResultsFileThatCannotBeCreatedEndsTheStationWithItsStatus)
{
    CTestSandbox box;
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    const std::string results = box.Path("missing") + "/out.rlt";
    ASSERT_TRUE(WriteTextFile(box.Path("run.mac"),
                              "NewProcessDataFromFile(\"" + data + "demo-run/demo-run.dat\",\n"
                              "    DataToSave(DataToSave_Results, \"" + results + "\"), FramesToSave_All);\n"
                              "SetupAlgorithms(0, \"" + data + "demo-run/demo-run.bgd\", \"" + data +
                                  "demo-library/demo.spi\");\n"
                              "Start();\nWait();\n"));
    QProcess process;
    StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("run.mac"))});
    ASSERT_TRUE(process.waitForFinished(60000)) << RunLog(box.Dir());
    const std::string said = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 73) << said;
    EXPECT_EQ(Count(said, "The unattended run cannot go on: an output file cannot be created (cannot create " + results), 1u)
        << said;
}

// Another station (here this test) is making the same results file: the station that cannot
// make it ends as before, but says in this system's words that the file is in use and by whom.
TEST(UnattendedRun, AResultsFileAnotherProcessHoldsNamesThatProcess)
{
    CTestSandbox box;
    const std::string data = std::string(SORVANE_BUILD_DIR) + "/data/";
    const std::string results = box.Path("out.rlt");
    CKavFile other;
    ASSERT_TRUE(other.Open(CreationPathOf(results), CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite));
    ASSERT_TRUE(WriteTextFile(box.Path("run.mac"),
                              "NewProcessDataFromFile(\"" + data + "demo-run/demo-run.dat\",\n"
                              "    DataToSave(DataToSave_Results, \"" + results + "\"), FramesToSave_All);\n"
                              "SetupAlgorithms(0, \"" + data + "demo-run/demo-run.bgd\", \"" + data +
                                  "demo-library/demo.spi\");\n"
                              "Start();\nWait();\n"));
    QProcess process;
    StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("run.mac"))});
    ASSERT_TRUE(process.waitForFinished(60000)) << RunLog(box.Dir());
    const std::string said = process.readAllStandardError().toStdString();
    const std::string log = RunLog(box.Dir());
    // Its first document was not made.
    EXPECT_EQ(process.exitCode(), 70) << said;
    EXPECT_EQ(log.find("SHARE.EXE"), std::string::npos) << log;
    EXPECT_EQ(said.find("SHARE.EXE"), std::string::npos) << said;
    std::string me = ReadTextFile("/proc/self/comm");
    if (!me.empty() && me.back() == '\n') me.pop_back();
    EXPECT_NE(log.find("The file is in use"), std::string::npos) << log;
    EXPECT_NE(log.find("It is held by " + me + " (process " + std::to_string(::getpid()) + ")."), std::string::npos) << log;
}

// A macro whose first document is refused before it is made (its saved kinds share a path, a
// kind names no path, its source cannot be processed) ends the station with the status of a
// document not made, saying why once; it used to leave the station running with nothing to do.
TEST(UnattendedRun, AFirstDocumentRefusedBeforeItIsMadeEndsTheStation)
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
        ASSERT_TRUE(process.waitForFinished(60000)) << RunLog(box.Dir());
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 70) << said;
        EXPECT_EQ(Count(said, "The unattended run cannot go on: the macro's "), 1u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(box.Path("out.rlt"))));
    }
}

TEST(UnattendedRun, AMissingWorkingFolderEndsTheStationAtOnce)
{
    CTestSandbox box;
    const std::string gone = box.Path("gone");
    QProcess process;
    StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + gone), QString::fromStdString(box.Path("run.mac"))});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 74);
    EXPECT_NE(process.readAllStandardError().toStdString().find("the working folder " + gone + " does not exist"),
              std::string::npos);
    // Nothing was written in the program's folder instead.
    EXPECT_TRUE(QDir(QString(SORVANE_BUILD_DIR) + "/app/main").entryList({"kav*.log"}).isEmpty());
}

// A station whose macro runs says it is ready, once its event loop runs; the working folder taken
// away under it then ends it (the watch looks every 10 s).
TEST(UnattendedRun, AStationThatRunsIsReadyAndEndsWhenItsFolderGoes)
{
    CTestSandbox box;
    const std::string folder = box.Path("station");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    ASSERT_TRUE(WriteTextFile(folder + "/idle.mac", "Wait(600);\n"));
    CNotifySocket notify(box.Path("notify"));
    ASSERT_TRUE(notify.IsBound());
    QProcess process;
    StartUnattended(process, box.Dir(), {QString::fromStdString("-StartIn:" + folder), QString::fromStdString(folder + "/idle.mac")},
                    box.Path("notify"));
    ASSERT_TRUE(process.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (notify.Received().find("READY=1") == std::string::npos && waited.elapsed() < 30000 &&
           process.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_NE(notify.Received().find("READY=1"), std::string::npos) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);
    QDir(QString::fromStdString(folder)).removeRecursively();
    ASSERT_TRUE(process.waitForFinished(60000));
    const std::string said = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 74) << said;
    EXPECT_NE(said.find("the working folder " + folder + " does not exist"), std::string::npos) << said;
}
