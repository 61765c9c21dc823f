// The SPC header reader and the subfile reader agree on what is readable: a file with a subfile
// whose values no layout gives is refused once, when its header is read; every other file reads
// whole, subfile by subfile, without a word.

#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "core/util/byte_order.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "spectra_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A multifile built byte by byte: 'K' or 'L' (512-byte header, subfile count in the header) or
// 'M' (224-byte header, count from the length), each subfile with its own exponent byte. Every
// value is 2.5f under the float exponent, else the integer 0x4000 (16-bit) or 0x40000000.
struct Multifile {
    uint8_t version;
    bool shortValues;
    int headerExponent;
    std::vector<int> subfileExponents;
    uint32_t n = 4;
    uint32_t listed = 0; // the header's subfile count when not the number built
};

void Put(std::vector<uint8_t>& f, size_t at, const void* value, size_t size, bool bigEndian)
{
    std::memcpy(&f[at], value, size);
    if (bigEndian) byte_order::Swap(&f[at], size);
}

std::vector<uint8_t> Build(const Multifile& m)
{
    const bool old = m.version == spc::kVersionOld;
    const bool bigEndian = m.version == spc::kVersionBigEndian;
    const size_t headerSize = old ? spc::kOldHeaderSize : spc::kNewHeaderSize;
    const size_t valueSize = m.shortValues ? 2 : 4;
    const size_t subfileSize = spc::kSubheaderSize + valueSize * m.n;
    std::vector<uint8_t> f(headerSize + m.subfileExponents.size() * subfileSize, 0);
    f[0] = static_cast<uint8_t>(spc::kFlagMultifile | (m.shortValues ? spc::kFlag16BitY : 0));
    f[1] = m.version;
    if (old) {
        const int16_t exponent = static_cast<int16_t>(m.headerExponent);
        const float n = static_cast<float>(m.n), first = 1000.0f, last = 1003.0f;
        Put(f, 2, &exponent, 2, false);
        Put(f, 4, &n, 4, false);
        Put(f, 8, &first, 4, false);
        Put(f, 12, &last, 4, false);
    } else {
        const double first = 1000.0, last = 1003.0;
        const uint32_t count = m.listed ? m.listed : static_cast<uint32_t>(m.subfileExponents.size());
        f[3] = static_cast<uint8_t>(m.headerExponent);
        Put(f, 4, &m.n, 4, bigEndian);
        Put(f, 8, &first, 8, bigEndian);
        Put(f, 16, &last, 8, bigEndian);
        Put(f, 24, &count, 4, bigEndian);
    }
    for (size_t k = 0; k < m.subfileExponents.size(); ++k) {
        const size_t at = headerSize + k * subfileSize;
        const int e = m.subfileExponents[k];
        f[at + 1] = static_cast<uint8_t>(e);
        for (uint32_t i = 0; i < m.n; ++i) {
            const size_t v = at + spc::kSubheaderSize + valueSize * i;
            if (m.shortValues) {
                const int16_t raw = 0x4000;
                Put(f, v, &raw, 2, bigEndian);
            } else if (!old && e == spc::kFloatExponent) {
                const float raw = 2.5f;
                Put(f, v, &raw, 4, bigEndian);
            } else {
                const int32_t raw = 0x40000000; // the old format's high word first: 0x4000, 0
                if (old)
                    f[v + 1] = 0x40;
                else
                    Put(f, v, &raw, 4, bigEndian);
            }
        }
    }
    return f;
}

const std::string kShortFloat = "of the SPC file gives 16-bit values with the exponent of floating-point values (-128)";
const char kFloatHeader[] = "The SPC file header gives floating-point values (exponent -128), but subfile ";

} // namespace

