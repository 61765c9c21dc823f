/*
 * Checks the scan header as a fixed 64-byte record and as the judge of its own scan time. The
 * layout tests fill a header through its setters, or from a frame record, and compare raw bytes
 * and scaled integers with literals. The time tests pass the current time in, so they do not
 * depend on the clock, and count what a recording hook was told. Whether a header has already
 * warned is state of that header and travels with copies, while the installed hook is shared by
 * the process and must be removed after each test.
 */
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/scan_header.h"
#include "core/util/file.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

std::vector<uint8_t> BytesOf(const CScanHdr& h)
{
    return std::vector<uint8_t>(h.Bytes(), h.Bytes() + CScanHdr::kSize);
}

// Installs a recording warning hook for a test.
struct ScopedWarning {
    CRecordingFutureScanTimeWarning hook;
    // The hook is a member, so it outlives the destructor body that uninstalls it. The destructor
    // installs none rather than the previous hook, so two of these must not be nested.
    ScopedWarning() { InstallFutureScanTimeWarning(&hook); }
    ~ScopedWarning() { InstallFutureScanTimeWarning(nullptr); }
};

} // namespace

TEST(ScanHeader, LayoutPinnedByLiteralBytes)
{
    CScanHdr h;
    // The two bytes of a number differ, so a swapped byte order or exchanged fields show up in the
    // comparison: 0x0102 must appear as 02 01.
    h.SetScanNumber(0x0102);
    h.SetFileNameText("ABCDEFGHIJKL"); // cut to 9
    h.SetTimeText("12:34:56");
    h.SetZpdPosition(0x0304);
    h.SetGain(5);
    h.SetScansCoAdded(0x0607);
    h.SetScansDiscarded(8);
    h.SetScanTime(0x11223344);
    h.SetZpdPeakToPeakRaw(0x0A0B);
    h.SetZpdPercentFullScaleRaw(0x0C0D);
    h.SetWeatherValid(1);
    h.SetAuxiliaryValueRaw(0x22);
    h.SetWeatherTime(0x55667788);
    h.SetTemperatureRaw(-2);
    h.SetHumidityRaw(0x1112);
    h.SetWindSpeedRaw(0x1314);
    // 0xB3F3 is 46067, above the signed 16-bit limit of 32767, so it also pins the field as
    // unsigned.
    h.SetWindDirectionRaw(0xB3F3);
    h.SetWindDirectionStdDevRaw(0x1516);
    h.SetPressureRaw(0x7E90);

    const std::vector<uint8_t> expected = {
        0x02, 0x01, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 0,            // 0..11
        '1', '2', ':', '3', '4', ':', '5', '6', 0, 0,                          // 12..21
        0x04, 0x03, 0x05, 0x00, 0x07, 0x06, 0x08, 0x00,                        // 22..29
        0x44, 0x33, 0x22, 0x11, 0x0B, 0x0A, 0x0D, 0x0C,                        // 30..37
        0, 0, 0, 0, 0, 0,                                                      // 38..43 reserved
        0x01, 0x22, 0x88, 0x77, 0x66, 0x55,                                    // 44..49
        0xFE, 0xFF, 0x12, 0x11, 0x14, 0x13, 0xF3, 0xB3, 0x16, 0x15, 0x90, 0x7E, // 50..61
        0, 0};
    EXPECT_EQ(BytesOf(h), expected);
}

TEST(ScanHeader, WriteAndReadGiveTheSameBytes)
{
    CTestSandbox box;
    CScanHdr h;
    h.SetScanNumber(7);
    h.SetTimeText("01:02:03");
    h.SetTemperatureCelsius(-12.3f);
    const std::string path = box.Path("scan.bin");
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(h.Write(f, CShownReport()));
        f.Close();
    }
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CScanHdr back;
    ASSERT_TRUE(back.Read(f, CShownReport()));
    EXPECT_EQ(BytesOf(back), BytesOf(h));
    // The raw temperature is degrees times 512 with the fraction dropped toward zero: -12.3 * 512
    // = -6297.6 becomes -6297.
    EXPECT_EQ(back.GetTemperatureRaw(), -6297);
}

