// The reader of a file's processing-source parameters is picked by its extension and confirmed
// by its first bytes: a file whose content is plainly another format's is refused with a message
// that says so, instead of being read as garbage.

#include "core/spectra/data_kind.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/source_file_format.h"
#include "core/spectra/spc_file.h"
#include "spectra_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>

namespace {

std::vector<uint8_t> IdaDataFileBytes(CTestSandbox& box)
{
    const std::string path = box.Path("made.dat");
    EXPECT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 8, 1));
    return ReadBytes(path);
}

// An evenly spaced SPC file: flags 0, version 'K', one subfile of 8 points from 700 to 707.
std::vector<uint8_t> SpcHeaderBytes()
{
    std::vector<uint8_t> b(512 + 32 + 8 * 4, 0);
    b[1] = 'K';
    b[3] = 0x80; // floating-point y values
    b[24] = 1;   // subfiles
    const uint32_t n = 8;
    const double first = 700.0, last = 707.0;
    std::memcpy(&b[4], &n, 4);
    std::memcpy(&b[8], &first, 8);
    std::memcpy(&b[16], &last, 8);
    return b;
}

std::vector<uint8_t> ResultsFileBytes()
{
    std::vector<uint8_t> b(2048 + CProcessingSourceParameters::GetRecordSize(), 0);
    const char name[] = "KAV Results                    ";
    std::memcpy(b.data(), name, 32);
    return b;
}

bool ReadAs(CTestSandbox& box, const std::string& name, const std::vector<uint8_t>& bytes,
            CProcessingSourceParameters& parameters)
{
    const std::string path = box.Path(name);
    EXPECT_TRUE(WriteBytes(path, bytes));
    CFile f;
    EXPECT_TRUE(f.Open(path, CFile::modeRead));
    return parameters.ReadFromFile(f, path, CShownReport());
}

} // namespace

TEST(SourceFileFormat, FirstBytesTellTheFormatOnlyWhenPlain)
{
    CTestSandbox box;
    std::vector<uint8_t> ida = IdaDataFileBytes(box);
    std::vector<uint8_t> noDate = ida;
    std::memset(&noDate[10], 0, 20); // a header whose date and start time were left empty
    // An IDA header whose file name has 'K' second: its texts keep it an IDA header.
    std::vector<uint8_t> namedK = noDate;
    std::memcpy(namedK.data(), "AK0001", 6);
    std::vector<uint8_t> bareRecord(CProcessingSourceParameters::GetRecordSize(), 0);
    bareRecord[0] = kKindAbsorbance;
    std::memset(&bareRecord[2], 'x', 20);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ESourceFileFormat expected;
    };
    const Case cases[] = {
        {"IDA data file", ida, ESourceFileFormat::kIdaData},
        {"SPC file", SpcHeaderBytes(), ESourceFileFormat::kSpc},
        {"results file", ResultsFileBytes(), ESourceFileFormat::kResults},
        {"IDA header without date", noDate, ESourceFileFormat::kUnrecognized},
        {"IDA header with 'K' second in its name", namedK, ESourceFileFormat::kUnrecognized},
        {"bare frame-independent record", bareRecord, ESourceFileFormat::kUnrecognized},
        {"too short", std::vector<uint8_t>(ida.begin(), ida.begin() + 30), ESourceFileFormat::kUnrecognized},
        {"empty", {}, ESourceFileFormat::kUnrecognized},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceFileFormatOfContent(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
}

TEST(SourceFileFormat, ContentOfAnotherFormatIsRefusedWithTheReason)
{
    CTestSandbox box;
    const std::vector<uint8_t> ida = IdaDataFileBytes(box);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        // Read as a results record before, every field garbage.
        {"ida.rlt", ida, "The file's extension \".rlt\" names a results file, but the file is an IDA data file"},
        {"spc.rlt", SpcHeaderBytes(), "The file's extension \".rlt\" names a results file, but the file is an SPC file"},
        // Read as an IDA header before.
        {"spc.dat", SpcHeaderBytes(), "The file's extension \".dat\" names an IDA data file, but the file is an SPC file"},
        {"results.bgd", ResultsFileBytes(),
         "The file's extension \".bgd\" names an IDA data file, but the file is a results file"},
        // Refused before too, for its version byte.
        {"ida.spc", ida, "The file's extension \".spc\" names an SPC file, but the file is an IDA data file"},
        {"results.spc", ResultsFileBytes(), "The file's extension \".spc\" names an SPC file, but the file is a results file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.recorder.Clear();
        CProcessingSourceParameters p;
        EXPECT_FALSE(ReadAs(box, c.name, c.bytes, p));
        ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
        EXPECT_EQ(box.recorder.BoxTexts()[0], std::string(c.message) + "; it is not read.\nFile: " + box.Path(c.name));
        EXPECT_FALSE(p.GetSpcHeader().IsRead());
    }

    // The same bytes under their own extensions are read.
    for (const Case& c : {Case{"ida.dat", ida, ""}, Case{"spc.spc", SpcHeaderBytes(), ""}}) {
        SCOPED_TRACE(c.name);
        box.recorder.Clear();
        CProcessingSourceParameters p;
        EXPECT_TRUE(ReadAs(box, c.name, c.bytes, p));
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
        EXPECT_EQ(p.Axis().GetPointCount(), 8);
        EXPECT_DOUBLE_EQ(p.Axis().GetFirstWavenumber(), 700.0);
    }
}

// An extension no reader knows is refused for that alone: the file is not read as SPC first.
TEST(SourceFileFormat, UnknownExtensionIsRefusedUnread)
{
    CTestSandbox box;
    CProcessingSourceParameters p;
    EXPECT_FALSE(ReadAs(box, "data.Txt", SpcHeaderBytes(), p));
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0], "Unrecognized file extension \"txt\"");
    EXPECT_FALSE(p.GetSpcHeader().IsRead());
}

// Every real SPC file is recognised as one, and none of them as an IDA data file.
TEST(SourceFileFormat, RealSpcFilesAreRecognised)
{
    const std::string dir = SharedTestDataDir().empty() ? "" : SharedTestDataDir() + "/spc";
    DIR* folder = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!folder) GTEST_SKIP() << "the shared SPC test files (../shared/testdata/spc) are not present";
    int seen = 0;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() < 4 || (name.substr(name.size() - 4) != ".spc" && name.substr(name.size() - 4) != ".SPC"))
            continue;
        const std::vector<uint8_t> bytes = ReadBytes(dir + "/" + name);
        EXPECT_EQ(SourceFileFormatOfContent(bytes.data(), bytes.size()), ESourceFileFormat::kSpc) << name;
        ++seen;
    }
    closedir(folder);
    EXPECT_GT(seen, 0);
}
