#pragma once
// What the device bus tests share: a sandbox for the station's settings, the activation
// environment of the servers the bus starts (their INI files in a folder of the test's own),
// the simulators' control interfaces, and steps run in real time as a document runs them.

#include "devices/dispatch/bus_reply_receiver.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/site/device_clock.h"
#include "devices/site/device_displays.h"
#include "tests/devices/site/showing_device_listener.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>


// The texts of the boxes a device left in its report.
inline std::vector<std::string> ReportBoxTexts(const CUserReport& report)
{
    std::vector<std::string> texts;
    for (const CUserMessage& message : report.Messages())
        if (message.kind == CUserMessage::kBox) texts.push_back(message.text);
    return texts;
}

// Bounds of the waits below for a machine loaded to several times its cores (each wait ends as
// soon as what it waits for happens): a server told to end leaving the bus, and a server's or
// simulator's answer.
constexpr int kServerEndMs = 60000;
constexpr int kAnswerMs = 30000;
// A simulator's control call (a fault, a parameter, a count) and the bus's own calls wait as long:
// what they take is nothing a test measures.
constexpr int kControlTimeoutMs = kAnswerMs;
// A wait for what a device does after several answers, each held and released by the test.
constexpr int kAnsweredStepsMs = 60000;

inline bool WaitUntil(const std::function<bool()>& condition, int limitMs)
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

inline bool ServerRunning(const QString& server)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(server + ".Document").value();
}

// Starts server "X" by bus activation and waits until it owns "X.Document": a driver's first call
// then finds it running. The driver's own limit (5 s) counts the server's start too, which a
// machine loaded far beyond its cores can exceed; a test whose subject is not that start asks
// for the server first.
inline bool ServerStarted(const QString& server, int limitMs = 60000)
{
    QDBusConnection::sessionBus().interface()->asyncCall("StartServiceByName", server + ".Document", 0u);
    return WaitUntil([&] { return ServerRunning(server); }, limitMs);
}

// A call of a simulator's control interface ("X.Simulator" on "/X"; the bus starts it when
// needed).
inline QDBusMessage Control(const QString& server, const QString& method, const QList<QVariant>& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(server + ".Document", "/" + server, server + ".Simulator", method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, kControlTimeoutMs);
}

// A control call of a simulator that does not start it: none is made when the server has left
// the bus (or is leaving it).
inline QDBusMessage ControlIfRunning(const QString& server, const QString& method, const QList<QVariant>& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(server + ".Document", "/" + server, server + ".Simulator", method);
    m.setArguments(args);
    m.setAutoStartService(false);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, kControlTimeoutMs);
}

// Gives each of the document methods of a running simulator the fault (ms for "slow").
inline ::testing::AssertionResult FaultMethods(const QString& server, std::initializer_list<const char*> methods,
                                               const QString& fault, int ms = 0)
{
    for (const char* method : methods)
        if (Control(server, "SetMethodFault", {QString(method), fault, ms}).type() != QDBusMessage::ReplyMessage)
            return ::testing::AssertionFailure() << server.toStdString() << " refused the fault " << fault.toStdString()
                                                 << " of " << method;
    return ::testing::AssertionSuccess();
}

// Slows each of the document methods of a running simulator by ms: the answer comes that much
// later, as from a busy server.
inline ::testing::AssertionResult SlowMethods(const QString& server, std::initializer_list<const char*> methods, int ms)
{
    return FaultMethods(server, methods, "slow", ms);
}

// Each call of the document methods of a running simulator is carried out and its reply kept
// until ReleaseHeld: the caller's answer is on its way for as long as the test wants.
inline ::testing::AssertionResult HoldMethods(const QString& server, std::initializer_list<const char*> methods)
{
    return FaultMethods(server, methods, "hold");
}

// The methods of the calls whose replies a running simulator holds now, oldest first.
inline QStringList HeldCalls(const QString& server)
{
    return Control(server, "GetHeldCalls").arguments().value(0).toStringList();
}

// Sends the replies of the count oldest held calls (all when count < 0); how many were sent.
inline int ReleaseHeld(const QString& server, int count = -1)
{
    return Control(server, "ReleaseHeld", {count}).arguments().value(0).toInt();
}

