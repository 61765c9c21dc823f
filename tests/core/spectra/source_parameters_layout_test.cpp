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
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pins down the stored bytes of CProcessingSourceParameters and what a copy of it carries.
// EveryFieldSet fills one object through its axis and acquisition setters, and both tests compare
// forms made from it with the hex constants below. The first test goes from object to file, into a
// second object and out to a second file, so a reader and a writer that are wrong in the same way
// still fail against the constants. The second test uses the results record to compare copies. A
// value changed here needs matching bytes in each constant that stores the field.
CProcessingSourceParameters EveryFieldSet()
{
    CProcessingSourceParameters p;
    p.Acquisition().SetDataKind(kKindSingleBeam);
    p.Acquisition().SetFilePath("/data/site/run0001.dat");
    p.Axis().SetFrequencyAxis(0.5, 4000, 600.25, kKindSingleBeam);
    // Agrees with the axis set above: 600.25 + 3999 x 0.5 = 2599.75.
    p.Axis().SetLastWavenumber(2599.75);
    p.Axis().SetMaximumWavenumber(7899.5);
    p.Acquisition().Site().SetRoundTripPathLength(412);
    p.Acquisition().Weather().SetUseManualWeather(1);
    p.Acquisition().CalibrationGas().SetCalibrationGasDefined(1);
    p.Acquisition().CalibrationGas().SetCalibrationGasConcentration(123.5f);
    p.Acquisition().CalibrationGas().SetGasCellPathLength(0.35f);
    p.Acquisition().CalibrationGas().SetCalibrationGasUnits(3);
    p.Acquisition().Instrument().SetUsePositioner(1);
    p.Acquisition().Instrument().SetDestinationAzimuth(271.5f);
    p.Acquisition().Instrument().SetDestinationElevation(-3.25f);
    p.Acquisition().Instrument().SetUseLiquidNitrogenController(1);
    p.Acquisition().SetDate("07/04/25");
    p.Acquisition().SetStartTime("13:14:15");
    p.Acquisition().SetStopTime("14:15:16");
    // The header stores this as 1100 between the stop time and the operator; the results record
    // has two zero bytes in that place. The reading step below also needs the value, since it
    // decides how many frames the data file must hold.
    p.Acquisition().SetStopScan(17);
    p.Acquisition().Site().SetOperator("Operator9");
    p.Acquisition().Site().SetLocation("North fence line A");
    p.Acquisition().Site().SetTown("Townsville West");
    p.Acquisition().Site().SetStateOrProvince("QX");
    p.Acquisition().Site().SetCountry("ZZL");
    p.Acquisition().Site().SetRetroLocationName("Retro at the tower");
    p.Acquisition().Instrument().SetCollectMode(3);
    p.Acquisition().Instrument().SetIntegerType(2);
    p.Acquisition().Instrument().SetScanSpeed(1.5);
    p.Acquisition().Instrument().SetMirrorVelocity(0.158);
    p.Acquisition().Instrument().SetSampleFrequency(10000.0);
    p.Acquisition().Instrument().SetZeroCrossing(19);
    p.Acquisition().Instrument().SetCoadditionCount(64);
    // A negative value shows the sign carried through the full width: it is stored as the four
    // bytes f9ffffff.
    p.Acquisition().Instrument().SetDataInterval(-7);
    p.Acquisition().Instrument().SetFtirMode(2);
    p.Acquisition().Weather().SetAmbientTemperature(301);
    p.Acquisition().Weather().SetBarometricPressure(29.5);
    p.Acquisition().Weather().SetHumidity(55);
    p.Acquisition().Weather().SetWindSpeed(12);
    p.Acquisition().Weather().SetWindDirection(225);
    p.Acquisition().Weather().SetSensorDirection(90);
    p.Acquisition().Weather().SetPrecipitation(3);
    // Stored in four bytes, ff7f0000, directly before the float 4.75 (00009840).
    p.Acquisition().Instrument().SetFullScaleCount(32767);
    p.Acquisition().Instrument().SetFullScaleVoltage(4.75f);
    p.Acquisition().SetMemoLine1("first memo line");
    // Fills the 64-byte field to its end, so no terminating zero is stored. In the results record
    // the next byte is already another field's 01, so a reader has to stop by length and not by
    // looking for a zero.
    p.Acquisition().SetMemoLine4(std::string(64, 'M'));
    std::array<uint8_t, 64> zone{};
    // Gives the bytes 0x80 to 0xBF, so a byte that is moved, dropped or treated as text shows up
    // in the comparison.
    for (size_t i = 0; i < zone.size(); ++i) zone[i] = static_cast<uint8_t>(0x80 + i);
    zone[62] = 0; // no valid zone rule: the stored name alone
    p.Acquisition().TimeZone().SetOriginalTimeZoneRecord(zone);
    p.Acquisition().CalibrationGas().SetCalibrationGasName("Methane in air");
    // Stored in a 32-byte field of its own, apart from the raw 64-byte zone record set above; both
    // appear in the expected bytes.
    p.Acquisition().TimeZone().SetTimeZoneName("Zone Standard Time");
    return p;
}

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
// Sixteen lines of 32 bytes make the 512-byte header. It is not a cut-down results record: the
// fields come in another order and the file path is absent. The point count 4000, for example, is
// a00f at byte 120 here and at byte 262 in the record.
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
    // The record is compared in memory first, so a wrong layout can be told from a fault in
    // writing or reading files. Bytes() carries no length, which is why the size is passed along
    // with it.
    const CFrameIndependentParametersResultsRecord record(p);
    EXPECT_EQ(Hex(record.Bytes(), CProcessingSourceParameters::GetRecordSize()), kRecordHex);

    // Each form is written by path, read back and written again: the same bytes each time.
    struct Case {
        const char* name;
        const char* hex;
    };
    // The file name selects the stored form: the .rlt name has to give the record and the .dat
    // name the header.
    for (const Case& c : {Case{"golden.rlt", kRecordHex}, Case{"golden.dat", kHeaderHex}}) {
        SCOPED_TRACE(c.name);
        const std::string path = box.Path(c.name);
        {
            // The scope ends the writing CFile before the file is read through its path.
            CFile f;
            ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
            // The path passed here says where to write and does not replace the stored one: the
            // record must still hold /data/site/run0001.dat.
            ASSERT_TRUE(p.WriteToFile(f, path, CShownReport()));
        }
        // Compares the whole file, so it also proves that nothing follows the record or the
        // header.
        EXPECT_EQ(Hex(ReadBytes(path)), c.hex);
        if (std::string(c.name) == "golden.dat") {
            // A header with frames needs them in the file to be read.
            std::vector<uint8_t> bytes = ReadBytes(path);
            // The header promises 17 frames of 4000 points. At 64 + 8 x 4000 = 32064 bytes a
            // frame, the file grows to 512 + 17 x 32064 = 545600 bytes. The frames are zeros
            // because just the header's fields are compared afterwards.
            bytes.resize(512 + 17 * (64 + 8 * 4000), 0);
            ASSERT_TRUE(WriteBytes(path, bytes));
        }
        CProcessingSourceParameters back;
        {
            CFile f;
            ASSERT_TRUE(f.Open(path, CFile::modeRead));
            ASSERT_TRUE(back.ReadFromFile(f, path, CShownReport())) << box.recorder.LastStatus();
        }
        // The prefix leaves the extension in place, so the second write picks the same form as the
        // first.
        const std::string again = box.Path(std::string("again-") + c.name);
        {
            CFile f;
            ASSERT_TRUE(f.Open(again, CFile::modeCreate | CFile::modeWrite));
            ASSERT_TRUE(back.WriteToFile(f, again, CShownReport()));
        }
        // A field the reader skips or takes from a wrong offset changes these bytes. For the data
        // file the result is 512 bytes again, as the frames added above are not part of what the
        // parameters write.
        EXPECT_EQ(Hex(ReadBytes(again)), c.hex);
    }
}

