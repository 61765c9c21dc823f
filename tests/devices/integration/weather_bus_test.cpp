// The weather station against wendrel-sim.

#include "devices/site/weather_station.h"
#include "tests/devices/integration/bus_test_support.h"

#include <ctime>

namespace {

class WeatherBus : public BusTestBase {
protected:
    void SetUp() override
    {
        BusTestBase::SetUp();
        WriteSimIni("wendrel.ini", "[Simulator]\nTimeScale=10\n[Wendrel]\nTemperature=50\nHumidity=35\n"
                                   "Pressure=990\nWindSpeed=4.5\nWindDirection=90\nWindTurnRate=6\nWindSigma=8\n"
                                   "Value12=2\nStationKinds=Tower, \"\"\n");
    }
    void TearDown() override
    {
        station.reset();
        EXPECT_TRUE(WaitUntil([] { return !ServerRunning("Wendrel"); }, kServerEndMs));
        BusTestBase::TearDown();
    }
    CWeatherStation& Station()
    {
        if (!station) station = std::make_unique<CWeatherStation>(dispatch, services);
        return *station;
    }
    // The set readings of the INI above; the wind turns from 90 degrees.
    static void ExpectIniReadings(const CWeatherReadings& r)
    {
        EXPECT_FLOAT_EQ(r.temperature, 50.0f);
        EXPECT_FLOAT_EQ(r.humidity, 35.0f);
        EXPECT_FLOAT_EQ(r.pressure, 990.0f);
        EXPECT_FLOAT_EQ(r.windSpeed, 4.5f);
        EXPECT_FLOAT_EQ(r.windDirectionStdDev, 8.0f);
        EXPECT_FLOAT_EQ(r.value12, 2.0f);
        EXPECT_GE(r.windDirection, 90.0f) << "turning";
        EXPECT_LT(r.windDirection, 100.0f);
    }
    // The drivers of the tests whose simulator holds answers for as long as the test looks.
    CBusDispatchFactory patientBus{kHeldCallLimitMs};
    IDispatchFactory* dispatch = &bus;
    std::unique_ptr<CWeatherStation> station;
};

TEST_F(WeatherBus, ACollectionGivesTheStationsReadings)
{
    ASSERT_TRUE(Station().AttachServer());
    ASSERT_TRUE(Station().Connect());
    EXPECT_EQ(Station().GetStationKindNames(), (std::vector<std::string>{"Tower", "Unknown weather station kind (1)"}));
    ASSERT_TRUE(Station().StartDataCollection(5)); // half a second here
    EXPECT_FALSE(Station().IsDataReady());
    ASSERT_TRUE(WaitUntil([&] { return Station().IsDataReady(); }, kAnswerMs));
    const CWeatherReadings r = Station().TakeReadings();
    ASSERT_TRUE(r.ready);
    ExpectIniReadings(r);
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    EXPECT_EQ(static_cast<int>(r.date), (today.tm_mon + 1) * 100 + today.tm_mday);
    Station().UpdateIoStatus();
    Station().SetDeviceStatus(CWeatherStation::kStatusNormal);
    EXPECT_EQ(Station().GetStatusText(), "Normal");
    EXPECT_EQ(Station().GetIndicatorColor(), kDeviceDarkGreen);
}

TEST_F(WeatherBus, NeverReadyAndAnIoStatusAreReported)
{
    ASSERT_TRUE(Station().AttachServer());
    ASSERT_TRUE(Station().Connect());
    ASSERT_EQ(Control("Wendrel", "SetFault", {"never-ready", true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(Station().StartDataCollection(1));
    QThread::msleep(400);
    EXPECT_FALSE(Station().IsDataReady());
    EXPECT_FALSE(Station().TakeReadings().ready);

    ASSERT_EQ(Control("Wendrel", "SetIoStatus", {QVariant::fromValue<short>(2)}).type(), QDBusMessage::ReplyMessage);
    displays.refreshed.clear();
    Station().UpdateIoStatus();
    EXPECT_EQ(Station().GetIoStatus(), 2);
    EXPECT_EQ(Station().GetStatusText(), "Communication failure");
    EXPECT_EQ(Station().GetIndicatorColor(), kDeviceRed);
    EXPECT_EQ(displays.refreshed, std::vector<int>{kWeatherStation});
    EXPECT_TRUE(journal.Has("Set weather station I/O status to Communication failure"));
}

TEST_F(WeatherBus, AServerThatLeavesCostsOneFrameOfWeather)
{
    ASSERT_TRUE(Station().AttachServer());
    ASSERT_TRUE(Station().Connect());
    ASSERT_TRUE(Station().StartDataCollection(1));
    ASSERT_EQ(Control("Wendrel", "SetMethodFault", {"IsDataReady", "exit", 0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(Station().TakeReadings().ready);
    EXPECT_EQ(Station().GetDeviceStatus(), CWeatherStation::kStatusDeviceError);
    EXPECT_EQ(Station().GetIndicatorColor(), kDeviceRed);
    EXPECT_TRUE(journal.Has("Weather station server failed: "));
    ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Wendrel"); }, kServerEndMs));

    EXPECT_TRUE(Station().StartDataCollection(1)) << "attached and connected again";
    ASSERT_TRUE(WaitUntil([&] { return Station().IsDataReady(); }, kAnswerMs));
    EXPECT_TRUE(Station().TakeReadings().ready);
}

// A frame asks the station to start without waiting: with the server holding its answer until
// the test has seen the caller still waiting for it, the request has returned and the answer
// comes through the event loop.
TEST_F(WeatherBus, AStartAskedWithoutWaitingLeavesTheGuiThreadFree)
{
    dispatch = &patientBus;
    ASSERT_TRUE(Station().AttachServer());
    ASSERT_TRUE(Station().Connect());
    ASSERT_TRUE(HoldMethods("Wendrel", {"StartDataCollection"}));
    int answers = 0;
    bool started = false;
    Station().StartDataCollectionLater(1, [&](bool answer) {
        ++answers;
        started = answer;
    });
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(WaitUntil([] { return HeldCalls("Wendrel") == QStringList{"StartDataCollection"}; }, kAnswerMs));
    EXPECT_GE(CBusReplyReceiver::Waiting(), 1) << "the request waited for the server";
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(ReleaseHeld("Wendrel"), 1);
    ASSERT_TRUE(WaitUntil([&] { return answers > 0; }, kAnswerMs));
    EXPECT_TRUE(started);
    ASSERT_TRUE(WaitUntil([&] { return Station().IsDataReady(); }, kAnswerMs)) << "the collection did start";
    EXPECT_EQ(answers, 1);
}

// A server that refuses the start or leaves while it is asked: the answer is "not started", the
// failure logged and the driver dropped; the next start attaches and connects again.
TEST_F(WeatherBus, AStartThatFailsWithoutWaitingIsTheServersFailure)
{
    for (const char* fault : {"refuse", "exit"}) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(Station().AttachServer());
        ASSERT_TRUE(Station().Connect());
        ASSERT_EQ(Control("Wendrel", "SetMethodFault", {"StartDataCollection", fault, 0}).type(),
                  QDBusMessage::ReplyMessage);
        journal.log.clear();
        std::vector<bool> answers;
        Station().StartDataCollectionLater(1, [&](bool started) { answers.push_back(started); });
        ASSERT_TRUE(WaitUntil([&] { return !answers.empty(); }, kAnswerMs));
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_TRUE(journal.Has("Weather station server failed: "));
        EXPECT_FALSE(Station().IsAttached());
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Wendrel"); }, kServerEndMs));

        answers.clear();
        Station().StartDataCollectionLater(1, [&](bool started) { answers.push_back(started); });
        ASSERT_TRUE(WaitUntil([&] { return !answers.empty(); }, kAnswerMs));
        EXPECT_EQ(answers, std::vector<bool>{true}) << "a new server took the start";
        EXPECT_TRUE(journal.Has("Weather station server is back."));
        station.reset();
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Wendrel"); }, kServerEndMs));
    }
}

// The end of a collection polls the station without waiting: its I/O status, ready flag and
// readings are asked together, and while done runs they answer from that one poll. The server
// holds the ready flag's answer until the test has seen the poll still waiting for it.
TEST_F(WeatherBus, APollIsAskedOnceWithoutWaitingAndAnswersWhileDoneRuns)
{
    dispatch = &patientBus;
    ASSERT_TRUE(Station().AttachServer());
    ASSERT_TRUE(Station().Connect());
    ASSERT_TRUE(Station().StartDataCollection(1));
    ASSERT_TRUE(WaitUntil([&] { return Station().IsDataReady(); }, kAnswerMs));
    const int readyCalls = MethodCalls("Wendrel", "IsDataReady");
    ASSERT_TRUE(HoldMethods("Wendrel", {"IsDataReady"}));
    bool ready = false, readyAgain = false;
    CWeatherReadings readings;
    bool done = false;
    Station().PollLater([&] {
        Station().UpdateIoStatus();
        ready = Station().IsDataReady();
        readings = Station().TakeReadings();
        readyAgain = Station().IsDataReady();
        done = true;
    });
    EXPECT_FALSE(done);
    ASSERT_TRUE(WaitUntil([] { return HeldCalls("Wendrel").contains("IsDataReady"); }, kAnswerMs));
    EXPECT_GE(CBusReplyReceiver::Waiting(), 1) << "the poll waited for the server";
    EXPECT_FALSE(done);
    ASSERT_TRUE(FaultMethods("Wendrel", {"IsDataReady"}, "none"));
    EXPECT_EQ(ReleaseHeld("Wendrel"), 1);
    ASSERT_TRUE(WaitUntil([&] { return done; }, kAnswerMs));
    EXPECT_TRUE(ready);
    EXPECT_TRUE(readyAgain);
    ASSERT_TRUE(readings.ready);
    ExpectIniReadings(readings);
    EXPECT_EQ(MethodCalls("Wendrel", "IsDataReady"), readyCalls + 1) << "one poll, one question";
    EXPECT_EQ(MethodCalls("Wendrel", "GetIoStatus"), 1);
    EXPECT_EQ(Station().GetDeviceStatus(), CWeatherStation::kStatusNone);
    EXPECT_TRUE(Station().IsDataReady());
    EXPECT_EQ(MethodCalls("Wendrel", "IsDataReady"), readyCalls + 2) << "after done, the server is asked";
}

// A server that leaves during a poll: its failure shows where an answer is read, as a call's
// would (device status 4, logged, the driver dropped), and done still runs. The process may end
// before the I/O status it answered has left it, so either reading may be the failing one.
TEST_F(WeatherBus, AServerThatLeavesDuringAPollFailsWhereItsAnswerIsRead)
{
    ASSERT_TRUE(Station().AttachServer());
    ASSERT_TRUE(Station().Connect());
    ASSERT_TRUE(Station().StartDataCollection(1));
    ASSERT_EQ(Control("Wendrel", "SetMethodFault", {"IsDataReady", "exit", 0}).type(), QDBusMessage::ReplyMessage);
    bool done = false, ready = true;
    Station().PollLater([&] {
        Station().UpdateIoStatus();
        ready = Station().IsDataReady();
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return done; }, kAnswerMs));
    EXPECT_FALSE(ready);
    EXPECT_FALSE(Station().IsAttached());
    EXPECT_EQ(Station().GetDeviceStatus(), CWeatherStation::kStatusDeviceError);
    EXPECT_TRUE(journal.Has("Weather station server failed: "));
}

// A poll's ten readings come in one call; a second poll asks again. A server without the
// whole-readings method (an older peer) is asked reading by reading, with the same readings.
TEST_F(WeatherBus, APollsReadingsComeInOneCallOrOneAReadingFromAServerWithoutIt)
{
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "GetReadings" : "one call a reading");
        ASSERT_TRUE(Station().AttachServer());
        ASSERT_TRUE(Station().Connect());
        if (!whole) {
            ASSERT_EQ(Control("Wendrel", "SetMethodFault", {"GetReadings", "absent", 0}).type(),
                      QDBusMessage::ReplyMessage);
        }
        ASSERT_TRUE(Station().StartDataCollection(1));
        ASSERT_TRUE(WaitUntil([&] { return Station().IsDataReady(); }, kAnswerMs));
        const CWeatherReadings r = Station().TakeReadings();
        ASSERT_TRUE(r.ready);
        ExpectIniReadings(r);
        EXPECT_EQ(MethodCalls("Wendrel", "GetReadings"), 1);
        EXPECT_EQ(MethodCalls("Wendrel", "GetTemperature"), whole ? 0 : 1);
        EXPECT_EQ(MethodCalls("Wendrel", "GetValue12"), whole ? 0 : 1);
        EXPECT_TRUE(Station().TakeReadings().ready);
        EXPECT_EQ(MethodCalls("Wendrel", "GetReadings"), whole ? 2 : 1) << "the next poll";
        EXPECT_EQ(MethodCalls("Wendrel", "GetPressure"), whole ? 0 : 2);
        station.reset();
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Wendrel"); }, kServerEndMs));
    }
}

} // namespace
