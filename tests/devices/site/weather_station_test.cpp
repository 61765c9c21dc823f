/*
 * Runs a weather station against a fake D-Bus server and checks its status text and colour, its
 * readings, its settings and how it recovers from server failures. The station obtains its server
 * through the shared factory, and factory.weather points to the fake made last, where a test sets
 * answers and failures and reads the recorded calls. The station has two steps to go through,
 * attaching to the server and then connecting to the device. After a server failure it is neither
 * attached nor connected, and the next collection has to take both steps again.
 */
#include "devices/site/weather_station.h"

#include "platform/settings_store.h"
#include "tests/devices/site/device_test_support.h"

#include <gtest/gtest.h>

namespace {

class WeatherStationTest : public CDeviceTestBase, public testing::Test {
protected:
    // An attached, connected station.
    CWeatherStation& Attached()
    {
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(station.AttachServer());
        // Set after attaching, because factory.weather is the fake that the attach made, and
        // before Connect, which then has no reason to call Initialize.
        factory.weather->initialized = true;
        EXPECT_TRUE(station.Connect());
        // Drops the calls of the setup, so that a test comparing the whole list sees just its own.
        factory.weather->calls.clear();
        return station;
    }
    CWeatherStation station{&factory, services};
};

TEST_F(WeatherStationTest, StatusTextAndColourCombineBothStatuses)
{
    struct Case {
        int device;
        short io;
        const char* text;
        QRgb color;
    };
    // A non-zero I/O status supplies the text, otherwise the device status does, while the colour
    // is the worse of the two. For {4, 7} the text is the yellow I/O one, yet the device error
    // keeps the indicator red; for {1, 7} the yellow wins over the normal green.
    const Case cases[] = {
        {0, 0, "N/A", kDeviceDarkGreen}, // never grey
        {1, 0, "Normal", kDeviceDarkGreen},
        {2, 0, "Timed out waiting for weather data", kDeviceYellow},
        {3, 0, "Failed from consecutive timed outs", kDeviceRed},
        {4, 0, "Device error", kDeviceRed},
        {9, 0, "Unknown status", kDeviceYellow},
        {1, 1, "Cannot establish communication", kDeviceRed},
        {1, 2, "Communication failure", kDeviceRed},
        {1, 7, "Unknown weather data server status", kDeviceYellow},
        {1, -3, "Unknown weather data server status", kDeviceYellow},
        {4, 7, "Unknown weather data server status", kDeviceRed}, // red over yellow
        {2, 2, "Communication failure", kDeviceRed},
    };
    Attached();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        factory.weather->ioStatus = c.io;
        station.UpdateIoStatus();
        // All rows share one station, so its count of time-outs would carry over from row to row;
        // a normal status sets it back to zero.
        if (c.device == 2) station.SetDeviceStatus(1); // a single time-out, not the fourth
        station.SetDeviceStatus(c.device);
        EXPECT_EQ(station.GetStatusText(), c.text);
        EXPECT_EQ(station.GetIndicatorColor(), c.color);
    }
}

TEST_F(WeatherStationTest, UnknownIoStatusIsKeptAs255AndLogged)
{
    Attached();
    factory.weather->ioStatus = 7;
    // Any value outside the known ones is folded into 255: the fake answers 7 here, and neither 7
    // nor -3 survives as a number or gets a text of its own.
    station.UpdateIoStatus();
    EXPECT_EQ(station.GetIoStatus(), 255);
    EXPECT_TRUE(journal.Logged("Set weather station I/O status to Unknown weather data server status"));
    factory.weather->ioStatus = 0;
    journal.log.clear();
    station.UpdateIoStatus();
    EXPECT_EQ(station.GetIoStatus(), 0);
    EXPECT_TRUE(journal.log.empty()) << "success is not logged";
}

TEST_F(WeatherStationTest, FourthTimeOutInARowFailsAndAGoodCollectionRestoresNormal)
{
    // The first three time-outs stay status 2, the fourth turns into 3, and a fifth leaves it at 3
    // instead of starting over. The count lives in the station, so no server is attached in this
    // test.
    const int expected[] = {2, 2, 2, 3, 3};
    for (int i = 0; i < 5; ++i) {
        station.SetDeviceStatus(CWeatherStation::kStatusTimedOut);
        EXPECT_EQ(station.GetDeviceStatus(), expected[i]) << "time-out " << i + 1;
    }
    EXPECT_EQ(station.GetStatusText(), "Failed from consecutive timed outs");
    EXPECT_TRUE(journal.Logged("Set weather station device status to Failed from consecutive timed outs"));
    EXPECT_TRUE(journal.Logged("Set weather station device status to Timed out waiting for weather data"));
    station.SetDeviceStatus(CWeatherStation::kStatusNormal);
    EXPECT_EQ(station.GetStatusText(), "Normal");
    EXPECT_EQ(station.GetConsecutiveTimeOutCount(), 0);
    station.SetDeviceStatus(CWeatherStation::kStatusTimedOut);
    EXPECT_EQ(station.GetDeviceStatus(), 2) << "the count starts again";
}

