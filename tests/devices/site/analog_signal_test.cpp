/*
 * Drives the output side of the analog signal code against a fake DCS server, which records the
 * levels written to it instead of setting hardware. A test attaches, assigns item names to board
 * and channel numbers, runs an output cycle over arbitrated chemical results and reads the level
 * that reached a channel. An item is either a chemical or one of the two summaries, "Chemical
 * Status" and "Hardware Status"; the latter takes its level from the devices in the local hardware
 * state. Attaching has to come before a cycle is run through the fixture, because the recorded
 * writes live in the fake that attaching creates.
 */
#include "devices/site/analog_signal.h"

#include "devices/site/hardware_state.h"
#include "processing/chemicals/chemical_definitions.h"
#include "tests/devices/site/device_test_support.h"

#include <gtest/gtest.h>

namespace {

using A = CAnalogSignal;

class AnalogSignalTest : public CDeviceTestBase, public testing::Test {
protected:
    AnalogSignalTest()
    {
        // The 10 and 20 are the warning and trigger concentrations the level tests count on; for
        // Methane they are 100 and 200.
        definitions.Add("Ammonia", CChemicalDefinition("Ammonia", "", 17.0f, 10.0f, 20.0f, 1, 1, true, 0.0f));
        definitions.Add("Methane", CChemicalDefinition("Methane", "", 16.0f, 100.0f, 200.0f, 1, 1, true, 0.0f));
        // Each device kind starts out disconnected, so hardware status has nothing to report until
        // a test replaces a device.
        for (const DeviceKind kind : kDeviceKinds)
            local.SetDevice(kind, std::make_unique<CFakeSiteDevice>(false, kDeviceLightGrey));
    }
    // A failed ASSERT here ends only this helper, not the test that called it. The recorded calls
    // are cleared so that those made while attaching don't mix with the test's own.
    void Attach()
    {
        ASSERT_TRUE(dcs.AttachDcsServer());
        factory.dcs->calls.clear();
    }
    // The level written to a 1-based board and channel by the last output cycle; -1 when none.
    double Written(int board, int channel) const
    {
        double level = -1.0;
        // The fake records 0-based numbers, so board 2 channel 8 is looked up as 1 and 7. The loop
        // runs on after a match, which lets a later write replace an earlier one.
        for (const auto& w : factory.dcs->writes)
            if (w.board == board - 1 && w.channel == channel - 1) level = w.level;
        return level;
    }
    // Runs one cycle with a single document. Old writes are dropped first, so a channel this cycle
    // leaves alone reads as -1 and not as its previous level.
    void Run(const std::vector<CArbitratedResult>& results)
    {
        factory.dcs->writes.clear();
        dcs.UpdateOutputs({{&results, &definitions}}, local);
    }
    // A nonzero below or invalid count brings the chemical's level to 0 whatever the concentration
    // is.
    static CArbitratedResult Result(const char* name, double concentration, int16_t below = 0, int16_t invalid = 0)
    {
        return CArbitratedResult(name, concentration, 1.0, 0.5, below, invalid, 0);
    }

