// IDA data files: the 512-byte header, its validation, and frames of spectra.

#include "core/spectra/data_kind.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/ida_header_fields.h"
#include "core/spectra/spc_file.h"
#include "spectra_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Compares as many bytes as the expected list holds, starting at the offset. Nothing checks the
// end of the block, so offset plus length must stay inside it. Comparing vectors makes a failure
// print both byte runs, and the offset tells which field it was.
void ExpectBytesAt(const uint8_t* block, size_t offset, const std::vector<uint8_t>& expected)
{
    EXPECT_EQ(std::vector<uint8_t>(block + offset, block + offset + expected.size()), expected) << "at offset "
                                                                                                   << offset;
}

// The parameters that the layout, round-trip and full-width tests start from. The layout test
// spells out the resulting bytes, so a value changed here has to be changed there too.
CProcessingSourceParameters SampleParameters()
{
    CProcessingSourceParameters p;
    p.Acquisition().SetDataKind(kKindAbsorbance);
    p.Axis().SetFrequencyAxis(0.5, 1024, 700.0, kKindAbsorbance);
    p.Acquisition().SetDate("03/15/26");
    p.Acquisition().SetStartTime("10:11:12");
    p.Acquisition().SetStopTime("11:12:13");
    // Three frames are announced by this number. A test that writes these parameters to a file and
    // reads them back must either add three frames of data or set the number to 0, or the read is
    // refused.
    p.Acquisition().SetStopScan(3);
    // Too long for the ten-byte field: nine characters and a zero fit, so "Operator-" is what a
    // header gives back.
    p.Acquisition().Site().SetOperator("Operator-long-name");
    p.Acquisition().Site().SetLocation("Site");
    p.Acquisition().Instrument().SetCollectMode(2);
    p.Acquisition().Instrument().SetIntegerType(3);
    // A negative length checks the sign: it is stored as FB FF, the 16-bit form of -5.
    p.Acquisition().Site().SetRoundTripPathLength(-5);
    p.Acquisition().Weather().SetUseManualWeather(1);
    p.Acquisition().Weather().SetAmbientTemperature(298);
    p.Acquisition().Weather().SetBarometricPressure(29.92);
    p.Acquisition().Weather().SetWindDirection(270);
    p.Acquisition().Weather().SetPrecipitation(4);
    p.Acquisition().Instrument().SetFullScaleVoltage(10.0f);
    p.Acquisition().CalibrationGas().SetCalibrationGasDefined(1);
    p.Acquisition().CalibrationGas().SetCalibrationGasName("CO");
    p.Acquisition().TimeZone().SetTimeZoneName("EST");
    p.Acquisition().SetMemoLine1("memo one");
    p.Acquisition().SetMemoLine4("memo four");
    p.Acquisition().Instrument().SetUseLiquidNitrogenController(1);
    return p;
}

} // namespace