TEST(ScanHeader, ScaledWeatherFieldsFromRecord)
{
    // Wind direction 359.9 deg x 128 = 46067 does not fit a signed 16-bit field; the field is
    // unsigned so that it survives the round trip.
    CFrameDependentParametersResultsRecord r(3, 10, 2, 16, 1, 1700000000u, 1, 2.5f, 1700000100u, -12.3f, 100.0f,
                                             5.0f, 359.9f, 12.5f, 1050.0f, 1.5f, 42.0f);
    CScanHdr h;
    h.SetFromFrameParameters(r);
    EXPECT_EQ(h.GetScanNumber(), 3);
    EXPECT_EQ(h.GetZpdPosition(), 10);
    EXPECT_EQ(h.GetScansCoAdded(), 16);
    EXPECT_EQ(h.GetScanTime(), 1700000000);
    EXPECT_EQ(h.GetWeatherTime(), 1700000100);
    EXPECT_EQ(h.GetTemperatureRaw(), -6297);
    // Humidity uses the same factor of 512: 100 * 512 = 51200, which also needs an unsigned field.
    EXPECT_EQ(h.GetHumidityRaw(), 51200);
    EXPECT_EQ(h.GetWindDirectionRaw(), 46067);
    // The raw step is 1/128 degree, so 46067 reads back as about 359.898, within the tolerance but
    // not exact.
    EXPECT_NEAR(h.GetWindDirectionDegrees(), 359.9f, 0.01f);
    // Pressure is scaled by 32: 1050 * 32 = 33600.
    EXPECT_EQ(h.GetPressureRaw(), 33600);
    EXPECT_NEAR(h.GetPressureMillibar(), 1050.0f, 0.01f);
    EXPECT_EQ(h.GetAuxiliaryValueRaw(), 20);
    EXPECT_EQ(h.GetZpdPeakToPeakRaw(), 768);
    EXPECT_FLOAT_EQ(h.GetMaximumPercentFullScale(), 42.0f);
}

TEST(ScanHeader, ScanTimePlausibility)
{
    ScopedWarning warn;
    const int64_t now = 1800000000;
    struct Case {
        int64_t scanTime;
        bool valid;
        size_t warningsAfter;
    };
    const Case cases[] = {
        {now, true, 0},
        {now + 86400, false, 0},     // exactly the limit: not valid, no warning
        {now + 86401, false, 1},     // beyond: warning once
        {0, false, 0},               // 1970
    };
    for (const Case& c : cases) {
        warn.hook.warnings.clear();
        // A new header for each case, because one that has warned stays silent afterwards.
        CScanHdr h;
        h.SetScanTime(static_cast<int32_t>(c.scanTime));
        EXPECT_EQ(h.IsScanTimeValidAt(now), c.valid) << c.scanTime;
        EXPECT_EQ(h.IsScanTimeValidAt(now), c.valid) << c.scanTime; // second call: no new warning
        EXPECT_EQ(warn.hook.warnings.size(), c.warningsAfter) << c.scanTime;
    }
    std::tm t{};
    t.tm_year = 71;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    CScanHdr h;
    // The lower limit lies in local time: one second past midnight of 1 January 1971 is already
    // valid, whereas 0 in the table above is not.
    h.SetScanTime(static_cast<int32_t>(std::mktime(&t) + 1));
    EXPECT_TRUE(h.IsScanTimeValidAt(now));
}

TEST(ScanHeader, SuppressedWarningIsNotShownAndCopiedFlagPreventsRepeat)
{
    ScopedWarning warn;
    warn.hook.suppressed = true;
    CScanHdr h;
    h.SetScanTime(2000000000);
    EXPECT_FALSE(h.IsScanTimeValidAt(1800000000));
    EXPECT_TRUE(warn.hook.warnings.empty());

    // A suppressed warning does not count as given, so the same header still warns once
    // suppression ends.
    warn.hook.suppressed = false;
    EXPECT_FALSE(h.IsScanTimeValidAt(1800000000));
    EXPECT_EQ(warn.hook.warnings.size(), 1u);
    // The copy takes over the mark that the warning was given, so the count stays at 1.
    CScanHdr copy(h);
    EXPECT_FALSE(copy.IsScanTimeValidAt(1800000000));
    EXPECT_EQ(warn.hook.warnings.size(), 1u);
}

// A header given a warning of its own tells it there, whatever is installed; its copies keep
// it, and a spectrum read with it checks its file's first scan through it too.
TEST(ScanHeader, AGivenWarningIsTheOneTold)
{
    ScopedWarning installed;
    CRecordingFutureScanTimeWarning own;
    CScanHdr h;
    h.SetScanTimeWarning(&own);
    h.SetScanTime(2000000000);
    // Both copies are made before any check, so none of the three headers has warned yet and each
    // tells the hook once, giving three entries.
    CScanHdr copy(h);
    CScanHdr assigned;
    assigned = h;
    for (CScanHdr* header : {&h, &copy, &assigned}) EXPECT_FALSE(header->IsScanTimeValidAt(1800000000));
    EXPECT_EQ(own.warnings, (std::vector<int32_t>{2000000000, 2000000000, 2000000000}));
    EXPECT_TRUE(installed.hook.warnings.empty());

    // Given none, the installed one is told.
    CScanHdr plain;
    plain.SetScanTime(2000000000);
    EXPECT_FALSE(plain.IsScanTimeValidAt(1800000000));
    EXPECT_EQ(installed.hook.warnings.size(), 1u);
}
