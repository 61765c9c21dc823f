// The SPC writers: literal header bytes of the three variants, the exponent rule, round trips
// through our own reader, multifiles built subfile by subfile, and conversions of IDA files.

#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spc_writer.h"
#include "core/time/computer_time_zone.h"
#include "core/util/callback.h"
#include "core/util/float_array.h"
#include "spectra_fixtures.h"
#include "tests/support/calendar_seconds.h"
#include "tests/support/given_time_zone.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

namespace {

// Runs CSpcWriter's static functions and checks the results in two ways: ReadBytes compares raw
// bytes at fixed offsets, while OpenSpc sends the file back through CSpcFileHeader and CSpcFile.
// Tests that write files get their paths from a local CTestSandbox, whose recorder also captures
// the messages shown. A file is a header (224 bytes for the old variant, 512 for the new ones),
// then for each subfile a 32-byte subheader and four bytes per point. A stored integer n under
// exponent e stands for n x 2^(e - 32), and most expected bytes and tolerances follow from that
// scale.
std::unique_ptr<CDoubleVector> Vector(const std::vector<double>& values)
{
    auto v = std::make_unique<CDoubleVector>(static_cast<uint32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) (*v)[static_cast<uint32_t>(i)] = values[i];
    return v;
}

// The size assertion has to come first, because the iterators below would run past the end of a
// short file. A failed ASSERT leaves only this helper, so the calling test goes on to its next
// check.
void ExpectBytesAt(const std::vector<uint8_t>& file, size_t offset, const std::vector<uint8_t>& expected)
{
    ASSERT_LE(offset + expected.size(), file.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + expected.size()), expected)
        << "at offset " << offset;
}

// Cancels from inside a progress report, which makes the stopping point depend on the number of
// calls and not on timing. The counter is decremented before the test, so CancelAfter(2) lets the
// first call pass and cancels on the second.
class CancelAfter : public CCallback {
public:
    explicit CancelAfter(int calls) : m_left(calls) { SetPumpMessages(false); }
    bool Progress(uint32_t done, uint32_t total) override
    {
        // Cancel comes before the base call, so the cancelled state is already set when the base
        // class works out the answer for this same report.
        if (--m_left <= 0) Cancel();
        return CCallback::Progress(done, total);
    }

private:
    int m_left;
};

// The peak of 1.0 gives exponent 2, so values are multiplied by 2^30: 1.0 becomes 0x40000000 and
// 0.25 becomes 0x10000000. Adding 0.5 and truncating toward zero leaves positive whole results
// alone but moves negative ones up by one, so -0.5 becomes 0xE0000001 and not 0xE0000000.
const std::vector<double> kValues = {1.0, -0.5, 0.25, 0.0};
// The 30 seconds are deliberate test data: the header's date stops at the minute, so they can only
// survive as 0.5 minutes in the subheader.
const int64_t kTime = UtcSeconds(2026, 3, 15, 10, 15, 30);

} // namespace

TEST(SpcWriter, LittleEndianHeaderSubheaderAndValuesAsLiteralBytes)
{
    CTestSandbox box;
    const std::string path = box.Path("k.spc");
    ASSERT_TRUE(CSpcWriter::WriteArray(1, *Vector(kValues), path, 2, CSpcWriter::kLittleEndian, 400.0, 4000.0, kTime,
                                       16, "hi"));
    const auto f = ReadBytes(path);
    // Header, subheader and four points of four bytes: 512 + 32 + 16 = 560.
    ASSERT_EQ(f.size(), 512u + 32 + 16);
    // Byte 1 names the variant, byte 3 holds the exponent 2, and the point count 4 follows as a
    // 32-bit integer.
    ExpectBytesAt(f, 0, {0x00, 'K', 0x00, 0x02, 0x04, 0, 0, 0});
    // The first and last x as doubles: 400.0 is 0x4079000000000000 and 4000.0 is
    // 0x40AF400000000000, low byte first.
    ExpectBytesAt(f, 8, {0, 0, 0, 0, 0, 0, 0x79, 0x40, 0, 0, 0, 0, 0, 0x40, 0xAF, 0x40});
    // One subfile, then the type bytes with the y type 2 at offset 29, then the date packed into
    // 32 bits. 0x7EA37A8F splits into year 0x7EA = 2026, month 3, and 0x7A8F, whose 5, 5 and 6
    // bits are day 15, hour 10 and minute 15.
    ExpectBytesAt(f, 24, {0x01, 0, 0, 0, 0x01, 0x02, 0x01, 0x00, 0x8F, 0x7A, 0xA3, 0x7E});
    ExpectBytesAt(f, 88, {'h', 'i', 0});
    ExpectBytesAt(f, 260, {0x00, 0x00, 0x80, 0x3F});
    ExpectBytesAt(f, 312, {0x00, 0x00, 0x80, 0x3F});
    // The subheader repeats the exponent 2 in its second byte. The index in the next two bytes
    // counts from 0, and the float 0x3F000000 is the 0.5 minutes that the header date cannot hold.
    ExpectBytesAt(f, 512, {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F});
    ExpectBytesAt(f, 512 + 20, {0x10, 0, 0, 0});
    ExpectBytesAt(f, 544, {0x00, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0});
}