// Whether each of the methods is among those answered.
inline ::testing::AssertionResult AnsweredEach(const std::vector<std::string>& answered,
                                               std::initializer_list<const char*> methods)
{
    std::string all;
    for (const std::string& method : answered)
        all += " " + method;
    for (const char* method : methods)
        if (std::find(answered.begin(), answered.end(), method) == answered.end())
            return ::testing::AssertionFailure() << method << " was never held; answered:" << all;
    return ::testing::AssertionSuccess();
}

// A call a simulator holds lasts as long as the test takes to look at its caller, which on a
// loaded machine may pass the drivers' usual limit (5 s); the tests that hold calls give their
// drivers this one, since that limit is not what they are about (the tests of a slow call are).
constexpr int kHeldCallLimitMs = 60000;

// The calls a running simulator's document method has had.
inline int MethodCalls(const QString& server, const QString& method)
{
    return Control(server, "GetMethodCalls", {method}).arguments().value(0).toInt();
}

// The process id of a running server.
inline uint ServerProcessId(const QString& server)
{
    return QDBusConnection::sessionBus().interface()->servicePid(server + ".Document").value();
}

// A timer on the GUI thread, as the station's windows have one: how often it fired while a
// device call was on its way tells whether the call held the thread.
class CGuiTicker {
public:
    explicit CGuiTicker(int periodMs)
    {
        m_timer.callOnTimeout([this] { ++ticks; });
        m_timer.start(periodMs);
    }
    int ticks = 0;

private:
    QTimer m_timer;
};

class CRecordingTimer : public IDeviceStepTimer {
public:
    void StartStepTimer(int milliseconds) override { last = milliseconds; }
    int last = -1;
};

// The status bar indicators the devices asked to refresh.
class CRecordingDisplays : public IDeviceDisplays {
public:
    void RefreshDeviceIndicator(int kind) override { refreshed.push_back(kind); }
    void RefreshPositionerStatusWindow() override {}
    void RefreshLiquidNitrogenStatusWindow() override {}
    std::vector<int> refreshed;
};

class CBusJournal : public IStatusLogSink {
public:
    CBusJournal() { SetStatusLogSink(this); }
    ~CBusJournal() override { SetStatusLogSink(nullptr); }
    void Write(const std::string& text) override { log.push_back(text); }
    bool Has(const std::string& part) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::vector<std::string> log;
};