TEST_F(WeatherStationTest, ReadingsAreTakenInTheFramesOrder)
{
    Attached();
    const CWeatherReadings readings = station.TakeReadings();
    ASSERT_TRUE(readings.ready);
    // The ready question comes first, then date, time and seconds, then the measured values. The
    // whole list is compared, so an added, missing or reordered call fails the test.
    const std::vector<std::string> order{"IsDataReady",    "GetReadingDate", "GetReadingTime",
                                         "GetReadingSeconds", "GetValue12",  "GetTemperature",
                                         "GetHumidity",    "GetWindSpeed",   "GetWindDirection",
                                         "GetWindDirectionStdDev", "GetPressure"};
    EXPECT_EQ(factory.weather->calls, order);
    EXPECT_FLOAT_EQ(readings.temperature, 77.0f);
    EXPECT_FLOAT_EQ(readings.value12, 3.0f);
    EXPECT_FLOAT_EQ(readings.pressure, 1010.0f);

    factory.weather->calls.clear();
    // With the answer set to not ready, TakeReadings must stop after the question, which leaves a
    // single entry in the call list.
    factory.weather->ready = false;
    EXPECT_FALSE(station.TakeReadings().ready);
    EXPECT_EQ(factory.weather->calls, std::vector<std::string>{"IsDataReady"}) << "nothing read when not ready";
}

TEST_F(WeatherStationTest, DriverServesAsTheFramesWeatherSourceWithValue12AsTheAuxiliaryValue)
{
    CFakeWeatherDispatch driver;
    // The driver is called through the interface the frame uses; the recorded call shows that the
    // auxiliary value is fetched with GetValue12 and not held separately.
    IWeatherReadings& readings = driver;
    EXPECT_FLOAT_EQ(readings.GetAuxiliaryValue(), 3.0f);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"GetValue12"});
}

TEST_F(WeatherStationTest, TipIsTheCommonTip)
{
    std::string labels, values;
    // The first argument is an indent put before the label. The strings are overwritten, not
    // appended to: the second call below reuses them and yields "Status: " alone.
    station.GetStatusTip("  ", labels, values);
    EXPECT_EQ(labels, "  Status: ");
    EXPECT_EQ(values, "N/A") << "not connected";
    Attached();
    station.SetDeviceStatus(CWeatherStation::kStatusNormal);
    station.GetStatusTip("", labels, values);
    EXPECT_EQ(labels, "Status: ");
    EXPECT_EQ(values, "Normal");
    EXPECT_EQ(station.GetShortName(), "WTHR");
}

TEST_F(WeatherStationTest, ConnectInitializesOnlyAStationThatIsNotInitialized)
{
    // Stored before the second station is built; the fixture's own station already existed by
    // then.
    WriteMachineProfileInt("WeatherStation", "CommPort", 3);
    WriteMachineProfileInt("WeatherStation", "WeatherStationKind", 1);
    CWeatherStation configured{&factory, services};
    ASSERT_TRUE(configured.AttachServer());
    EXPECT_TRUE(configured.Connect());
    EXPECT_EQ(factory.weather->initializedWith, (std::pair<short, short>{3, 1}));
    // Initialize has succeeded once, so a further Connect asks IsInitialized and leaves the device
    // alone.
    factory.weather->calls.clear();
    EXPECT_TRUE(configured.Connect());
    EXPECT_EQ(factory.weather->calls, std::vector<std::string>{"IsInitialized"});

    CWeatherStation refused{&factory, services};
    ASSERT_TRUE(refused.AttachServer());
    // Has to follow the attach, since that made a new fake; this one is not initialized, so
    // Connect calls Initialize, gets false and must not count as connected.
    factory.weather->initializeAnswer = false;
    EXPECT_FALSE(refused.Connect());
    EXPECT_FALSE(refused.IsConnected());
}

TEST_F(WeatherStationTest, CommPortMigratesFromTheUserProfileAndTheKindDoesNot)
{
    // Both values go to the user profile while the machine store holds neither. The port 4 is
    // picked up and copied over, the kind 2 is ignored and stays 0.
    WriteProfileInt("WeatherStation", "CommPort", 4);
    WriteProfileInt("WeatherStation", "WeatherStationKind", 2);
    CWeatherStation configured{&factory, services};
    EXPECT_EQ(configured.GetCommPort(), 4);
    EXPECT_EQ(GetMachineProfileInt("WeatherStation", "CommPort", -1), 4) << "copied into the machine store";
    EXPECT_EQ(configured.GetStationKind(), 0) << "the kind is read from the machine store alone";

    configured.SetSettings(2, 1);
    EXPECT_EQ(GetMachineProfileInt("WeatherStation", "CommPort", -1), 2);
    EXPECT_EQ(GetMachineProfileInt("WeatherStation", "WeatherStationKind", -1), 1);
}