TEST(SpcWriter, BigEndianHeaderSubheaderAndValuesAsLiteralBytes)
{
    CTestSandbox box;
    const std::string path = box.Path("l.spc");
    ASSERT_TRUE(CSpcWriter::WriteArray(1, *Vector(kValues), path, 2, CSpcWriter::kBigEndian, 400.0, 4000.0, kTime, 16,
                                       "hi"));
    const auto f = ReadBytes(path);
    ASSERT_EQ(f.size(), 512u + 32 + 16);
    // Only multi-byte fields are turned round against the little-endian file. Single bytes such as
    // the exponent at offset 3 and the types from offset 28 keep their places.
    ExpectBytesAt(f, 0, {0x00, 'L', 0x00, 0x02, 0, 0, 0, 0x04});
    ExpectBytesAt(f, 8, {0x40, 0x79, 0, 0, 0, 0, 0, 0, 0x40, 0xAF, 0x40, 0, 0, 0, 0, 0});
    ExpectBytesAt(f, 24, {0, 0, 0, 0x01, 0x01, 0x02, 0x01, 0x00, 0x7E, 0xA3, 0x7A, 0x8F});
    ExpectBytesAt(f, 260, {0x3F, 0x80, 0x00, 0x00});
    ExpectBytesAt(f, 312, {0x3F, 0x80, 0x00, 0x00});
    ExpectBytesAt(f, 512, {0x00, 0x02, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00});
    ExpectBytesAt(f, 512 + 20, {0, 0, 0, 0x10});
    ExpectBytesAt(f, 544, {0x40, 0x00, 0x00, 0x00, 0xE0, 0x00, 0x00, 0x01, 0x10, 0x00, 0x00, 0x00, 0, 0, 0, 0});
}

TEST(SpcWriter, OldFormatHeaderAndWordOrderAsLiteralBytes)
{
    CTestSandbox box;
    const std::string path = box.Path("m.spc");
    ASSERT_TRUE(CSpcWriter::WriteArray(1, *Vector(kValues), path, 2, CSpcWriter::kOld, 400.0, 4000.0, kTime, 16, "hi"));
    const auto f = ReadBytes(path);
    ASSERT_EQ(f.size(), 224u + 32 + 16);
    // The old header is laid out differently: the exponent is a 16-bit integer, and the point
    // count and both x limits are 32-bit floats (4.0 is 0x40800000, 400.0 is 0x43C80000). The date
    // is not packed: year 0x07EA takes two bytes, then month, day, hour and minute take one each.
    ExpectBytesAt(f, 0, {0x00, 'M', 0x02, 0x00, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xC8, 0x43, 0x00, 0x00, 0x7A,
                         0x45, 0x01, 0x02, 0xEA, 0x07, 0x03, 0x0F, 0x0A, 0x0F});
    ExpectBytesAt(f, 34, {0x01, 0x00});
    ExpectBytesAt(f, 64, {'h', 'i', 0});
    ExpectBytesAt(f, 224, {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F});
    // Each 32-bit value high word first.
    ExpectBytesAt(f, 256, {0x00, 0x40, 0x00, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0, 0, 0, 0});
}