TEST(SpcReaderAgreement, AFileWithASubfileNoLayoutGivesIsRefusedOnceAtOpening)
{
    const std::vector<int> integers350(350, 1);
    std::vector<int> lastOfFiveInteger(5, -128);
    lastOfFiveInteger.back() = 3;
    const struct {
        const char* name;
        Multifile file;
        std::string message; // part of the one box
        size_t bytes = 0;    // the file's size when it matters to the case
    } cases[] = {
        {"16-bit subfile 2 with the float exponent", {'K', true, 0, {1, -128}}, "Subfile 2 " + kShortFloat},
        {"old format, 16-bit, 33 points, one subfile with the float exponent",
         {'M', true, 0, {-128}, 33}, "Subfile 1 " + kShortFloat, 322},
        {"old format, 16-bit, 33 points, float header over an integer subfile",
         {'M', true, -128, {0}, 33}, kFloatHeader + std::string("1 gives integer values (exponent 0)"), 322},
        {"float header over 350 integer subfiles", {'K', false, -128, integers350},
         kFloatHeader + std::string("1 gives integer values (exponent 1)")},
        {"float header, the last of five subfiles integer", {'K', false, -128, lastOfFiveInteger},
         kFloatHeader + std::string("5 gives integer values (exponent 3)")},
        {"float header over integer subfile 0", {'K', false, -128, {0}},
         kFloatHeader + std::string("1 gives integer values (exponent 0)")},
        {"big-endian float header, subfile 2 integer", {'L', false, -128, {-128, 0}},
         kFloatHeader + std::string("2 gives integer values (exponent 0)")},
        {"float header listing 9 subfiles over 2, subfile 2 integer", {'K', false, -128, {-128, 1}, 4, 9},
         kFloatHeader + std::string("2 gives integer values (exponent 1)")},
        {"big-endian 16-bit subfile with the float exponent", {'L', true, 2, {2, 2, -128}},
         "Subfile 3 " + kShortFloat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::vector<uint8_t> bytes = Build(c.file);
        if (c.bytes) {
            ASSERT_EQ(bytes.size(), c.bytes);
        }
        const std::string path = box.Path("multi.spc");
        ASSERT_TRUE(WriteBytes(path, bytes));
        OpenSpc spc(path);
        EXPECT_EQ(spc.result, 1);
        EXPECT_FALSE(spc.header.IsRead());
        const auto boxes = box.recorder.BoxTexts();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(box.recorder.StatusTexts().empty());
        if (boxes.size() != 1) continue;
        EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(path), std::string::npos) << boxes[0];
        // Nothing is read from a refused header.
        CSpcFile reader(&spc.header);
        EXPECT_NE(reader.ReadSubfile(spc.file, path, 1), 0);
        EXPECT_EQ(box.recorder.BoxTexts().size(), 1u);
    }
}

TEST(SpcReaderAgreement, AMultifileWhoseSubfilesAllHaveAValidLayoutReadsWhole)
{
    const double integer30 = 1.0 / 4.0; // 2^30 x 2^(0 - 32)
    const struct {
        const char* name;
        Multifile file;
        std::vector<double> first; // the first value of each subfile
    } cases[] = {
        {"float header, float subfiles", {'K', false, -128, {-128, -128}}, {2.5, 2.5}},
        {"integer header, an integer and a float subfile", {'K', false, 0, {0, -128}}, {integer30, 2.5}},
        {"integer header, float subfile", {'K', false, 5, {-128}}, {2.5}},
        {"16-bit subfiles, each its exponent", {'K', true, 0, {1, 2}}, {0.5, 1.0}},
        {"big-endian float header, float subfiles", {'L', false, -128, {-128, -128, -128}}, {2.5, 2.5, 2.5}},
        {"old format 16-bit, 33 points", {'M', true, 0, {0}, 33}, {0.25}},
        {"old format 32-bit, two subfiles", {'M', false, 0, {0, 2}}, {integer30, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string path = box.Path("multi.spc");
        ASSERT_TRUE(WriteBytes(path, Build(c.file)));
        OpenSpc spc(path);
        ASSERT_EQ(spc.result, 0);
        ASSERT_EQ(spc.header.GetSubfileCount(), c.first.size());
        for (size_t k = 0; k < c.first.size(); ++k) {
            const std::vector<double> values = spc.Subfile(static_cast<int>(k + 1));
            ASSERT_EQ(values.size(), c.file.n) << "subfile " << k + 1;
            EXPECT_DOUBLE_EQ(values[0], c.first[k]) << "subfile " << k + 1;
        }
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
    }
}

// A subfile changed after its header was admitted is a read error: the reader says nothing, its
// caller reports it once.
TEST(SpcReaderAgreement, ASubfileChangedAfterOpeningIsAReadErrorWithoutABox)
{
    CTestSandbox box;
    const std::string path = box.Path("multi.spc");
    std::vector<uint8_t> bytes = Build({'K', false, -128, {-128, -128}});
    ASSERT_TRUE(WriteBytes(path, bytes));
    OpenSpc spc(path);
    ASSERT_EQ(spc.result, 0);
    bytes[512 + spc.header.GetSubfileSize() + 1] = 4; // subfile 2 now integer under a float header
    ASSERT_TRUE(WriteBytes(path, bytes));
    CFile reopened;
    ASSERT_TRUE(reopened.Open(path, CFile::modeRead));
    CSpcFile reader(&spc.header);
    EXPECT_EQ(reader.ReadSubfile(reopened, path, 1), 0);
    EXPECT_EQ(reader.ReadSubfile(reopened, path, 2), 1);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

// Opened as a data document opens a file, a multifile of 350 integer subfiles under a header
// marking floating-point values is refused once, not once per subfile.
TEST(SpcReaderAgreement, ADocumentsSourceRefusesTheWholeMultifileOnce)
{
    CTestSandbox box;
    const std::string path = box.Path("multi.spc");
    ASSERT_TRUE(WriteBytes(path, Build({'K', false, -128, std::vector<int>(350, 1)})));
    CProcessingSourceParameters parameters;
    EXPECT_FALSE(ReadProcessingSourceParameters(path, parameters, CShownReport()));
    EXPECT_FALSE(parameters.GetSpcHeader().IsRead());
    EXPECT_EQ(box.recorder.BoxTexts().size(), 1u);
}
