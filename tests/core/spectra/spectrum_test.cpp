// CSpectrum: frames of IDA and SPC files, the operations on the points, the weather texts.

#include "core/spectra/data_kind.h"
#include "core/spectra/spc_writer.h"
#include "core/spectra/spectrum.h"
#include "core/time/time_zone.h"
#include "spectra_fixtures.h"
#include "tests/support/calendar_seconds.h"
#include "tests/support/given_time_zone.h"
#include "tests/support/test_support.h"
#include "platform/user_report.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A spectrum of n points on first + i x 0.5 (resolution 1) holding values[i].
CSpectrum MakeSpectrum(int n, double first, double (*value)(int), int kind = kKindAbsorbance)
{
    CSpectrum s;
    s.GetSourceParameters().Acquisition().SetDataKind(kind);
    s.GetSourceParameters().Axis().SetFrequencyAxis(1.0, n, first, kind);
    s.AllocateData(n);
    for (int i = 0; i < n; ++i) (*s.GetData())[static_cast<uint32_t>(i)] = value(i);
    return s;
}

// Each point holds its own index, so after a cut or a subtraction the value tells which original
// point it was.
double Index(int i) { return i; }

} // namespace

// Frames count from 1. The wanted kind has to be set before the header is read, because the header
// read refuses a file of another kind; the frame read then fills the points, the scan header and
// both flags.
TEST(Spectrum, ReadsFramesOfAnIdaFile)
{
    CTestSandbox box;
    const std::string path = box.Path("abs.DAT");
    ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 1024, 4));
    // 512 bytes of file header, then for each frame 64 bytes of header and 8 bytes a point: 512 +
    // 4 x 8256 = 33536.
    EXPECT_EQ(ReadBytes(path).size(), 512u + 4 * (64 + 8 * 1024));

    CSpectrum s;
    s.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
    ASSERT_TRUE(s.GetFile()->Open(path, CFile::modeRead));
    ASSERT_TRUE(s.ReadHeaderFromFile());
    ASSERT_TRUE(s.ReadFrameFromFile(3));
    EXPECT_TRUE(s.IsComputed());
    EXPECT_TRUE(s.IsValid());
    ASSERT_EQ(s.GetPointCount(), 1024);
    EXPECT_EQ((*s.GetData())[0], 3000.0);
    EXPECT_EQ((*s.GetData())[1023], 4023.0);
    EXPECT_EQ(s.GetScanHeader().GetScanNumber(), 3);
    EXPECT_EQ(s.GetTime(nullptr), 1700000000 + 180);

    // Frames beyond the file are refused with a message and leave the flags cleared.
    EXPECT_FALSE(ShowUserReportAndPass(s.ReadFrameFromFile(5), s.GetReport()));
    // The good read of frame 3 had set both flags. A refused read has to take them back, or the
    // object would pass for a computed spectrum.
    EXPECT_FALSE(s.IsComputed());
    EXPECT_FALSE(s.IsValid());
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0], "Frame 5 is not in the file: it holds 4 whole frames.\nFile: " + path);
    EXPECT_TRUE(box.recorder.StatusTexts().empty());
}

TEST(Spectrum, RefusalsOfFormatsAndKinds)
{
    CTestSandbox box;
    const std::string path = box.Path("abs.dat");
    ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 16, 1));

    CSpectrum single;
    single.GetSourceParameters().Acquisition().SetDataKind(kKindSingleBeam);
    ASSERT_TRUE(single.GetFile()->Open(path, CFile::modeRead));
    EXPECT_FALSE(ShowUserReportAndPass(single.ReadHeaderFromFile(), single.GetReport()));
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"File " + path + " does not contain Single Beam data."});

    box.recorder.Clear();
    CSpectrum s = MakeSpectrum(4, 1000, Index);
    // One open absorbance file serves both calls; the name handed in beside it decides the format.
    // By that name .txt is refused for reading, and .spc, which can be read, is refused for
    // writing.
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    EXPECT_FALSE(ShowUserReportAndPass(s.ReadFrame(f, box.Path("x.txt"), 1), s.GetReport()));
    EXPECT_FALSE(ShowUserReportAndPass(s.WriteFrame(f, box.Path("x.spc")), s.GetReport()));
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{"Reading of formats other than IDA and SPC is not supported.",
                                        "Writing of formats other than IDA is not supported."}));
}