TEST(SpcWriter, EveryVariantReadsBackThroughTheReader)
{
    CTestSandbox box;
    std::vector<double> values;
    for (int i = 0; i < 300; ++i) values.push_back(std::sin(i * 0.1) * 123.456 - 7.0);
    for (int type : {CSpcWriter::kOld, CSpcWriter::kBigEndian, CSpcWriter::kLittleEndian}) {
        SCOPED_TRACE(type);
        const std::string path = box.Path("rt" + std::to_string(type) + ".spc");
        // The x limits run downwards here, so the reader has to turn the points round. The largest
        // magnitude is close to 130.456, which at exponent 10 would give a step of 2^-22, about
        // 2.4e-7, inside the 1e-6 tolerance below.
        ASSERT_TRUE(CSpcWriter::WriteArray(1, *Vector(values), path, 128, type, 4000.0, 400.0, kTime, 7, "memo"));
        OpenSpc rb(path);
        ASSERT_EQ(rb.result, 0);
        EXPECT_EQ(rb.header.GetYType(), 128);
        EXPECT_EQ(rb.header.GetComment(), "memo");
        EXPECT_FALSE(rb.header.IsAscending()); // 4000 -> 400
        EXPECT_DOUBLE_EQ(rb.header.GetFirstX(), 400.0);
        int64_t time = 0;
        const auto back = rb.Subfile(1, &time);
        ASSERT_EQ(back.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(back[values.size() - 1 - i], values[i], 1e-6) << i; // stored high x first
        EXPECT_EQ(time, kTime); // header 10:15 plus 0.5 minutes
    }
}

TEST(SpcWriter, ExponentRuleAndPowersOfTwoFit)
{
    struct Case {
        double peak;
        bool floats;
        int exponent;
    };
    // Doubles and floats may get different exponents for the same peak. For 3.0, exponent 4 gives
    // 3 x 2^28 = 805306368 and exponent 3 gives 3 x 2^29 = 1610612736; both fit in a signed 32-bit
    // integer, while exponent 2 would give 3221225472 and overflow. Small peaks get negative
    // exponents, as 0.001 does with -7.
    const Case cases[] = {{1.0, false, 2}, {3.0, false, 4}, {3.0, true, 3}, {1.0, true, 2}, {0.001, false, -7}};
    for (const Case& c : cases) EXPECT_EQ(CSpcWriter::ChooseExponent(c.peak, c.floats), c.exponent) << c.peak;

    // An exact power of two of 2 or more must never scale to 2^31.
    for (int k = -20; k <= 40; ++k) {
        const double peak = std::ldexp(1.0, k);
        for (bool floats : {false, true}) {
            const int e = CSpcWriter::ChooseExponent(peak, floats);
            // Repeats the writer's add-half-and-truncate step on the peak. One step too many would
            // give 2^31 = 2147483648, just above the largest int32_t, and the peak would change
            // sign.
            EXPECT_LE(std::trunc(peak * std::ldexp(1.0, 32 - e) + 0.5), 2147483647.0) << k << " " << floats;
        }
    }
    CFloatArray samples(4, true);
    samples[0] = 8.0f;
    samples[1] = -8.0f;
    samples[2] = 2.0f;
    uint8_t out[16], sub[32] = {};
    uint32_t bytes = 0;
    CSpcWriter::ScaleFloatsToIntegers(samples, 4, out, bytes, sub, CSpcWriter::kLittleEndian);
    EXPECT_EQ(bytes, 16u);
    // The exponent is a signed byte, so without the cast a negative one such as -7 would read as
    // 249.
    const int e = static_cast<int8_t>(sub[1]);
    int32_t first;
    std::memcpy(&first, out, 4);
    // At exponent 4 the peak 8.0 would scale to 8 x 2^28 = 2^31 and wrap to a negative number; at
    // exponent 5 it is 2^30.
    EXPECT_GT(first, 0);
    EXPECT_DOUBLE_EQ(first * std::ldexp(1.0, e - 32), 8.0);

    double zeros[3] = {0, 0, 0};
    uint8_t z[12];
    uint8_t zsub[32] = {};
    // A peak of zero gives no power of two to scale by; the expected result is exponent 0 with
    // zero values. The output buffer z starts uninitialised, so its twelve zero bytes have to come
    // from this call.
    CSpcWriter::ScaleToIntegers(zeros, 3, z, bytes, zsub, CSpcWriter::kLittleEndian);
    EXPECT_EQ(zsub[1], 0);
    EXPECT_EQ(std::vector<uint8_t>(z, z + 12), std::vector<uint8_t>(12, 0));
}

TEST(SpcWriter, MultifileBuiltSubfileBySubfile)
{
    CTestSandbox box;
    for (int type : {CSpcWriter::kOld, CSpcWriter::kBigEndian, CSpcWriter::kLittleEndian}) {
        SCOPED_TRACE(type);
        const std::string path = box.Path("multi" + std::to_string(type) + ".spc");
        // The first call sets the subfile count to 3 in the header but writes only subfile 1; the
        // two appends supply the rest, in order.
        ASSERT_TRUE(CSpcWriter::WriteArray(3, *Vector({1, 2, 3}), path, 2, type, 1000, 1002, kTime, 1, ""));
        ASSERT_TRUE(CSpcWriter::AppendSubfile(2, *Vector({40, 50, 60}), path, 2, type, kTime + 120, 2, CShownReport()));
        ASSERT_TRUE(CSpcWriter::AppendSubfile(3, *Vector({-0.5, 0, 0.5}), path, 2, type, kTime + 240, 3, CShownReport()));
        OpenSpc rb(path);
        ASSERT_EQ(rb.result, 0);
        ASSERT_EQ(rb.header.GetSubfileCount(), 3u);
        int64_t t = 0;
        int scan = 0;
        const auto s2 = rb.Subfile(2, &t, &scan);
        ASSERT_EQ(s2.size(), 3u);
        EXPECT_NEAR(s2[2], 60.0, 1e-6);
        EXPECT_EQ(scan, 2);
        // The reader adds the subheader's minutes to the header's 10:15, so this subfile, dated
        // 10:17:30, lies 2.5 minutes after it.
        EXPECT_EQ(t, kTime + 120);
        const auto s3 = rb.Subfile(3);
        ASSERT_EQ(s3.size(), 3u);
        // This tolerance needs a scale of the subfile's own. Under exponent 4, which suits the
        // first subfile's peak of 3, -0.5 would come back one step of 2^-28 off, about 3.7e-9.
        EXPECT_NEAR(s3[0], -0.5, 1e-9);
    }
}

TEST(SpcWriter, ConvertIdaSpectrumFramesToMultifile)
{
    CTestSandbox box;
    const std::string source = box.Path("abs.dat");
    ASSERT_TRUE(WriteSpectrumFile(source, kKindAbsorbance, 16, 8));
    for (int type : {CSpcWriter::kOld, CSpcWriter::kBigEndian, CSpcWriter::kLittleEndian}) {
        SCOPED_TRACE(type);
        const std::string out = box.Path("conv" + std::to_string(type) + ".spc");
        // Frames 3 to 7, both included, become five subfiles.
        ASSERT_TRUE(CSpcWriter::ConvertIdaFileToSpc(source, out, nullptr, 3, 7, type, true, nullptr, CShownReport()));
        OpenSpc rb(out);
        ASSERT_EQ(rb.result, 0);
        EXPECT_EQ(rb.header.GetSubfileCount(), 5u);
        EXPECT_EQ(rb.header.GetFlags() & spc::kFlagMultifile, spc::kFlagMultifile);
        EXPECT_EQ(rb.header.GetYType(), 2);
        int64_t previous = 0;
        for (int s = 1; s <= 5; ++s) {
            int64_t t = 0;
            int scan = 0;
            const auto v = rb.Subfile(s, &t, &scan);
            ASSERT_EQ(v.size(), 16u);
            EXPECT_EQ(scan, s); // subheader index s - 1
            // Subfile s holds frame s + 2, and the fixture sets point i of frame f to f x 1000 +
            // i, so point 5 of the first subfile is 3005. The subfiles are numbered from 1 again,
            // whatever the frame numbers in the source.
            EXPECT_NEAR(v[5], (s + 2) * 1000.0 + 5, 1e-3);
            if (s > 1) {
                EXPECT_EQ(t - previous, 60);
            }
            previous = t;
        }
    }
    EXPECT_TRUE(box.recorder.BoxTexts().empty());

    const std::string single = box.Path("single.spc");
    ASSERT_TRUE(CSpcWriter::ConvertIdaFileToSpc(source, single, nullptr, 3, 3, CSpcWriter::kOld, true, nullptr, CShownReport()));
    const auto bytes = ReadBytes(single);
    ASSERT_EQ(bytes.size(), 224u + 32 + 64);
    EXPECT_EQ(bytes[0], 0); // one subfile: no multifile flag, the exponent in the header
    OpenSpc rb(single);
    ASSERT_EQ(rb.result, 0);
    EXPECT_NEAR(rb.Subfile(1)[15], 3015.0, 1e-3);
}

TEST(SpcWriter, CancelledConversionLeavesAHeaderCountingWhatWasWritten)
{
    CTestSandbox box;
    const std::string source = box.Path("abs.dat");
    ASSERT_TRUE(WriteSpectrumFile(source, kKindAbsorbance, 16, 8));
    for (int type : {CSpcWriter::kBigEndian, CSpcWriter::kLittleEndian}) {
        SCOPED_TRACE(type);
        const std::string out = box.Path("cancel" + std::to_string(type) + ".spc");
        CancelAfter cancel(2);
        EXPECT_FALSE(CSpcWriter::ConvertIdaFileToSpc(source, out, &cancel, 1, 8, type, true, nullptr, CShownReport()));
        // Eight frames were asked for, but the cancel arrives with the second progress report,
        // when two subfiles of 32 + 64 bytes are complete. They stay in the file although the call
        // returns false.
        EXPECT_EQ(ReadBytes(out).size(), 512u + 2 * (32 + 64));
        // Drops whatever the conversion recorded, so the check below sees only what reading the
        // file brings up.
        box.recorder.Clear();
        OpenSpc rb(out);
        ASSERT_EQ(rb.result, 0);
        EXPECT_EQ(rb.header.GetSubfileCount(), 2u);
        EXPECT_TRUE(box.recorder.events.empty()); // no complaint about missing subfiles
        EXPECT_NEAR(rb.Subfile(2)[1], 2001.0, 1e-3);
    }
}

TEST(SpcWriter, ConversionRefusals)
{
    CTestSandbox box;
    const std::string empty = box.Path("empty.dat");
    ASSERT_TRUE(WriteSpectrumFile(empty, kKindAbsorbance, 16, 0));
    // The same refusal is made twice: with the flag after the type false the call just returns
    // false, and with it true it also shows the message.
    EXPECT_FALSE(CSpcWriter::ConvertIdaFileToSpc(empty, box.Path("o.spc"), nullptr, 1, 1, 2, false, nullptr, CShownReport()));
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    EXPECT_FALSE(CSpcWriter::ConvertIdaFileToSpc(empty, box.Path("o.spc"), nullptr, 1, 1, 2, true, nullptr, CShownReport()));
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"File: " + empty + " has no interferogram data."});

    box.recorder.Clear();
    const std::string unknown = box.Path("unknown.dat");
    ASSERT_TRUE(WriteSpectrumFile(unknown, kKindUnknown, 16, 2));
    EXPECT_FALSE(CSpcWriter::ConvertIdaFileToSpc(unknown, box.Path("o.spc"), nullptr, 1, 2, 2, true, nullptr, CShownReport()));
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"Unknown spectral type.\nProcessing terminated"});

    // A frame past the end: nothing usable is written, so no output file remains.
    box.recorder.Clear();
    const std::string two = box.Path("two.dat");
    ASSERT_TRUE(WriteSpectrumFile(two, kKindAbsorbance, 16, 2));
    EXPECT_FALSE(CSpcWriter::ConvertIdaFileToSpc(two, box.Path("past.spc"), nullptr, 5, 6, 2, true, nullptr, CShownReport()));
    // ReadBytes gives an empty vector when the file cannot be opened, which is how the absent
    // output shows here.
    EXPECT_TRUE(ReadBytes(box.Path("past.spc")).empty());
}