    CAnalogSignal dcs{&factory};
    CChemicalDefinitions definitions;
    CHardwareState local{&factory, services};
};

TEST_F(AnalogSignalTest, AttachingReadsTheBoardsAndTrustsNoMoreThanEightChannels)
{
    // The maker must be in place before attaching, since attaching creates the fake and reads its
    // channel counts. The counts 12, 4 and -2 become 8, 4 and 0.
    factory.makeDcs = [] {
        auto fake = std::make_unique<CFakeDcsDispatch>();
        fake->channels = {12, 4, -2};
        return fake;
    };
    ASSERT_TRUE(dcs.AttachDcsServer());
    ASSERT_EQ(dcs.GetBoards().size(), 3u);
    EXPECT_EQ(dcs.GetBoards()[0].GetChannelCount(), 8);
    EXPECT_EQ(dcs.GetBoards()[1].GetChannelCount(), 4);
    EXPECT_EQ(dcs.GetBoards()[2].GetChannelCount(), 0);
    // The board index counts from 0 while the log counts from 1: index 2 is the "DCS board 3" of
    // the message below.
    EXPECT_EQ(dcs.GetBoards()[2].GetBoardIndex(), 2);
    EXPECT_TRUE(journal.Logged("DCS board 1 reports 12 channels; 8 are used"));
    EXPECT_TRUE(journal.Logged("DCS board 3 reports -2 channels; 0 are used"));
    EXPECT_FALSE(dcs.AssignItemToChannel(1, 9, "Hardware Status", false)) << "no ninth slot";
    EXPECT_TRUE(dcs.AssignItemToChannel(1, 8, "Hardware Status", false));
}

TEST_F(AnalogSignalTest, WithoutAServerThereIsNoHardware)
{
    factory.available = false;
    EXPECT_FALSE(dcs.AttachDcsServer());
    EXPECT_EQ(ReportedBoxes(dcs.Report()), std::vector<std::string>{"Error attaching to the DCS server"});
    EXPECT_FALSE(dcs.IsAttached());
    EXPECT_FALSE(dcs.IsDcsHardwarePresent());

    factory.available = true;
    ASSERT_TRUE(dcs.AttachDcsServer());
    EXPECT_TRUE(dcs.IsDcsHardwarePresent());
    // The server stays attached, yet the answer changes: presence is asked anew and not remembered
    // from attaching.
    factory.dcs->present = false;
    EXPECT_FALSE(dcs.IsDcsHardwarePresent());
}

TEST_F(AnalogSignalTest, AssignmentChecksTheBoardAndTheChannel)
{
    Attach();
    struct Case {
        int board, channel;
        const char* box;
    } const cases[] = {
        {0, 1, "DCS board 0 does not exist. The computer contains 2 DCS boards."},
        {3, 1, "DCS board 3 does not exist. The computer contains 2 DCS boards."},
        {1, 0, "DCS board 1 does have a channel numbered 0. DCS board 1 has 8 channels numbered 1 through 8."},
        {2, 9, "DCS board 2 does have a channel numbered 9. DCS board 2 has 8 channels numbered 1 through 8."},
    };
    // The last argument decides whether a refusal is reported to the user. Each bad position is
    // tried both ways, and the recorder is cleared between them so the first box can't be taken
    // for the second's.
    for (const Case& c : cases) {
        sandbox.recorder.Clear();
        EXPECT_FALSE(dcs.AssignItemToChannel(c.board, c.channel, "Ammonia", true));
        EXPECT_EQ(ReportedBoxes(dcs.Report()), std::vector<std::string>{c.box});
        sandbox.recorder.Clear();
        EXPECT_FALSE(dcs.AssignItemToChannel(c.board, c.channel, "Ammonia", false));
        EXPECT_TRUE(ReportedBoxes(dcs.Report()).empty());
    }
    // None of the eight refused assignments may leave the item behind.
    EXPECT_FALSE(dcs.IsItemDefined("Ammonia"));
    EXPECT_TRUE(dcs.AssignItemToChannel(2, 8, "Ammonia", true));
    EXPECT_TRUE(dcs.IsItemDefined("Ammonia"));
    int board = 0, channel = 0;
    EXPECT_TRUE(dcs.FindItemChannel("Ammonia", board, channel));
    EXPECT_EQ(board, 2);
    EXPECT_EQ(channel, 8);
    EXPECT_FALSE(dcs.FindItemChannel("ammonia", board, channel)) << "names compare exactly";
}

TEST_F(AnalogSignalTest, ChemicalLevelsAgainstTheirThresholds)
{
    Attach();
    // Both thresholds are inclusive: 20.0 already gives 100, and 10.0 the warning level. The long
    // literals are 66.6f and 33.3f widened to double; EXPECT_DOUBLE_EQ would refuse a plain 66.6.
    // The last two cases use 50.0, well over the trigger, to show that the flags outrank the
    // concentration.
    struct Case {
        const char* name;
        CArbitratedResult result;
        double level;
    } const cases[] = {
        {"at the trigger", Result("Ammonia", 20.0), 100.0},
        {"just below the trigger", Result("Ammonia", 19.99), 66.5999984741211},
        {"at the warning", Result("Ammonia", 10.0), 66.5999984741211},
        {"below both", Result("Ammonia", 9.0), 33.29999923706055},
        {"below the detection limit", Result("Ammonia", 50.0, 1, 0), 0.0},
        {"no valid result", Result("Ammonia", 50.0, 0, 1), 0.0},
    };
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 3, "Ammonia", true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run({c.result});
        EXPECT_DOUBLE_EQ(Written(1, 3), c.level);
    }
}

