// The SPC reader against files written by other programs, each with an independent reader's
// dump beside it, and against headers built here byte by byte.

#include "core/spectra/absorbance.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "core/util/double_vector.h"
#include "spectra_fixtures.h"
#include "core/util/file.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Checks CSpcFileHeader and CSpcFile against real files, whose values come from text dumps or
// known ranges, and against files the tests lay out as byte vectors. The order is the same
// throughout: the header is read first, a CSpcFile is then built on that header, and subfiles are
// fetched by numbers starting at 1. The integer results are 0 for success and 1 for a refusal.
// Messages reach the sandbox's recorder when a CShownReport is passed, while a plain CUserReport
// keeps them, which the last test relies on. Tests on real files skip when the shared directory is
// absent.
struct Dump {
    std::vector<double> x;
    std::vector<std::vector<double>> y; // per subfile
};

// Takes the first number of a line as x and each further number as the value of the next subfile.
// A line "700 1.5 2.5" adds 700 to x, 1.5 to y[0] and 2.5 to y[1]. A file that cannot be opened
// gives an empty dump, so callers must check for that before using front() or back().
Dump ReadDump(const std::string& path)
{
    Dump d;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        double x;
        // Passes over blank lines and lines that start with text, such as column titles.
        if (!(ss >> x)) continue;
        d.x.push_back(x);
        double v;
        size_t col = 0;
        while (ss >> v) {
            // Columns appear as they are first met, so the number of subfiles need not be known
            // beforehand.
            if (d.y.size() <= col) d.y.emplace_back();
            d.y[col++].push_back(v);
        }
    }
    return d;
}

// Keeps an empty directory empty instead of turning it into "/spc", because callers test for empty
// to decide whether to skip.
std::string SpcDir()
{
    const std::string dir = SharedTestDataDir();
    return dir.empty() ? dir : dir + "/spc";
}

} // namespace