namespace {
// Stands for an interferogram: float samples in a buffer larger than the frame.
class FloatSamples : public CSpectrum {
public:
    // The buffer has 32 samples but the axis declares 8 points, so the writer must take its count
    // from the axis and not from the array. A stop scan of 1 keeps the file to a single subfile.
    FloatSamples() : m_samples(32, true)
    {
        GetSourceParameters().Acquisition().SetDataKind(kKindInterferogram);
        GetSourceParameters().Axis().SetFrequencyAxis(1.0, 8, 0.0, kKindInterferogram);
        GetSourceParameters().Acquisition().SetStopScan(1);
        GetScanHeader().SetScansCoAdded(32);
    }
    // The returned pointer refers to the member, so it is valid only as long as this object lives.
    const CFloatArray* GetSampleArray() const override { return &m_samples; }
    CFloatArray m_samples;
};
} // namespace

TEST(SpcWriter, InterferogramSamplesKeepTheirValues)
{
    CTestSandbox box;
    FloatSamples ifg;
    for (uint32_t i = 0; i < 8; ++i) ifg.m_samples[i] = 0.25f * static_cast<float>(i) - 1.0f;
    ifg.m_samples[3] = 8.0f;   // an exact power of two as the peak
    ifg.m_samples[20] = -0.5f; // outside the frame: not written
    for (int type : {CSpcWriter::kOld, CSpcWriter::kBigEndian, CSpcWriter::kLittleEndian}) {
        SCOPED_TRACE(type);
        const std::string path = box.Path("ifg" + std::to_string(type) + ".spc");
        ASSERT_TRUE(CSpcWriter::WriteInterferogram(ifg, path, kTime, type));
        OpenSpc rb(path);
        ASSERT_EQ(rb.result, 0);
        EXPECT_EQ(rb.header.GetYType(), 1);
        EXPECT_EQ(rb.header.GetPointCount(), 8u);
        const auto v = rb.Subfile(1);
        // Exponent 5 is the smallest that keeps 8.0 below 2^31, and its step is 2^-27, about
        // 7.5e-9, just inside the 1e-8 tolerance. For example, -1.0 scales to -134217728 and is
        // stored as -134217727.
        ASSERT_EQ(v.size(), 8u);
        // Within one step of the scale (negative values round toward zero after the +0.5).
        for (uint32_t i = 0; i < 8; ++i) EXPECT_NEAR(v[i], ifg.m_samples[i], 1e-8) << i;
        // Exact equality holds for the peak: 8.0 scales to a whole positive number, 2^30, and
        // adding 0.5 before truncating does not change it.
        EXPECT_EQ(v[3], 8.0);
    }
}

