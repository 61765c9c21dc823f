// Processing-source parameters: the wavenumber axis, collection time, concentration units and
// the results-file form.

#include "core/spectra/data_kind.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/time/time_zone.h"
#include "spectra_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <ctime>

// The axis is even, with points half the resolution apart: 3301 points at resolution 1.0 from 700
// end at 700 + 0.5 * 3300 = 2350. One axis object goes through every step below, and each setter
// call replaces the points and limits left by the call before it.
TEST(ProcessingSourceParameters, FrequencyAxis)
{
    CProcessingSourceParameters p;
    p.Axis().SetFrequencyAxis(1.0, 3301, 700.0, kKindAbsorbance);
    EXPECT_DOUBLE_EQ(p.Axis().GetLastWavenumber(), 2350.0);
    EXPECT_DOUBLE_EQ(p.Axis().GetMaximumWavenumber(), 2350.0);
    EXPECT_EQ(p.Axis().FrequencyToIndex(700.0), 0u);
    EXPECT_EQ(p.Axis().FrequencyToIndex(2350.0), 3300u);
    // A frequency below the first point gets the all-ones index, although 699.99 is only 0.02 of a
    // step short and rounding alone would give 0. The range is therefore judged before rounding,
    // and a caller has to test for this value before indexing with it.
    EXPECT_EQ(p.Axis().FrequencyToIndex(699.99), static_cast<unsigned>(-1));
    EXPECT_EQ(p.Axis().FrequencyToIndex(700.25), 1u); // halves round up
    EXPECT_EQ(p.Axis().FrequencyToIndex(700.24), 0u);
    EXPECT_DOUBLE_EQ(p.Axis().IndexToFrequency(10), 705.0);

    p.Axis().SetFrequencyAxis(1.0, 3000, 700.0, kKindInterferogram);
    // For an interferogram the count is taken up to a power of two: 3000 becomes 4096, so the axis
    // ends at 2747.5 and not at 700 + 0.5 * 2999 = 2199.5.
    EXPECT_DOUBLE_EQ(p.Axis().GetLastWavenumber(), 700.0 + 0.5 * 4095);

    // Setting the resolution alone rebuilds the whole axis: the count follows from the resolution
    // and the start goes from 700 back to 0, so a start set earlier does not survive this call.
    p.Axis().SetResolution(1.0);
    EXPECT_EQ(p.Axis().GetPointCount(), 16384);
    EXPECT_DOUBLE_EQ(p.Axis().GetFirstWavenumber(), 0.0);
    EXPECT_DOUBLE_EQ(p.Axis().GetLastWavenumber(), 0.5 * 16383);

    // An axis without spacing (resolution 0 read from a damaged file) has no index at all.
    p.Axis().SetFrequencyAxis(0.0, 10, 700.0, kKindAbsorbance);
    EXPECT_EQ(p.Axis().FrequencyToIndex(700.0), static_cast<unsigned>(-1));
}

TEST(ProcessingSourceParameters, PointsFromResolution)
{
    // From 1 upward the count is 16384 / resolution where that is a power of two; 3 would give
    // 5461 and goes down to 4096, the same as 4. At 0.5 and 0.25 the count stays at 28671 instead
    // of doubling.
    const std::pair<double, int> cases[] = {{0.25, 28671}, {0.5, 28671}, {1, 16384}, {2, 8192}, {3, 4096},
                                            {4, 4096},     {8, 2048},    {16, 1024}, {32, 512}};
    for (const auto& [r, n] : cases) EXPECT_EQ(CWavenumberAxis::PointsFromResolution(r), n) << r;
    // Transform size and point count part at 0.5, where a transform of 32768 goes with 28671
    // points; at 1 both are 16384.
    EXPECT_EQ(CWavenumberAxis::FftSizeFromResolution(0.5), 32768);
    EXPECT_EQ(CWavenumberAxis::FftSizeFromResolution(1), 16384);
}