TEST(SpcReaderRealFiles, EvenlySpacedFilesMatchTheOtherReadersDump)
{
    const std::string dir = SpcDir();
    if (dir.empty()) GTEST_SKIP() << "the shared SPC test files (../shared/testdata/spc) are not present";
    struct Case {
        const char* name;
        char version;
        uint32_t subfiles;
    };
    const Case cases[] = {
        {"s_evenx.spc", 'K', 1}, {"m_evenz.spc", 'K', 32}, {"Ft-ir.spc", 'K', 1},
        {"m_ordz.spc", 'M', 10}, {"DOERNER.spc", 'M', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string path = dir + "/" + c.name;
        const Dump dump = ReadDump(path + ".reference.txt");
        ASSERT_FALSE(dump.x.empty());
        OpenSpc spc(path);
        // Asserted and not just expected: the header's counts steer the loops below, which make no
        // sense after a failed read.
        ASSERT_EQ(spc.result, 0);
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
        const CSpcFileHeader& h = spc.header;
        EXPECT_EQ(h.GetVersion(), static_cast<uint8_t>(c.version));
        ASSERT_EQ(h.GetSubfileCount(), c.subfiles);
        // The point and subfile counts must match the dump before values are compared, since the
        // loops below index the dump by the reader's subfile and point numbers.
        ASSERT_EQ(h.GetPointCount(), dump.x.size());
        ASSERT_EQ(dump.y.size(), c.subfiles);
        // Our axis always runs upward; the dump keeps the file's order.
        const bool descending = dump.x.front() > dump.x.back();
        EXPECT_EQ(h.IsAscending(), !descending);
        const double lo = std::min(dump.x.front(), dump.x.back());
        const double hi = std::max(dump.x.front(), dump.x.back());
        // The tolerance is relative with a floor: 0.4 for an x of 4000, but 1e-4 for any x between
        // -1 and 1, where a purely relative one would shrink towards zero.
        EXPECT_NEAR(h.GetFirstX(), lo, 1e-4 * std::max(1.0, std::fabs(lo)));
        EXPECT_NEAR(h.GetLastX(), hi, 1e-4 * std::max(1.0, std::fabs(hi)));

        CSpcFile reader(&h);
        for (uint32_t s = 1; s <= c.subfiles; ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(reader.ReadSubfile(spc.file, path, static_cast<int>(s)), 0);
            const CDoubleVector& v = *reader.GetData();
            // A copy, because it may be reversed and halved below while the dump stays as read.
            std::vector<double> expected = dump.y[s - 1];
            // Values have to turn round together with the axis, or each would be compared with the
            // point at the opposite end.
            if (descending) std::reverse(expected.begin(), expected.end());
            // The other reader scaled m_evenz's first subfile as if its exponent were 0; the
            // format's rule (the subheader's exponent, -1) gives half of its values.
            if (std::string(c.name) == "m_evenz.spc" && s == 1)
                for (double& e : expected) e /= 2.0;
            double scale = 0.0;
            for (double e : expected) scale = std::max(scale, std::fabs(e));
            size_t bad = 0;
            for (uint32_t i = 0; i < v.GetCount(); ++i) {
                // Three parts add up. The first follows the value itself, the second allows small
                // values beside large peaks an error in proportion to the peak, and the last keeps
                // the limit above zero for a spectrum of zeros. With a value of 2 and a peak of
                // 100 the limit is about 2e-6 + 1e-5 = 1.2e-5.
                const double tol = 1e-6 * std::fabs(expected[i]) + 1e-7 * scale + 1e-12;
                // The count goes up for each wrong point, but just the first three are printed, so
                // a wholly wrong subfile does not flood the output.
                if (std::fabs(v[i] - expected[i]) > tol && bad++ < 3)
                    ADD_FAILURE() << "point " << i << ": " << v[i] << " vs " << expected[i];
            }
            EXPECT_EQ(bad, 0u);
        }
        // Numbers on both sides of the valid range 1 to count must fail: one past the last, and 0,
        // which a reader counting from zero would accept.
        EXPECT_EQ(reader.ReadSubfile(spc.file, path, static_cast<int>(c.subfiles) + 1), 1);
        EXPECT_EQ(reader.ReadSubfile(spc.file, path, 0), 1);
    }
}

// With no dump to compare point by point, the point count, both ends of the axis and the smallest
// and largest values stand in for it.
TEST(SpcReaderRealFiles, FilesWithoutDumpGiveTheirKnownRanges)
{
    const std::string dir = SpcDir();
    if (dir.empty()) GTEST_SKIP() << "the shared SPC test files (../shared/testdata/spc) are not present";
    struct Case {
        const char* name;
        uint32_t points;
        // The y tolerance is set per file because the scales differ: 1.0 for values from 3 to 205,
        // but 0.001 for values from 0 to 1.
        double firstX, lastX, minY, maxY, yTolerance;
    };
    const Case cases[] = {
        {"resolutionPro.spc", 1557, 499.6, 3500.8, 3.0, 205.0, 1.0},
        {"NDR0002.SPC", 4069, 88.63693, 4011.20239, 0.0, 1.0, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string path = dir + "/" + c.name;
        OpenSpc spc(path);
        ASSERT_EQ(spc.result, 0);
        EXPECT_EQ(spc.header.GetPointCount(), c.points);
        EXPECT_NEAR(spc.header.GetFirstX(), c.firstX, 0.05);
        EXPECT_NEAR(spc.header.GetLastX(), c.lastX, 0.05);
        CSpcFile reader(&spc.header);
        ASSERT_EQ(reader.ReadSubfile(spc.file, path, 1), 0);
        const CDoubleVector& v = *reader.GetData();
        const auto [mn, mx] = std::minmax_element(v.GetValues(), v.GetValues() + v.GetCount());
        EXPECT_NEAR(*mn, c.minY, c.yTolerance);
        EXPECT_NEAR(*mx, c.maxY, c.yTolerance);
    }
}

// These files must fail while the header is read, with a single box that gives both the reason and
// the file name.
TEST(SpcReaderRealFiles, XArrayVariantsAreRefusedWithAClearMessage)
{
    const std::string dir = SpcDir();
    if (dir.empty()) GTEST_SKIP() << "the shared SPC test files (../shared/testdata/spc) are not present";
    for (const char* name : {"s_xy.spc", "m_xyxy.spc", "ms.spc"}) {
        SCOPED_TRACE(name);
        CTestSandbox box;
        OpenSpc spc(dir + "/" + name);
        EXPECT_EQ(spc.result, 1);
        // Asserted because the next line takes the first text.
        ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
        const std::string text = box.recorder.BoxTexts()[0];
        EXPECT_NE(text.find("only evenly spaced SPC files can be read"), std::string::npos) << text;
        EXPECT_NE(text.find(name), std::string::npos) << text;
    }
}

namespace {

// A new-format ('K') file: header fields as given, then `whole` subfiles of n 32-bit values.
std::vector<uint8_t> NewFormatFile(uint8_t version, uint32_t n, uint32_t subfiles, size_t whole, double first = 1000.0,
                                   double last = 2000.0)
{
    std::vector<uint8_t> f(512, 0);
    f[1] = version;
    // The multifile flag follows the claimed number of subfiles, not the number of whole ones the
    // file gets.
    f[0] = subfiles > 1 ? spc::kFlagMultifile : 0;
    // The fields are copied in the machine's own byte order, which has to be little-endian to suit
    // version 'K'.
    std::memcpy(&f[4], &n, 4);
    std::memcpy(&f[8], &first, 8);
    std::memcpy(&f[16], &last, 8);
    std::memcpy(&f[24], &subfiles, 4);
    // The limit on n keeps a damaged point count from asking for gigabytes: 0x7FFFFFFF points
    // would need about 8.6 GB, so such a file gets a bare 32-byte subheader per subfile. An
    // ordinary case with n = 4 and two whole subfiles is 512 + 2 x (32 + 16) = 608 bytes long.
    f.resize(512 + whole * (32 + 4ull * (n < 100000 ? n : 0)), 0);
    return f;
}

} // namespace

// Each damaged file must be refused with exactly one box that names the fault and the path.
TEST(SpcReader, DamagedHeadersAreRefusedClearly)
{
    CTestSandbox box;
    std::vector<uint8_t> oldNan(224 + 32 + 16, 0);
    oldNan[1] = 'M';
    const float nan = std::nanf("");
    // The old format stores the point count as a float, so it can hold a NaN; the message must
    // then speak of 0 points.
    std::memcpy(&oldNan[4], &nan, 4);
    std::vector<uint8_t> shortFloats = NewFormatFile('K', 4, 1, 1);
    shortFloats[0] = spc::kFlag16BitY;
    shortFloats[3] = 0x80;  // exponent -128
    std::vector<uint8_t> oldShortFloats(224 + 32 + 8, 0);
    oldShortFloats[0] = spc::kFlag16BitY;
    oldShortFloats[1] = 'M';
    // The old header keeps its exponent as a 16-bit number at offset 2, while the new one uses the
    // single byte at offset 3. Both forms of -128 are tried together with the 16-bit flag.
    const int16_t floatExponent = -128;
    const float four = 4.0f, from = 10.0f, to = 13.0f;
    std::memcpy(&oldShortFloats[2], &floatExponent, 2);
    std::memcpy(&oldShortFloats[4], &four, 4);
    std::memcpy(&oldShortFloats[8], &from, 4);
    std::memcpy(&oldShortFloats[12], &to, 4);
    const char shortFloatText[] = "gives 16-bit values with the exponent of floating-point values (-128)";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message; // part of the box text
    };
    // Each case has one fault to be named. The huge file, for example, claims 2147483647 points in
    // 544 bytes, the truncated one ends after 6 bytes, and 'X' appears in its message as 0x58.
    const std::vector<Case> cases = {
        {"shortfloats.spc", shortFloats, shortFloatText},
        {"oldshortfloats.spc", oldShortFloats, shortFloatText},
        {"version.spc", NewFormatFile('X', 4, 1, 1), "Unknown SPC file version byte 0x58"},
        {"zero.spc", NewFormatFile('K', 0, 1, 1), "gives 0 points per spectrum"},
        {"one.spc", NewFormatFile('K', 1, 1, 1), "gives 1 points per spectrum"},
        {"huge.spc", NewFormatFile('K', 0x7FFFFFFF, 1, 1), "holds no complete spectrum"},
        {"nosub.spc", NewFormatFile('K', 4, 0, 1), "The file does not contain scan data."},
        {"truncated.spc", std::vector<uint8_t>{0, 'K', 0, 0, 4, 0}, "Error reading file header."},
        {"nanx.spc", NewFormatFile('K', 4, 1, 1, std::nan(""), 10.0), "no valid x range"},
        {"oldnan.spc", oldNan, "gives 0 points per spectrum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sandbox serves all the cases, so the earlier boxes must go before the count of one
        // below can hold.
        box.recorder.Clear();
        const std::string path = box.Path(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeRead));
        CSpcFileHeader h;
        EXPECT_EQ(h.Read(f, path, CShownReport()), 1);
        const auto boxes = box.recorder.BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(path), std::string::npos) << boxes[0];
    }
}