// Fixes the place, width and byte order of the header fields with literal numbers instead of the
// class's own offset names, so a wrong offset constant cannot hide by being used on both sides.
TEST(IdaFileHeader, LayoutPinnedByLiteralBytes)
{
    CIntFileHdr h;
    SampleParameters().FillIdaHeader(h);
    const uint8_t* b = h.Bytes();
    ExpectBytesAt(b, 0, std::vector<uint8_t>(10, 0)); // file name stays empty
    ExpectBytesAt(b, 10, {'0', '3', '/', '1', '5', '/', '2', '6', 0, 0});
    ExpectBytesAt(b, 20, {'1', '0', ':', '1', '1', ':', '1', '2', 0, 0});
    ExpectBytesAt(b, 30, {'1', '1', ':', '1', '2', ':', '1', '3', 0, 0});
    ExpectBytesAt(b, 40, {0x03, 0x00, 'O', 'p', 'e', 'r', 'a', 't', 'o', 'r', '-', 0}); // 9 characters
    ExpectBytesAt(b, 52, {'S', 'i', 't', 'e', 0});
    // Three 16-bit words, low byte first: 1024 is 0x0400 and appears as 00 04.
    ExpectBytesAt(b, 116, {0x02, 0x00, 0x03, 0x00, 0x00, 0x04}); // collect mode, integer type, N = 1024
    ExpectBytesAt(b, 122, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F});      // resolution 0.5
    ExpectBytesAt(b, 154, {0, 0, 0, 0, 0, 0xE0, 0x85, 0x40});   // start 700
    // Two bytes here differ from the parameters. Byte 190 is 0 although manual weather was set to
    // 1, since it says the opposite, that the weather data are valid. Byte 191 is 2, the header's
    // own code for the kind that the frame-independent record stores as 3.
    ExpectBytesAt(b, 186, {0xFB, 0xFF, 0x01, 0x00, 0x00, 0x02}); // path -5, FTIR mode 1, manual weather, kind 3
    ExpectBytesAt(b, 192, {0, 0, 0, 0, 0x2A, 0x01});            // reserved, 298 K
    ExpectBytesAt(b, 210, {0x0E, 0x01, 0x00, 0x00, 0x04, 0x00}); // wind 270, sensor 0, precipitation 4
    // 10.0 as a four-byte float is 0x41200000, again low byte first, followed by the two-byte
    // flag.
    ExpectBytesAt(b, 220, {0x00, 0x00, 0x20, 0x41, 0x01, 0x00}); // 10.0 V, calibration gas defined
    ExpectBytesAt(b, 246, {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ExpectBytesAt(b, 256, {'m', 'e', 'm', 'o', ' ', 'o', 'n', 'e', 0});
    ExpectBytesAt(b, 384, {'C', 'O', 0});
    ExpectBytesAt(b, 416, {'E', 'S', 'T', 0});
    ExpectBytesAt(b, 448, {'m', 'e', 'm', 'o', ' ', 'f', 'o', 'u', 'r', 0});

    // A header that nobody has filled is not all zeros: it starts with FTIR mode 1 and data kind
    // code 5. Code that builds a header by hand has to set the kind itself.
    const CIntFileHdr fresh;
    EXPECT_EQ(fresh.GetU16(CIntFileHdr::kFtirMode), 1);
    EXPECT_EQ(fresh.Bytes()[CIntFileHdr::kDataKindCode], 5);
    EXPECT_EQ(fresh.GetI16(CIntFileHdr::kCollectMode), 0);
}

// Writes the header through the parameters, adds frame data and reads the file again by its path,
// so the checks on file size run as well as the field conversions.
TEST(IdaFileHeader, ParametersSurviveAWriteAndRead)
{
    CTestSandbox box;
    const std::string path = box.Path("params.DAT");
    const CProcessingSourceParameters written = SampleParameters();
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        // Writes the header only and leaves the file open behind it, so the frames can be added
        // with the same object.
        ASSERT_TRUE(written.WriteToFile(f, path, CShownReport()));
        // Three frames of 1024 doubles so that the header's frames fit the file.
        std::vector<uint8_t> frames(3 * (64 + 8 * 1024), 0);
        // Each frame is 64 bytes of scan header and 1024 doubles, 8256 bytes in all. With the
        // 512-byte header the file comes to 512 + 3 * 8256 = 25280 bytes.
        f.Write(frames.data(), static_cast<unsigned>(frames.size()));
        f.Close();
    }
    CProcessingSourceParameters p;
    ASSERT_TRUE(ReadProcessingSourceParameters(path, p, CShownReport()));
    // A successful read must show no message box at all, not merely return true.
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    EXPECT_EQ(p.Acquisition().GetDataKind(), kKindAbsorbance);
    EXPECT_EQ(p.Axis().GetPointCount(), 1024);
    // The last wavenumber follows from resolution and point count: points lie half the resolution
    // apart, so it is 700 + 0.25 * 1023 = 955.75.
    EXPECT_DOUBLE_EQ(p.Axis().GetLastWavenumber(), 700.0 + 0.25 * 1023);
    EXPECT_EQ(p.Acquisition().Site().GetOperator(), "Operator-");
    EXPECT_EQ(p.Acquisition().Site().GetRoundTripPathLength(), -5);
    EXPECT_EQ(p.Acquisition().Weather().GetUseManualWeather(), 1);
    EXPECT_EQ(p.Acquisition().GetStopScan(), 3);
    EXPECT_EQ(p.Acquisition().CalibrationGas().GetCalibrationGasName(), "CO");
    EXPECT_EQ(p.Acquisition().GetMemoLine4(), "memo four");
    // The path comes from the call, not from the file: the header has only a short name field, and
    // these parameters leave it empty.
    EXPECT_EQ(p.Acquisition().GetFilePath(), path);
}

