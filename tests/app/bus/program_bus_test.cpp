// The sorvane program on a session bus of the test's own: a second start with a file hands the
// file to the running station and ends 0 (1 with the reason when the station refuses it); a call
// to "Sorvane.Document" with no station running starts a hidden one from the service file that
// -REGSERVER wrote, and /Unregister removes that file.

#include "app/bus/sorvane_document_service.h"
#include "tests/app/bus/bus_test_support.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const QString kProgram = QStringLiteral(SORVANE_BUILD_DIR "/app/main/sorvane");

// A session bus of the test's own: the daemon reads its service files from the sandbox's
// XDG_DATA_HOME first. Programs started with Environment() use it.
class CPrivateBus {
public:
    CPrivateBus()
    {
        m_daemon.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted(10000))
            return;
        Eventually([this] { return m_daemon.canReadLine() || m_daemon.waitForReadyRead(100); }, 10000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        static int s_count = 0;
        m_name = QStringLiteral("sorvane-private-bus-%1").arg(++s_count);
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_name));
    }
    ~CPrivateBus()
    {
        m_connection.reset();
        QDBusConnection::disconnectFromBus(m_name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    bool IsConnected() const { return m_connection && m_connection->isConnected(); }
    QDBusConnection& Connection() { return *m_connection; }
    bool NameOwned() { return m_connection->interface()->isServiceRegistered(kSorvaneBusName).value(); }
    uint OwnerProcessId() { return m_connection->interface()->servicePid(kSorvaneBusName).value(); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    QDBusMessage Execute(const QString& command, bool startStation)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kSorvaneBusName, kSorvaneBusPath, kSorvaneBusInterface, "Execute");
        call << command;
        call.setAutoStartService(startStation);
        return m_connection->call(call, QDBus::Block, 60000);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_name;
    std::unique_ptr<QDBusConnection> m_connection;
};

// Ends a program the test started (by its process id).
void End(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

std::string DemoRun() { return std::string(SORVANE_BUILD_DIR) + "/data/demo-run/demo-run.dat"; }


} // namespace

TEST(ProgramOnTheBus, ASecondStartHandsItsFileToTheRunningStationAndEnds)
{
    CTestSandbox box;
    ASSERT_TRUE(fs::exists(DemoRun())) << "the build makes the demo run";
    const std::string run = box.Path("handed-over.dat");
    fs::copy_file(DemoRun(), run);
    CPrivateBus bus;
    ASSERT_TRUE(bus.IsConnected()) << "dbus-daemon did not start";

    QProcess station;
    station.setProcessEnvironment(bus.Environment());
    station.setWorkingDirectory(QString::fromStdString(box.Dir()));
    station.start(kProgram, {QString::fromStdString("-StartIn:" + box.Dir())});
    ASSERT_TRUE(station.waitForStarted(10000));
    ASSERT_TRUE(Eventually([&] { return bus.NameOwned(); }, 60000)) << "the station did not take its bus name";
    EXPECT_EQ(bus.OwnerProcessId(), static_cast<uint>(station.processId()));

    QProcess second;
    second.setProcessEnvironment(bus.Environment());
    // Ended at once with 0: the station answered true (a start that found no station would
    // have become one and kept running). The station's open itself is tested in-process: here
    // its start-up box for the FTIR server holds it, and it carries out nothing meanwhile.
    second.setWorkingDirectory(QString::fromStdString(box.Dir()));
    second.start(kProgram, {"handed-over.dat"});  // relative: handed over as an absolute path
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    const std::string said = second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << said;
    EXPECT_EQ(said.find("sorvane:"), std::string::npos) << said;
    EXPECT_EQ(station.state(), QProcess::Running);

    // A file the station refuses (its command is 520 characters long): 1, with the reason.
    const std::string tooLong = "/" + std::string(520 - std::string("[open(\"/\")]").size(), 'x');
    second.start(kProgram, {QString::fromStdString(tooLong)});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    const std::string reason = second.readAllStandardError().toStdString();
    EXPECT_NE(reason.find("sorvane: The running Sorvane did not take " + tooLong), std::string::npos) << reason;
    EXPECT_EQ(station.state(), QProcess::Running);
    End(station);
}

TEST(ProgramOnTheBus, ACallWithNoStationRunningStartsAHiddenOneThatUnregisterRemoves)
{
    CTestSandbox box;
    QProcess tool;
    tool.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }());
    tool.start(kProgram, {"-REGSERVER"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const std::string service = box.Dir() + "/data/dbus-1/services/Sorvane.Document.service";
    ASSERT_TRUE(fs::exists(service));
    EXPECT_NE(ReadTextFile(service).find("Exec=\"" + kProgram.toStdString() + "\" -Automation\n"), std::string::npos)
        << ReadTextFile(service);

    CPrivateBus bus;  // its service folders: the sandbox's XDG_DATA_HOME first
    ASSERT_TRUE(bus.IsConnected()) << "dbus-daemon did not start";
    ASSERT_FALSE(bus.NameOwned());
    // Any call starts the station; a text of no known form is answered false.
    const QDBusMessage reply = bus.Execute("[noop()]", true);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_FALSE(reply.arguments().value(0).toBool());
    ASSERT_TRUE(bus.NameOwned());
    const pid_t started = static_cast<pid_t>(bus.OwnerProcessId());
    ASSERT_GT(started, 0);
    std::ifstream commandLine("/proc/" + std::to_string(started) + "/cmdline");
    std::string arguments((std::istreambuf_iterator<char>(commandLine)), {});
    EXPECT_NE(arguments.find(std::string("-Automation")), std::string::npos);
    // The station the bus started for this test ends by its process id.
    ::kill(started, SIGTERM);
    EXPECT_TRUE(Eventually([&] { return !bus.NameOwned(); }, 20000));

    tool.start(kProgram, {"/Unregister"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_FALSE(fs::exists(service));
    QDBusMessage reload = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "ReloadConfig");
    bus.Connection().call(reload, QDBus::Block, 10000);
    const QDBusMessage none = bus.Execute("[noop()]", true);
    EXPECT_EQ(none.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(none.errorName().toStdString(), "org.freedesktop.DBus.Error.ServiceUnknown");
}
