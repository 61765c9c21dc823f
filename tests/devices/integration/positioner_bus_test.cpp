// The positioner client through tovadrex and positioner-sim, and its MoveToPosition retry
// against positioner servers made here.

#include "devices/dispatch/bus_dispatch_drivers.h"
#include "devices/dispatch/dispatch_exception.h"
#include "devices/site/positioner.h"
#include "simulators/bus/simulator_bus.h"
#include "tests/devices/integration/bus_test_support.h"

#include <QProcess>

#include <atomic>
#include <cmath>

namespace {

// Fixture for both kinds of test here: those that drive the client through the bus-started server
// to the simulator, and those that bring their own server and leave both members unused.
class PositionerBus : public BusTestBase {
protected:
    void TearDown() override
    {
        // The client goes first because its release is what lets the server end; held any longer,
        // the wait below would run out. The simulator at the far end of the line is stopped only
        // afterwards. A test that made no client has nothing to reset.
        positioner.reset();
        EXPECT_TRUE(WaitUntil([] { return !ServerRunning("Tovadrex"); }, kServerEndMs)) << "the last release ends tovadrex";
        StopPositionerSim(sim);
        BusTestBase::TearDown();
    }
    // positioner-sim at 10 degrees azimuth, 2 elevation, on tovadrex's COM2.
    void StartPositionerSim() { BusTestBase::StartPositionerSim(sim, 10, 2); }

    QProcess sim;
    std::unique_ptr<CPositioner> positioner;
};

TEST_F(PositionerBus, AMoveThroughTovadrexArrives)
{
    StartPositionerSim();
    positioner = std::make_unique<CPositioner>(&bus, services);
    ASSERT_TRUE(positioner->AttachServer());
    EXPECT_TRUE(ServerRunning("Tovadrex")) << "started by the bus";
    ASSERT_TRUE(positioner->Connect());
    // One read may come back before the server has a position, so each pass asks again until the
    // answer counts as known.
    ASSERT_TRUE(WaitUntil(
        [&] {
            positioner->ReadCurrentPosition();
            return positioner->IsPositionKnown();
        },
        5000))
        << "the first position read";
    EXPECT_NEAR(positioner->GetCurrentAzimuth(), 10.0f, 0.011f);

    // The step is called again with the same target until it returns something other than in
    // progress; 30000 limits the whole move.
    const int result = RunSteps([&](IDeviceStepTimer& t) { return positioner->MoveToPositionStep(30.0f, 5.0f, false, t); },
                                [](int r) { return r != CPositioner::kMoveInProgress; }, 30000);
    EXPECT_EQ(result, CPositioner::kMoveArrived);
    EXPECT_NEAR(positioner->GetCurrentAzimuth(), 30.0f, 0.011f);
    EXPECT_NEAR(positioner->GetCurrentElevation(), 5.0f, 0.011f);
    EXPECT_EQ(positioner->GetStatus(), CPositioner::kStatusNormal);
    EXPECT_EQ(positioner->GetIndicatorColor(), kDeviceDarkGreen);
    EXPECT_TRUE(Shown("Moving positioner to 30.000 az, 5.000 el"));
}

TEST_F(PositionerBus, WithoutAPositionReadNothingIsCommandedAndTheMoveWaitsForTheFirstOne)
{
    // No positioner on the line: tovadrex answers 400 degrees until it has read one.
    positioner = std::make_unique<CPositioner>(&bus, services);
    ASSERT_TRUE(positioner->AttachServer());
    // In progress covers two states: waiting for a first position, and a commanded move. Only the
    // two queries below tell them apart, and the status stays an error meanwhile.
    EXPECT_EQ(positioner->MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress);
    EXPECT_TRUE(positioner->IsWaitingForPosition());
    EXPECT_FALSE(positioner->IsMoveInProgress()) << "nothing commanded";
    EXPECT_FALSE(positioner->IsPositionKnown());
    EXPECT_EQ(positioner->GetStatus(), CPositioner::kStatusDeviceError);
    EXPECT_EQ(positioner->GetIndicatorColor(), kDeviceRed);

    // The positioner comes: its first position starts the move, which arrives.
    StartPositionerSim();
    ASSERT_TRUE(positioner->Connect());
    // The same client object and target go on from the waiting state above.
    const int result = RunSteps([&](IDeviceStepTimer& t) { return positioner->MoveToPositionStep(30.0f, 5.0f, false, t); },
                                [](int r) { return r != CPositioner::kMoveInProgress; }, 30000);
    EXPECT_EQ(result, CPositioner::kMoveArrived);
    EXPECT_NEAR(positioner->GetCurrentAzimuth(), 30.0f, 0.011f);
    EXPECT_EQ(positioner->GetStatus(), CPositioner::kStatusNormal);
}

// A positioner server made in this process, on a thread of its own, whose MoveToPosition
// takes the given signature (or raises its own error).
class CInProcessPositionerServer {
public:
    // The driver's call blocks the test's thread, so the server must answer from another. The
    // thread has to run before the blocking invoke, which otherwise would never return; that
    // invoke also makes the plain flag readable here once it is set.
    CInProcessPositionerServer(const QString& moveSignature, bool raiseOwnError)
    {
        m_thread.start();
        m_bus = new CSimulatorBus("Tovadrex");
        // In D-Bus signatures d is a double and b a boolean: "ddb" takes azimuth, elevation and
        // one flag, "ddbb" one flag more. The count rises before the error is raised, so a busy
        // answer counts as a call.
        m_bus->AddDocumentMethod("MoveToPosition", moveSignature, "b", [this, raiseOwnError](const QList<QVariant>& a) {
            ++calls;
            lastArgumentCount = static_cast<int>(a.size());
            if (raiseOwnError) throw CSimulatorError("Tovadrex.Error.Busy", "busy");
            return QList<QVariant>{true};
        });
        m_bus->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_bus, [this] { registered = m_bus->Register(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName)); },
            Qt::BlockingQueuedConnection);
    }
    ~CInProcessPositionerServer()
    {
        // The bus object is deleted on its own thread, at the latest as that thread finishes.
        // Waiting for this keeps the handler from outliving the members it uses, and the
        // connection is closed last.
        m_bus->deleteLater();
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(kName);
    }
    static constexpr const char* kName = "in-process-positioner";
    bool registered = false;
    // Written by the handler on the server's thread and read by the test's, hence atomic.
    std::atomic<int> calls{0};
    std::atomic<int> lastArgumentCount{0};

