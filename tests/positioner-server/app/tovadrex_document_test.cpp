#include "positioner-server/app/tovadrex_document.h"

#include "positioner-server/app/tovadrex_frame.h"
#include "positioner-server/app/tovadrex_view.h"
#include "simulators/positioner/pty_positioner.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// A document with its views, and a simulated positioner mapped to COM1 and COM2.
class TovadrexDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.Open(sandbox.Path("com2"), &error)) << error;
        sim.SetSpeed(50.0);
        sim.SetPosition(10.0, 2.0);
        sim.Start();
        std::filesystem::create_directories(sandbox.Path("config/tovadrex"));
        ASSERT_TRUE(WriteTextFile(sandbox.Path("config/tovadrex/tovadrex.ini"),
                                  "[SerialPorts]\nCOM1=" + sandbox.Path("com2") + "\nCOM2=" + sandbox.Path("com2") +
                                      "\nCOM6=" + sandbox.Path("no-such-tty") + "\n"));
        document = std::make_unique<CTovadrexDocument>();
        frame = std::make_unique<CTovadrexFrame>(document.get());
    }
    void TearDown() override
    {
        document->DisconnectSerialPort();
        frame.reset();
        document.reset();
        sim.Stop();
    }
    std::vector<std::string> Trace() { return document->GetTraceBuffer().Messages(); }
    std::string DayLog() { return ReadTextFile(document->GetTraceBuffer().StatusLog().GetPath()); }
    bool HasTrace(const std::string& part)
    {
        for (const auto& m : Trace())
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

    CTestSandbox sandbox;
    CPtyPositioner sim;
    std::unique_ptr<CTovadrexDocument> document;
    std::unique_ptr<CTovadrexFrame> frame;
};

TEST_F(TovadrexDocumentTest, ConnectReadsTheRealPositionAfterTheUnknownOne)
{
    EXPECT_FALSE(document->IsPositionerInitialized());
    ASSERT_TRUE(document->InitializePositioner(1));
    EXPECT_TRUE(document->IsPositionerInitialized());
    EXPECT_EQ(Trace(), std::vector<std::string>{"Connecting via COM2"});
    EXPECT_NE(DayLog().find(", Connecting via COM2\r\n"), std::string::npos);
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 400.0f);
    EXPECT_FLOAT_EQ(document->GetCurrentElevation(), 400.0f);
    EXPECT_TRUE(document->IsPositionerCommandComplete()) << "the client asks this right after connecting";
    ASSERT_TRUE(WaitUntil([&] { return document->GetCurrentAzimuth() < 399.0f; }));
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 10.0f);
    EXPECT_FLOAT_EQ(document->GetCurrentElevation(), 2.0f);
    EXPECT_TRUE(document->ReadPosition());
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

TEST_F(TovadrexDocumentTest, InitializeWhileConnectedIsRefusedWithoutChangingTheIndex)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    EXPECT_FALSE(document->InitializePositioner(0));
    EXPECT_EQ(document->GetPortIndex(), 1);
    EXPECT_TRUE(document->IsPositionerInitialized());
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              std::vector<std::string>{"Already connected to a serial port communications device."});
    EXPECT_FALSE(document->ConnectSerialPort());
    document->SetPortIndex(4);
    EXPECT_EQ(document->GetPortIndex(), 1) << "the index changes only while disconnected";
}

TEST_F(TovadrexDocumentTest, PortsThatCannotBeOpenedLeaveTheDocumentDisconnected)
{
    const struct {
        short index;
        const char* message;
    } cases[] = {
        {-1, "Could not open port COM0"},
        {-7, "Could not open port COM-6"},
        {5, "Could not open port COM6"},
    };
    for (const auto& c : cases) {
        sandbox.recorder.Clear();
        EXPECT_FALSE(document->InitializePositioner(c.index)) << c.index;
        EXPECT_FALSE(document->IsPositionerInitialized());
        EXPECT_EQ(document->GetSerialPort(), nullptr);
        ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
        EXPECT_EQ(sandbox.recorder.BoxTexts()[0], c.message);
    }
    // A later connect makes a new serial port object and works.
    EXPECT_TRUE(document->InitializePositioner(0));
    EXPECT_EQ(Trace().back(), "Connecting via COM1");
}