TEST(ProcessingSourceParameters, CollectionTime)
{
    struct Case {
        const char* date;
        const char* time;
        int year, month, day, hour, minute, second;
    };
    // Two-digit years can fall in either century: 99 gives 1999 and 26 gives 2026. The second row
    // is a special case: midnight of 01/01/70 comes back as midnight of 2 January 1971.
    const Case cases[] = {
        {"12/31/99", "23:59:59", 1999, 12, 31, 23, 59, 59},
        {"01/01/70", "00:00:00", 1971, 1, 2, 0, 0, 0},
        {"03/15/26", "10:11:12", 2026, 3, 15, 10, 11, 12},
    };
    for (const Case& c : cases) {
        CProcessingSourceParameters p;
        p.Acquisition().SetDate(c.date);
        p.Acquisition().SetStartTime(c.time);
        std::tm t{};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        // The texts are taken as local time. With -1, mktime works out itself whether daylight
        // saving holds on that date, so the expected value follows the zone of the machine running
        // the test.
        t.tm_isdst = -1;
        EXPECT_EQ(p.Acquisition().GetCollectionTime(), static_cast<int64_t>(std::mktime(&t))) << c.date;
    }
}

TEST(ProcessingSourceParameters, ConvertConcentration)
{
    CProcessingSourceParameters p;
    p.Acquisition().Site().SetRoundTripPathLength(200);
    struct Case {
        int code;
        double expected;
    };
    // Codes 2 to 5 divide by the path of 200, the others do not: code 1 is 100 * 1000, code 3 is
    // 100 * 1000 / 200 = 500, and code 4 is code 6 divided by 200. Code 9 shows that a code
    // without a conversion returns the value unchanged.
    const Case cases[] = {{0, 100.0},  {1, 100000.0}, {2, 0.5},           {3, 500.0},
                          {4, 100.0 * 41.171 * 28.0f / 200}, {5, 100.0 * 0.041171 * 28.0f / 200},
                          {6, 100.0 * 41.171 * 28.0f}, {7, 100.0 * 0.041171 * 28.0f}, {9, 100.0}};
    for (const Case& c : cases) EXPECT_NEAR(p.Acquisition().ConvertConcentration(100.0, c.code, 28.0f, "CO"), c.expected, 1e-9) << c.code;

    // The gas cell path for the calibration gas only.
    p.Acquisition().CalibrationGas().SetCalibrationGasDefined(1);
    // The cell path replaces the site path only if a calibration gas is defined and its name is
    // the one passed in: CO gives 100 / 0.5 = 200, while CH4 still uses the site's 200 and gives
    // 0.5.
    p.Acquisition().CalibrationGas().SetCalibrationGasName("CO");
    p.Acquisition().CalibrationGas().SetGasCellPathLength(0.5f);
    EXPECT_DOUBLE_EQ(p.Acquisition().ConvertConcentration(100.0, 2, 28.0f, "CO"), 200.0);
    EXPECT_DOUBLE_EQ(p.Acquisition().ConvertConcentration(100.0, 2, 28.0f, "CH4"), 0.5);

    // No path, and a negative path from a damaged header: per-volume units give 0, never a
    // division by a huge unsigned length.
    for (int path : {0, -5}) {
        CProcessingSourceParameters q;
        q.Acquisition().Site().SetRoundTripPathLength(path);
        for (int code : {2, 3, 4, 5}) EXPECT_EQ(q.Acquisition().ConvertConcentration(100.0, code, 28.0f, "CO"), 0.0) << path;
        // Code 1 involves no length, so a missing path must not turn its result into 0.
        EXPECT_EQ(q.Acquisition().ConvertConcentration(100.0, 1, 28.0f, "CO"), 100000.0);
    }
}

