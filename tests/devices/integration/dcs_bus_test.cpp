// The DCS outputs against quelta-sim.

#include "devices/site/analog_signal.h"
#include "devices/site/hardware_state.h"
#include "processing/chemicals/chemical_definitions.h"
#include "tests/devices/integration/bus_test_support.h"

namespace {

// Stands in for a working device: it is connected from construction on and reports itself as
// normal. The tests put one into a CHardwareState so that a "Hardware Status" channel has a
// healthy device to judge, for which they expect CAnalogSignal::kLevel3.
class CNormalDevice : public CDevice {
public:
    CNormalDevice() { SetConnected(true); }
    std::string GetStatusText() const override { return "Normal"; }
    QRgb GetIndicatorColor() const override { return kDeviceDarkGreen; }
    void GetStatusTip(const std::string&, std::string&, std::string&) const override {}
    std::string GetShortName() const override { return "OK"; }
    bool Connect() override { return true; }
};

class DcsBus : public BusTestBase {
protected:
    void TearDown() override
    {
        // The driver goes first because the server ends once its driver is released. With the
        // driver still alive the wait below would run to its limit and fail.
        dcs.reset();
        EXPECT_TRUE(WaitUntil([] { return !ServerRunning("Quelta"); }, kServerEndMs));
        BusTestBase::TearDown();
    }
    // Board and channel count from 0 here but from 1 in AssignItemToChannel, so the item assigned
    // to (2, 8) is read back as Level(1, 7). An error reply has no arguments and yields 0.0, which
    // is why the reply's type is checked as well: a test that expects 0.0 would otherwise pass on
    // a failed call.
    double Level(int board, int channel)
    {
        // The numbers are wrapped as short because D-Bus carries the argument types with the call,
        // and a plain int would go out as a 32-bit value.
        const QDBusMessage reply =
            Control("Quelta", "GetLevel", {QVariant::fromValue<short>(board), QVariant::fromValue<short>(channel)});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).toDouble();
    }
    // The drivers of the tests whose simulator holds answers for as long as the test looks.
    CBusDispatchFactory patientBus{kHeldCallLimitMs};
    // Declared after patientBus, which two tests hand to it: members are destroyed in reverse
    // order, so the factory outlives the driver that points to it.
    std::unique_ptr<CAnalogSignal> dcs = std::make_unique<CAnalogSignal>(&bus);
};

TEST_F(DcsBus, TheBoardsHoldTheLevelsWritten)
{
    ASSERT_TRUE(dcs->AttachDcsServer());
    ASSERT_TRUE(dcs->IsDcsHardwarePresent());
    ASSERT_EQ(dcs->GetBoards().size(), 2u);
    EXPECT_EQ(dcs->GetBoards()[1].GetChannelCount(), 8);
    ASSERT_TRUE(dcs->AssignItemToChannel(1, 1, "Ammonia", true));
    ASSERT_TRUE(dcs->AssignItemToChannel(2, 8, "Hardware Status", true));

    CChemicalDefinitions definitions;
    definitions.Add("Ammonia", CChemicalDefinition("Ammonia", "", 17.0f, 10.0f, 20.0f, 1, 1, true, 0.0f));
    CHardwareState local;
    local.SetDevice(kPositioner, std::make_unique<CNormalDevice>());
    // The result of 25.0 lies above both the 10.0 and the 20.0 given to the definition, and the
    // channel is expected at 100.0 for it.
    const std::vector<CArbitratedResult> alarm{CArbitratedResult("Ammonia", 25.0, 1.0, 0.1, 0, 0, 0)};
    dcs->UpdateOutputs({{&alarm, &definitions}}, local);
    EXPECT_DOUBLE_EQ(Level(0, 0), 100.0);
    EXPECT_DOUBLE_EQ(Level(1, 7), CAnalogSignal::kLevel3);
    EXPECT_DOUBLE_EQ(Level(0, 1), 0.0) << "nothing assigned there";

    // With an empty document list the chemical's channel has to fall back to 0.0 instead of
    // keeping the 100.0 of the cycle before.
    dcs->UpdateOutputs({}, local);
    EXPECT_DOUBLE_EQ(Level(0, 0), 0.0) << "no running document";
    // Two assigned channels over two cycles make 4 writes. A higher count would mean that
    // unassigned channels are written too, a lower one that a cycle left a channel out.
    EXPECT_EQ(Control("Quelta", "GetWriteCount").arguments().value(0).toInt(), 4);
}

