// The stored forms of the processing-source parameters, byte for byte: the 1006-byte
// frame-independent record of results files and the 512-byte header of a written data file.
// Every field holds a value of its own, so a field written at the wrong offset, with the wrong
// width or not at all changes the bytes. The expected bytes were written by the code before the
// parameters were split into axis, acquisition metadata and readers.

#include "core/spectra/data_kind.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "spectra_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

CProcessingSourceParameters EveryFieldSet()
{
    CProcessingSourceParameters p;
    p.SetDataKind(kKindSingleBeam);
    p.SetFilePath("/data/site/run0001.dat");
    p.SetFrequencyAxis(0.5, 4000, 600.25, kKindSingleBeam);
    p.SetLastWavenumber(2599.75);
    p.SetMaximumWavenumber(7899.5);
    p.SetRoundTripPathLength(412);
    p.SetUseManualWeather(1);
    p.SetCalibrationGasDefined(1);
    p.SetCalibrationGasConcentration(123.5f);
    p.SetGasCellPathLength(0.35f);
    p.SetCalibrationGasUnits(3);
    p.SetUsePositioner(1);
    p.SetDestinationAzimuth(271.5f);
    p.SetDestinationElevation(-3.25f);
    p.SetUseLiquidNitrogenController(1);
    p.SetDate("07/04/25");
    p.SetStartTime("13:14:15");
    p.SetStopTime("14:15:16");
    p.SetStopScan(17);
    p.SetOperator("Operator9");
    p.SetLocation("North fence line A");
    p.SetTown("Townsville West");
    p.SetStateOrProvince("QX");
    p.SetCountry("ZZL");
    p.SetRetroLocationName("Retro at the tower");
    p.SetCollectMode(3);
    p.SetIntegerType(2);
    p.SetScanSpeed(1.5);
    p.SetMirrorVelocity(0.158);
    p.SetSampleFrequency(10000.0);
    p.SetZeroCrossing(19);
    p.SetCoadditionCount(64);
    p.SetDataInterval(-7);
    p.SetFtirMode(2);
    p.SetAmbientTemperature(301);
    p.SetBarometricPressure(29.5);
    p.SetHumidity(55);
    p.SetWindSpeed(12);
    p.SetWindDirection(225);
    p.SetSensorDirection(90);
    p.SetPrecipitation(3);
    p.SetFullScaleCount(32767);
    p.SetFullScaleVoltage(4.75f);
    p.SetMemoLine1("first memo line");
    p.SetMemoLine4(std::string(64, 'M'));
    std::array<uint8_t, 64> zone{};
    for (size_t i = 0; i < zone.size(); ++i) zone[i] = static_cast<uint8_t>(0x80 + i);
    zone[62] = 0; // no valid zone rule: the stored name alone
    p.SetOriginalTimeZoneRecord(zone);
    p.SetCalibrationGasName("Methane in air");
    p.SetTimeZoneName("Zone Standard Time");
    return p;
}

std::string Hex(const uint8_t* b, size_t n)
{
    std::string s;
    char buf[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", b[i]);
        s += buf;
    }
    return s;
}

std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

// Written by the code before the split, 32 bytes a line.
const char kRecordHex[] =
    "02002f646174612f736974652f72756e303030312e6461740000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "000000000000a00f000000000000e03f0000000000c2824000000000804fa440"
    "9c01010001000000f7423333b33e0300010000c08743000050c030372f30342f"
    "3235000031333a31343a3135000031343a31353a3136000000004f7065726174"
    "6f7239004e6f7274682066656e6365206c696e6520410000546f776e7376696c"
    "6c65205765737400005158005a5a4c00526574726f2061742074686520746f77"
    "6572000003000200000000000000f83fd34d62105839c43f000000000088c340"
    "0000000080dbbe4013004000f9ffffff02002d010000000000803d4037000c00"
    "e1005a000300ff7f0000000098406669727374206d656d6f206c696e65000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000808182838485868788898a8b8c8d8e8f9091"
    "92939495969798999a9b9c9d9e9fa0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1"
    "b2b3b4b5b6b7b8b9babbbcbd00bf4d657468616e6520696e2061697200000000"
    "00000000000000000000000000005a6f6e65205374616e646172642054696d65"
    "00000000000000000000000000004d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d"
    "4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d"
    "4d4d4d4d4d4d4d4d4d4d4d4d4d4d010000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000";
const char kHeaderHex[] =
    "0000000000000000000030372f30342f3235000031333a31343a313500003134"
    "3a31353a3136000011004f70657261746f7239004e6f7274682066656e636520"
    "6c696e6520410000546f776e7376696c6c65205765737400005158005a5a4c00"
    "526574726f2061742074686520746f776572000003000200a00f000000000000"
    "e03f000000000000f83fd34d62105839c43f000000000088c3400000000000c2"
    "824000000000804fa4400000000080dbbe4013004000f9ffffff9c0102000001"
    "000000002d010000000000803d4037000c00e1005a000300ff7f000000009840"
    "01000000f7423333b33e0300010000c08743000050c001000000000000000000"
    "6669727374206d656d6f206c696e650000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f"
    "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbd00bf"
    "4d657468616e6520696e20616972000000000000000000000000000000000000"
    "5a6f6e65205374616e646172642054696d650000000000000000000000000000"
    "4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d"
    "4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d";

} // namespace

TEST(SourceParametersLayout, StoredFormsByteForByte)
{
    CTestSandbox box;
    const CProcessingSourceParameters p = EveryFieldSet();
    const CFrameIndependentParametersResultsRecord record(p);
    EXPECT_EQ(Hex(record.Bytes(), CProcessingSourceParameters::GetRecordSize()), kRecordHex);

    // Each form is written by path, read back and written again: the same bytes each time.
    struct Case {
        const char* name;
        const char* hex;
    };
    for (const Case& c : {Case{"golden.rlt", kRecordHex}, Case{"golden.dat", kHeaderHex}}) {
        SCOPED_TRACE(c.name);
        const std::string path = box.Path(c.name);
        {
            CFile f;
            ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
            ASSERT_TRUE(p.WriteToFile(f, path));
        }
        EXPECT_EQ(Hex(ReadBytes(path)), c.hex);
        if (std::string(c.name) == "golden.dat") {
            // A header with frames needs them in the file to be read.
            std::vector<uint8_t> bytes = ReadBytes(path);
            bytes.resize(512 + 17 * (64 + 8 * 4000), 0);
            ASSERT_TRUE(WriteBytes(path, bytes));
        }
        CProcessingSourceParameters back;
        {
            CFile f;
            ASSERT_TRUE(f.Open(path, CFile::modeRead));
            ASSERT_TRUE(back.ReadFromFile(f, path)) << box.recorder.LastStatus();
        }
        const std::string again = box.Path(std::string("again-") + c.name);
        {
            CFile f;
            ASSERT_TRUE(f.Open(again, CFile::modeCreate | CFile::modeWrite));
            ASSERT_TRUE(back.WriteToFile(f, again));
        }
        EXPECT_EQ(Hex(ReadBytes(again)), c.hex);
    }
}