TEST(ProcessingSourceParameters, ResultsRecordLayoutAndRoundTrip)
{
    CTestSandbox box;
    CProcessingSourceParameters p;
    p.Acquisition().SetDataKind(kKindAbsorbance);
    p.Axis().SetFrequencyAxis(0.5, 4000, 600.0, kKindAbsorbance);
    // Longer than the field, so that both the cut and the closing NUL can be checked in the bytes.
    p.Acquisition().SetFilePath(std::string(300, 'x'));
    p.Acquisition().SetStopScan(12);
    p.Acquisition().Site().SetTown("A town name too long");
    p.Acquisition().Site().SetRoundTripPathLength(350);
    p.Acquisition().Instrument().SetUseLiquidNitrogenController(1);
    p.Acquisition().SetMemoLine1("m1");
    const CFrameIndependentParametersResultsRecord r(p);
    const uint8_t* b = r.Bytes();
    // Size and offsets are written as literals because the record is a file format: a field that
    // moved or grew would make files written earlier read wrongly.
    EXPECT_EQ(CFrameIndependentParametersResultsRecord::GetSize(), 1006u);
    EXPECT_EQ(CProcessingSourceParameters::GetRecordSize(), 1006u);
    // Numbers are stored low byte first: the kind is 03 00, the point count at 262 is A0 0F =
    // 0x0FA0 = 4000, and the path length at 288 is 5E 01 = 0x015E = 350.
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0x03, 0x00, 'x', 'x'}));
    EXPECT_EQ(b[2 + 258], 'x');
    EXPECT_EQ(b[2 + 259], 0); // 259 characters and a NUL
    EXPECT_EQ(std::vector<uint8_t>(b + 262, b + 264), (std::vector<uint8_t>{0xA0, 0x0F}));
    EXPECT_EQ(std::vector<uint8_t>(b + 288, b + 290), (std::vector<uint8_t>{0x5E, 0x01}));
    EXPECT_EQ(std::vector<uint8_t>(b + 344, b + 346), (std::vector<uint8_t>{0, 0})); // stop scan written as 0
    // Sixteen characters of the town are kept. Building the string from a pointer also relies on a
    // NUL right after them, at byte 392.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 376)), "A town name too ");
    EXPECT_EQ(std::vector<uint8_t>(b + 494, b + 497), (std::vector<uint8_t>{'m', '1', 0}));
    EXPECT_EQ(std::vector<uint8_t>(b + 750, b + 752), (std::vector<uint8_t>{0x01, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(b + 752, b + 1006), std::vector<uint8_t>(254, 0));

    // The extension matters here: a bare record has no marker in its first bytes, so .rlt is what
    // selects the results reader when the file is read back.
    const std::string path = box.Path("results.rlt");
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(p.WriteToFile(f, path, CShownReport()));
        f.Close();
    }
    EXPECT_EQ(ReadBytes(path).size(), 1006u);
    CProcessingSourceParameters back;
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    ASSERT_TRUE(back.ReadFromFile(f, path, CShownReport()));
    EXPECT_EQ(back.Acquisition().GetDataKind(), kKindAbsorbance);
    EXPECT_EQ(back.Acquisition().GetFilePath(), std::string(259, 'x'));
    EXPECT_EQ(back.Axis().GetPointCount(), 4000);
    EXPECT_DOUBLE_EQ(back.Axis().GetLastWavenumber(), p.Axis().GetLastWavenumber());
    // The stop scan of 12 is lost on the round trip, since the record holds 0 for it.
    EXPECT_EQ(back.Acquisition().GetStopScan(), 0);
    EXPECT_EQ(back.Acquisition().Site().GetRoundTripPathLength(), 350);
    EXPECT_EQ(back.Acquisition().Instrument().GetUseLiquidNitrogenController(), 1);

    // A record cut short is reported, not read past the end.
    f.Seek(100, CFile::begin);
    // After the seek only 906 of the 1006 bytes are left to read.
    CProcessingSourceParameters partial;
    EXPECT_FALSE(partial.ReadFromFile(f, path, CShownReport()));
    EXPECT_EQ(box.recorder.LastStatus(),
              "Error reading frame independent parameters results record, The end of the file was reached.");
}

TEST(ProcessingSourceParameters, ExtensionsAndOpeningByPath)
{
    CTestSandbox box;
    const std::string txt = box.Path("notes.txt");
    ASSERT_TRUE(WriteTextFile(txt, std::string(600, 'a')));
    CProcessingSourceParameters p;
    CFile f;
    ASSERT_TRUE(f.Open(txt, CFile::modeRead));
    EXPECT_FALSE(p.ReadFromFile(f, txt, CShownReport()));
    // A .txt file is refused for its extension; no reader reaches the data.
    ASSERT_FALSE(box.recorder.BoxTexts().empty());

    // Starts at a value that is no result, so the check below proves that the call set it.
    int kind = -1;
    CProcessingSourceParametersPtr owned;
    // A .dat or .bgd file that does not exist yet is no error: the call succeeds, reports an
    // interferogram and leaves the pointer empty. A caller must test the pointer before using it.
    EXPECT_TRUE(ReadProcessingSourceParametersInto(box.Path("later.dat"), kind, owned, CShownReport()));
    EXPECT_EQ(kind, kKindInterferogram);
    EXPECT_FALSE(owned);
    EXPECT_TRUE(ReadProcessingSourceParametersInto(box.Path("x.bgd"), kind, owned, CShownReport()));
    EXPECT_EQ(kind, kKindInterferogram);

    const std::string dat = box.Path("abs.dat");
    ASSERT_TRUE(WriteSpectrumFile(dat, kKindAbsorbance, 8, 1));
    EXPECT_TRUE(ReadProcessingSourceParametersInto(dat, kind, owned, CShownReport()));
    EXPECT_EQ(kind, kKindAbsorbance);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->Axis().GetPointCount(), 8);
    // A missing .rlt file, by contrast, is a failure.
    EXPECT_FALSE(ReadProcessingSourceParametersInto(box.Path("x.rlt"), kind, owned, CShownReport()));

    // Drops the message left by the refused .txt file, so that the count below covers this call
    // alone.
    box.recorder.Clear();
    CProcessingSourceParameters q;
    EXPECT_FALSE(ReadProcessingSourceParameters(box.Path("missing.dat"), q, CShownReport()));
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    // Finding the text at position 0 means the message starts with it; what follows is left open.
    EXPECT_EQ(box.recorder.BoxTexts()[0].rfind("Error occurred opening file ", 0), 0u);
}