namespace {
// The header's non-zero bytes as "offset:value" pairs, in order.
std::string NonZeroBytes(const uint8_t* bytes, size_t size)
{
    std::string text;
    char pair[32];
    for (size_t i = 0; i < size; ++i) {
        // Zero bytes are left out, so an offset missing from the text means zero there, and
        // comparing two texts still covers the whole header.
        if (bytes[i] == 0) continue;
        std::snprintf(pair, sizeof pair, "%s%zu:%02x", text.empty() ? "" : " ", i, bytes[i]);
        text += pair;
    }
    return text;
}

CProcessingSourceParameters HeaderSource()
{
    CProcessingSourceParameters p;
    // 4000 points from 600.0 at half the resolution, 0.25, end at 600 + 3999 x 0.25 = 1599.75.
    // That is 0x44C7F800 as a float in the old header and 0x4098FF0000000000 as a double in the
    // new ones.
    p.Axis().SetFrequencyAxis(0.5, 4000, 600.0, kKindAbsorbance);
    // Three scans make the headers describe a multifile: the flag byte at offset 0 is 04, and the
    // count 3 appears at offset 34 in the old header and in the field at offset 24 in the new
    // ones.
    p.Acquisition().SetStopScan(3);
    p.Acquisition().SetMemoLine1("memo of the header");
    return p;
}
} // namespace