TEST_F(TovadrexDocumentTest, MoveArrivesAndOnlyThenReadsAsAtPosition)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return document->GetCurrentAzimuth() < 399.0f; }));
    ASSERT_TRUE(document->MoveToPosition(40.0f, -20.0f, false, false));
    EXPECT_FALSE(document->IsPositionerAtSpecifiedPosition()) << "queued is not arrived";
    EXPECT_FALSE(document->IsPositionerCommandComplete());
    ASSERT_TRUE(WaitUntil([&] { return document->IsPositionerAtSpecifiedPosition(); }, 8000));
    EXPECT_NEAR(document->GetCurrentAzimuth(), 40.0f, 0.011f);
    EXPECT_NEAR(document->GetCurrentElevation(), -20.0f, 0.011f);
    EXPECT_EQ(sim.Moves(), 1);
}

TEST_F(TovadrexDocumentTest, RangeLimitsAreInclusiveAndOthersAreRefusedWithAMessage)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    EXPECT_TRUE(document->MoveToPosition(180.0f, -30.0f, false, false));
    EXPECT_FALSE(document->MoveToPosition(180.01f, 0.0f, false, false));
    EXPECT_FALSE(document->MoveToPosition(0.0f, std::numeric_limits<float>::quiet_NaN(), false, false));
    const auto boxes = sandbox.recorder.BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "The azimuth value of 180.009995 is not in the legal range of -180.000000 to 180.000000.");
    EXPECT_EQ(boxes[1], "The elevation value of nan is not in the legal range of -30.000000 to 30.000000.");
}

TEST_F(TovadrexDocumentTest, RefusedOrUnansweredMovesNeverReadAsArrived)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return document->GetCurrentAzimuth() < 399.0f; }));
    for (SimFault fault : {SimFault::Nak, SimFault::Silence}) {
        SCOPED_TRACE(SimFaultName(fault));
        sim.SetFault(fault);
        ASSERT_TRUE(document->MoveToPosition(-50.0f, 12.0f, false, false));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2000) { // past the seventh tick
            ASSERT_FALSE(document->IsPositionerAtSpecifiedPosition());
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(HasTrace("No reply from the positioner."));
        sim.SetFault(SimFault::None);
        ASSERT_TRUE(WaitUntil([&] { return HasTrace("The positioner replies again."); }));
    }
}

TEST_F(TovadrexDocumentTest, RepliesSurviveSplitsDoublesNoiseAndEscapes)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    for (SimFault fault : {SimFault::Split, SimFault::Double, SimFault::Garbage, SimFault::Escape}) {
        SCOPED_TRACE(SimFaultName(fault));
        sim.SetFault(fault);
        const float target = document->GetCurrentAzimuth() > 20.0f ? 15.0f : 25.0f;
        ASSERT_TRUE(document->MoveToPosition(target, 0.27f, false, false));
        ASSERT_TRUE(WaitUntil([&] { return document->IsPositionerAtSpecifiedPosition(); }, 8000));
        EXPECT_NEAR(document->GetCurrentAzimuth(), target, 0.011f);
        EXPECT_NEAR(document->GetCurrentElevation(), 0.27f, 0.011f);
    }
}

TEST_F(TovadrexDocumentTest, ShortRepliesAreIgnored)
{
    sim.SetFault(SimFault::Short);
    ASSERT_TRUE(document->InitializePositioner(1));
    RunEventsFor(600);
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 400.0f);
}

TEST_F(TovadrexDocumentTest, DroppedLineIsTracedAndLogged)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    sim.Stop();
    sim.HangUp();
    ASSERT_TRUE(WaitUntil([&] { return HasTrace("Reading from COM2 failed: "); }));
    EXPECT_NE(DayLog().find("Reading from COM2 failed: "), std::string::npos);
    document->DisconnectSerialPort(); // safe after the worker has ended
    EXPECT_FALSE(document->IsPositionerInitialized());
}

TEST_F(TovadrexDocumentTest, DisconnectStopsPollingAndFreesThePort)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return sim.Queries() > 0; }));
    document->DisconnectSerialPort();
    EXPECT_FALSE(document->GetView()->IsPollTimerActive());
    EXPECT_EQ(document->GetSerialPort(), nullptr);
    const int queries = sim.Queries();
    RunEventsFor(500);
    EXPECT_EQ(sim.Queries(), queries);
    CSerialCommHelper other;
    EXPECT_EQ(other.Init(sandbox.Path("com2"), 19200, 0, 1, 8), S_OK) << "the line is free again";
    document->DisconnectSerialPort(); // a second time does nothing
}

TEST_F(TovadrexDocumentTest, ClearedTraceShowsOnlyTheNewConnectLine)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    document->DisconnectSerialPort();
    document->ClearTrace();
    ASSERT_TRUE(document->ConnectSerialPort());
    EXPECT_EQ(Trace(), std::vector<std::string>{"Connecting via COM2"});
}

} // namespace
