// SIGTERM and SIGINT end the running program as File > Exit does, with exit code 0.

#include "tests/support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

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

} // namespace

TEST(TerminationSignals, CloseTheProgramAsFileExitDoes)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CTestSandbox box;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("SORVANE_UNATTENDED", "1");
        process.setProcessEnvironment(environment);
        process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane",
                      {QString::fromStdString("-StartIn:" + box.Dir())});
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
