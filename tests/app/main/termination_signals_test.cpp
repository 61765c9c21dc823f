// SIGTERM and SIGINT end the running program as File > Exit does, with exit code 0.

#include "tests/support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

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

// The program, unattended and offscreen, started in the folder with the arguments after it.
void StartSorvane(QProcess& process, const std::string& folder, const QStringList& arguments = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SORVANE_UNATTENDED", "1");
    process.setProcessEnvironment(environment);
    process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane",
                  QStringList{QString::fromStdString("-StartIn:" + folder)} + arguments);
}

} // namespace

TEST(TerminationSignals, CloseTheProgramAsFileExitDoes)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CTestSandbox box;
        QProcess process;
        StartSorvane(process, box.Dir());
        ASSERT_TRUE(process.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (!Catches(process.processId(), signal) && waited.elapsed() < 20000) QThread::msleep(10);
        ASSERT_TRUE(Catches(process.processId(), signal));
        // Let it reach its event loop with its window up, then signal.
        QThread::msleep(300);
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000)) << process.readAllStandardError().toStdString();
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
// refused with a message, and the program still ends on the signal as File > Exit does.
TEST(TerminationSignals, AFifoAsTheStartUpMacroIsRefusedAndTheSignalStillEndsTheProgram)
{
    CTestSandbox box;
    const std::string fifo = box.Path("start.mac");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QProcess process;
    StartSorvane(process, box.Dir(), {QString::fromStdString(fifo)});
    ASSERT_TRUE(process.waitForStarted(10000));
    const std::string said = "Error opening " + fifo + ": it is a FIFO, not a macro file.";
    QElapsedTimer waited;
    waited.start();
    std::string log;
    while (waited.elapsed() < 30000) {
        const QStringList logs = QDir(QString::fromStdString(box.Dir())).entryList({"kav*.log"});
        if (!logs.isEmpty()) log = ReadTextFile(box.Path(logs[0].toStdString()));
        if (log.find(said) != std::string::npos && Catches(process.processId(), SIGTERM)) break;
        QThread::msleep(50);
    }
    ASSERT_NE(log.find(said), std::string::npos) << log;
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // However the close goes, the program is gone within its 1.8 s deadline (with room for a
    // loaded machine); a clean close exits with 0.
    ASSERT_TRUE(process.waitForFinished(5000)) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}
