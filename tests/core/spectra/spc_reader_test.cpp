// The SPC reader against files written by other programs, each with an independent reader's
// dump beside it, and against headers built here byte by byte.

#include "core/spectra/spc_file.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

struct Dump {
    std::vector<double> x;
    std::vector<std::vector<double>> y; // per subfile
};

Dump ReadDump(const std::string& path)
{
    Dump d;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        double x;
        if (!(ss >> x)) continue;
        d.x.push_back(x);
        double v;
        size_t col = 0;
        while (ss >> v) {
            if (d.y.size() <= col) d.y.emplace_back();
            d.y[col++].push_back(v);
        }
    }
    return d;
}

struct OpenSpc {
    CFile file;
    CSpcFileHeader header;
    int result = -1;
    explicit OpenSpc(const std::string& path)
    {
        if (file.Open(path, CFile::modeRead)) result = header.Read(file, path);
    }
};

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
        ASSERT_EQ(spc.result, 0);
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
        const CSpcFileHeader& h = spc.header;
        EXPECT_EQ(h.GetVersion(), static_cast<uint8_t>(c.version));
        ASSERT_EQ(h.GetSubfileCount(), c.subfiles);
        ASSERT_EQ(h.GetPointCount(), dump.x.size());
        ASSERT_EQ(dump.y.size(), c.subfiles);
        // Our axis always runs upward; the dump keeps the file's order.
        const bool descending = dump.x.front() > dump.x.back();
        EXPECT_EQ(h.IsAscending(), !descending);
        const double lo = std::min(dump.x.front(), dump.x.back());
        const double hi = std::max(dump.x.front(), dump.x.back());
        EXPECT_NEAR(h.GetFirstX(), lo, 1e-4 * std::max(1.0, std::fabs(lo)));
        EXPECT_NEAR(h.GetLastX(), hi, 1e-4 * std::max(1.0, std::fabs(hi)));

        CSpcFile reader(&h);
        for (uint32_t s = 1; s <= c.subfiles; ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(reader.ReadSubfile(spc.file, path, static_cast<int>(s)), 0);
            const CDoubleVector& v = *reader.GetData();
            std::vector<double> expected = dump.y[s - 1];
            if (descending) std::reverse(expected.begin(), expected.end());
            // The other reader scaled m_evenz's first subfile as if its exponent were 0; the
            // format's rule (the subheader's exponent, -1) gives half of its values.
            if (std::string(c.name) == "m_evenz.spc" && s == 1)
                for (double& e : expected) e /= 2.0;
            double scale = 0.0;
            for (double e : expected) scale = std::max(scale, std::fabs(e));
            size_t bad = 0;
            for (uint32_t i = 0; i < v.GetCount(); ++i) {
                const double tol = 1e-6 * std::fabs(expected[i]) + 1e-7 * scale + 1e-12;
                if (std::fabs(v[i] - expected[i]) > tol && bad++ < 3)
                    ADD_FAILURE() << "point " << i << ": " << v[i] << " vs " << expected[i];
            }
            EXPECT_EQ(bad, 0u);
        }
        EXPECT_EQ(reader.ReadSubfile(spc.file, path, static_cast<int>(c.subfiles) + 1), 1);
        EXPECT_EQ(reader.ReadSubfile(spc.file, path, 0), 1);
    }
}

TEST(SpcReaderRealFiles, FilesWithoutDumpGiveTheirKnownRanges)
{
    const std::string dir = SpcDir();
    if (dir.empty()) GTEST_SKIP() << "the shared SPC test files (../shared/testdata/spc) are not present";
    struct Case {
        const char* name;
        uint32_t points;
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

TEST(SpcReaderRealFiles, XArrayVariantsAreRefusedWithAClearMessage)
{
    const std::string dir = SpcDir();
    if (dir.empty()) GTEST_SKIP() << "the shared SPC test files (../shared/testdata/spc) are not present";
    for (const char* name : {"s_xy.spc", "m_xyxy.spc", "ms.spc"}) {
        SCOPED_TRACE(name);
        CTestSandbox box;
        OpenSpc spc(dir + "/" + name);
        EXPECT_EQ(spc.result, 1);
        ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
        const std::string text = box.recorder.BoxTexts()[0];
        EXPECT_NE(text.find("only evenly spaced SPC files can be read"), std::string::npos) << text;
        EXPECT_NE(text.find(name), std::string::npos) << text;
    }
}
