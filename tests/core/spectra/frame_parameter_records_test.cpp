// The frame-dependent (64 bytes) and frame-independent (1006 bytes) records of results files.

#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/util/file.h"
#include "spectra_fixtures.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

// Pins the record's 64 bytes one by one, so a field that moves, changes its width or turns its
// byte order round fails here even if reading and writing change together. A round trip alone, as
// in the next test, would still pass in that case.
TEST(FrameDependentRecord, LayoutPinnedByLiteralBytes)
{
    // The larger integers are made of differing bytes so that their order shows: 0x0102 has to be
    // stored as 02 01 and 0x11223344 as 44 33 22 11, low byte first. Floats follow the same order:
    // 2.5 is 0x40200000 and becomes 00 00 20 40.
    const CFrameDependentParametersResultsRecord r(0x0102, 0x0304, 5, 6, 7, 0x11223344u, 1, 2.5f, 0x55667788u, 25.0f,
                                                   50.0f, 1.0f, 359.9f, 0.5f, 1013.25f, 1.5f, 0.001f);
    // The fields fill 52 bytes and the twelve zeros at the end bring the record to 64. The last
    // two values are stored as 16-bit counts of 1/512: 1.5 * 512 = 768 = 0x0300, and 0.001 * 512 =
    // 0.512 has to come out as 1, where cutting off the fraction would give 0.
    const std::vector<uint8_t> expected = {
        0x02, 0x01, 0x04, 0x03, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, // counters
        0x44, 0x33, 0x22, 0x11, 0x01, 0x00,                         // scan time, weather valid
        0x00, 0x00, 0x20, 0x40,                                     // 2.5
        0x88, 0x77, 0x66, 0x55,                                     // weather time
        0x00, 0x00, 0xC8, 0x41, 0x00, 0x00, 0x48, 0x42,             // 25, 50
        0x00, 0x00, 0x80, 0x3F, 0x33, 0xF3, 0xB3, 0x43,             // 1, 359.9
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x50, 0x7D, 0x44,             // 0.5, 1013.25
        0x00, 0x03, 0x01, 0x00,                                     // 1.5 V -> 768; 0.001 % -> 1
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The whole record is compared, the zero tail included, so a stray value in the unused bytes
    // fails as well.
    EXPECT_EQ(std::vector<uint8_t>(r.Bytes(), r.Bytes() + 64), expected);
    // The raw getter hands back the stored count and not volts, so the caller divides by 512: 768
    // / 512 = 1.5.
    EXPECT_FLOAT_EQ(r.GetZpdPeakToPeakRaw() / 512.0f, 1.5f);
}

// Takes one record through a file and then into a scan header, which checks both the stored bytes
// and the scaling the header applies to them. The last step uses the still open read-only file to
// make a write fail.
TEST(FrameDependentRecord, WrittenAndReadBackIntoAScanHeader)
{
    // The sandbox supplies the path for the file and the recorder that the status check at the end
    // reads.
    CTestSandbox box;
    const std::string path = box.Path("r.bin");
    // A temperature below zero, a wind direction close to the full circle and a percentage whose
    // count passes 32767 are chosen because a wrong sign, wrap or width would change them.
    CFrameDependentParametersResultsRecord r(4, 100, 2, 16, 0, 1700000000u, 1, 0.0f, 1700000001u, -12.3f, 45.0f, 3.0f,
                                             359.9f, 10.0f, 1000.0f, 2.0f, 80.0f);
    {
        // This inner scope ends the writing file object before the same path is measured and
        // opened for reading below.
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(r.Write(f, CShownReport()));
        f.Close();
    }
    // The file holds the bare record: 64 bytes, with nothing before or after it.
    ASSERT_EQ(ReadBytes(path).size(), 64u);
    CFrameDependentParametersResultsRecord back;
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    ASSERT_TRUE(back.Read(f, CShownReport()));
    // Comparing bytes instead of getters also covers the fields that the scan header checks below
    // do not look at.
    EXPECT_EQ(std::vector<uint8_t>(back.Bytes(), back.Bytes() + 64), std::vector<uint8_t>(r.Bytes(), r.Bytes() + 64));
    CScanHdr h;
    h.SetFromFrameParameters(back);
    EXPECT_NEAR(h.GetWindDirectionDegrees(), 359.9f, 0.01f);
    // The header counts temperature in steps of 1/512 degree and drops the fraction towards zero:
    // -12.3 * 512 = -6297.6 becomes -6297. Rounding to the nearest count would give -6298 and fail
    // here.
    EXPECT_EQ(h.GetTemperatureRaw(), -6297);
    // 80 * 512 = 40960 is more than a signed 16-bit number can hold, so this fails if the stored
    // word is taken as signed on its way into the header.
    EXPECT_EQ(h.GetZpdPercentFullScaleRaw(), 80 * 512);

    // A write to a file opened for reading fails with the logged status message.
    EXPECT_FALSE(r.Write(f, CShownReport()));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the message begins with the given text. The rest of the message, after the comma, is left
    // open.
    EXPECT_EQ(box.recorder.LastStatus().rfind("Error writing frame dependent parameters results record, ", 0), 0u);
}

namespace {
// Every field of the source parameters set to a value of its own, texts at or past their width.
CProcessingSourceParameters EveryRecordFieldSet()
{
    // These values and the literal hex in the next test belong together: changing one here means
    // changing the matching bytes there. The read-back test uses the same parameters, but compares
    // them with themselves and needs no literal.
    CProcessingSourceParameters p;
    p.Acquisition().SetDataKind(kKindAbsorbance);
    // With 4000 points from 600 at a resolution of 0.5, the points lie 0.25 apart and the last
    // wavenumber becomes 600 + 0.25 * 3999 = 1599.75, which is the value in the expected bytes.
    p.Axis().SetFrequencyAxis(0.5, 4000, 600.0, kKindAbsorbance);
    // Has to come after SetFrequencyAxis, which sets a maximum of its own and would overwrite this
    // one.
    p.Axis().SetMaximumWavenumber(7899.5);
    p.Acquisition().SetFilePath("/data/site/run-0042.dat");
    p.Acquisition().Site().SetRoundTripPathLength(351);
    p.Acquisition().Weather().SetUseManualWeather(1);
    p.Acquisition().CalibrationGas().SetCalibrationGasDefined(1);
    p.Acquisition().CalibrationGas().SetCalibrationGasConcentration(12.5f);
    p.Acquisition().CalibrationGas().SetGasCellPathLength(0.25f);
    p.Acquisition().CalibrationGas().SetCalibrationGasUnits(2);
    p.Acquisition().Instrument().SetUsePositioner(1);
    p.Acquisition().Instrument().SetDestinationAzimuth(271.5f);
    p.Acquisition().Instrument().SetDestinationElevation(-3.25f);
    p.Acquisition().Instrument().SetUseLiquidNitrogenController(1);
    // Exactly 32 characters, the full width of the field, so the record holds no terminating zero
    // after it and the zone name follows at once.
    p.Acquisition().CalibrationGas().SetCalibrationGasName("Ammonia in nitrogen, cylinder 7!");
    // One of the texts longer than its field: ten bytes hold nine characters and a zero, so
    // "2026-12-13x" is stored as "2026-12-1".
    p.Acquisition().SetDate("2026-12-13x");
    p.Acquisition().SetStartTime("17:01:02");
    p.Acquisition().SetStopTime("18:03:04");
    p.Acquisition().Site().SetOperator("operator");
    p.Acquisition().Site().SetLocation("North fence line 4");
    // Seventeen characters for a 17-byte field that keeps its last byte for the zero, so the
    // stored town is "Longtown upon Se".
    p.Acquisition().Site().SetTown("Longtown upon Sea");
    p.Acquisition().Site().SetStateOrProvince("NSW");
    p.Acquisition().Site().SetCountry("AUS");
    p.Acquisition().Site().SetRetroLocationName("Retro on the water tower");
    // The record does not carry this number: the two bytes after the stop time are written as 0.
    // The 77 is there to show that it is left out.
    p.Acquisition().SetStopScan(77);
    p.Acquisition().Instrument().SetCollectMode(2);
    p.Acquisition().Instrument().SetIntegerType(4);
    p.Acquisition().Instrument().SetScanSpeed(1.25);
    p.Acquisition().Instrument().SetMirrorVelocity(0.316);
    p.Acquisition().Instrument().SetSampleFrequency(10000.0);
    // Above 0x7FFF on purpose: read as a signed 16-bit word it would turn negative.
    p.Acquisition().Instrument().SetZeroCrossing(0xBEEF);
    p.Acquisition().Instrument().SetCoadditionCount(16);
    // Negative in a four-byte field, so all four bytes matter: -60 is stored as c4 ff ff ff.
    p.Acquisition().Instrument().SetDataInterval(-60);
    p.Acquisition().Instrument().SetFtirMode(3);
    p.Acquisition().Weather().SetAmbientTemperature(295);
    p.Acquisition().Weather().SetBarometricPressure(29.92);
    p.Acquisition().Weather().SetHumidity(-45);
    p.Acquisition().Weather().SetWindSpeed(12);
    p.Acquisition().Weather().SetWindDirection(359);
    p.Acquisition().Weather().SetSensorDirection(90);
    p.Acquisition().Weather().SetPrecipitation(1);
    p.Acquisition().Instrument().SetFullScaleCount(32767);
    p.Acquisition().Instrument().SetFullScaleVoltage(10.0f);
    p.Acquisition().SetMemoLine1("first memo line");
    p.Acquisition().SetMemoLine4("fourth memo line");
    // Longer than the 32 bytes of its field: "Australian Eastern Standard Time" fills them exactly
    // and " plus" is dropped.
    p.Acquisition().TimeZone().SetTimeZoneName("Australian Eastern Standard Time plus");
    std::array<uint8_t, 64> zone{};
    // Gives the 64 bytes the values 0xC0 to 0xFF, each different from the others, so a record that
    // is shifted, cut short or copied twice cannot match.
    for (size_t i = 0; i < zone.size(); ++i) zone[i] = static_cast<uint8_t>(0xC0 + i);
    p.Acquisition().TimeZone().SetOriginalTimeZoneRecord(zone);
    return p;
}
} // namespace

// Bytes written by the record's earlier hand-written code for the same parameters.
TEST(FrameIndependentRecord, EveryFieldWrittenAsBefore)
{
    // Only the finished bytes are compared, so this test covers the way from parameters to record.
    // The way back has its own tests below.
    const CFrameIndependentParametersResultsRecord r(EveryRecordFieldSet());
    const std::string expected =
        "03002f646174612f736974652f72756e2d303034322e6461740000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000000000a00f000000000000e03f0000000000c082400000000000ff9840"
        "5f0101000100000048410000803e0200010000c08743000050c0323032362d31322d310031373a30313a303200003138"
        "3a30333a3034000000006f70657261746f7200004e6f7274682066656e6365206c696e65203400004c6f6e67746f776e"
        "2075706f6e205365004e530041555300526574726f206f6e20746865207761746572200002000400000000000000f43f"
        "d34d62105839d43f000000000088c3400000000080dbbe40efbe1000c4ffffff03002701ec51b81e85eb3d40d3ff0c00"
        "67015a000100ff7f0000000020416669727374206d656d6f206c696e6500000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000c0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1"
        "d2d3d4d5d6d7d8d9dadbdcdddedfe0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff416d"
        "6d6f6e696120696e206e6974726f67656e2c2063796c696e6465722037214175737472616c69616e204561737465726e"
        "205374616e646172642054696d65666f75727468206d656d6f206c696e65000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000010000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
    // Two hex digits stand for each byte, so the 1006 bytes make 2012 digits. The comparison runs
    // to the end of the record, through the zeros behind the last field.
    EXPECT_EQ(Hex(r.Bytes(), CFrameIndependentParametersResultsRecord::kSize), expected);
}

namespace {
using Parameters = CProcessingSourceParameters;
using Shown = std::function<std::string(const Parameters&)>;

// Turns a value of any printable type into text, so that one table can hold integers, floats and
// doubles side by side.
template <typename T>
std::string Show(const T& value)
{
    // Seventeen significant digits are enough to tell any two different doubles apart. With the
    // stream's usual six, 1599.75 and 1599.751 would both read 1599.75 and a small loss would go
    // unseen.
    std::ostringstream text;
    text << std::setprecision(17) << value;
    return text.str();
}

// For 64-byte blocks this overload is chosen over the template, which could not stream an array.
// Hex also keeps what lies behind a zero byte, which printing the block as text would lose.
std::string Show(const std::array<uint8_t, 64>& bytes) { return Hex(bytes.data(), bytes.size()); }

// One row of the comparison table. The function reads its value from whichever parameters it is
// given, so the same row can be applied to the written and to the read set.
struct CarriedValue {
    // Only shown when a comparison fails, to say which value differed.
    const char* name;
    Shown shown;
};

// Every value of the parameters the record carries, except the stop scan (written as 0).
const std::vector<CarriedValue>& CarriedValues()
{
    // Built on the first call and kept until the program ends, which is why a reference can be
    // returned. A field added to the record needs a row here, or the read-back test will not
    // notice when it is lost.
    static const std::vector<CarriedValue> values = {
        {"data kind", [](const Parameters& p) { return Show(p.Acquisition().GetDataKind()); }},
        {"path", [](const Parameters& p) { return p.Acquisition().GetFilePath(); }},
        {"point count", [](const Parameters& p) { return Show(p.Axis().GetPointCount()); }},
        {"resolution", [](const Parameters& p) { return Show(p.Axis().GetResolution()); }},
        {"first", [](const Parameters& p) { return Show(p.Axis().GetFirstWavenumber()); }},
        {"last", [](const Parameters& p) { return Show(p.Axis().GetLastWavenumber()); }},
        {"maximum", [](const Parameters& p) { return Show(p.Axis().GetMaximumWavenumber()); }},
        {"round trip", [](const Parameters& p) { return Show(p.Acquisition().Site().GetRoundTripPathLength()); }},
        {"manual weather", [](const Parameters& p) { return Show(p.Acquisition().Weather().GetUseManualWeather()); }},
        {"gas defined", [](const Parameters& p) { return Show(p.Acquisition().CalibrationGas().GetCalibrationGasDefined()); }},
        {"gas concentration", [](const Parameters& p) { return Show(p.Acquisition().CalibrationGas().GetCalibrationGasConcentration()); }},
        {"gas cell path", [](const Parameters& p) { return Show(p.Acquisition().CalibrationGas().GetGasCellPathLength()); }},
        {"gas units", [](const Parameters& p) { return Show(p.Acquisition().CalibrationGas().GetCalibrationGasUnits()); }},
        {"gas name", [](const Parameters& p) { return p.Acquisition().CalibrationGas().GetStoredCalibrationGasName(); }},
        {"positioner", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetUsePositioner()); }},
        {"azimuth", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetDestinationAzimuth()); }},
        {"elevation", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetDestinationElevation()); }},
        {"date", [](const Parameters& p) { return p.Acquisition().GetDate(); }},
        {"start", [](const Parameters& p) { return p.Acquisition().GetStartTime(); }},
        {"stop", [](const Parameters& p) { return p.Acquisition().GetStopTime(); }},
        {"operator", [](const Parameters& p) { return p.Acquisition().Site().GetOperator(); }},
        {"location", [](const Parameters& p) { return p.Acquisition().Site().GetLocation(); }},
        {"town", [](const Parameters& p) { return p.Acquisition().Site().GetTown(); }},
        {"state", [](const Parameters& p) { return p.Acquisition().Site().GetStateOrProvince(); }},
        {"country", [](const Parameters& p) { return p.Acquisition().Site().GetCountry(); }},
        {"retro", [](const Parameters& p) { return p.Acquisition().Site().GetRetroLocationName(); }},
        {"collect mode", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetCollectMode()); }},
        {"integer type", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetIntegerType()); }},
        {"scan speed", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetScanSpeed()); }},
        {"mirror velocity", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetMirrorVelocity()); }},
        {"sample frequency", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetSampleFrequency()); }},
        {"zero crossing", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetZeroCrossing()); }},
        {"coadditions", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetCoadditionCount()); }},
        {"data interval", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetDataInterval()); }},
        {"ftir mode", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetFtirMode()); }},
        {"full scale count", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetFullScaleCount()); }},
        {"full scale voltage", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetFullScaleVoltage()); }},
        {"nitrogen controller", [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetUseLiquidNitrogenController()); }},
        {"ambient temperature", [](const Parameters& p) { return Show(p.Acquisition().Weather().GetAmbientTemperature()); }},
        {"pressure", [](const Parameters& p) { return Show(p.Acquisition().Weather().GetBarometricPressure()); }},
        {"humidity", [](const Parameters& p) { return Show(p.Acquisition().Weather().GetHumidity()); }},
        {"wind speed", [](const Parameters& p) { return Show(p.Acquisition().Weather().GetWindSpeed()); }},
        {"wind direction", [](const Parameters& p) { return Show(p.Acquisition().Weather().GetWindDirection()); }},
        {"sensor direction", [](const Parameters& p) { return Show(p.Acquisition().Weather().GetSensorDirection()); }},
        {"precipitation", [](const Parameters& p) { return Show(p.Acquisition().Weather().GetPrecipitation()); }},
        {"memo line 1", [](const Parameters& p) { return Show(p.Acquisition().GetMemoLine1Bytes()); }},
        {"memo line 4", [](const Parameters& p) { return Show(p.Acquisition().GetMemoLine4Bytes()); }},
        {"zone record", [](const Parameters& p) { return Show(p.Acquisition().TimeZone().GetOriginalTimeZoneRecord()); }},
        {"zone name", [](const Parameters& p) { return p.Acquisition().TimeZone().GetTimeZoneName(); }},
    };
    return values;
}
} // namespace