// A copy takes every field, by copy construction and by assignment alike, but never the SPC
// header: that belongs to the file the parameters were read from.
TEST(SourceParametersLayout, CopiesTakeEveryFieldButTheSpcHeader)
{
    CTestSandbox box;
    const std::string spc = box.Path("one.spc");
    // An SPC file read through the parameters fills their SPC header.
    std::vector<uint8_t> bytes(512 + 32 + 8 * 4, 0);
    // The smallest header this test needs: version 'K', exponent byte 0x80 (-128, floating-point
    // values), the low byte of the point count 8 at offset 4 and the low byte of the subfile count
    // 1 at offset 24. The 8 four-byte values behind the 32-byte subheader stay zero.
    bytes[1] = 'K';
    bytes[3] = 0x80;
    bytes[4] = 8;
    bytes[24] = 1;
    const double first = 700.0, last = 707.0;
    std::memcpy(&bytes[8], &first, 8);
    std::memcpy(&bytes[16], &last, 8);
    ASSERT_TRUE(WriteBytes(spc, bytes));
    CProcessingSourceParameters read;
    ASSERT_TRUE(ReadProcessingSourceParameters(spc, read, CShownReport()));
    ASSERT_TRUE(read.GetSpcHeader().IsRead());

    const CProcessingSourceParameters all = EveryFieldSet();
    // This is copy construction, despite the equals sign. It starts from the SPC file's
    // parameters, so the assignment below has different fields to overwrite and cannot pass by
    // leaving old values alone.
    CProcessingSourceParameters assigned = read;
    EXPECT_FALSE(assigned.GetSpcHeader().IsRead()); // a copy starts with a fresh SPC header
    assigned = all;
    const CProcessingSourceParameters copied(all);
    const CProcessingSourceParameters* copies[] = {&assigned, &copied};
    for (const CProcessingSourceParameters* p : copies) {
        // The results record serves as the comparison of the copies, so a field it does not store
        // is not checked here.
        const CFrameIndependentParametersResultsRecord record(*p);
        EXPECT_EQ(Hex(record.Bytes(), CProcessingSourceParameters::GetRecordSize()), kRecordHex);
    }
    read = all;
    EXPECT_TRUE(read.GetSpcHeader().IsRead()); // assignment keeps the header it had
    // 8 is the point count of one.spc, while the assigned parameters have 4000, so the header is
    // still the one read from the file.
    EXPECT_EQ(read.GetSpcHeader().GetPointCount(), 8u);
}