TEST(SpcReader, SubfileCountsFollowWhatTheFileHolds)
{
    CTestSandbox box;
    // A header claiming 5 subfiles over a file holding 2 reads the 2, saying so in the log.
    const std::string claims = box.Path("claims.spc");
    // Two subfiles of 32 + 4 x 4 bytes follow the header, so the file has room for 2 of the 5 it
    // claims.
    ASSERT_TRUE(WriteBytes(claims, NewFormatFile('K', 4, 5, 2)));
    {
        CFile f;
        ASSERT_TRUE(f.Open(claims, CFile::modeRead));
        CSpcFileHeader h;
        ASSERT_EQ(h.Read(f, claims, CShownReport()), 0);
        EXPECT_EQ(h.GetSubfileCount(), 2u);
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
        ASSERT_EQ(box.recorder.StatusTexts().size(), 1u);
        CSpcFile reader(&h);
        EXPECT_EQ(reader.ReadSubfile(f, claims, 2), 0);
        // Subfile 3 is within the claimed 5 but beyond the 2 found, so the corrected count must be
        // the limit for reading too.
        EXPECT_EQ(reader.ReadSubfile(f, claims, 3), 1);
    }
    // An old-format file's subfile count comes from its length, whatever its field says.
    std::vector<uint8_t> old(224 + 3 * (32 + 4 * 8), 0);
    old[1] = 'M';
    const float n = 8.0f, first = 100.0f, last = 107.0f;
    std::memcpy(&old[4], &n, 4);
    std::memcpy(&old[8], &first, 4);
    std::memcpy(&old[12], &last, 4);
    // A stray value in the header that must not influence the count. The length alone gives it: 3
    // x (32 + 4 x 8) = 192 bytes follow the 224-byte header, so there are 3 subfiles.
    old[34] = 9;
    const std::string oldPath = box.Path("old.spc");
    ASSERT_TRUE(WriteBytes(oldPath, old));
    CFile f;
    ASSERT_TRUE(f.Open(oldPath, CFile::modeRead));
    CSpcFileHeader h;
    ASSERT_EQ(h.Read(f, oldPath, CShownReport()), 0);
    EXPECT_EQ(h.GetSubfileCount(), 3u);
    // The axis step is (107 - 100) / 7 = 1, and the expected resolution is twice that.
    EXPECT_DOUBLE_EQ(h.GetResolution(), 2.0);
}