TEST_F(AnalogSignalTest, ChemicalStatusIsTheHighestLevelAndHardwareStatusTheWorstConnectedDevice)
{
    Attach();
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 1, "Chemical Status", true));
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 2, "Hardware Status", true));
    // Ammonia at 12 is past its warning of 10, Methane at 50 is under its warning of 100, so the
    // summary takes Ammonia's level.
    Run({Result("Ammonia", 12.0), Result("Methane", 50.0)});
    EXPECT_DOUBLE_EQ(Written(1, 1), A::kLevel2);

    // Disconnected devices are red in several cases to show that their colour is ignored. Among
    // connected ones red outranks yellow, and yellow outranks green.
    struct Case {
        const char* name;
        std::vector<std::pair<bool, QRgb>> devices; // connected, colour; kinds 0 to 2
        double level;
    } const cases[] = {
        {"nothing connected", {{false, kDeviceRed}, {false, kDeviceRed}, {false, kDeviceRed}}, A::kLevel4},
        {"one normal", {{true, kDeviceDarkGreen}, {false, kDeviceRed}, {false, kDeviceLightGrey}}, A::kLevel3},
        {"a warning", {{true, kDeviceDarkGreen}, {true, kDeviceYellow}, {false, kDeviceRed}}, A::kLevel2},
        {"a failure", {{true, kDeviceYellow}, {true, kDeviceDarkGreen}, {true, kDeviceRed}}, A::kLevel1},
        {"grey only", {{true, kDeviceLightGrey}, {false, kDeviceLightGrey}, {false, kDeviceLightGrey}}, A::kLevel4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const DeviceKind kind : kDeviceKinds)
            local.SetDevice(kind, std::make_unique<CFakeSiteDevice>(c.devices[kind].first, c.devices[kind].second));
        // The harmless Ammonia result is needed: a cycle without chemical results writes 0 to
        // hardware status too, which would hide the device's level.
        Run({Result("Ammonia", 1.0)});
        EXPECT_DOUBLE_EQ(Written(1, 2), c.level);
    }
}

TEST_F(AnalogSignalTest, WithoutARunningProcessingDocumentEveryItemIsZero)
{
    Attach();
    // A connected failing device would normally raise the hardware status, so the 0 below comes
    // from the absence of a document.
    local.SetDevice(kPositioner, std::make_unique<CFakeSiteDevice>(true, kDeviceRed));
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 1, "Hardware Status", true));
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 2, "Ammonia", true));
    dcs.UpdateOutputs({}, local);
    EXPECT_DOUBLE_EQ(Written(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(Written(1, 2), 0.0);
    // The zeros are really written; the channels aren't just skipped.
    EXPECT_EQ(factory.dcs->writes.size(), 2u);

    const std::vector<CArbitratedResult> none;
    factory.dcs->writes.clear();
    dcs.UpdateOutputs({{&none, &definitions}}, local);
    EXPECT_DOUBLE_EQ(Written(1, 1), 0.0) << "a frame without chemical results counts for nothing";
}

TEST_F(AnalogSignalTest, AnItemOnTwoChannelsIsWrittenToTheFirst)
{
    Attach();
    // The later channel is assigned first on purpose: the board and channel order decides which
    // one is written, not the order of assignment.
    ASSERT_TRUE(dcs.AssignItemToChannel(2, 1, "Ammonia", true));
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 7, "Ammonia", true));
    Run({Result("Ammonia", 25.0)});
    ASSERT_EQ(factory.dcs->writes.size(), 1u);
    EXPECT_DOUBLE_EQ(Written(1, 7), 100.0);
}

