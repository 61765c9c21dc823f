// SIGTERM and SIGINT end the running program as File > Exit does, with exit code 0; SIGTERM and
// a close of the main window end it even while it loads a long history, the load cut between two
// records. The program's own close deadline is raised for these runs (SORVANE_CLOSE_DEADLINE_MS):
// on a loaded machine a close that goes as it should can take long in wall time, and the deadline
// would then end it with status 80; what a close costs is measured in the program's processor
// time instead.

#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "tests/app/main/notify_socket.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// True once the process has a handler for the signal (the caught-signals mask of
// /proc/<pid>/status).
bool Catches(qint64 pid, int signal)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ull << (signal - 1)));
        }
    return false;
}

// The program, unattended and offscreen, started in the folder with the arguments after it. With
// closableBySigusr1 it is the tests' variant of the program (sorvane-faults, the same start), where
// SIGUSR1 closes its main window as the window system's close button does; the installed program
// keeps SIGUSR1's default. With notify, it says there when its start-up is over, as it tells a
// service manager.
void StartSorvane(QProcess& process, const std::string& folder, const QStringList& arguments = {},
                  const std::string& notify = {}, bool closableBySigusr1 = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SORVANE_UNATTENDED", "1");
    environment.insert("SORVANE_CLOSE_DEADLINE_MS", "120000");
    environment.insert("HOME", QString::fromStdString(folder));
    if (notify.empty()) environment.remove("NOTIFY_SOCKET");
    else environment.insert("NOTIFY_SOCKET", QString::fromStdString(notify));
    process.setProcessEnvironment(environment);
    process.start(QString(SORVANE_BUILD_DIR) + (closableBySigusr1 ? "/app/main/sorvane-faults" : "/app/main/sorvane"),
                  QStringList{QString::fromStdString("-StartIn:" + folder)} + arguments);
}

// A results file of many records: the records of a stored three-frame file, again and again.
bool WriteLongResultsFile(const std::string& path, int records)
{
    const std::string source = SourceDir() + "/tests/data/results/three_frames_v1_17.rlt";
    CKavFile in;
    CResultHdr header;
    if (!in.Open(source, CFile::modeRead) || !header.Read(in)) return false;
    const int64_t start = header.GetSizeOnFile();
    const int64_t size = header.GetRecordSize();
    const std::string bytes = ReadTextFile(source);
    if (size <= 0 || static_cast<int64_t>(bytes.size()) < start + 3 * size) return false;
    std::string block;
    for (int k = 0; k < 1000; ++k) block += bytes.substr(static_cast<size_t>(start), static_cast<size_t>(3 * size));
    CKavFile out;
    header.SetRecordCount(records);
    if (!out.Open(path, CFile::modeCreate | CFile::modeReadWrite) || !header.Write(out)) return false;
    out.Close();
    std::ofstream tail(path, std::ios::binary | std::ios::app);
    for (int written = 0; written < records; written += 3000)
        tail.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(3000, records - written) * size));
    return tail.good();
}

QByteArray Digest(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// The status log of the run in the folder, empty until there is one.
std::string StatusLog(const std::string& folder)
{
    const QStringList logs = QDir(QString::fromStdString(folder)).entryList({"kav*.log"});
    return logs.isEmpty() ? std::string() : ReadTextFile(folder + "/" + logs[0].toStdString());
}

} // namespace

TEST(TerminationSignals, CloseTheProgramAsFileExitDoes)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CTestSandbox box;
        CNotifySocket notify(box.Path("notify"));
        ASSERT_TRUE(notify.IsBound());
        QProcess process;
        StartSorvane(process, box.Dir(), {}, box.Path("notify"));
        ASSERT_TRUE(process.waitForStarted(10000));
        // Signalled once its start-up is over (its event loop runs, its window is up), as a
        // service manager that waited for it would stop it. A fixed pause was too short on a
        // busy machine: the signal came while it started, the close waited for the event loop,
        // and the close deadline, which counts from the signal, ended it first.
        QElapsedTimer waited;
        waited.start();
        while (notify.Received().find("READY=1") == std::string::npos && waited.elapsed() < 60000 &&
               process.state() == QProcess::Running)
            QThread::msleep(10);
        ASSERT_NE(notify.Received().find("READY=1"), std::string::npos) << process.readAllStandardError().toStdString();
        ASSERT_TRUE(Catches(process.processId(), signal));
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(120000)) << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // The window was closed, not the process merely ended: the status log says so.
        const QStringList logs = QDir(QString::fromStdString(box.Dir())).entryList({"kav*.log"});
        ASSERT_EQ(logs.size(), 1);
        const std::string log = ReadTextFile(box.Path(logs[0].toStdString()));
        EXPECT_NE(log.find(signal == SIGTERM ? "Closing on SIGTERM" : "Closing on SIGINT"), std::string::npos) << log;
    }
}

