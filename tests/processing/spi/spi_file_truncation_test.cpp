// A setup file cut off at every byte: the read ends, and it succeeds exactly when what is left
// is a whole setup (a CLS section is either complete or missing, never taken half-read).

#include "platform/settings_store.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

TEST(SpiFileTruncation, EveryCutEitherReadsAWholeSetupOrFails)
{
    CTestSandbox box;
    WriteMachineProfileString("FileLocations", "ReferenceLibraryRootPath", box.Dir() + "/library/");
    const std::string full = ReadTextFile(SourceDir() + "/tests/data/processing/version20.spi");
    ASSERT_FALSE(full.empty());
    const std::size_t bannerEnd = full.find(')') + 1;
    const std::size_t clsHeaderEnd = full.find("[CLS_SETUP_PARAMETERS]") + 22;
    // A cut inside the last number still leaves a number there (text cannot tell).
    const std::size_t end = full.rfind("760") + 1;

    const std::string path = box.Path("cut.spi");
    for (std::size_t length = 0; length <= full.size(); ++length) {
        ASSERT_TRUE(WriteTextFile(path, full.substr(0, length)));
        CSignalProcessingInformation set;
        const bool read = set.ReadFromFile(path, CShownReport());
        CCLSAlgorithm& cls = *set.GetClsAlgorithm();
        if (length < bannerEnd || (length >= clsHeaderEnd && length < end)) {
            EXPECT_FALSE(read) << length;
            EXPECT_FALSE(cls.IsSelected()) << length;
        } else {
            EXPECT_TRUE(read) << length;
            EXPECT_EQ(cls.IsSelected(), length >= end) << length;
            if (length >= end) {
                ASSERT_NE(cls.GetSetup(), nullptr) << length;
                EXPECT_EQ(cls.GetSetup()->GetChemicalCount(), 2) << length;
            }
        }
    }
}