TEST_F(WeatherStationTest, StationKindNamesFillInAnEmptyNameAndNeedTheServer)
{
    // The station was not attached beforehand, so asking for the names attaches it. The server's
    // second name is empty and is replaced by a text holding its index, 1.
    EXPECT_EQ(station.GetStationKindNames(), (std::vector<std::string>{"Tower", "Unknown weather station kind (1)"}));

    CWeatherStation unattached{&factory, services};
    // Affects attaches from here on, which is why a station without a server is needed to see the
    // failure.
    factory.available = false;
    EXPECT_TRUE(unattached.GetStationKindNames().empty());
    // The failure shows as an empty list, and the box text is fetched through Report. The log line
    // carries the bus error's name as well, which the box leaves out.
    EXPECT_EQ(ReportedBoxes(unattached.Report()), std::vector<std::string>{"Attaching to the weather station server failed."});
    EXPECT_TRUE(journal.LoggedStart("Attaching to the weather station server failed. org.freedesktop.DBus.Error.ServiceUnknown"));
}

TEST_F(WeatherStationTest, AServerFailureCostsTheFramesWeatherAndTheNextUseAttachesAgain)
{
    Attached();
    // Humidity is read after the date, time and temperature, so the failure strikes halfway; the
    // values already read are given up and the result says not ready.
    factory.weather->failOn = "GetHumidity";
    const CWeatherReadings readings = station.TakeReadings();
    EXPECT_FALSE(readings.ready) << "no weather for the frame";
    EXPECT_EQ(station.GetDeviceStatus(), CWeatherStation::kStatusDeviceError);
    EXPECT_EQ(station.GetIndicatorColor(), kDeviceRed);
    EXPECT_FALSE(station.IsAttached());
    EXPECT_FALSE(station.IsConnected());
    EXPECT_TRUE(journal.Logged("Weather station server failed: org.freedesktop.DBus.Error.NoReply: GetHumidity got no reply"));
    EXPECT_TRUE(Boxes().empty()) << "a run is not held up by a box";

    // One call attaches, connects and starts: creations goes from 1 to 2, and the new fake, unlike
    // the one Attached() marked as initialized, needs Initialize.
    EXPECT_TRUE(station.StartDataCollection(20));
    EXPECT_EQ(factory.creations, 2);
    EXPECT_EQ(factory.weather->collectionSeconds, 20);
    EXPECT_EQ(factory.weather->Count("Initialize"), 1) << "connected again";
    EXPECT_TRUE(station.IsConnected());
}

TEST_F(WeatherStationTest, FailuresOfTheStartAndTheReadyQuestionAreReported)
{
    Attached();
    factory.weather->failOn = "StartDataCollection";
    EXPECT_FALSE(station.StartDataCollection(10)) << "the caller reports it with status 4";
    EXPECT_FALSE(station.IsAttached());

    // The failed start has detached the station, so this start must attach first and fails there,
    // with a log entry and no box.
    factory.available = false;
    EXPECT_FALSE(station.StartDataCollection(10)) << "the server is still away";
    EXPECT_TRUE(journal.LoggedStart("Attaching to the weather station server failed."));
    EXPECT_TRUE(Boxes().empty());

    factory.available = true;
    ASSERT_TRUE(station.StartDataCollection(10));
    // factory.weather is by now the fake made by the successful start above, so the failure must
    // be set again on it.
    factory.weather->failOn = "IsDataReady";
    EXPECT_FALSE(station.IsDataReady());
    EXPECT_EQ(station.GetDeviceStatus(), CWeatherStation::kStatusDeviceError);
    EXPECT_FALSE(station.IsAttached()) << "nothing to wait for";
}

TEST_F(WeatherStationTest, AServerAttachedForItsPageAfterAFailureIsStillConnectedAtTheNextUse)
{
    Attached();
    factory.weather->failOn = "GetIoStatus";
    station.UpdateIoStatus();
    ASSERT_FALSE(station.IsAttached());
    // Asking for the names attaches a second server but does not connect it. The start below must
    // notice that and call Initialize without making a third server; testing for attachment alone
    // would skip it.
    ASSERT_EQ(station.GetStationKindNames().size(), 2u) << "the configuration page attaches it";
    EXPECT_TRUE(station.StartDataCollection(10));
    EXPECT_EQ(factory.weather->Count("Initialize"), 1);
    EXPECT_EQ(factory.creations, 2);
}

TEST_F(WeatherStationTest, AttachingTwiceKeepsTheServer)
{
    ASSERT_TRUE(station.AttachServer());
    ASSERT_TRUE(station.AttachServer());
    EXPECT_EQ(factory.creations, 1);
}

} // namespace