// A start-up macro that is a FIFO used to block the start for good, deaf to SIGTERM: it is
// refused with a message, and the unattended program ends by itself as File > Exit does, with
// the status of a macro it cannot read, within the deadline a signal would have.
TEST(TerminationSignals, AFifoAsTheStartUpMacroIsRefusedAndTheUnattendedProgramEnds)
{
    CTestSandbox box;
    const std::string fifo = box.Path("start.mac");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QProcess process;
    StartSorvane(process, box.Dir(), {QString::fromStdString(fifo)});
    ASSERT_TRUE(process.waitForStarted(10000));
    const std::string said = "Error opening " + fifo + ": it is a FIFO, not a macro file.";
    ASSERT_TRUE(process.waitForFinished(120000)) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 66) << process.readAllStandardError().toStdString();
    const std::string log = StatusLog(box.Dir());
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_NE(log.find("Closing on a fault (exit status 66)"), std::string::npos) << log;
}

namespace {
// The processor time (user and system, every thread) the running process has used, in ms; -1
// when it cannot be read.
long long ProcessorTimeMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return (utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK);
}

// The processor time of every child of this process that has ended and been waited for, in ms.
long long EndedChildrenProcessorTimeMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000LL + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Waits until the process has used ms more of processor time (user and system, every thread) than
// when called, or 10 s of wall time have passed.
void WaitForProcessorTime(pid_t pid, int ms)
{
    const auto used = [pid] { return ProcessorTimeMs(pid); };
    const long long start = used();
    QElapsedTimer waited;
    waited.start();
    while (start >= 0 && waited.elapsed() < 10000) {
        const long long now = used();
        if (now < 0 || now - start >= ms) return;
        QThread::msleep(2);
    }
}
} // namespace