TEST(Spectrum, ReadsSubfilesOfAnSpcFileAsFrames)
{
    CTestSandbox box;
    const std::string path = box.Path("multi.spc");
    CSpectrum a = MakeSpectrum(5, 1000, Index);
    const int64_t time = 1773569700; // 2026-03-15 10:15:00 as a wall clock
    // At a step of 0.5 the range 1000 to 1002 takes in all five points. This call creates the file
    // with subfile 1; the doubled points go into subfile 2, whose last value is therefore 8 and
    // not 4.
    ASSERT_TRUE(CSpcWriter::WriteSpectrumRange(2, &a, path, CSpcWriter::kBigEndian, 1000, 1002, time, 4, "c"));
    a.Scale(2.0);
    ASSERT_TRUE(CSpcWriter::AppendSpectrumSubfile(2, &a, path, CSpcWriter::kBigEndian, time + 90, 8, CShownReport()));

    CSpectrum s;
    s.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
    ASSERT_TRUE(s.GetFile()->Open(path, CFile::modeRead));
    ASSERT_TRUE(s.ReadHeaderFromFile());
    ASSERT_TRUE(s.ReadFrameFromFile(2));
    ASSERT_EQ(s.GetPointCount(), 5);
    EXPECT_NEAR((*s.GetData())[4], 8.0, 1e-9);
    EXPECT_EQ(s.GetScanHeader().GetScanNumber(), 2);
    EXPECT_EQ(s.GetScanHeader().GetScansCoAdded(), 8);
    EXPECT_EQ(s.GetScanHeader().GetFileNameText(), "multi");
    EXPECT_EQ(s.GetScanHeader().GetTimeText(), "10:16:30");
    EXPECT_EQ(s.GetScanHeader().GetScanTime(), time + 90);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(Spectrum, SizingConstructors)
{
    CSpectrum templ = MakeSpectrum(101, 700, Index, kKindSingleBeam);
    // The template gives the start and the step, so the last of 50 points lies at 724.5, but the
    // kind comes from the argument. The result is valid at once, yet not computed.
    CSpectrum grid(50, kKindAbsorbance, templ);
    EXPECT_EQ(grid.GetPointCount(), 50);
    EXPECT_EQ(grid.GetDataKind(), kKindAbsorbance);
    EXPECT_TRUE(grid.IsValid());
    EXPECT_FALSE(grid.IsComputed());
    EXPECT_DOUBLE_EQ(grid.GetSourceParameters().Axis().GetLastWavenumber(), 700 + 0.5 * 49);

    // The bounds become indices of the template: (710.2 - 700) / 0.5 = 20.4 gives 20 and (720 -
    // 700) / 0.5 gives 40, both ends included. The new axis still starts at the 710.2 asked for,
    // not at the 710 of point 20.
    CSpectrum range(710.2, 720.0, kKindTransmittance, templ);
    EXPECT_EQ(range.GetPointCount(), 21); // indices 20..40
    EXPECT_DOUBLE_EQ(range.GetSourceParameters().Axis().GetFirstWavenumber(), 710.2);

    CSpectrum off(600.0, 720.0, kKindTransmittance, templ); // x1 off the template's axis
    // A start outside the template is not moved onto its axis, as Truncate does, but leaves a
    // spectrum without points; a caller has to look at the count.
    EXPECT_EQ(off.GetPointCount(), 0);
}

TEST(Spectrum, TruncateAverageSubtract)
{
    CSpectrum s = MakeSpectrum(6601, 700, Index); // 700..4000
    // An empty range is refused, and so is one that meets the axis only at its last point, 4000.
    // Both leave the points as they were.
    EXPECT_FALSE(s.Truncate(1000, 1000));
    EXPECT_FALSE(s.Truncate(4000, 5000));
    EXPECT_TRUE(s.Truncate(0, 5000)); // whole axis: nothing reallocated
    EXPECT_EQ(s.GetPointCount(), 6601);
    // The lower bound moves up to the axis start, 700; the upper one falls on a point, (1000.2 -
    // 700) / 0.5 = 600.4, so index 600 and 601 points. Unlike in the range constructor, the axis
    // then ends on that point, 1000, not on the 1000.2 asked for.
    ASSERT_TRUE(s.Truncate(500, 1000.2));
    EXPECT_EQ(s.GetPointCount(), 601);
    EXPECT_DOUBLE_EQ(s.GetSourceParameters().Axis().GetFirstWavenumber(), 700);
    EXPECT_DOUBLE_EQ(s.GetSourceParameters().Axis().GetLastWavenumber(), 1000);
    EXPECT_EQ((*s.GetData())[600], 600.0);

    // Equal bounds average the one point they fall on, index 20. Reversed bounds give 0. A lower
    // bound before the axis counts as its start, so 0 to 700.5 averages points 0 and 1: (0 + 1) /
    // 2 = 0.5.
    EXPECT_DOUBLE_EQ(s.GetAverage(710.2, 710.2), 20.0);
    EXPECT_DOUBLE_EQ(s.GetAverage(10, 5), 0.0);
    EXPECT_DOUBLE_EQ(s.GetAverage(0, 700.5), 0.5);

    CSpectrum a = MakeSpectrum(10, 1000, Index);
    CSpectrum b = MakeSpectrum(10, 1002, [](int) { return 1.0; });
    // Points are matched by wavenumber, not by index: point 4 of a, at 1002, meets point 0 of b.
    // So 4 becomes 3 and 9 becomes 8, while point 3 at 1001.5 has no partner and keeps its value.
    a.Subtract(b); // overlap 1002..1004.5: indices 4..9
    EXPECT_EQ((*a.GetData())[3], 3.0);
    EXPECT_EQ((*a.GetData())[4], 3.0);
    EXPECT_EQ((*a.GetData())[9], 8.0);
    CSpectrum far = MakeSpectrum(10, 3000, Index);
    a.Subtract(far);
    EXPECT_EQ((*a.GetData())[9], 8.0);

    EXPECT_FALSE(a.IsConstant());
    EXPECT_TRUE(b.IsConstant());
}

TEST(Spectrum, CopiesAndAssignment)
{
    CSpectrum a = MakeSpectrum(4, 1000, Index);
    a.SetComputed(1);
    a.GetScanHeader().SetScanNumber(9);
    CSpectrum copy(a);
    EXPECT_EQ((*copy.GetData())[3], 3.0);
    EXPECT_EQ(copy.GetScanHeader().GetScanNumber(), 9);
    EXPECT_TRUE(copy.IsComputed());
    CSpectrum other = MakeSpectrum(4, 2000, [](int) { return 7.0; });
    // Both spectra have four points, so the assignment can fill the buffer that is already there,
    // and a pointer taken from GetData() earlier stays good.
    CDoubleVector* before = other.GetData();
    other = a;
    EXPECT_EQ(other.GetData(), before); // not reallocated
    EXPECT_EQ((*other.GetData())[2], 2.0);
    EXPECT_DOUBLE_EQ(other.GetSourceParameters().Axis().GetFirstWavenumber(), 1000);
}

TEST(Spectrum, WeatherTexts)
{
    CSpectrum s;
    CScanHdr& h = s.GetScanHeader();
    h.SetWeatherValid(1);
    // Raw temperature, humidity and wind speed are the value times 512, here 25 x 512; raw
    // pressure is the value in mbar times 32, 1013 x 32 = 32416, which fits into 16 bits.
    h.SetTemperatureRaw(12800); // 25 deg C
    h.SetHumidityRaw(static_cast<uint16_t>(55 * 512));
    h.SetPressureRaw(static_cast<uint16_t>(1013 * 32));
    h.SetWindSpeedRaw(static_cast<uint16_t>(10 * 512));
    h.SetWindDirectionDegrees(359.9f);
    h.SetWindDirectionStdDevDegrees(12.5f);
    // The first argument picks the units: 1 for deg. F, in Hg and mph, 2 for deg. K, mbar and
    // m/sec. 25 deg C gives 25 x 1.8 + 32 = 77 or 25 + 273.15, shown as 298.
    EXPECT_EQ(s.FormatTemperature(1, true, true), "77 deg. F");
    EXPECT_EQ(s.FormatTemperature(2, true, true), "298 deg. K");
    EXPECT_EQ(s.FormatHumidity(1, true, true), "55 %");
    EXPECT_EQ(s.FormatPressure(2, true, true), "1013 mbar");
    EXPECT_EQ(s.FormatPressure(1, true, false), "29.91");
    EXPECT_EQ(s.FormatWindSpeed(1, true, true), "10 mph");
    EXPECT_EQ(s.FormatWindSpeed(2, true, true), "4.47 m/sec");
    // 359.9 is rounded to 360, not wrapped to 0, and still counts as north. The deviation of 12.5
    // shows as 12, so a half is not rounded up here. The bytes C2 B1 are the plus-minus sign in
    // UTF-8.
    EXPECT_EQ(s.FormatWindDirection(1, true, true, true, true, false), "N (360 deg)");
    EXPECT_EQ(s.FormatWindDirection(1, true, true, false, true, true), "360 \xC2\xB1 12 deg");
    EXPECT_EQ(s.FormatWindDirectionStdDev(1, true, true), "12 deg");

    h.SetWeatherValid(0);
    // Without valid weather the value turns into N/A, but a call that asks for the unit alone
    // still gets the unit. Asking for neither gives N/A as well, not an empty text.
    EXPECT_EQ(s.FormatTemperature(1, true, true), "N/A");
    EXPECT_EQ(s.FormatTemperature(1, false, false), "N/A");
    EXPECT_EQ(s.FormatTemperature(1, false, true), "deg. F");
    EXPECT_EQ(s.FormatWindDirection(1, false, true, false, true, false), "deg");

    // Manual weather stands in while the frame's own is marked invalid. Its temperature is in
    // kelvin, (298 - 273.15) x 1.8 + 32 = 76.7, shown as 77; its pressure is in in Hg and its wind
    // speed in mph.
    CProcessingSourceParameters& p = s.GetSourceParameters();
    p.Acquisition().Weather().SetUseManualWeather(1);
    p.Acquisition().Weather().SetAmbientTemperature(298);
    p.Acquisition().Weather().SetWindDirection(90);
    p.Acquisition().Weather().SetWindSpeed(10);
    p.Acquisition().Weather().SetBarometricPressure(29.92);
    EXPECT_EQ(s.FormatTemperature(1, true, true), "77 deg. F");
    EXPECT_EQ(s.FormatTemperature(2, true, false), "298");
    EXPECT_EQ(s.FormatWindDirection(1, true, true, true, true, false), "E (90 deg)");
    EXPECT_EQ(s.FormatWindSpeed(1, true, true), "10 mph");
    EXPECT_EQ(s.FormatPressure(1, true, true), "29.92 in Hg");
}

TEST(Spectrum, TimeOfASpectrumWithoutFrameComesFromTheCollectionTexts)
{
    CTestSandbox box;
    CSpectrum s;
    CProcessingSourceParameters& p = s.GetSourceParameters();
    p.Acquisition().TimeZone().SetTimeZone(GetUnknownTimeZone()); // bias 0: the wall clock is UTC
    p.Acquisition().SetDate("03/15/26");
    p.Acquisition().SetStartTime("10:11:12");
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetTime(nullptr), 1773569472);

    // With the flag on, the scan header's time comes first. As 0 cannot be a real scan time, the
    // value from SetTime is used, and the collection texts, though still set, are passed over.
    s.SetValid(1);
    s.GetScanHeader().SetScanTime(0); // implausible: the own time field
    s.SetTime(1234567890);
    EXPECT_EQ(s.GetTime(nullptr), 1234567890);
}