// The bytes the headers built from source parameters had before their fields were declared as
// tables.
TEST(SpcWriter, HeadersFromSourceParametersAsBefore)
{
    const CProcessingSourceParameters p = HeaderSource();
    const int64_t time = UtcSeconds(2026, 3, 15, 10, 15, 30);
    struct Case {
        const char* what;
        std::function<void(uint8_t*)> build;
        size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {"old", [&](uint8_t* h) { CSpcWriter::BuildOldHeader(p, h, time); }, spc::kOldHeaderSize,
         "0:04 1:4d 6:7a 7:45 10:16 11:44 13:f8 14:c7 15:44 16:01 17:01 18:ea 19:07 20:03 21:0f "
         "22:0a 23:0f 34:03 64:6d 65:65 66:6d 67:6f 68:20 69:6f 70:66 71:20 72:74 73:68 74:65 "
         "75:20 76:68 77:65 78:61 79:64 80:65 81:72"},
        {"new little-endian", [&](uint8_t* h) { CSpcWriter::BuildNewHeader(p, h, 3, 2, time, CSpcWriter::kLittleEndian); },
         spc::kNewHeaderSize,
         "0:04 1:4b 4:a0 5:0f 13:c0 14:82 15:40 21:ff 22:98 23:40 24:03 28:01 29:02 30:01 32:8f "
         "33:7a 34:a3 35:7e 88:6d 89:65 90:6d 91:6f 92:20 93:6f 94:66 95:20 96:74 97:68 98:65 "
         "99:20 100:68 101:65 102:61 103:64 104:65 105:72 262:80 263:3f"},
        {"new big-endian", [&](uint8_t* h) { CSpcWriter::BuildNewHeader(p, h, 3, 2, time, CSpcWriter::kBigEndian); },
         spc::kNewHeaderSize,
         "0:04 1:4c 6:0f 7:a0 8:40 9:82 10:c0 16:40 17:98 18:ff 27:03 28:01 29:02 30:01 32:7e "
         "33:a3 34:7a 35:8f 88:6d 89:65 90:6d 91:6f 92:20 93:6f 94:66 95:20 96:74 97:68 98:65 "
         "99:20 100:68 101:65 102:61 103:64 104:65 105:72 260:3f 261:80"},
        {"interferogram", [&](uint8_t* h) { CSpcWriter::BuildNewInterferogramHeader(p, h, time, CSpcWriter::kLittleEndian); },
         spc::kNewHeaderSize,
         "0:04 1:4b 4:a0 5:0f 13:c0 14:82 15:40 21:ff 22:98 23:40 24:03 28:01 29:01 30:01 32:8f "
         "33:7a 34:a3 35:7e 88:6d 89:65 90:6d 91:6f 92:20 93:6f 94:66 95:20 96:74 97:68 98:65 "
         "99:20 100:68 101:65 102:61 103:64 104:65 105:72 262:80 263:3f"},
    };
    for (const Case& c : cases) {
        // The 0xAA fill shows up any byte a builder leaves unset: it would appear as "aa" in the
        // text, so the builders have to write the zero bytes as well.
        std::vector<uint8_t> header(c.size, 0xAA);
        c.build(header.data());
        EXPECT_EQ(NonZeroBytes(header.data(), header.size()), c.expected) << c.what;
    }
}