// Sends the parameters through a record in memory and compares each listed value before and after.
// An error made alike in writing and reading cancels out here; the literal bytes above are what
// catch it.
TEST(FrameIndependentRecord, EveryFieldReadBackAsWritten)
{
    const Parameters written = EveryRecordFieldSet();
    Parameters read;
    // Gives the target a stop scan of its own before the read. Left at its starting value, a 0
    // afterwards would not prove that the read had set it.
    read.Acquisition().SetStopScan(5);
    read.TakeFromRecord(CFrameIndependentParametersResultsRecord(written));
    // Both sides go through the same function, so texts that the setters or getters shorten are
    // shortened alike and do not count as differences.
    for (const CarriedValue& v : CarriedValues()) EXPECT_EQ(v.shown(read), v.shown(written)) << v.name;
    EXPECT_EQ(read.Acquisition().GetStopScan(), 0); // as written, not as it was
}

// Bytes no writer of ours puts there: fields filled to their end, words with the top bit set.
TEST(FrameIndependentRecord, StoredBytesReadWithTheirSignsAndWidths)
{
    using R = CFrameIndependentParametersResultsRecord;
    // One field's raw bytes and the text they should read as. Offset counts from the start of the
    // record, and the bytes are put there unchecked, so they have to fit their field.
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
        Shown shown;
        std::string expected;
    };
    // Thirty-two letters with no zero among them fill the gas name field to its last byte.
    const std::vector<uint8_t> full32(32, 'g');
    // The numbers have their top bit set to show the sign rule: 00 80 is 0x8000 and reads as
    // -32768 for humidity, while FF FF reads as 65535 for the unsigned zero crossing. Ten letters
    // of date give nine, because the last byte is kept for the zero, but the gas name gives all
    // 32. The memo line keeps what follows its zero: 'a', 0, 'b' shows as 61006200.
    const Case cases[] = {
        {"stop scan", R::kStopScan, {0xFF, 0xFF}, [](const Parameters& p) { return Show(p.Acquisition().GetStopScan()); }, "-1"},
        {"collect mode", R::kCollectMode, {0xFE, 0xFF}, [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetCollectMode()); }, "-2"},
        {"humidity", R::kHumidity, {0x00, 0x80}, [](const Parameters& p) { return Show(p.Acquisition().Weather().GetHumidity()); }, "-32768"},
        {"precipitation", R::kPrecipitation, {0xFF, 0xFF}, [](const Parameters& p) { return Show(p.Acquisition().Weather().GetPrecipitation()); }, "-1"},
        {"data interval", R::kDataInterval, {0xFF, 0xFF, 0xFF, 0xFF}, [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetDataInterval()); }, "-1"},
        {"full scale count", R::kFullScaleCount, {0, 0, 0, 0x80}, [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetFullScaleCount()); }, "-2147483648"},
        {"zero crossing", R::kZeroCrossing, {0xFF, 0xFF}, [](const Parameters& p) { return Show(p.Acquisition().Instrument().GetZeroCrossing()); }, "65535"},
        {"date", R::kDate, std::vector<uint8_t>(10, 'd'), [](const Parameters& p) { return p.Acquisition().GetDate(); }, std::string(9, 'd')},
        {"town", R::kTown, std::vector<uint8_t>(17, 't'), [](const Parameters& p) { return p.Acquisition().Site().GetTown(); }, std::string(16, 't')},
        {"country", R::kCountry, std::vector<uint8_t>(4, 'c'), [](const Parameters& p) { return p.Acquisition().Site().GetCountry(); }, "ccc"},
        {"gas name", R::kCalibrationGasName, full32, [](const Parameters& p) { return p.Acquisition().CalibrationGas().GetStoredCalibrationGasName(); }, std::string(32, 'g')},
        {"memo line 1", R::kMemoLine1, {'a', 0, 'b'}, [](const Parameters& p) { return Show(p.Acquisition().GetMemoLine1Bytes()).substr(0, 8); }, "61006200"},
    };
    for (const Case& c : cases) {
        // A new record for each case, so the bytes of one case cannot reach the next.
        CFrameIndependentParametersResultsRecord record;
        std::copy(c.bytes.begin(), c.bytes.end(), record.Bytes() + c.offset);
        // The field after the gas name is full too: the name stops at its own field's end.
        std::fill(record.Bytes() + R::kTimeZoneName, record.Bytes() + R::kTimeZoneName + 32, 'z');
        Parameters read;
        // Reads the whole record although only one field is looked at, so the odd bytes in one
        // place must not stop the rest from being taken.
        read.TakeFromRecord(record);
        EXPECT_EQ(c.shown(read), c.expected) << c.name;
    }
}

