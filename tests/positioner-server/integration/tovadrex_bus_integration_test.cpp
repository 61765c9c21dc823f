// The positioner server as the station meets it: started by the bus on CreateDocument, talking
// to a simulated positioner over a pseudo-terminal. Runs inside its own dbus-run-session.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <functional>

namespace {

// A call returns with its reply; the bound is for a machine loaded to several times its cores,
// where starting the server the first call activates can take seconds.
constexpr int kCallTimeoutMs = 30000;
// How long a server that was told to end may take to leave the bus on such a machine.
constexpr int kServerEndMs = 60000;
// How long a wait for the simulator's or the server's answer may take on such a machine: each
// wait ends as soon as the answer comes.
constexpr int kAnswerMs = 30000;
const QString kService = "Tovadrex.Document";
const QString kInterface = "Tovadrex.Document";

bool WaitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

class TovadrexBusTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run inside dbus-run-session";
        // A server of an earlier test still ending would take this test's first call, or keep the
        // name from the one the call activates.
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning(); }, kServerEndMs)) << "a server of an earlier test is still on the bus";
        QDir(dir.path()).mkpath("config/tovadrex");
        const QString link = dir.path() + "/com2";
        QFile ini(dir.path() + "/config/tovadrex/tovadrex.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[SerialPorts]\nCOM2=" + link + "\n").toUtf8());
        ini.close();

        // What the bus hands to the tovadrex it starts.
        QDBusMessage env = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "UpdateActivationEnvironment");
        QMap<QString, QString> vars{{"XDG_CONFIG_HOME", dir.path() + "/config"},
                                    {"XDG_STATE_HOME", dir.path() + "/state"},
                                    {"XDG_DATA_HOME", dir.path() + "/data"},
                                    {"QT_QPA_PLATFORM", "offscreen"}};
        env << QVariant::fromValue(vars);
        const QDBusMessage envReply = QDBusConnection::sessionBus().call(env, QDBus::Block, kCallTimeoutMs);
        ASSERT_NE(envReply.type(), QDBusMessage::ErrorMessage) << envReply.errorMessage().toStdString();

        const QString simPath = qEnvironmentVariable("POSITIONER_SIM");
        ASSERT_FALSE(simPath.isEmpty()) << "POSITIONER_SIM names the simulator";
        sim.setProgram(simPath);
        sim.setArguments({"--link", link, "--azimuth", "10", "--elevation", "2", "--speed", "40", "--commands"});
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(kAnswerMs));
        ASSERT_TRUE(WaitUntil([&] { return SimSaid("/dev/pts/"); }, kAnswerMs));
    }

    void TearDown() override
    {
        if (!document.isEmpty() && ServerRunning()) Call("Release");
        // The next test starts a server of its own: this one must have left the bus.
        EXPECT_TRUE(WaitUntil([&] { return !ServerRunning(); }, kServerEndMs)) << "the server did not end";
        sim.write("quit\n");
        if (!sim.waitForFinished(kAnswerMs)) sim.kill();
    }

    bool SimSaid(const QString& text)
    {
        simOutput += QString::fromUtf8(sim.readAllStandardOutput());
        return simOutput.contains(text);
    }
    int SimCount(const QString& text)
    {
        SimSaid(QString());
        return simOutput.count(text);
    }
    // Sends a command and waits for the simulator to confirm it.
    void SimCommand(const QString& line)
    {
        const int before = SimCount(line + "\n");
        sim.write((line + "\n").toUtf8());
        sim.waitForBytesWritten(1000);
        ASSERT_TRUE(WaitUntil([&] { return SimCount(line + "\n") > before; }, kAnswerMs)) << line.toStdString();
    }

    static bool ServerRunning()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value();
    }

    QDBusMessage CallOn(const QDBusConnection& bus, const QString& path, const QString& method,
                        const QList<QVariant>& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, path, kInterface, method);
        m.setArguments(args);
        return QDBusConnection(bus).call(m, QDBus::Block, kCallTimeoutMs);
    }
    QDBusMessage Call(const QString& method, const QList<QVariant>& args = {})
    {
        return CallOn(QDBusConnection::sessionBus(), document, method, args);
    }
    QVariant Value(const QString& method, const QList<QVariant>& args = {})
    {
        const QDBusMessage reply = Call(method, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorName().toStdString() << " " << reply.errorMessage().toStdString();
        return reply.arguments().value(0);
    }
    QString CreateDocument(const QDBusConnection& bus)
    {
        const QDBusMessage reply = CallOn(bus, "/Tovadrex", "CreateDocument");
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }
    void ConnectAndReadTheRealPosition()
    {
        document = CreateDocument(QDBusConnection::sessionBus());
        ASSERT_TRUE(document.startsWith("/Tovadrex/Document")) << document.toStdString();
        ASSERT_TRUE(Value("InitializePositioner", {QVariant::fromValue<short>(1)}).toBool());
        ASSERT_TRUE(WaitUntil([&] { return Value("GetCurrentAzimuth").toDouble() < 399.0; }, kAnswerMs));
    }
    QList<QVariant> Move(double azimuth, double elevation)
    {
        return {azimuth, elevation, false, false};
    }

    QTemporaryDir dir;
    QProcess sim;
    QString simOutput;
    QString document;
};