// A conversion dates its header in the zone it is given: the data file holds no zone, so the
// saved choice shows the computer's (here UTC).
TEST(SpcWriter, ConversionDatesTheFileInTheZoneGiven)
{
    CTestSandbox box;
    // Must stay in scope for the whole test, since the case without a given zone falls back on the
    // computer's.
    const CScopedComputerTimeZone computer(TIME_ZONE_INFORMATION{});
    const std::string source = box.Path("abs.dat");
    ASSERT_TRUE(WriteSpectrumFile(source, kKindAbsorbance, 16, 4));
    const auto given = SelectionShowing(GivenTestZone());
    // Frames 2 and 3 are converted below, yet the expected date is that of frame 1, 1700000000 +
    // 60 x 1.
    const int64_t firstFrame = 1700000000 + 60; // the header is dated by the file's first frame
    struct Case {
        const char* what;
        const CSelectedTimeZone* zone;
        int64_t wallClock;
    };
    const Case cases[] = {
        {"given", given.get(), firstFrame + 345 * 60},
        {"saved choice", nullptr, firstFrame},
    };
    for (const Case& c : cases)
        for (int type : {CSpcWriter::kOld, CSpcWriter::kLittleEndian}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(type));
            const std::string out = box.Path(std::string(c.what) + std::to_string(type) + ".spc");
            ASSERT_TRUE(CSpcWriter::ConvertIdaFileToSpc(source, out, nullptr, 2, 3, type, true, c.zone, CShownReport()));
            const auto bytes = ReadBytes(out);
            ASSERT_GE(bytes.size(), type == CSpcWriter::kOld ? 224u : 512u);
            // The header stores wall-clock time to the minute, so the expected value is cut down
            // too: 1700000060 / 60 * 60 gives 1700000040. The size assertion above makes sure a
            // full header is there to decode.
            EXPECT_EQ(CSpcWriter::GetTimeFromHeader(bytes.data(), type), c.wallClock / 60 * 60);
        }
}