// Without a frame the collection texts are read in the zone the caller gives, not in the saved
// choice; a frame's own time takes no zone.
TEST(Spectrum, TimeWithoutFrameIsReadInTheZoneGiven)
{
    CTestSandbox box;
    const auto given = SelectionShowing(GivenTestZone());
    CSpectrum s;
    s.GetSourceParameters().Acquisition().TimeZone().SetTimeZone(GetUnknownTimeZone()); // saved choice: UTC
    s.GetSourceParameters().Acquisition().SetDate("03/15/26");
    s.GetSourceParameters().Acquisition().SetStartTime("10:11:12");
    // With null the saved choice, UTC, leaves the figures as they are. The given zone is 5 h 45
    // min ahead of UTC, so 10:11:12 on its clock is 04:26:12 UTC.
    EXPECT_EQ(s.GetTime(nullptr), UtcSeconds(2026, 3, 15, 10, 11, 12));
    EXPECT_EQ(s.GetTime(given.get()), UtcSeconds(2026, 3, 15, 4, 26, 12));

    CSpectrum copy;
    // Copying the header settles the time: the copy's own time field receives the seconds worked
    // out in the zone passed here.
    copy.CopyHeaderFrom(s, given.get());
    EXPECT_EQ(copy.GetOwnTime(), UtcSeconds(2026, 3, 15, 4, 26, 12));

    s.SetValid(1);
    s.GetScanHeader().SetScanTime(1234567890);
    EXPECT_EQ(s.GetTime(given.get()), 1234567890);
}