TEST_F(DcsBus, ChannelCountsAreClampedAndMissingHardwareIsReported)
{
    // Written before the attach, so that the server comes up with one board of 12 channels and
    // without hardware.
    WriteSimIni("quelta.ini", "[Quelta]\nBoards=1\nBoard1Channels=12\n[Faults]\nno-hardware=true\n");
    // Attaching succeeds although there is no hardware: reaching the server and the server having
    // working boards are separate questions, and the second is asked further down.
    ASSERT_TRUE(dcs->AttachDcsServer());
    ASSERT_EQ(dcs->GetBoards().size(), 1u);
    EXPECT_EQ(dcs->GetBoards()[0].GetChannelCount(), 8);
    EXPECT_TRUE(journal.Has("DCS board 1 reports 12 channels; 8 are used"));
    EXPECT_FALSE(dcs->IsDcsHardwarePresent());
    // The refusal comes back as false, with its text left in the driver's report for the caller to
    // show. The empty assignment list plays no part in the outcome.
    EXPECT_FALSE(dcs->AssignDcsChannelForMacro(1, 1, "Hardware Status", {}));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "the device shows nothing itself";
    EXPECT_EQ(ReportBoxTexts(dcs->Report()),
              std::vector<std::string>{"Cannot assign DCS channels since this computer does not contain any DCS "
                                       "hardware or the DCS hardware is not working properly."});
}

TEST_F(DcsBus, ARefusedWriteIsLoggedAndTheNextFrameWritesAgain)
{
    ASSERT_TRUE(dcs->AttachDcsServer());
    ASSERT_TRUE(dcs->AssignItemToChannel(1, 2, "Hardware Status", true));
    CHardwareState local;
    local.SetDevice(kWeatherStation, std::make_unique<CNormalDevice>());
    const std::vector<CArbitratedResult> results{CArbitratedResult("Ammonia", 1.0, 1.0, 0.1, 0, 0, 0)};
    CChemicalDefinitions definitions;
    definitions.Add("Ammonia", CChemicalDefinition("Ammonia", "", 17.0f, 10.0f, 20.0f, 1, 1, true, 0.0f));
    // The fault is set in the running server process and ends with it. That is why the write to
    // the new server below succeeds without the fault being cleared.
    ASSERT_EQ(Control("Quelta", "SetMethodFault", {"WriteLevel", "refuse", 0}).type(), QDBusMessage::ReplyMessage);
    dcs->UpdateOutputs({{&results, &definitions}}, local);
    // The refusal is known once its answer comes back through the event loop.
    EXPECT_TRUE(WaitUntil([&] { return journal.Has("to DCS board 1 channel 2 failed: Sorvane.Simulator.Error.Refused"); },
                          5000));
    ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Quelta"); }, kServerEndMs)) << "released after the failure";
    // AttachDcsServer is not called again: the cycle itself has to notice that the driver was
    // dropped and get a new one. The channel assignment must survive the drop, or channel 2 would
    // not be written.
    dcs->UpdateOutputs({{&results, &definitions}}, local);
    EXPECT_DOUBLE_EQ(Level(0, 1), CAnalogSignal::kLevel3) << "a new server took the write";
}

