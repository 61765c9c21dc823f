/*
 * Checks an interferogram object from its point counts through reading and writing frames,
 * recentring and centre-burst figures to the weather and setup values it carries. Files are
 * written into a sandbox folder and read back, with the source header read before a frame because
 * it gives the sample type and point count. The object shows nothing to the user itself: messages
 * wait in a report, which the tests either show through the sandbox's recorder or inspect
 * directly. Weather tests replace the clock and the station so that dates and readings are fixed.
 */
#include "core/interferogram/co_add.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram.h"
#include "core/util/raw_data.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "tests/core/interferogram/interferogram_test_support.h"
#include "tests/support/calendar_seconds.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace {

// An IDA file of interferogram frames with samples of the given integer type.
std::string WriteIdaFile(const std::string& path, int type, int n, int frames,
                         const std::function<int32_t(int, int)>& value)
{
    // The writer supplies the source header and the scan headers, while the samples are packed by
    // hand below, so the file can hold integer types. The checks here are EXPECT and not ASSERT
    // because ASSERT returns without a value, which a function returning a string does not allow.
    CInterferogram writer;
    auto& p = writer.GetSourceParameters();
    p.Axis().SetFrequencyAxis(1.0, n, 0.0, 1);
    p.Acquisition().Instrument().SetIntegerType(static_cast<int16_t>(type));
    CFile file;
    EXPECT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(writer.WriteSourceHeader(file, path));
    // Bytes per sample: type 0 takes one, type 1 two, and the remaining types four.
    const int w = type == 0 ? 1 : type == 1 ? 2 : 4;
    for (int f = 1; f <= frames; ++f) {
        writer.GetScanHeader().SetScanNumber(static_cast<uint16_t>(f));
        EXPECT_TRUE(writer.GetScanHeader().Write(file, CShownReport()));
        std::vector<uint8_t> bytes(static_cast<size_t>(n) * w);
        for (int i = 0; i < n; ++i) {
            // Going through uint32_t keeps the two's complement pattern, so the low bytes are
            // right for negative values too: -1 becomes 0xFF in one byte and 0xFF 0xFF in two. The
            // inner loop stores the lowest byte first.
            const uint32_t v = static_cast<uint32_t>(value(f, i));
            for (int b = 0; b < w; ++b) bytes[static_cast<size_t>(i) * w + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    file.Close();
    return path;
}

}  // namespace

namespace {
// Stamps as the live collection does, showing what the interferogram reports.
void StampWeather(CInterferogram& ifg, IWeatherReadings& station, IInterferogramEnvironment& environment)
{
    // A new report for each stamping, so a message from an earlier call is not shown a second
    // time.
    CUserReport report;
    ifg.StampWeatherData(&station, environment, report);
    ShowUserReport(report);
}
} // namespace

TEST(Interferogram, ConstructionAndAlignmentMode)
{
    CTestSandbox sandbox;
    CInterferogram ifg;
    EXPECT_EQ(ifg.GetDataKind(), 1);
    EXPECT_EQ(ifg.GetCollectionBuffer().GetCount(), 32767u);
    EXPECT_EQ(ifg.GetAlignmentZpdIndex(), 256);
    ifg.GetSourceParameters().Axis().SetResolution(1.0);
    EXPECT_EQ(ifg.GetSourceParameters().Axis().GetPointCount(), 16384);
    EXPECT_TRUE(ifg.HasExpectedPointCount());
    // A raw scan is longer than the interferogram by 4096 points: 16384 + 4096 = 20480.
    EXPECT_EQ(ifg.GetRawScanPointCount(), 16384 + 4096);
    ifg.SetAlignmentMode(true);
    // Alignment mode takes the extra points into the axis itself, so the raw count below stays
    // 20480 and is not enlarged again. The count then no longer matches the resolution, and
    // leaving the mode must bring 16384 back.
    EXPECT_EQ(ifg.GetSourceParameters().Axis().GetPointCount(), 20480);
    EXPECT_EQ(ifg.GetRawScanPointCount(), 20480);
    EXPECT_FALSE(ifg.HasExpectedPointCount());
    ifg.SetAlignmentMode(false);
    EXPECT_EQ(ifg.GetSourceParameters().Axis().GetPointCount(), 16384);
}

// Frame 2 of 16-bit samples starts at 512 + 64 + 32768; of 4-byte samples at 512 + 64 + 65536;
// byte samples keep their sign.
TEST(Interferogram, ReadsFramesOfEverySampleType)
{
    CTestSandbox sandbox;
    struct Case {
        int type, n;
    };
    for (const auto& c : {Case{0, 1024}, Case{1, 16384}, Case{2, 16384}}) {
        const std::string path = sandbox.Path("frames" + std::to_string(c.type) + ".dat");
        // The values differ by frame, so a read from the wrong offset is noticed. For the wider
        // types frame 2 runs from 2000 down to 2000 - 16383 = -14383, which still fits 16 bits and
        // covers both signs.
        auto value = [&](int frame, int i) { return c.type == 0 ? (i % 2 ? -1 : frame) : frame * 1000 - i; };
        WriteIdaFile(path, c.type, c.n, 3, value);
        CInterferogram reader;
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        ASSERT_TRUE(reader.ReadSourceHeader(file, path));
        ASSERT_TRUE(reader.ReadFrame(file, path, 2)) << c.type;
        const int w = c.type == 0 ? 1 : c.type == 1 ? 2 : 4;
        // After frame 2 the file stands just behind its last sample. For 16-bit samples that is
        // 512 + 2 * (64 + 32768) = 66176, so a header or sample width read wrongly shows here even
        // if the values happen to agree.
        EXPECT_EQ(file.GetPosition(), 512u + 2u * (64u + static_cast<uint64_t>(c.n) * w));
        EXPECT_EQ(reader.GetScanHeader().GetScanNumber(), 2);
        // The first samples and the last one: a wrong width shows at once, a short read at the
        // end.
        for (int i : {0, 1, 7, c.n - 1})
            EXPECT_EQ(reader.GetCollectionBuffer()[i], static_cast<float>(value(2, i))) << c.type << " at " << i;
        EXPECT_TRUE(reader.IsComputed());
        EXPECT_TRUE(reader.IsValid());
    }
}

TEST(Interferogram, FloatFramesRoundTrip)
{
    CTestSandbox sandbox;
    const std::string path = sandbox.Path("floats.dat");
    CInterferogram writer;
    writer.GetSourceParameters().Axis().SetFrequencyAxis(2.0, 8192, 0.0, 1);
    writer.GetSourceParameters().Acquisition().Instrument().SetFullScaleVoltage(10.0f);
    // The background stays between -0.02 and 0.076, so the 3.5 set at sample 300 is the clear peak
    // that the ZPD search must find on reading.
    for (int i = 0; i < 8192; ++i) writer.GetCollectionBuffer()[i] = 0.001f * (i % 97) - 0.02f;
    writer.GetCollectionBuffer()[300] = 3.5f;
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(writer.WriteSourceHeader(file, path));
        ASSERT_TRUE(writer.WriteFrame(file, path));
        // The same frame twice, so that reading frame 2 has to step over a whole float frame
        // first.
        ASSERT_TRUE(writer.WriteFrame(file, path));
        file.Close();
    }
    CInterferogram reader;
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    ASSERT_TRUE(reader.ReadSourceHeader(file, path));
    // No integer type was set on the writer; the file comes back as type 3, the float samples that
    // WriteFrame stores.
    EXPECT_EQ(reader.GetSourceParameters().Acquisition().Instrument().GetIntegerType(), 3);
    ASSERT_TRUE(reader.ReadFrame(file, path, 2));
    // Exact equality is right here, since the floats are stored without scaling or rounding. The
    // step of 101 does not divide evenly into the pattern of 97, so the samples compared have
    // different values.
    for (int i = 0; i < 8192; i += 101) EXPECT_EQ(reader.GetCollectionBuffer()[i], writer.GetCollectionBuffer()[i]);
    EXPECT_EQ(reader.GetScanHeader().GetZpdPosition(), 300) << "the ZPD figures follow the samples";

    // The name alone asks for another format here, as the open file is still floats.dat. The
    // refusal comes back as false, with the message in the writer's own report.
    EXPECT_FALSE(ShowUserReportAndPass(writer.WriteFrame(file, sandbox.Path("x.spc")), writer.GetReport()));
    EXPECT_EQ(sandbox.recorder.BoxTexts().back(), "Writing of formats other than IDA is not supported.");
}

// A point count above the collection buffer (from a damaged or foreign file) is refused before
// any sample is read.
TEST(Interferogram, RefusesFramesLargerThanTheBuffer)
{
    CTestSandbox sandbox;
    const std::string path = WriteIdaFile(sandbox.Path("big.dat"), 1, 1024, 1, [](int, int) { return 1; });
    CInterferogram reader;
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    ASSERT_TRUE(reader.ReadSourceHeader(file, path));
    // The header on disk gives 1024 points; raising the count after reading it stands for a bad
    // header. 40000 is above the 32767 samples of the collection buffer, so the read must fail and
    // leave the object not computed.
    reader.GetSourceParameters().Axis().SetFrequencyAxis(1.0, 40000, 0.0, 1);
    EXPECT_FALSE(ShowUserReportAndPass(reader.ReadFrame(file, path, 1), reader.GetReport()));
    EXPECT_FALSE(reader.IsComputed());
    ASSERT_FALSE(sandbox.recorder.BoxTexts().empty());
    EXPECT_NE(sandbox.recorder.BoxTexts().back().find("do not fit the interferogram buffer"), std::string::npos);
}

TEST(Interferogram, RecentringCopyPlacesTheLargestMagnitudeAtTheAlignmentIndex)
{
    CTestSandbox sandbox;
    CInterferogram other;
    other.GetSourceParameters().Axis().SetFrequencyAxis(1.0, 32767, 0.0, 1);
    for (int i = 0; i < 32767; ++i) other.GetCollectionBuffer()[i] = 0.001f * (i % 13);
    // The peak is negative, so a search by signed value would miss it and choose one of the small
    // positive samples.
    other.GetCollectionBuffer()[2300] = -5.0f;
    CInterferogram copy(other, true);
    EXPECT_EQ(copy.GetSourceParameters().Axis().GetPointCount(), 16384);
    EXPECT_EQ(copy.GetCollectionBuffer()[256], -5.0f);
    // The copy starts at 2300 - 256 = 2044, which puts the peak at index 256. It also shortens the
    // axis from 32767 points to 16384.
    EXPECT_EQ(copy.GetCollectionBuffer()[0], other.GetCollectionBuffer()[2044]);

    // Without recentring the point count and the sample positions are taken over as they are.
    CInterferogram plain(other, false);
    EXPECT_EQ(plain.GetSourceParameters().Axis().GetPointCount(), 32767);
    EXPECT_EQ(plain.GetCollectionBuffer()[2300], -5.0f);

    // Fewer samples than the new count: the start would fall before the buffer; it stays at 0.
    CInterferogram shorter;
    shorter.GetSourceParameters().Axis().SetFrequencyAxis(1.0, 8000, 0.0, 1);
    shorter.GetCollectionBuffer()[1000] = 4.0f;
    // Centring alone would start at 1000 - 256 = 744, but 8000 samples cannot fill 16384 from
    // there. The peak therefore keeps its index 1000.
    CInterferogram fromShorter(shorter, true);
    EXPECT_EQ(fromShorter.GetCollectionBuffer()[1000], 4.0f);
}

TEST(Interferogram, ZpdInformation)
{
    CTestSandbox sandbox;
    CInterferogram ifg;
    ifg.GetSourceParameters().Axis().SetFrequencyAxis(2.0, 8192, 0.0, 1);
    ifg.GetSourceParameters().Acquisition().Instrument().SetFullScaleVoltage(10.0f);
    ifg.GetCollectionBuffer()[256] = 2.0f;
    ifg.GetCollectionBuffer()[250] = -1.0f;
    ifg.GetCollectionBuffer()[200] = -1.5f;  // outside the 20-sample span
    ifg.UpdateZpdInformation(0);
    EXPECT_EQ(ifg.GetScanHeader().GetZpdPosition(), 256);
    // Stored in units of 1/512: 2.0 - (-1.0) = 3.0 gives 3 * 512 = 1536. Had the -1.5 at sample
    // 200 been counted, it would be 3.5 * 512 = 1792.
    EXPECT_EQ(ifg.GetScanHeader().GetZpdPeakToPeakRaw(), 1536);
    EXPECT_EQ(ifg.GetScanHeader().GetZpdPercentFullScaleRaw(), 40 * 512);
}

namespace {
// A weather station with fixed readings. The date is month and day as one number (1231 is 31
// December) and the time is hour and minute (2359), with the seconds given apart; there is no
// year, so the stamping has to work it out. The public fields let a test change the moment of the
// reading or make the station unready.
class CStation : public IWeatherReadings {
public:
    bool IsDataReady() override { return ready; }
    float GetReadingDate() override { return date; }
    float GetReadingTime() override { return time; }
    float GetReadingSeconds() override { return 40.0f; }
    float GetTemperature() override { return 68.0f; }
    float GetHumidity() override { return 50.0f; }
    float GetWindSpeed() override { return 3.0f; }
    float GetWindDirection() override { return 359.9f; }
    float GetWindDirectionStdDev() override { return 10.0f; }
    float GetPressure() override { return 1013.25f; }
    float GetAuxiliaryValue() override { return 2.5f; }
    bool ready = true;
    float date = 1231, time = 2359;
};
}  // namespace

// A reading from the last minute of the year, collected just after midnight, keeps its year.
TEST(Interferogram, WeatherStampingAcrossNewYear)
{
    CTestSandbox sandbox;
    CTestInterferogramEnvironment environment(sandbox.Dir() + "/");
    // Thirty seconds into 2027, while the station still reports 31 December 23:59:40. With the
    // current year that reading would lie almost a year ahead, so it has to be dated 2026.
    environment.now = LocalSeconds(2027, 1, 1, 0, 0, 30);
    CInterferogram ifg;
    ifg.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(0);
    CStation station;
    StampWeather(ifg, station, environment);
    const CScanHdr& h = ifg.GetScanHeader();
    EXPECT_EQ(h.GetWeatherValid(), 1);
    EXPECT_EQ(h.GetWeatherTime(), static_cast<int32_t>(LocalSeconds(2026, 12, 31, 23, 59, 40)));
    EXPECT_EQ(h.GetScanTime(), static_cast<int32_t>(environment.now));
    EXPECT_EQ(h.GetTimeText(), "00:00:30");
    EXPECT_EQ(ifg.GetSourceParameters().Acquisition().GetStopTime(), "00:00:30");
    // The station gives 68 degrees Fahrenheit; the header holds Celsius in units of 1/512, (68 -
    // 32) * 5 / 9 = 20.
    EXPECT_EQ(h.GetTemperatureRaw(), 20 * 512);
    EXPECT_EQ(h.GetHumidityRaw(), 25600);
    EXPECT_EQ(h.GetWindSpeedRaw(), 1536);
    // Each field has its own scale. Directions are multiplied by 128 and lose the fraction, 359.9
    // * 128 = 46067.2; pressure is multiplied by 32, 1013.25 * 32 = 32424; the auxiliary value by
    // 8, 2.5 * 8 = 20.
    EXPECT_EQ(h.GetWindDirectionRaw(), 46067);
    EXPECT_EQ(h.GetWindDirectionStdDevRaw(), 1280);
    EXPECT_EQ(h.GetPressureRaw(), 32424);
    EXPECT_EQ(h.GetAuxiliaryValueRaw(), 20);

    // The same day's reading keeps the current year.
    station.date = 101;
    station.time = 0;
    StampWeather(ifg, station, environment);
    EXPECT_EQ(ifg.GetScanHeader().GetWeatherTime(), static_cast<int32_t>(LocalSeconds(2027, 1, 1, 0, 0, 40)));
}

TEST(Interferogram, WeatherStampingWithManualWeatherOrNoData)
{
    CTestSandbox sandbox;
    CTestInterferogramEnvironment environment(sandbox.Dir() + "/");
    environment.now = LocalSeconds(2026, 6, 1, 12, 0, 0);
    CInterferogram ifg;
    CStation station;
    ifg.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(1);
    // 7 is neither of the values that stamping gives this flag in these tests (0 and 1), so
    // finding it afterwards proves that the flag was not written, although the station was ready.
    ifg.GetScanHeader().SetWeatherValid(7);
    StampWeather(ifg, station, environment);
    EXPECT_EQ(ifg.GetScanHeader().GetWeatherValid(), 7) << "manual weather changes only the times";
    EXPECT_EQ(ifg.GetScanHeader().GetScanTime(), static_cast<int32_t>(environment.now));
    EXPECT_EQ(ifg.GetOwnTime(), environment.now);

    ifg.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(0);
    station.ready = false;
    StampWeather(ifg, station, environment);
    // Without manual weather an unready station clears the flag, so old weather values are not
    // taken for current ones, and the user is told on the status line.
    EXPECT_EQ(ifg.GetScanHeader().GetWeatherValid(), 0);
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Weather data not available");
}

TEST(Interferogram, FtirAndSiteSetupAreHeldAsData)
{
    CTestSandbox sandbox;
    CInterferogram ifg;
    CFtirSetup setup;
    setup.coadditionCount = 16;
    setup.resolutionClass = 1;
    setup.laserWaveNumber = 15798.0;
    setup.stopAfterCount = true;
    setup.framesToCollect = 12;
    setup.automaticGain = true;
    setup.gain = 8;
    setup.memo = std::string(70, 'm');
    ifg.ApplyFtirSetup(setup);
    EXPECT_TRUE(ifg.IsFtirSetupApplied());
    EXPECT_EQ(ifg.GetSourceParameters().Acquisition().Instrument().GetCoadditionCount(), 16);
    // The resolution follows from the laser wave number: for class 1 it is 15798 / 16384, about
    // 0.964, and the point count is 16384.
    EXPECT_DOUBLE_EQ(ifg.GetSourceParameters().Axis().GetResolution(), 15798.0 / 16384.0);
    EXPECT_EQ(ifg.GetSourceParameters().Axis().GetPointCount(), 16384);
    EXPECT_EQ(ifg.GetGain(), 1) << "automatic gain reports gain 1";
    EXPECT_EQ(ifg.GetFramesToCollect(), 12);
    EXPECT_EQ(ifg.GetSourceParameters().Acquisition().GetMemoLine1(), std::string(64, 'm'));
    // The same object takes a second setup: alignment mode adds the 4096 points to the axis, and
    // with automatic gain off the gain of 8 counts.
    setup.alignmentMode = true;
    setup.automaticGain = false;
    ifg.ApplyFtirSetup(setup);
    EXPECT_EQ(ifg.GetSourceParameters().Axis().GetPointCount(), 16384 + 4096);
    EXPECT_EQ(ifg.GetGain(), 8);

    CSiteParameters site;
    site.town = "Ferrand";
    // The sense is reversed in the stored parameters: no weather from the station means that the
    // manual weather flag is 1, and the humidity given here is used.
    site.weatherFromStation = false;
    site.humidity = 40;
    site.usePositioner = true;
    site.destinationAzimuth = 12.5f;
    site.sensorDirection = 90;
    ifg.SetSiteParameters(site);
    EXPECT_TRUE(ifg.AreSiteParametersSet());
    EXPECT_EQ(ifg.GetSourceParameters().Acquisition().Weather().GetUseManualWeather(), 1);
    EXPECT_EQ(ifg.GetSourceParameters().Acquisition().Weather().GetHumidity(), 40);
    EXPECT_EQ(ifg.GetSourceParameters().Acquisition().Instrument().GetDestinationAzimuth(), 12.5f);
    EXPECT_EQ(ifg.GetSourceParameters().Acquisition().Weather().GetSensorDirection(), 0) << "with the positioner the sensor direction is not taken";
}

// The interferogram, the co-adder and the resolution show nothing themselves: what the user must
// be told waits in the report, of the kind (box or logged status line) the caller will show.
TEST(Interferogram, ComputationsLeaveTheirMessagesInTheReport)
{
    // One situation that must leave exactly one message. The run function gets the report to fill;
    // the remaining fields are what the message must hold, with the icon compared for boxes alone.
    struct Case {
        const char* what;
        std::function<void(CUserReport&, IInterferogramEnvironment&)> run;
        CUserMessage::EKind kind;
        std::string text;
        bool log;
        MessageIcon icon;
    };
    const Case cases[] = {
        {"weather not ready",
         [](CUserReport& report, IInterferogramEnvironment& environment) {
             CInterferogram ifg;
             ifg.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(0);
             CStation station;
             station.ready = false;
             // Called directly and not through the StampWeather helper, which would show the
             // report and break the check that nothing was shown.
             ifg.StampWeatherData(&station, environment, report);
         },
         CUserMessage::kStatusLine, "Weather data not available", true, MessageIcon::None},
        {"a frame the buffers cannot hold",
         [](CUserReport& report, IInterferogramEnvironment& environment) {
             CInterferogram ifg;
             // The axis is given 0 points although 16 samples are passed in; the message names the
             // 0, so it is the axis count that is refused.
             ifg.GetSourceParameters().Axis().SetFrequencyAxis(1.0, 0, 0.0, 1);
             std::vector<int32_t> samples(16, 1);
             ifg.AddRawScan(CRawData(16, samples.data()), CCalibrationBlock{}, environment, report);
         },
         CUserMessage::kStatusLine, "Scan discarded, a frame of 0 points does not fit the collection buffers", true,
         MessageIcon::None},
        {"rounding a resolution of zero",
         [](CUserReport& report, IInterferogramEnvironment&) { CFtirResolution().SetRoundedResolution(2, report); },
         CUserMessage::kBox,
         "Cannot set the resolution of a CFtirResolution object to a rounded resolution when the exact resolution of "
         "the object is zero.",
         false, MessageIcon::Exclamation},
        {"co-adding nothing",
         [](CUserReport& report, IInterferogramEnvironment&) {
             CCoAdd coAdd;
             coAdd.SetIntfgmSize(512);
             EXPECT_THROW(coAdd.PerformCoAdd(), CCoAddError);
             // The co-adder keeps a report of its own, which outlives the exception. Its message
             // is moved into the case's report so that the checks below are the same for each
             // case.
             report.Append(coAdd.GetReport());
         },
         CUserMessage::kBox, "CCoAdd::PerformCoAdd() : No Interferograms CoAdded!", false, MessageIcon::Error},
    };
    for (const Case& c : cases) {
        // A new sandbox for each case, so the recorder starts empty and one case cannot hide what
        // another has shown. It comes before the environment, which needs its folder.
        CTestSandbox sandbox;
        CTestInterferogramEnvironment environment(sandbox.Dir() + "/");
        CUserReport report;
        c.run(report, environment);
        EXPECT_TRUE(sandbox.recorder.events.empty()) << c.what;
        // This has to stop the test on failure, because the next line takes the first message by
        // index.
        ASSERT_EQ(report.Messages().size(), 1u) << c.what;
        const CUserMessage& message = report.Messages()[0];
        EXPECT_EQ(message.kind, c.kind) << c.what;
        EXPECT_EQ(message.text, c.text) << c.what;
        EXPECT_EQ(message.log, c.log) << c.what;
        if (c.kind == CUserMessage::kBox) {
            EXPECT_EQ(message.icon, c.icon) << c.what;
        }
    }
}