// The calibration-gas and time-zone names take their whole 32 bytes when full (no terminator),
// in the data-file header and in the results file's frame-independent record alike, and a file
// read and written again is the same file.
TEST(IdaFileHeader, FullWidthTextFieldsKeepEveryCharacter)
{
    CTestSandbox box;
    const std::string gas = "Carbon Monoxide in Nitrogen 5.0%";  // 32 characters
    const std::string zone = "Central European Standard Time 2";  // 32 characters
    // These two checks guard the literals themselves. With a text one character shorter, a
    // terminating zero would fit and the test would no longer reach the case it is for.
    ASSERT_EQ(gas.size(), 32u);
    ASSERT_EQ(zone.size(), 32u);
    CProcessingSourceParameters p = SampleParameters();
    p.Acquisition().CalibrationGas().SetCalibrationGasName(gas);
    p.Acquisition().TimeZone().SetTimeZoneName(zone);
    // Must be set before writing: with the three frames of the sample, the bare 512-byte file
    // would be refused for holding no scan data.
    p.Acquisition().SetStopScan(0);  // a header without frames
    const std::vector<uint8_t> gasBytes(gas.begin(), gas.end());
    const std::vector<uint8_t> zoneBytes(zone.begin(), zone.end());

    CIntFileHdr h;
    p.FillIdaHeader(h);
    ExpectBytesAt(h.Bytes(), 384, gasBytes);
    ExpectBytesAt(h.Bytes(), 416, zoneBytes);
    // Finding the memo text at 448 = 416 + 32 shows that the full zone name did not push a zero
    // into the field after it.
    ExpectBytesAt(h.Bytes(), 448, {'m', 'e', 'm', 'o'});  // the next field starts right behind

    const CFrameIndependentParametersResultsRecord record(p);
    // The same three fields in the other format, at other offsets but with the same widths: 622 +
    // 32 = 654 and 654 + 32 = 686.
    ExpectBytesAt(record.Bytes(), 622, gasBytes);
    ExpectBytesAt(record.Bytes(), 654, zoneBytes);
    ExpectBytesAt(record.Bytes(), 686, {'m', 'e', 'm', 'o'});

    // The ending of the path decides which format is written: .dat gives the 512-byte header and
    // .rlt the 1006-byte record. Both go through the same calls.
    for (const char* name : {"full.dat", "full.rlt"}) {
        SCOPED_TRACE(name);
        const std::string path = box.Path(name);
        const std::string again = box.Path(std::string("again-") + name);
        {
            CFile f;
            ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
            ASSERT_TRUE(p.WriteToFile(f, path, CShownReport()));
        }
        // Starts from fresh parameters, so whatever the second file contains has to come from
        // reading the first.
        CProcessingSourceParameters back;
        {
            CFile f;
            ASSERT_TRUE(f.Open(path, CFile::modeRead));
            ASSERT_TRUE(back.ReadFromFile(f, path, CShownReport())) << box.recorder.LastStatus();
        }
        EXPECT_EQ(back.Acquisition().CalibrationGas().GetCalibrationGasName(), gas);
        EXPECT_EQ(back.Acquisition().TimeZone().GetTimeZoneName(), zone);
        {
            CFile f;
            ASSERT_TRUE(f.Open(again, CFile::modeCreate | CFile::modeWrite));
            ASSERT_TRUE(back.WriteToFile(f, again, CShownReport()));
        }
        const std::vector<uint8_t> first = ReadBytes(path);
        const std::vector<uint8_t> second = ReadBytes(again);
        EXPECT_EQ(first.size(), std::string(name) == "full.dat" ? 512u : 1006u);
        // The two files have different names, so equal bytes also show that the path a file is
        // written under does not end up in it.
        EXPECT_EQ(first, second);
    }
}