// The axis is set from the stored resolution, point count and first wavenumber, which also
// sets its last and maximum wavenumbers: the stored ones are taken after that.
TEST(FrameIndependentRecord, FrequencyAxisKeepsTheStoredLastAndMaximum)
{
    // Writes a last and a maximum wavenumber that do not follow from the axis. If the read set
    // them before the axis, or not at all, the derived values would be left standing instead of
    // 1234.5 and 2345.5.
    Parameters written;
    written.Acquisition().SetDataKind(kKindInterferogram);
    written.Axis().SetFrequencyAxis(1.0, 8, 700.0, kKindInterferogram);
    // Both setters have to follow SetFrequencyAxis, which would replace what they set.
    written.Axis().SetLastWavenumber(1234.5);
    written.Axis().SetMaximumWavenumber(2345.5);
    Parameters read;
    read.TakeFromRecord(CFrameIndependentParametersResultsRecord(written));
    // Exact comparison is right for these doubles: they are copied byte for byte, and numbers such
    // as 1234.5 have an exact binary form.
    EXPECT_EQ(read.Axis().GetPointCount(), 8);
    EXPECT_EQ(read.Axis().GetResolution(), 1.0);
    EXPECT_EQ(read.Axis().GetFirstWavenumber(), 700.0);
    EXPECT_EQ(read.Axis().GetLastWavenumber(), 1234.5);
    EXPECT_EQ(read.Axis().GetMaximumWavenumber(), 2345.5);
}
