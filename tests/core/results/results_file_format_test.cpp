// A results file's first bytes name its format: the readers of processing-source parameters
// confirm a ".rlt" file by them.

#include "core/results/result_hdr.h"
#include "core/spectra/source_file_format.h"
#include "core/util/kav_file.h"
#include "tests/core/spectra/spectra_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

TEST(ResultsFileFormat, AWrittenHeaderIsRecognisedAsAResultsFile)
{
    CTestSandbox box;
    const std::string path = box.Path("run.rlt");
    {
        CKavFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_TRUE(CResultHdr().Write(file));
    }
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(SourceFileFormatOfContent(bytes.data(), bytes.size()), ESourceFileFormat::kResults);
}