// Tries the limits of the fields that Validate checks, on both sides: 3 passes and 4 fails for the
// integer type, 9 and 10 for precipitation, 4 and 5 for the collect mode. The value -1 makes sure
// that the lower end is tested too, and that the word is taken as signed.
TEST(IdaFileHeader, ValidationAndDataChecks)
{
    CTestSandbox box;
    struct Case {
        size_t offset;
        int16_t value;
        bool valid;
    };
    const Case cases[] = {
        {CIntFileHdr::kIntegerType, 3, true},   {CIntFileHdr::kIntegerType, 4, false},
        {CIntFileHdr::kPrecipitation, 9, true}, {CIntFileHdr::kPrecipitation, 10, false},
        {CIntFileHdr::kCollectMode, 4, true},   {CIntFileHdr::kCollectMode, 5, false},
        {CIntFileHdr::kCollectMode, -1, false}, {CIntFileHdr::kIntegerType, -1, false},
    };
    for (const Case& c : cases) {
        box.recorder.Clear();
        // A fresh header passes apart from the one field changed, so a refusal can come from that
        // field alone.
        CIntFileHdr h;
        h.SetI16(c.offset, c.value);
        EXPECT_EQ(h.Validate(CShownReport()), c.valid) << c.offset << " " << c.value;
        // The texts are compared as a whole list: none for a valid header, exactly one for a
        // refused one. This depends on the recorder being cleared for each case.
        EXPECT_EQ(box.recorder.BoxTexts(),
                  c.valid ? std::vector<std::string>{}
                          : std::vector<std::string>{"The file header does not contain the proper format."});
    }
}