TEST_F(AnalogSignalTest, AChemicalWithoutDefinitionEndsTheDocumentsLevels)
{
    Attach();
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 1, "Ammonia", true));
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 2, "Methane", true));
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 3, "Chemical Status", true));
    // Levels are gathered in result order and stop at Xenon. Ammonia keeps its 100, Methane stays
    // at 0 although 300 is over its trigger of 200, and the summary falls to 0 despite Ammonia.
    Run({Result("Ammonia", 30.0), Result("Xenon", 1.0), Result("Methane", 300.0)});
    EXPECT_DOUBLE_EQ(Written(1, 1), 100.0) << "found before the undefined chemical";
    EXPECT_DOUBLE_EQ(Written(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(Written(1, 3), 0.0);
}

TEST_F(AnalogSignalTest, LevelsOfSeveralDocumentsTakeTheHighest)
{
    Attach();
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 1, "Ammonia", true));
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 2, "Chemical Status", true));
    // The low document comes second, so a level simply overwritten by the last document would show
    // here.
    const std::vector<CArbitratedResult> high{Result("Ammonia", 15.0)}, low{Result("Ammonia", 1.0)};
    dcs.UpdateOutputs({{&high, &definitions}, {&low, &definitions}}, local);
    EXPECT_DOUBLE_EQ(Written(1, 1), A::kLevel2);
    EXPECT_DOUBLE_EQ(Written(1, 2), A::kLevel2);
}

TEST_F(AnalogSignalTest, AFailedWriteIsLoggedOnceUntilOneSucceedsAndNeverStopsTheCycle)
{
    bool failing = true;
    // The flag is captured by reference and read at each creation, so changing it affects the next
    // server made, not the one attached.
    factory.makeDcs = [&] {
        auto fake = std::make_unique<CFakeDcsDispatch>();
        if (failing) fake->failOn = "WriteLevel";
        return fake;
    };
    ASSERT_TRUE(dcs.AttachDcsServer());
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 1, "Ammonia", true));
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 2, "Methane", true));
    const std::vector<CArbitratedResult> results{Result("Ammonia", 30.0), Result("Methane", 1.0)};
    auto writeFailures = [&] {
        return std::count_if(journal.log.begin(), journal.log.end(),
                             [](const std::string& l) { return l.find("to DCS board") != std::string::npos; });
    };
    dcs.UpdateOutputs({{&results, &definitions}}, local);
    dcs.UpdateOutputs({{&results, &definitions}}, local);
    EXPECT_EQ(writeFailures(), 1);
    EXPECT_TRUE(journal.Logged("Writing 100.0 % to DCS board 1 channel 1 failed: org.freedesktop.DBus.Error.NoReply: "
                               "WriteLevel got no reply"));
    // Two cycles of two items make four failed writes. Attaching made the first server, and the
    // second, third and fourth writes each made another.
    EXPECT_EQ(factory.creations, 4) << "each failure drops the server; the next write attaches again";

    failing = false;
    dcs.UpdateOutputs({{&results, &definitions}}, local);
    EXPECT_DOUBLE_EQ(Written(1, 2), A::kLevel3);
    failing = true;
    // The server from the successful cycle is still attached, so it has to be made to fail
    // directly; the flag covers the one that replaces it.
    factory.dcs->failOn = "WriteLevel";
    dcs.UpdateOutputs({{&results, &definitions}}, local);
    EXPECT_EQ(writeFailures(), 2) << "logged again after a success";
}