// The output cycle runs on the GUI thread after every frame: a server that holds its answers
// until the test has seen them still awaited holds neither the thread nor the frame; the levels
// still land, in order, and the answers, when they come, log nothing.
TEST_F(DcsBus, TheOutputCycleDoesNotWaitForTheServersAnswers)
{
    // Replaces the fixture's driver before anything is attached, so the server started below
    // belongs to the driver with the long call limit. With the ordinary limit a held write could
    // time out and be logged as a failure.
    dcs = std::make_unique<CAnalogSignal>(&patientBus);
    ASSERT_TRUE(dcs->AttachDcsServer());
    ASSERT_TRUE(dcs->AssignItemToChannel(1, 1, "Ammonia", true));
    ASSERT_TRUE(dcs->AssignItemToChannel(1, 2, "Chemical Status", true));
    CChemicalDefinitions definitions;
    definitions.Add("Ammonia", CChemicalDefinition("Ammonia", "", 17.0f, 10.0f, 20.0f, 1, 1, true, 0.0f));
    CHardwareState local;
    const std::vector<CArbitratedResult> alarm{CArbitratedResult("Ammonia", 25.0, 1.0, 0.1, 0, 0, 0)};
    // Set after the attach and limited to WriteLevel, so that the level reads and control calls
    // made while the writes are held are still answered.
    ASSERT_TRUE(HoldMethods("Quelta", {"WriteLevel"}));
    dcs->UpdateOutputs({{&alarm, &definitions}}, local);
    // Two held entries show that the second write was sent while the first was still unanswered. A
    // cycle that waited for each answer would get only one call as far as the server.
    ASSERT_TRUE(WaitUntil([] { return HeldCalls("Quelta") == QStringList{"WriteLevel", "WriteLevel"}; }, kAnswerMs))
        << HeldCalls("Quelta").join(' ').toStdString();
    EXPECT_GE(CBusReplyReceiver::Waiting(), 2) << "the cycle waited for a write's answer";
    // A held call is carried out at once and only its answer is kept back, so the levels can be
    // read before the release.
    EXPECT_DOUBLE_EQ(Level(0, 0), 100.0);
    EXPECT_DOUBLE_EQ(Level(0, 1), 100.0);
    // The answers are of writes that went well: nothing is logged of them.
    EXPECT_EQ(ReleaseHeld("Quelta"), 2);
    // The answers have to be taken in before the journal is searched; a failure logged later would
    // otherwise slip past the check.
    ASSERT_TRUE(NoAnswerPending());
    EXPECT_FALSE(journal.Has("DCS board 1 channel"));
    EXPECT_TRUE(dcs->IsDcsHardwarePresent()) << "the driver was kept";
}

// A frame's output cycle asks whether the hardware is present without waiting: with the server
// holding the answer until the test has seen it still awaited, the cycle has returned, and the
// frame's levels are written once the answer is in.
TEST_F(DcsBus, TheFramesHardwareQuestionDoesNotHoldTheGuiThread)
{
    dcs = std::make_unique<CAnalogSignal>(&patientBus);
    ASSERT_TRUE(dcs->AttachDcsServer());
    ASSERT_TRUE(dcs->AssignItemToChannel(1, 1, "Ammonia", true));
    CChemicalDefinitions definitions;
    definitions.Add("Ammonia", CChemicalDefinition("Ammonia", "", 17.0f, 10.0f, 20.0f, 1, 1, true, 0.0f));
    CHardwareState local;
    const std::vector<CArbitratedResult> alarm{CArbitratedResult("Ammonia", 25.0, 1.0, 0.1, 0, 0, 0)};
    ASSERT_TRUE(HoldMethods("Quelta", {"IsHardwarePresent"}));
    // Starts the question and returns. The level is kept and the write is sent from the event loop
    // when the answer arrives, which the steps below follow one by one.
    dcs->UpdateOutputsWhenPresent({{&alarm, &definitions}}, local);
    EXPECT_EQ(dcs->GetItemLevel("Ammonia"), 0.0) << "kept only once the hardware is known to be there";
    ASSERT_TRUE(WaitUntil([] { return HeldCalls("Quelta") == QStringList{"IsHardwarePresent"}; }, kAnswerMs));
    EXPECT_GE(CBusReplyReceiver::Waiting(), 1) << "the cycle waited for the server";
    EXPECT_EQ(Control("Quelta", "GetWriteCount").arguments().value(0).toInt(), 0) << "written before the answer";
    EXPECT_EQ(ReleaseHeld("Quelta"), 1);
    // Polled, because the release only sends the answer: the driver still has to receive it in
    // this process's event loop and then send its write.
    ASSERT_TRUE(WaitUntil([&] { return Control("Quelta", "GetWriteCount").arguments().value(0).toInt() == 1; }, kAnswerMs));
    EXPECT_DOUBLE_EQ(Level(0, 0), 100.0);
    EXPECT_DOUBLE_EQ(dcs->GetItemLevel("Ammonia"), 100.0);
}