// A history load of many records: SIGTERM, or a close of the main window as the window system's
// close button sends it, ends the load between two records and the program within 2 s of its
// processor time, exiting as File > Exit does and leaving the results file as it was. Processor
// time, not the wall clock: on a machine loaded to several times its cores a close that goes as
// it should can take seconds of wall time, while one that waited for the load, or spun, would
// still spend its processor time.
TEST(TerminationSignals, SigtermOrAWindowCloseEndTheProgramWithinTwoSecondsDuringALongLoad)
{
    constexpr int kRecords = 150000;
    struct SRoute {
        const char* name;
        int signal;
        const char* said;  // the status log's line of the close
    } routes[] = {
        {"SIGTERM", SIGTERM, "Closing on SIGTERM"},
        {"the main window's close", SIGUSR1, nullptr},
    };
    for (const SRoute& route : routes) {
        SCOPED_TRACE(route.name);
        CTestSandbox box;
        const std::string results = box.Path("long.rlt");
        ASSERT_TRUE(WriteLongResultsFile(results, kRecords));
        const QByteArray before = Digest(results);
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(WriteTextFile(box.Path("load.mac"),
                                  "Open(\"" + results + "\");\nOpenWindow(\"Concentration History\");\n"));
        QProcess process;
        StartSorvane(process, box.Dir(), {QString::fromStdString(box.Path("load.mac"))}, {}, route.signal == SIGUSR1);
        ASSERT_TRUE(process.waitForStarted(10000));
        // The load says once that it runs (no box in an unattended run).
        const std::string loading = "Loading the history of " + results + ": " + std::to_string(kRecords) + " records";
        QElapsedTimer waited;
        waited.start();
        std::string log;
        while (waited.elapsed() < 60000 && process.state() == QProcess::Running) {
            log = StatusLog(box.Dir());
            if (log.find(loading) != std::string::npos) break;
            QThread::msleep(20);
        }
        ASSERT_NE(log.find(loading), std::string::npos) << log << process.readAllStandardError().toStdString();
        // Into the load, well before its end: 50 ms of the program's own processor time after the
        // load said it runs. On a quiet machine the whole load takes well under a second, so a longer
        // wait could find it finished; on a busy one a wait by the wall clock could come before the
        // first record was read.
        const pid_t pid = static_cast<pid_t>(process.processId());
        WaitForProcessorTime(pid, 50);
        const long long endedBefore = EndedChildrenProcessorTimeMs();
        const long long usedBefore = ProcessorTimeMs(pid);
        ASSERT_GE(usedBefore, 0);
        ::kill(pid, route.signal);
        QElapsedTimer closing;
        closing.start();
        ASSERT_TRUE(process.waitForFinished(120000)) << process.readAllStandardError().toStdString();
        const qint64 took = closing.elapsed();
        // Its whole processor time, counted once it was waited for, less what it had used before.
        const long long closeCost = EndedChildrenProcessorTimeMs() - endedBefore - usedBefore;
        EXPECT_LT(closeCost, 2000) << "ms of the program's processor time from the request to the end";
        std::cout << route.name << ": the program ended " << took << " ms after the request, having used " << closeCost
                  << " ms of processor time since\n";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        log = StatusLog(box.Dir());
        // The load was cut short, not finished before the request came. On a busy machine the
        // request can land before the first record is read (the 50 ms of processor time above
        // count every thread), so no lower bound is asked of the count.
        const std::string cancelled = "Loading the history of " + results + " was cancelled after ";
        const size_t at = log.find(cancelled);
        ASSERT_NE(at, std::string::npos) << log;
        const int read = std::atoi(log.c_str() + at + cancelled.size());
        EXPECT_GE(read, 0) << log;
        EXPECT_LT(read, kRecords) << log;
        if (route.said) {
            EXPECT_NE(log.find(route.said), std::string::npos) << log;
        }
        EXPECT_EQ(Digest(results), before) << "the results file was changed";
        EXPECT_TRUE(QDir(QString::fromStdString(box.Dir())).entryList({"*.creating", ".*.creating"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A close that gets its documents done is given the time it takes: it tells a service manager at
// its start and after each document how long to wait (its deadline and 20 s for the service's end
// after the station) and ends with 0. One still closing when its deadline has passed ends with a
// status of its own, 80, saying so (1 ms: no close of a document is done by then). The deadline
// the operator set is said at the start, and one the program cannot take is said not to be used
// (the 60 s stay).
TEST(TerminationSignals, ACloseTellsHowLongItMayTakeAndOneCutByItsDeadlineEndsWithItsOwnStatus)
{
    CTestSandbox runs;
    ASSERT_EQ(QProcess::execute(QString(SORVANE_BUILD_DIR) + "/data/demo-run/make_demo_run",
                                {QString::fromStdString(runs.Path("run")), "--frames", "2", "--scenes", "1"}),
              0);
    struct SCase {
        const char* deadlineMs;
        int status;
        const char* extend;
        const char* toldAtStart;
    };
    const SCase cases[] = {
        {"120000", 0, "EXTEND_TIMEOUT_USEC=140000000", "SORVANE_CLOSE_DEADLINE_MS=120000: a stuck close ends the station after 120000 ms"},
        {"1", 80, nullptr, "SORVANE_CLOSE_DEADLINE_MS=1: a stuck close ends the station after 1 ms"},
        {"2min", 0, "EXTEND_TIMEOUT_USEC=80000000",
         "SORVANE_CLOSE_DEADLINE_MS=2min is not a number of milliseconds from 1 to 3600000 and is not used: a stuck close "
         "ends the station after 60000 ms"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.deadlineMs);
        CTestSandbox box;
        ASSERT_TRUE(WriteTextFile(box.Path("open.mac"), "NewProcessDataFromFile(\"" + runs.Path("run") + "/demo-run.dat\",\n"
                                                        "    DataToSave(DataToSave_Results, \"" + box.Path("open.rlt") +
                                                        "\"), FramesToSave_All);\n"));
        CNotifySocket notify(box.Path("notify"));
        ASSERT_TRUE(notify.IsBound());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("SORVANE_UNATTENDED", "1");
        environment.insert("SORVANE_CLOSE_DEADLINE_MS", c.deadlineMs);
        environment.insert("HOME", QString::fromStdString(box.Dir()));
        environment.insert("NOTIFY_SOCKET", QString::fromStdString(box.Path("notify")));
        for (const char* variable : {"WATCHDOG_USEC", "WATCHDOG_PID", "JOURNAL_STREAM"}) environment.remove(variable);
        process.setProcessEnvironment(environment);
        process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane",
                      {QString::fromStdString("-StartIn:" + box.Dir()), QString::fromStdString(box.Path("open.mac"))});
        ASSERT_TRUE(process.waitForStarted(60000));
        QElapsedTimer waited;
        waited.start();
        while (notify.Received().find("READY=1") == std::string::npos && waited.elapsed() < 120000 &&
               process.state() == QProcess::Running)
            QThread::msleep(10);
        ASSERT_NE(notify.Received().find("READY=1"), std::string::npos) << process.readAllStandardError().toStdString();
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(box.Path("open.rlt")))) << StatusLog(box.Dir());
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(180000));
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status) << said;
        size_t toldAtStart = 0;
        for (size_t at = said.find(c.toldAtStart); at != std::string::npos; at = said.find(c.toldAtStart, at + 1)) ++toldAtStart;
        EXPECT_EQ(toldAtStart, 1u) << said;
        const std::string received = notify.Received();
        if (c.extend) {
            size_t told = 0;
            for (size_t at = received.find(c.extend); at != std::string::npos; at = received.find(c.extend, at + 1)) ++told;
            EXPECT_GE(told, 2u) << "at the close's start and after its document: " << received;
            EXPECT_EQ(said.find("not closed in time"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find("not closed in time after the termination signal; ending now with exit status 80"),
                      std::string::npos)
                << said;
        }
    }
}
