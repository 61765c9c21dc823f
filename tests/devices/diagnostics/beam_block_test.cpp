// The beam-block entries: one per document, keyed without regard to case, with the path kept
// as given.

#include "devices/diagnostics/beam_block.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Entries are set, looked up and removed under differently cased spellings of one path, to show
// that the key ignores case while the stored path keeps its first spelling. Setting an existing
// key replaces its information, so the count stays and the amplitude becomes the later one. A
// second test checks the values of a default-constructed information object.
TEST(BeamBlockCollection, OneEntryPerDocumentWhateverTheCase)
{
    CBeamBlockCollection collection;
    collection.SetEntry("/data/Run1.dat", CBeamBlockInformation(100, 0.01f, 0.05f, ""));
    collection.SetEntry("/DATA/run1.DAT", CBeamBlockInformation(100, 0.02f, 0.05f, ""));
    collection.SetEntry("/data/run2.dat", CBeamBlockInformation(200, 0.03f, 0.05f, "NODE"));
    ASSERT_EQ(collection.GetCount(), 2);
    const CBeamBlockInformation* first = collection.Lookup("/data/RUN1.dat");
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->GetAmplitude(), 0.02f);
    const auto entries = collection.GetEntries();
    EXPECT_EQ(entries[0]->path, "/data/Run1.dat"); // the path as first given, for the title
    EXPECT_EQ(entries[1]->information.GetNodeName(), "NODE");

    EXPECT_TRUE(collection.RemoveEntry("/Data/Run1.Dat"));
    EXPECT_FALSE(collection.RemoveEntry("/data/run1.dat"));
    EXPECT_EQ(collection.GetCount(), 1);
    collection.RemoveAll();
    EXPECT_EQ(collection.GetCount(), 0);
}

TEST(BeamBlockInformation, DefaultStartsNowWithNothingElse)
{
    // Clock readings before and after the construction bracket the start time, so a second that
    // ticks over in between does no harm.
    const int64_t before = std::time(nullptr);
    const CBeamBlockInformation information;
    EXPECT_GE(information.GetStartTime(), before);
    EXPECT_LE(information.GetStartTime(), static_cast<int64_t>(std::time(nullptr)));
    EXPECT_EQ(information.GetAmplitude(), 0.0f);
    EXPECT_EQ(information.GetThreshold(), 0.0f);
    EXPECT_TRUE(information.GetNodeName().empty());
}

} // namespace