TEST(ProcessingSourceParameters, FirstFrameTimeOfDataWithoutZone)
{
    CTestSandbox box;
    const std::string path = box.Path("nozone.dat");
    ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 8, 2));
    CProcessingSourceParameters p;
    ASSERT_TRUE(ReadProcessingSourceParameters(path, p, CShownReport()));
    EXPECT_TRUE(p.Acquisition().TimeZone().IsFirstFrameTimeFound());
    EXPECT_EQ(p.Acquisition().TimeZone().GetFirstFrameTime(), 1700000060);

    // SPC data carries the unknown zone: nothing to look up.
    CProcessingSourceParameters q;
    q.Acquisition().TimeZone().SetTimeZone(GetUnknownTimeZone());
    EXPECT_EQ(q.Acquisition().TimeZone().GetTimeZoneName(), "Unknown Time Zone");
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    // The lookup succeeds for the unknown zone too and yields a bias of 0, so times stay
    // unshifted.
    EXPECT_TRUE(q.Acquisition().TimeZone().GetTimeZoneInformation(zone));
    EXPECT_EQ(zone.GetInformation().Bias, 0);
}

// Data without a zone has its first scan read for the time: a scan from the future is told to
// the warning of the spectrum that reads the file, not to the one installed for the process.
TEST(ProcessingSourceParameters, FirstScanFromTheFutureIsToldToTheReadersWarning)
{
    CTestSandbox box;
    const std::string path = box.Path("future.dat");
    ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 8, 2));
    // Ten days ahead is well past the one-day margin that a scan time is allowed.
    const auto future = static_cast<int32_t>(std::time(nullptr) + 10 * 86400);
    std::vector<uint8_t> bytes = ReadBytes(path);
    // Overwrites the scan time of the first scan, whose header directly follows the file header,
    // low byte first.
    for (size_t i = 0; i < 4; ++i)
        bytes[CIntFileHdr::kSize + CScanHdr::kScanTime + i] = static_cast<uint8_t>(static_cast<uint32_t>(future) >> (8 * i));
    ASSERT_TRUE(WriteBytes(path, bytes));

    CRecordingFutureScanTimeWarning installed;
    // Declared before the spectrum and so destroyed after it, because the scan header keeps a
    // pointer to this object.
    CRecordingFutureScanTimeWarning own;
    InstallFutureScanTimeWarning(&installed);
    CSpectrum spectrum;
    spectrum.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
    // Has to come before the header is read, since that step already looks at the first scan and
    // may warn.
    spectrum.GetScanHeader().SetScanTimeWarning(&own);
    ASSERT_TRUE(spectrum.GetFile()->Open(path, CFile::modeRead | CFile::typeBinary));
    EXPECT_TRUE(spectrum.ReadHeaderFromFile());
    EXPECT_EQ(own.warnings, std::vector<int32_t>{future});
    ASSERT_TRUE(spectrum.ReadFrameFromFile(1));
    EXPECT_EQ(spectrum.GetScanHeader().GetScanTime(), future);
    EXPECT_FALSE(own.warnings.empty());
    EXPECT_TRUE(installed.warnings.empty());
    spectrum.GetFile()->Close();
    // The installed hook is a local of this test; leaving it in place would give later tests a
    // dangling pointer.
    InstallFutureScanTimeWarning(nullptr);
}