TEST_F(AnalogSignalTest, MacroAssignment)
{
    const std::vector<std::string> detected{"Ammonia"};
    factory.makeDcs = [] {
        auto fake = std::make_unique<CFakeDcsDispatch>();
        fake->present = false;
        return fake;
    };
    EXPECT_FALSE(dcs.AssignDcsChannelForMacro(1, 1, "Ammonia", detected));
    EXPECT_TRUE(dcs.IsAttached()) << "attached on the way";
    EXPECT_EQ(ReportedBoxes(dcs.Report()), std::vector<std::string>{"Cannot assign DCS channels since this computer does not contain any "
                                                "DCS hardware or the DCS hardware is not working properly."});
    // Changes the fake already attached. The single creation checked further down shows that the
    // later assignments reuse it.
    factory.dcs->present = true;
    sandbox.recorder.Clear();
    EXPECT_FALSE(dcs.AssignDcsChannelForMacro(1, 1, "Benzene", detected));
    EXPECT_EQ(ReportedBoxes(dcs.Report()), std::vector<std::string>{"Benzene is not a valid DCS item name."});
    sandbox.recorder.Clear();
    EXPECT_FALSE(dcs.AssignDcsChannelForMacro(0, 1, "Ammonia", detected));
    EXPECT_EQ(ReportedBoxes(dcs.Report()), std::vector<std::string>{"DCS board 0 does not exist. The computer contains 2 DCS boards."});
    // The two summaries are accepted although they aren't among the detected chemicals, and a
    // channel that already has an item can be given another.
    for (const char* item : {"Ammonia", "Hardware Status", "Chemical Status"})
        EXPECT_TRUE(dcs.AssignDcsChannelForMacro(2, 2, item, detected)) << item;
    EXPECT_EQ(factory.creations, 1);

    CAnalogSignal unattached{&factory};
    factory.available = false;
    sandbox.recorder.Clear();
    EXPECT_FALSE(unattached.AssignDcsChannelForMacro(1, 1, "Ammonia", detected));
    EXPECT_EQ(ReportedBoxes(unattached.Report()), std::vector<std::string>{"Error attaching to the DCS server"});
}

TEST_F(AnalogSignalTest, DefiningItemsReplacesEveryDefinition)
{
    Attach();
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 1, "Ammonia", true));
    dcs.DefineItems({"Methane", "Chemical Status"});
    EXPECT_FALSE(dcs.IsItemDefined("Ammonia"));
    EXPECT_TRUE(dcs.IsItemDefined("Methane"));
    // The expected -1 means no write at all, unlike a defined item without a level, which is
    // written as 0.
    Run({Result("Ammonia", 30.0)});
    EXPECT_DOUBLE_EQ(Written(1, 1), -1.0) << "Ammonia is no longer an item";
}

TEST(AcaoBoardTest, SlotsAndTheirFlags)
{
    CAcaoBoard board(1, 4);
    // Slots are set by 0-based index but found by 1-based channel, so slot 2 is found as channel
    // 3. The board has four slots, so index 5 is ignored.
    board.SetChannelItem(2, "Ammonia", true);
    board.SetChannelItem(3, "Methane", false);
    board.SetChannelItem(5, "Outside", true);
    EXPECT_EQ(board.FindItemChannel("Ammonia"), 3);
    EXPECT_EQ(board.FindItemChannel("Methane"), -1) << "named but not in use";
    EXPECT_EQ(board.FindItemChannel("Outside"), -1);
    EXPECT_TRUE(board.IsChannelInUse(2));
    // A slot that isn't in use still keeps its name; only the search by name passes it over.
    EXPECT_EQ(board.GetChannelItem(3), "Methane");
    EXPECT_EQ(board.GetChannelItem(7), "");
    const CAcaoBoard copy = board;
    EXPECT_EQ(copy.FindItemChannel("Ammonia"), 3);
}

} // namespace
