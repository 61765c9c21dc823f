// The frame-dependent record of results files (64 bytes).

#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/scan_header.h"
#include "core/util/file.h"
#include "spectra_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

TEST(FrameDependentRecord, LayoutPinnedByLiteralBytes)
{
    const CFrameDependentParametersResultsRecord r(0x0102, 0x0304, 5, 6, 7, 0x11223344u, 1, 2.5f, 0x55667788u, 25.0f,
                                                   50.0f, 1.0f, 359.9f, 0.5f, 1013.25f, 1.5f, 0.001f);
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
    EXPECT_EQ(std::vector<uint8_t>(r.Bytes(), r.Bytes() + 64), expected);
    EXPECT_FLOAT_EQ(r.GetZpdPeakToPeakRaw() / 512.0f, 1.5f);
}

TEST(FrameDependentRecord, WrittenAndReadBackIntoAScanHeader)
{
    CTestSandbox box;
    const std::string path = box.Path("r.bin");
    CFrameDependentParametersResultsRecord r(4, 100, 2, 16, 0, 1700000000u, 1, 0.0f, 1700000001u, -12.3f, 45.0f, 3.0f,
                                             359.9f, 10.0f, 1000.0f, 2.0f, 80.0f);
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(r.Write(f));
        f.Close();
    }
    ASSERT_EQ(ReadBytes(path).size(), 64u);
    CFrameDependentParametersResultsRecord back;
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    ASSERT_TRUE(back.Read(f));
    EXPECT_EQ(std::vector<uint8_t>(back.Bytes(), back.Bytes() + 64), std::vector<uint8_t>(r.Bytes(), r.Bytes() + 64));
    CScanHdr h;
    h.SetFromFrameParameters(back);
    EXPECT_NEAR(h.GetWindDirectionDegrees(), 359.9f, 0.01f);
    EXPECT_EQ(h.GetTemperatureRaw(), -6297);
    EXPECT_EQ(h.GetZpdPercentFullScaleRaw(), 80 * 512);

    // A write to a file opened for reading fails with the logged status message.
    EXPECT_FALSE(r.Write(f));
    EXPECT_EQ(box.recorder.LastStatus().rfind("Error writing frame dependent parameters results record, ", 0), 0u);
}