TEST(IdaFileHeader, DamagedFilesGetClearMessages)
{
    CTestSandbox box;
    // Builds a header with only what the checks need: frame count, points per frame, a resolution
    // of 1 and the kind code. Integer type 1 means 16-bit samples for kind code 0; the spectra of
    // kind code 2 hold doubles whatever it says.
    auto header = [](int16_t stopScan, uint16_t n, int kindCode) {
        CIntFileHdr h;
        h.SetI16(CIntFileHdr::kStopScan, stopScan);
        h.SetU16(CIntFileHdr::kScanSize, n);
        h.SetF64(CIntFileHdr::kResolution, 1.0);
        h.Bytes()[CIntFileHdr::kDataKindCode] = static_cast<uint8_t>(kindCode);
        h.SetI16(CIntFileHdr::kIntegerType, 1);
        return std::vector<uint8_t>(h.Bytes(), h.Bytes() + CIntFileHdr::kSize);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        // An empty message means that no box may appear. That is separate from ok, which is the
        // value the read returns.
        std::string message; // start of the box text
    };
    // The smallest complete file: a 512-byte header, a 64-byte frame header and 4 points of 8
    // bytes, 608 bytes in all.
    std::vector<uint8_t> withFrame = header(1, 4, 2);
    withFrame.resize(512 + 64 + 32);
    // Announces no frames, so nothing but the voltage is out of the ordinary in this header.
    std::vector<uint8_t> nanVoltage = header(0, 4, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(nanVoltage.data() + CIntFileHdr::kFullScaleVoltage, &nan, 4);
    std::vector<uint8_t> shortFrames = header(1, 1000, 2);
    // One byte short: 1000 doubles need 8000 bytes after the frame header. A check that was off by
    // one would let this through.
    shortFrames.resize(512 + 64 + 7999);
    std::vector<uint8_t> zeroPoints = header(1, 0, 2);
    // Longer than the bare header, so the read gets past the check for missing scan data and has
    // to object to the point count itself.
    zeroPoints.resize(600);
    std::vector<uint8_t> ifgShort = header(1, 100, 0); // 16-bit samples: needs 512 + 64 + 200 bytes
    ifgShort.resize(512 + 64 + 199);
    // Starts from the complete one-frame file and overwrites a single double, so neither the size
    // nor another field can be the reason for a refusal. The offset has to be that of an
    // eight-byte field in the header.
    auto withDouble = [&](size_t offset, double value) {
        std::vector<uint8_t> bytes = header(1, 4, 2);
        bytes.resize(512 + 64 + 32);
        std::memcpy(bytes.data() + offset, &value, 8);
        return bytes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan64 = std::numeric_limits<double>::quiet_NaN();
    // Each text is only the start of the expected message, which leaves the path out of most rows.
    // The mirror velocity row stops before the number, since a negative NaN is printed as "nan" or
    // "-nan" depending on the C library.
    const std::vector<Case> cases = {
        {"empty.dat", header(0, 4, 2), true, ""},
        {"frames.dat", header(1, 4, 2), false, "The file does not contain scan data."},
        {"oneframe.dat", withFrame, true, ""},
        {"nan.dat", nanVoltage, true, ""},
        {"short.bgd", std::vector<uint8_t>(300, 0), false, "Error reading file header.\n Incorrect File Format. \n\nFile: "},
        {"shortframe.dat", shortFrames, false, "The file header gives 1000 points per frame"},
        {"zero.dat", zeroPoints, false, "The file header gives 0 points per frame"},
        {"ifg.dat", ifgShort, false, "The file header gives 100 points per frame"},
        {"nanres.dat", withDouble(CIntFileHdr::kResolution, nan64), false,
         "The file header gives a resolution of nan cm-1 and a first wavenumber of 0 cm-1; both must be finite"},
        {"infres.bgd", withDouble(CIntFileHdr::kResolution, -inf), false,
         "The file header gives a resolution of -inf cm-1"},
        {"nanfirst.dat", withDouble(CIntFileHdr::kStartFrequency, nan64), false,
         "The file header gives a resolution of 1 cm-1 and a first wavenumber of nan cm-1"},
        {"inffirst.dat", withDouble(CIntFileHdr::kStartFrequency, inf), false,
         "The file header gives a resolution of 1 cm-1 and a first wavenumber of inf cm-1"},
        // Values no instrument writes: every frame's wavenumbers would follow from them.
        {"zerores.dat", withDouble(CIntFileHdr::kResolution, 0.0), false,
         "The file header gives a resolution of 0 cm-1, which must be above 0.\nFile: "},
        {"negres.bgd", withDouble(CIntFileHdr::kResolution, -1.0), false,
         "The file header gives a resolution of -1 cm-1, which must be above 0."},
        {"infmax.dat", withDouble(CIntFileHdr::kMaximumWavenumber, inf), false,
         "The file header gives a maximum wavenumber of inf, which must be a finite number."},
        {"nanlast.dat", withDouble(CIntFileHdr::kStopFrequency, nan64), false,
         "The file header gives a last wavenumber of nan, which must be a finite number."},
        {"nansample.dat", withDouble(CIntFileHdr::kSampleFrequency, nan64), false,
         "The file header gives a sample frequency of nan, which must be a finite number."},
        {"nanspeed.bgd", withDouble(CIntFileHdr::kMirrorVelocity, -nan64), false,
         "The file header gives a mirror velocity of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.recorder.Clear();
        const std::string path = box.Path(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        CProcessingSourceParameters p;
        EXPECT_EQ(ReadProcessingSourceParameters(path, p, CShownReport()), c.ok);
        const auto boxes = box.recorder.BoxTexts();
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            // Stops the case unless there is exactly one box, because the next line reads the
            // first entry and must not do so on an empty list.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind(c.message, 0), 0u) << boxes[0];
        }
        if (std::string(c.name) == "nan.dat") {
            // A voltage that is not a number does not make the file unreadable: it is read as 0,
            // without a message. The doubles that describe the axis are treated more strictly and
            // refuse the file.
            EXPECT_EQ(p.Acquisition().Instrument().GetFullScaleVoltage(), 0.0f);
        }
    }
    // An empty file (no frames yet, as a new run's file stands) may still hold a zero resolution.
    const std::string empty = box.Path("new.dat");
    // The lambda is called on the spot to give the bytes of a fresh header with 4 points per
    // frame. Its frame count is left at zero, which is why the resolution is not held against it.
    ASSERT_TRUE(WriteBytes(empty, [] {
        CIntFileHdr h;
        h.SetU16(CIntFileHdr::kScanSize, 4);
        return std::vector<uint8_t>(h.Bytes(), h.Bytes() + CIntFileHdr::kSize);
    }()));
    CProcessingSourceParameters p;
    // The last case of the table left a message in the recorder, and the check for no boxes below
    // would find it.
    box.recorder.Clear();
    EXPECT_TRUE(ReadProcessingSourceParameters(empty, p, CShownReport()));
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

// Frame numbers start at 1, and the offset is 512 + (frame - 1) * (64 + points * bytes per point).
// Frame 3 of 1024 doubles begins at 512 + 2 * 8256 = 17024. The last case, 512 + 64 + 65536 =
// 66112, no longer fits in 16 bits.
TEST(IdaFileHeader, FrameOffsets)
{
    EXPECT_EQ(IdaFrameOffset(1, 1024, 8), 512u);
    EXPECT_EQ(IdaFrameOffset(3, 1024, 8), 17024u);
    EXPECT_EQ(IdaFrameOffset(2, 16384, 2), 33344u);
    EXPECT_EQ(IdaFrameOffset(2, 16384, 4), 66112u);
}

// Builds an SPC file byte by byte, converts its header and then reads the same file through the
// general entry point. A second file checks the limit on the number of points.
TEST(IdaFileHeader, SpcHeaderConvertsToAnEquivalentHeader)
{
    CTestSandbox box;
    // A 'K' file of 3 transmittance subfiles, 4000 -> 400 cm-1 over 1801 points.
    std::vector<uint8_t> file(512 + 3 * (32 + 4 * 1801), 0);
    file[0] = spc::kFlagMultifile;
    file[1] = 'K';
    file[3] = 0x80;
    const uint32_t n = 1801, subfiles = 3;
    // The file runs from high to low wavenumbers. The converted header has to run upwards, so
    // these two appear there exchanged, with 400 as start and 4000 as stop.
    const double first = 4000.0, last = 400.0;
    // The number is copied as it lies in memory, which matches the low-byte-first order of a 'K'
    // file only on a little-endian machine. The same goes for the other values copied in below.
    std::memcpy(&file[4], &n, 4);
    std::memcpy(&file[8], &first, 8);
    std::memcpy(&file[16], &last, 8);
    std::memcpy(&file[24], &subfiles, 4);
    // A subfile is a 32-byte header and 1801 floats, 7236 bytes, so the marked bytes are at 513,
    // 7749 and 14985.
    for (uint32_t k = 0; k < subfiles; ++k) file[512 + k * (32 + 4 * n) + 1] = 0x80; // float values, as the header says
    // The y-axis type of the SPC format, where 128 stands for transmission. The converted header
    // turns it into its own kind code 3.
    file[29] = 128;
    const uint32_t date = spc::PackDate(2026, 3, 15, 9, 5);
    std::memcpy(&file[32], &date, 4);
    // Copies the 14 characters without a terminator; the zeros that the buffer was filled with end
    // the text.
    std::memcpy(&file[88], "An SPC comment", 14);
    const std::string path = box.Path("Transmission.Spc");
    ASSERT_TRUE(WriteBytes(path, file));

    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CIntFileHdr h;
    CSpcFileHeader spcHeader;
    ASSERT_TRUE(h.ReadOrConvert(f, path, spcHeader, CShownReport()));
    EXPECT_EQ(h.Bytes()[CIntFileHdr::kDataKindCode], 3);
    // The name field takes nine characters and a zero, so the file name is cut after "Transmiss".
    EXPECT_EQ(h.GetText(CIntFileHdr::kFileName, 10), "Transmiss");
    EXPECT_EQ(h.GetU16(CIntFileHdr::kScanSize), 1801);
    EXPECT_EQ(h.GetI16(CIntFileHdr::kStopScan), 3);
    EXPECT_EQ(h.GetI16(CIntFileHdr::kIntegerType), 3);
    EXPECT_DOUBLE_EQ(h.GetF64(CIntFileHdr::kStartFrequency), 400.0);
    EXPECT_DOUBLE_EQ(h.GetF64(CIntFileHdr::kStopFrequency), 4000.0);
    // 1801 points from 400 to 4000 are 3600 / 1800 = 2 apart, and the resolution is twice the
    // spacing. This is the same rule by which the axis of a data file gets its points.
    EXPECT_DOUBLE_EQ(h.GetF64(CIntFileHdr::kResolution), 4.0);
    // The packed SPC date goes down to the minute only, so the seconds of the start time are
    // always 00.
    EXPECT_EQ(h.GetText(CIntFileHdr::kStartTime, 10), "09:05:00");
    EXPECT_EQ(h.GetText(CIntFileHdr::kDate, 10), "03/15/26");
    EXPECT_EQ(h.GetText(CIntFileHdr::kMemoLine1, 64), "An SPC comment");

    CProcessingSourceParameters p;
    ASSERT_TRUE(ReadProcessingSourceParameters(path, p, CShownReport()));
    EXPECT_EQ(p.Acquisition().GetDataKind(), kKindTransmittance);
    EXPECT_EQ(p.Acquisition().Weather().GetUseManualWeather(), 0);
    // An SPC file gives no time zone, so a stand-by name is used, and the zone record still has to
    // count as valid for code that asks for it.
    EXPECT_EQ(p.Acquisition().TimeZone().GetTimeZoneName(), "Unknown Time Zone");
    EXPECT_TRUE(p.Acquisition().TimeZone().HasValidTimeZoneRecord());

    // More points than the 16-bit scan size of a data-file header can hold: refused, not cut.
    std::vector<uint8_t> big(512 + 32 + 4 * 70000, 0);
    big[1] = 'K';
    const uint32_t bigN = 70000;
    // The file is complete, with 280000 bytes of values behind its headers, so only the count can
    // be refused. Cut to 16 bits, 70000 would become 4464 and the file would seem to hold a much
    // shorter spectrum.
    std::memcpy(&big[4], &bigN, 4);
    std::memcpy(&big[8], &last, 8);
    std::memcpy(&big[16], &first, 8);
    const uint32_t oneSubfile = 1;
    std::memcpy(&big[24], &oneSubfile, 4);
    const std::string bigPath = box.Path("big.spc");
    ASSERT_TRUE(WriteBytes(bigPath, big));
    box.recorder.Clear();
    CProcessingSourceParameters q;
    EXPECT_FALSE(ReadProcessingSourceParameters(bigPath, q, CShownReport()));
    // The whole message is compared here, path included, because it has to give both the count
    // found and the largest one allowed.
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"The SPC file holds 70000 points per spectrum; at most 65535 can be read.\nFile: " +
                                       bigPath});
}

// Real headers read into the parameters and written back hold the same bytes in every field the
// parameters keep (all but the file name): the demo run's interferogram and background files as
// the build makes them, and the evenly spaced SPC files of the shared test data converted to a
// header (read as converted, whose weather is not valid). The written header starts from other
// bytes, and each field of the demo files is changed in turn before it is read, so that a field
// the table forgot, or read into another member, shows even where real files hold zeros.
TEST(IdaFileHeader, RealHeadersReadAndWrittenBackKeepEveryField)
{
    // The flag goes with the path because converted SPC headers are read with a different rule for
    // the weather and skip the second, field-by-field pass.
    struct SFile {
        std::string path;
        bool fromSpc;
    };
    // The demo files are made by the build and must exist, or opening them fails the test. The
    // shared SPC files are optional: without them the test prints a note and goes on with these
    // two.
    std::vector<SFile> files = {{SORVANE_TEST_BUILD_DIR "/data/demo-run/demo-run.dat", false},
                                {SORVANE_TEST_BUILD_DIR "/data/demo-run/demo-run.bgd", false}};
    if (const std::string shared = SharedTestDataDir(); !shared.empty())
        for (const char* name : {"s_evenx.spc", "m_evenz.spc", "Ft-ir.spc", "m_ordz.spc", "DOERNER.spc"})
            files.push_back({shared + "/spc/" + name, true});
    else
        std::printf("the shared SPC test files (../shared/testdata/spc) are not present: demo files only\n");
    // Offset and width of each field come from the table itself, so a field newly added to the
    // table is compared here without any change to the test.
    const auto fields = ida_header::kIdaHeaderFields.Extents();
    // Reads a header into fresh parameters, writes those into a second header and compares the two
    // field by field. The caller's text goes into the failure message, to tell which run and which
    // changed byte it was.
    auto expectRoundTrip = [&fields](const CIntFileHdr& read, bool fromSpc, const std::string& what) {
        CProcessingSourceParameters p;
        p.TakeFromIdaHeader(read, fromSpc);
        CIntFileHdr written;
        // Wipes out even the values that a new header starts with. A field that FillIdaHeader does
        // not write keeps its A5 bytes and fails, where a zero left over might have matched by
        // chance.
        std::memset(written.Bytes(), 0xA5, CIntFileHdr::kSize);
        p.FillIdaHeader(written);
        std::vector<uint8_t> expected(read.Bytes(), read.Bytes() + CIntFileHdr::kSize);
        // A converted header is read with manual weather off, and that is written back as 1 in
        // this byte. It is the one place where the written header is meant to differ from the one
        // read.
        if (fromSpc) expected[CIntFileHdr::kWeatherDataValid] = 1;
        for (const record_layout::Extent& field : fields) {
            // The parameters do not keep the name from the header, so there is nothing to compare
            // in this field.
            if (field.offset == CIntFileHdr::kFileName) continue;
            const auto at = static_cast<std::ptrdiff_t>(field.offset);
            const auto end = static_cast<std::ptrdiff_t>(field.offset + field.width);
            EXPECT_EQ(std::vector<uint8_t>(written.Bytes() + at, written.Bytes() + end),
                      std::vector<uint8_t>(expected.begin() + at, expected.begin() + end))
                << what << ": the field at offset " << field.offset;
        }
    };
    for (const SFile& file : files) {
        SCOPED_TRACE(file.path);
        CFile f;
        ASSERT_TRUE(f.Open(file.path, CFile::modeRead)) << "build the demo run first";
        CIntFileHdr read;
        CSpcFileHeader spc;
        // Reads a data file's header as it stands, or makes one from an SPC header. The rest of
        // the test then handles both alike.
        ASSERT_TRUE(read.ReadOrConvert(f, file.path, spc, CShownReport()));
        expectRoundTrip(read, file.fromSpc, "as stored");
        if (file.fromSpc) continue;
        // Each field's first byte changed (the data kind code aside: another byte is another kind).
        for (const record_layout::Extent& field : fields) {
            if (field.offset == CIntFileHdr::kFileName || field.offset == CIntFileHdr::kDataKindCode) continue;
            // Works on a copy, so that only one field at a time differs from the stored header.
            CIntFileHdr changed = read;
            // Flipping the lowest bit is sure to change the byte, yet keeps the value ordinary: a
            // flag goes from 0 to 1 or back, an integer moves by one, and a double changes only in
            // its last binary digit, so a finite number stays finite.
            changed.Bytes()[field.offset] ^= 0x01;
            expectRoundTrip(changed, false, "changed at " + std::to_string(field.offset));
        }
    }
}