// No hardware, a refusal or a server that leaves: nothing is written; a failure is the server's
// (logged, the driver dropped) and the next frame's cycle attaches again and writes.
TEST_F(DcsBus, NothingIsWrittenWithoutAYes)
{
    // A plain "no" and a failed question are kept apart: noHardware is a valid answer after which
    // the driver stays, while failure marks the cases where the call itself fails and the driver
    // is dropped. An empty fault means that none is set.
    struct Case {
        const char* name;
        const char* fault; // of IsHardwarePresent
        bool noHardware;
        bool failure;
    };
    for (const Case& c : {Case{"no hardware", "", true, false}, Case{"refused", "refuse", false, true},
                          Case{"server left", "exit", false, true}}) {
        SCOPED_TRACE(c.name);
        // The empty text overwrites the file of the case before; without it the no-hardware
        // setting would carry over into the failure cases.
        WriteSimIni("quelta.ini", c.noHardware ? "[Faults]\nno-hardware=true\n" : "");
        // Both failure cases wait for the same journal text, so an entry left by the refused case
        // would end the wait of the next one at once.
        journal.log.clear();
        dcs = std::make_unique<CAnalogSignal>(&bus);
        ASSERT_TRUE(dcs->AttachDcsServer());
        ASSERT_TRUE(dcs->AssignItemToChannel(1, 1, "Chemical Status", true));
        CHardwareState local;
        if (*c.fault) {
            ASSERT_EQ(Control("Quelta", "SetMethodFault", {"IsHardwarePresent", c.fault, 0}).type(),
                      QDBusMessage::ReplyMessage);
        }
        // Taken before the cycle, since a failure ends this process. The comparison further down
        // then proves that another server took the write.
        const uint server = ServerProcessId("Quelta");
        dcs->UpdateOutputsWhenPresent({}, local);
        if (!c.failure) {
            // The answer is in once a call sent after it is answered.
            ASSERT_EQ(Control("Quelta", "GetWriteCount").type(), QDBusMessage::ReplyMessage);
            ASSERT_TRUE(WaitUntil([&] { return !dcs->IsDcsHardwarePresent(); }, kAnswerMs));
            // Gives a write wrongly queued by the answer the chance to go out before the count is
            // read.
            QCoreApplication::processEvents();
            EXPECT_EQ(Control("Quelta", "GetWriteCount").arguments().value(0).toInt(), 0);
            EXPECT_FALSE(journal.Has("DCS server failed: "));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return journal.Has("DCS server failed: "); }, kAnswerMs));
            ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Quelta"); }, kServerEndMs)) << "the driver was dropped";
            dcs->UpdateOutputsWhenPresent({}, local);
            ASSERT_TRUE(WaitUntil([&] {
                // The running check comes first so that the count is not asked while no server is
                // there.
                return ServerRunning("Quelta") && Control("Quelta", "GetWriteCount").arguments().value(0).toInt() == 1;
            }, 5000)) << "the next cycle attaches again";
            EXPECT_NE(ServerProcessId("Quelta"), server);
            // With no documents the level is 0.0, the same as on an untouched channel, so it is
            // the write count above that proves the write.
            EXPECT_DOUBLE_EQ(Level(0, 0), 0.0);
        }
        // The server has to be gone before the next case writes its ini, so that each case gets a
        // server of its own.
        dcs.reset();
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Quelta"); }, kServerEndMs));
    }
}

} // namespace
