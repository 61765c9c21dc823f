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
        EXPECT_TRUE(WaitUntil([] { return !ServerRunning("Wendrel"); }, 5000));
        BusTestBase::TearDown();
    }
    CWeatherStation& Station()
    {
        if (!station) station = std::make_unique<CWeatherStation>(&bus);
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
    std::unique_ptr<CWeatherStation> station;
};

TEST_F(WeatherBus, ACollectionGivesTheStationsReadings)
{
    ASSERT_TRUE(Station().AttachServer());
    ASSERT_TRUE(Station().Connect());
    EXPECT_EQ(Station().GetStationKindNames(), (std::vector<std::string>{"Tower", "Unknown weather station kind (1)"}));
    ASSERT_TRUE(Station().StartDataCollection(5)); // half a second here
    EXPECT_FALSE(Station().IsDataReady());
    ASSERT_TRUE(WaitUntil([&] { return Station().IsDataReady(); }, 3000));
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
    ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Wendrel"); }, 5000));

    EXPECT_TRUE(Station().StartDataCollection(1)) << "attached and connected again";
    ASSERT_TRUE(WaitUntil([&] { return Station().IsDataReady(); }, 3000));
    EXPECT_TRUE(Station().TakeReadings().ready);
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
        ASSERT_TRUE(WaitUntil([&] { return Station().IsDataReady(); }, 3000));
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
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Wendrel"); }, 5000));
    }
}

} // namespace