TEST_F(TovadrexBusTest, StartedByTheBusItReadsMovesAndEndsAtRelease)
{
    EXPECT_FALSE(ServerRunning());
    document = CreateDocument(QDBusConnection::sessionBus());
    ASSERT_TRUE(document.startsWith("/Tovadrex/Document")) << document.toStdString();
    EXPECT_TRUE(ServerRunning()) << "activated by the call";
    EXPECT_FALSE(Value("IsPositionerInitialized").toBool());

    // The positioner keeps quiet at first, so that "nothing read yet" does not race the poll.
    SimCommand("fault silence");
    ASSERT_TRUE(Value("InitializePositioner", {QVariant::fromValue<short>(1)}).toBool());
    EXPECT_TRUE(Value("IsPositionerInitialized").toBool());
    EXPECT_TRUE(WaitUntil([&] { return SimSaid("query at"); }, kAnswerMs)) << "polling";
    EXPECT_DOUBLE_EQ(Value("GetCurrentAzimuth").toDouble(), 400.0) << "nothing read yet";
    EXPECT_DOUBLE_EQ(Value("GetCurrentElevation").toDouble(), 400.0);
    EXPECT_TRUE(Value("IsPositionerCommandComplete").toBool()) << "no move asked for yet";
    SimCommand("fault none");
    ASSERT_TRUE(WaitUntil([&] { return Value("GetCurrentAzimuth").toDouble() < 399.0; }, kAnswerMs));
    EXPECT_DOUBLE_EQ(Value("GetCurrentAzimuth").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(Value("GetCurrentElevation").toDouble(), 2.0);
    EXPECT_TRUE(Value("ReadPosition").toBool());

    // Three arguments: refused before anything runs, nothing goes on the line.
    const QDBusMessage three = Call("MoveToPosition", {30.0, -5.0, false});
    EXPECT_EQ(three.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(three.errorName(), "org.freedesktop.DBus.Error.UnknownMethod");
    QThread::msleep(600);
    EXPECT_EQ(SimCount("move "), 0);
    EXPECT_TRUE(Value("IsPositionerAtSpecifiedPosition").toBool()) << "no move was queued";

    ASSERT_TRUE(Value("MoveToPosition", Move(30.0, -5.0)).toBool());
    EXPECT_FALSE(Value("IsPositionerAtSpecifiedPosition").toBool());
    ASSERT_TRUE(WaitUntil([&] { return Value("IsPositionerAtSpecifiedPosition").toBool(); }, kAnswerMs));
    EXPECT_TRUE(Value("IsPositionerCommandComplete").toBool());
    EXPECT_NEAR(Value("GetCurrentAzimuth").toDouble(), 30.0, 0.011);
    EXPECT_NEAR(Value("GetCurrentElevation").toDouble(), -5.0, 0.011);
    EXPECT_EQ(SimCount("move 30.00 -5.00"), 1);

    // Out of range: refused, and the hidden server does not hold the call with a box.
    EXPECT_FALSE(Value("MoveToPosition", Move(180.01, 0.0)).toBool());
    // Already connected: refused, the line stays as it is.
    EXPECT_FALSE(Value("InitializePositioner", {QVariant::fromValue<short>(0)}).toBool());
    EXPECT_TRUE(Value("IsPositionerInitialized").toBool());

    Call("Release");
    document.clear();
    EXPECT_TRUE(WaitUntil([] { return !ServerRunning(); }, kServerEndMs)) << "the last release ends the server";
    EXPECT_TRUE(WaitUntil([&] { return SimSaid("line closed"); }, kAnswerMs)) << "and closes the line";
}

TEST_F(TovadrexBusTest, SilenceAndRefusalNeverReadAsArrival)
{
    ConnectAndReadTheRealPosition();
    for (const char* fault : {"silence", "nak"}) {
        SCOPED_TRACE(fault);
        SimCommand(QString("fault ") + fault);
        ASSERT_TRUE(Value("MoveToPosition", Move(-40.0, 10.0)).toBool());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2500) { // beyond the seventh poll tick
            ASSERT_FALSE(Value("IsPositionerAtSpecifiedPosition").toBool());
            ASSERT_FALSE(Value("IsPositionerCommandComplete").toBool());
            QThread::msleep(50);
        }
        EXPECT_NEAR(Value("GetCurrentAzimuth").toDouble(), 10.0, 0.011) << "the positioner never moved";
    }
    SimCommand("fault none");
    // A request refused or unanswered just before is still outstanding; its drop at the seventh
    // tick takes a move queued meanwhile with it. Once it is gone (the server queries again, and
    // the simulator now answers), a new move goes through.
    const qsizetype faultEnded = simOutput.lastIndexOf("fault none\n");
    ASSERT_TRUE(WaitUntil([&] { return SimSaid({}), simOutput.indexOf("query at", faultEnded) >= 0; }, kAnswerMs));
    ASSERT_TRUE(Value("MoveToPosition", Move(-40.0, 10.0)).toBool());
    EXPECT_TRUE(WaitUntil([&] { return Value("IsPositionerAtSpecifiedPosition").toBool(); }, kAnswerMs))
        << (SimSaid({}), simOutput.right(1500).toStdString());
    EXPECT_NEAR(Value("GetCurrentAzimuth").toDouble(), -40.0, 0.011);
}

TEST_F(TovadrexBusTest, ALostLineReadsNoPositionAndComesBackByItself)
{
    ConnectAndReadTheRealPosition();
    SimCommand("close"); // the adapter is unplugged
    QElapsedTimer lost;
    lost.start();
    // One poll time-out: the seventh 200 ms tick with a request outstanding.
    EXPECT_TRUE(WaitUntil([&] { return Value("GetCurrentAzimuth").toDouble() > 399.0; }, 1400))
        << "no position without a line";
    EXPECT_LE(lost.elapsed(), 1400);
    EXPECT_DOUBLE_EQ(Value("GetCurrentElevation").toDouble(), 400.0);
    EXPECT_TRUE(Value("IsPositionerInitialized").toBool()) << "the server keeps the port and opens it again";
    EXPECT_FALSE(Value("MoveToPosition", Move(30.0, 5.0)).toBool()) << "nothing could send it";
    EXPECT_FALSE(Value("IsPositionerCommandComplete").toBool());

    SimCommand("open");
    // Opened again with no call from the client: within the longest wait between attempts (8 s)
    // and the first reply after it, with room for a loaded machine.
    ASSERT_TRUE(WaitUntil([&] { return Value("GetCurrentAzimuth").toDouble() < 399.0; }, kAnswerMs));
    EXPECT_DOUBLE_EQ(Value("GetCurrentAzimuth").toDouble(), 10.0);
    ASSERT_TRUE(Value("MoveToPosition", Move(30.0, 5.0)).toBool());
    EXPECT_TRUE(WaitUntil([&] { return Value("IsPositionerAtSpecifiedPosition").toBool(); }, kAnswerMs));
    EXPECT_NEAR(Value("GetCurrentAzimuth").toDouble(), 30.0, 0.011);
    EXPECT_EQ(SimCount("move 30.00 5.00"), 1) << "the move refused while the line was gone never went out";
}

TEST_F(TovadrexBusTest, AClientLeavingTheBusReleasesItsDocuments)
{
    {
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "leaving-client");
        ASSERT_TRUE(other.isConnected());
        const QString path = CreateDocument(other);
        ASSERT_FALSE(path.isEmpty());
        const QDBusMessage init = CallOn(other, path, "InitializePositioner", {QVariant::fromValue<short>(1)});
        ASSERT_EQ(init.type(), QDBusMessage::ReplyMessage);
        EXPECT_TRUE(init.arguments().value(0).toBool());
        ASSERT_TRUE(WaitUntil([&] { return SimSaid("query at"); }, kAnswerMs));
    }
    QDBusConnection::disconnectFromBus("leaving-client");
    EXPECT_TRUE(WaitUntil([] { return !ServerRunning(); }, kServerEndMs));
    EXPECT_TRUE(WaitUntil([&] { return SimSaid("line closed"); }, kAnswerMs));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<QMap<QString, QString>>();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