// The file operations show nothing themselves: why one failed is in GetReport(), which the
// next operation empties, so that a caller never shows a message twice or one of another read.
TEST(Spectrum, FailedFileOperationsLeaveTheirReasonInTheReport)
{
    CTestSandbox box;
    const std::string path = box.Path("abs.dat");
    ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 16, 2));

    struct Case {
        const char* what;
        int kind;
        std::function<bool(CSpectrum&, CFile&)> operation;
        std::string box;
    };
    const std::vector<Case> cases = {
        {"frame past the end", kKindAbsorbance,
         [&](CSpectrum& s, CFile& f) { return s.ReadSourceHeader(f, path) && s.ReadFrame(f, path, 3); },
         "Frame 3 is not in the file: it holds 2 whole frames.\nFile: " + path},
        {"header of another kind", kKindSingleBeam, [&](CSpectrum& s, CFile& f) { return s.ReadSourceHeader(f, path); },
         "File " + path + " does not contain Single Beam data."},
        {"reading another format", kKindAbsorbance,
         [&](CSpectrum& s, CFile& f) { return s.ReadFrame(f, box.Path("x.txt"), 1); },
         "Reading of formats other than IDA and SPC is not supported."},
        {"writing another format", kKindAbsorbance,
         [&](CSpectrum& s, CFile& f) { return s.WriteFrame(f, box.Path("x.spc")); },
         "Writing of formats other than IDA is not supported."},
    };
    for (const Case& c : cases) {
        CSpectrum s;
        s.GetSourceParameters().Acquisition().SetDataKind(c.kind);
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeRead)) << c.what;
        EXPECT_FALSE(c.operation(s, f)) << c.what;
        ASSERT_EQ(s.GetReport().Messages().size(), 1u) << c.what;
        EXPECT_EQ(s.GetReport().Messages()[0].kind, CUserMessage::kBox) << c.what;
        EXPECT_EQ(s.GetReport().Messages()[0].text, c.box) << c.what;
        EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.what << ": shown by the reader itself";

        // A read that succeeds next leaves nothing of the failure to be shown again.
        s.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
        // The kind had to go back to absorbance, or the single beam case would fail here again.
        // Both reads use the same open file as the failed operation.
        EXPECT_TRUE(s.ReadSourceHeader(f, path) && s.ReadFrame(f, path, 1)) << c.what;
        EXPECT_TRUE(s.GetReport().IsEmpty()) << c.what;
    }
}