TEST(SpcReader, ValueEncodings)
{
    CTestSandbox box;
    // Exponent 2 and the 32-bit value 2^30 give 1.0; exponent -128 gives the floats as stored;
    // 16-bit values scale by 2^(e - 16). Value bytes are given in file order.
    struct Case {
        char version;
        uint8_t flags;
        int8_t exponent;
        std::vector<uint8_t> value;
        double expected;
    };
    // Worked through: the 16-bit 0x4000 is 16384, and 16384 x 2^(1 - 16) = 0.5. The 32-bit
    // 0xE0000001 is -536870911, and times 2^(2 - 32) that is -0.5 + 2^-30; its lowest bit shows
    // whether the low word is kept and put in the right place. The same number is written in two
    // byte orders for 'L' and 'M'.
    const Case cases[] = {
        {'K', 0, 2, {0x00, 0x00, 0x00, 0x40}, 1.0},
        {'K', 0, -128, {0x00, 0x00, 0xC0, 0xBF}, -1.5},
        {'K', spc::kFlag16BitY, 1, {0x00, 0x40}, 0.5},
        {'K', spc::kFlag16BitY, 1, {0x00, 0xC0}, -0.5},
        {'L', 0, 2, {0x40, 0x00, 0x00, 0x00}, 1.0},
        {'L', 0, 2, {0xE0, 0x00, 0x00, 0x01}, -0.5 + std::ldexp(1.0, -30)},
        {'L', 0, -128, {0xBF, 0xC0, 0x00, 0x00}, -1.5},
        {'L', spc::kFlag16BitY, 1, {0xC0, 0x00}, -0.5},
        {'M', 0, 2, {0x00, 0x40, 0x00, 0x00}, 1.0},            // high word first
        {'M', 0, 2, {0x00, 0xE0, 0x01, 0x00}, -0.5 + std::ldexp(1.0, -30)},
        {'M', spc::kFlag16BitY, 1, {0x00, 0xC0}, -0.5},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(k);
        const size_t width = c.value.size();
        const bool old = c.version == 'M';
        const size_t headerSize = old ? 224 : 512;
        // Room for two values. The first stays zero and the second carries the test value, so a
        // reader that steps by the wrong width does not find it.
        std::vector<uint8_t> f(headerSize + 32 + 2 * width, 0);
        f[0] = c.flags;
        f[1] = static_cast<uint8_t>(c.version);
        const uint32_t n = 2, one = 1;
        const float minutes = 1.5f;
        if (old) {
            const int16_t e = c.exponent;
            const float points = 2.0f, first = 10.0f, last = 20.0f;
            std::memcpy(&f[2], &e, 2);
            std::memcpy(&f[4], &points, 4);
            std::memcpy(&f[8], &first, 4);
            std::memcpy(&f[12], &last, 4);
        } else {
            f[3] = static_cast<uint8_t>(c.exponent);
            const double first = 10.0, last = 20.0;
            std::memcpy(&f[4], &n, 4);
            std::memcpy(&f[8], &first, 8);
            std::memcpy(&f[16], &last, 8);
            std::memcpy(&f[24], &one, 4);
        }
        // The subfile's time, in minutes, sits at offset 4 of its subheader in the old and the new
        // format alike.
        std::memcpy(&f[headerSize + 4], &minutes, 4);
        // Header and subheader are filled in little-endian order and swapped as a whole for 'L'.
        // The value is copied in afterwards as it stands, because the table already lists its
        // bytes in file order.
        if (c.version == 'L') {
            spc::SwapNewHeader(f.data());
            spc::SwapSubheader(f.data() + 512);
        }
        std::copy(c.value.begin(), c.value.end(), f.begin() + static_cast<long>(headerSize + 32 + width));
        const std::string path = box.Path("enc" + std::to_string(k++) + ".spc");
        ASSERT_TRUE(WriteBytes(path, f));
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        CSpcFileHeader h;
        ASSERT_EQ(h.Read(file, path, CShownReport()), 0);
        EXPECT_EQ(h.GetPointCount(), 2u);
        EXPECT_DOUBLE_EQ(h.GetLastX(), 20.0);
        CSpcFile reader(&h);
        ASSERT_EQ(reader.ReadSubfile(file, path, 1), 0);
        EXPECT_DOUBLE_EQ((*reader.GetData())[1], c.expected);
        // 1.5 minutes are 90 seconds after the file's own time.
        EXPECT_EQ(reader.GetSubfileTime() - h.GetFileTimeValue(), 90);
    }
}