private:
    QThread m_thread;
    CSimulatorBus* m_bus = nullptr;
};

TEST_F(PositionerBus, MoveToPositionIsRetriedWithAFourthArgumentOnlyWhenTheFormIsRefused)
{
    {
        // Each block ends its server before the next takes the same bus name.
        CInProcessPositionerServer three("ddb", false);
        ASSERT_TRUE(three.registered);
        CBusPositionerDispatch driver(2000);
        EXPECT_TRUE(driver.MoveToPosition(1.5f, 2.5f, true));
        EXPECT_EQ(three.calls, 1);
        EXPECT_EQ(three.lastArgumentCount, 3) << "never sees the fourth";
    }
    {
        CInProcessPositionerServer four("ddbb", false);
        ASSERT_TRUE(four.registered);
        CBusPositionerDispatch driver(2000);
        EXPECT_TRUE(driver.MoveToPosition(1.5f, 2.5f, false));
        // The three-argument try is turned away by its signature before the handler runs, so only
        // the second try, with four, is counted.
        EXPECT_EQ(four.calls, 1);
        EXPECT_EQ(four.lastArgumentCount, 4);
    }
    {
        CInProcessPositionerServer busy("ddb", true);
        ASSERT_TRUE(busy.registered);
        CBusPositionerDispatch driver(2000);
        try {
            driver.MoveToPosition(1.5f, 2.5f, false);
            ADD_FAILURE() << "the server's own error goes to the caller";
        } catch (const CDispatchException& e) {
            // The name tells the server's own error from a refused form.
            EXPECT_EQ(e.GetErrorName(), "Tovadrex.Error.Busy");
        }
        EXPECT_EQ(busy.calls, 1) << "not retried";
    }
}

} // namespace