class BusTestBase : public testing::Test {
protected:
    // The devices' drivers on the session bus, as the program's station makes them.
    CBusDispatchFactory bus;
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run inside dbus-run-session";
        // A simulator ends once its last document is released, a moment after the test before
        // let go of it; a call in that moment goes to the ending server and fails.
        for (const char* server : {"Brantis", "Colvey", "Wendrel", "Quelta", "Tovadrex"})
            ASSERT_TRUE(WaitUntil([&] { return !ServerRunning(server); }, kServerEndMs)) << "left over: " << server;
        simConfig = QString::fromStdString(sandbox.Path("sim-config"));
        QDir().mkpath(simConfig + "/sorvane-sim");
        QDBusMessage env = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "UpdateActivationEnvironment");
        QMap<QString, QString> vars{{"XDG_CONFIG_HOME", simConfig},
                                    {"XDG_STATE_HOME", QString::fromStdString(sandbox.Path("sim-state"))},
                                    {"XDG_DATA_HOME", QString::fromStdString(sandbox.Path("sim-data"))},
                                    {"QT_QPA_PLATFORM", "offscreen"}};
        env << QVariant::fromValue(vars);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(env, QDBus::Block, kControlTimeoutMs);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
        SetLogStatusMessages(true);
    }
    void TearDown() override {}

    // Answers the calls the servers hold now (HoldMethods, or "Method=hold" in a simulator's INI
    // file), each once the test has seen its caller still waiting for it on this thread's event
    // loop: the thread runs on (this test runs on it) while the answer is on its way. A driver
    // that waited for its answer itself would hold the thread until its limit and give up on the
    // call, which then has nobody waiting for it. A server not running is not asked (the
    // question would start it).
    void AnswerHeldCalls(const std::vector<QString>& servers)
    {
        std::vector<std::pair<QString, QStringList>> held;
        qsizetype calls = 0;
        for (const QString& server : servers)
            if (ServerRunning(server)) {
                held.emplace_back(server, HeldCalls(server));
                calls += held.back().second.size();
            }
        if (calls == 0)
            return;
        std::string names;
        for (const auto& [server, methods] : held)
            names += " " + methods.join(" ").toStdString();
        EXPECT_GE(CBusReplyReceiver::Waiting(), calls) << "the caller waited for one of" << names << "\n" << Recent();
        for (const auto& [server, methods] : held) {
            EXPECT_EQ(ReleaseHeld(server, static_cast<int>(methods.size())), methods.size());
            for (const QString& method : methods)
                answered.push_back(method.toStdString());
        }
    }
    // Waits until the condition holds, answering the servers' held calls meanwhile.
    bool WaitAnswering(const std::vector<QString>& servers, const std::function<bool()>& condition,
                       int limitMs = kAnsweredStepsMs)
    {
        return WaitUntil(
            [&] {
                AnswerHeldCalls(servers);
                return condition();
            },
            limitMs);
    }
    // The methods answered since the last call, in order.
    std::vector<std::string> TakeAnswered() { return std::exchange(answered, {}); }
    // Waits until no answer of a call sent without waiting is still to come on this thread: one
    // that came after its caller stopped caring has been dropped by then.
    static bool NoAnswerPending() { return WaitUntil([] { return CBusReplyReceiver::Waiting() == 0; }, kAnswerMs); }
    // What a failure's message adds: what the test has seen of the devices.
    virtual std::string Recent(size_t lines = 40) const
    {
        std::string text = "status log:\n";
        for (size_t k = journal.log.size() > lines ? journal.log.size() - lines : 0; k < journal.log.size(); ++k)
            text += "  " + journal.log[k] + "\n";
        return text + "status texts:\n" + ShownTexts();
    }

    void WriteSimIni(const QString& name, const QString& text)
    {
        QFile file(simConfig + "/sorvane-sim/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    bool Shown(const std::string& text) const
    {
        const auto texts = sandbox.recorder.StatusTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::string ShownTexts() const
    {
        std::string all;
        for (const std::string& text : sandbox.recorder.StatusTexts()) all += text + "\n";
        return all;
    }
    // Runs a device step as a document does: again after the delay it asked for, until it says
    // it is done (done tells) or the limit passes. The last result.
    int RunSteps(const std::function<int(IDeviceStepTimer&)>& step, const std::function<bool(int)>& done, int limitMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        int result = step(timer);
        while (!done(result) && elapsed.elapsed() < limitMs) {
            QThread::msleep(std::max(timer.last, 0));
            timer.last = -1;
            result = step(timer);
        }
        return result;
    }

    // positioner-sim ($POSITIONER_SIM) at the angles, 40 degrees a second, on a pseudo-terminal
    // that tovadrex (started by the bus) finds as COM2 through its INI file.
    void StartPositionerSim(QProcess& sim, double azimuth, double elevation)
    {
        const QString link = QString::fromStdString(sandbox.Path("com2"));
        QDir().mkpath(simConfig + "/tovadrex");
        QFile ini(simConfig + "/tovadrex/tovadrex.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[SerialPorts]\nCOM2=" + link + "\n").toUtf8());
        ini.close();
        const QString program = qEnvironmentVariable("POSITIONER_SIM");
        ASSERT_FALSE(program.isEmpty()) << "POSITIONER_SIM names the simulator";
        sim.setProgram(program);
        sim.setArguments({"--link", link, "--azimuth", QString::number(azimuth), "--elevation",
                          QString::number(elevation), "--speed", "40"});
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(3000));
        ASSERT_TRUE(WaitUntil([&] { return sim.readAllStandardOutput().contains("/dev/pts/") || QFile::exists(link); },
                              3000));
    }
    static void StopPositionerSim(QProcess& sim)
    {
        if (sim.state() == QProcess::NotRunning) return;
        sim.terminate();
        if (!sim.waitForFinished(3000)) sim.kill();
    }

    CTestSandbox sandbox;
    CBusJournal journal;
    CRecordingDisplays displays;
    // What the devices are made with: the displays above, their lines shown as the main window does.
    CShowingDeviceListener listener;
    CDeviceServices services{&displays, &listener, nullptr};
    CRecordingTimer timer;
    QString simConfig;
    std::vector<std::string> answered;
};