TEST(SpcReader, SubfileTimesNoClockGivesLeaveTheSubfileAtTheFileDate)
{
    CTestSandbox box;
    // The last four times cannot become a number of seconds: 1.0e30 minutes is 6e31 seconds, far
    // beyond a 64-bit integer, and NaN and infinity have no integer value. Converting such a value
    // is undefined in C++, so it has to be caught before the conversion; the expected offset is
    // then 0.
    const struct {
        float minutes;
        int64_t expectedOffset;
    } cases[] = {
        {1.5f, 90},
        {2.0f, 120},
        {1.0e30f, 0},
        {-3.0e38f, 0},
        {std::nanf(""), 0},
        {INFINITY, 0},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(k);
        std::vector<uint8_t> f(512 + 32 + 8, 0);
        f[1] = spc::kVersionLittleEndian;
        const uint32_t n = 2, one = 1;
        const double first = 10.0, last = 20.0;
        std::memcpy(&f[4], &n, 4);
        std::memcpy(&f[8], &first, 8);
        std::memcpy(&f[16], &last, 8);
        std::memcpy(&f[24], &one, 4);
        // Gives the file a real date, so the offsets are measured from a proper time.
        const uint32_t date = spc::PackDate(2023, 11, 14, 22, 13);
        std::memcpy(&f[32], &date, 4);
        std::memcpy(&f[512 + 4], &c.minutes, 4);
        const std::string path = box.Path("time" + std::to_string(k++) + ".spc");
        ASSERT_TRUE(WriteBytes(path, f));
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        CSpcFileHeader h;
        ASSERT_EQ(h.Read(file, path, CShownReport()), 0);
        CSpcFile reader(&h);
        ASSERT_EQ(reader.ReadSubfile(file, path, 1), 0);
        // Comparing the difference leaves out how the header turns its date into seconds.
        EXPECT_EQ(reader.GetSubfileTime() - h.GetFileTimeValue(), c.expectedOffset);
    }
}

// A file taken with fewer subfiles than its header lists says so in a logged status line. The
// note travels in the report of whatever read the header, also past the frame read after it,
// and nothing is shown before the caller shows the report.
TEST(SpcReader, MissingSubfilesAreNotedInTheReportOfTheRead)
{
    CTestSandbox box;
    // Claims 5 subfiles over 2 whole ones, which reads successfully but leaves something to
    // report.
    std::vector<uint8_t> bytes = NewFormatFile('K', 4, 5, 2);
    bytes[29] = 2; // y type: absorbance
    const std::string path = box.Path("claims.spc");
    ASSERT_TRUE(WriteBytes(path, bytes));
    const std::string note =
        "The SPC file header lists 5 subfiles but the file holds 2; the missing ones are not read. File: " + path;

    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CProcessingSourceParameters parameters;
    // A plain report and not a CShownReport: the note must stay in it for the checks below.
    CUserReport parametersReport;
    ASSERT_TRUE(parameters.ReadFromFile(file, path, parametersReport));
    CAbsorbance absorbance;
    // The second route opens the file by its path and collects messages in the absorbance's own
    // report.
    ASSERT_TRUE(absorbance.ReadFromFile(path));

    struct Case {
        const char* reader;
        const CUserReport& report;
    };
    for (const Case& c : {Case{"source parameters", parametersReport}, Case{"absorbance", absorbance.GetReport()}}) {
        // Exactly one message: reading the frame after the header must neither drop the note nor
        // add it again.
        ASSERT_EQ(c.report.Messages().size(), 1u) << c.reader;
        const CUserMessage& message = c.report.Messages()[0];
        EXPECT_EQ(message.kind, CUserMessage::kStatusLine) << c.reader;
        EXPECT_TRUE(message.log) << c.reader;
        EXPECT_EQ(message.text, note) << c.reader;
    }
    // Checked after both reads, so neither route has shown the note on its own.
    EXPECT_TRUE(box.recorder.StatusTexts().empty());
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}
