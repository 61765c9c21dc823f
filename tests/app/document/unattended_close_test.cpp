// The close of an unattended document whose run saved no frame: every output file it made holds
// its header alone and goes, so that restarts do not use up the day's automatic names; a file
// that holds a frame or a record stays, and so does a file put at one of its names since.

#include "tests/app/document/document_test_support.h"

#include "core/interferogram/interferogram.h"
#include "core/util/kav_file.h"
#include "platform/message_answers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Another file put at the name: a new file renamed over it, as another program would.
void PutAnotherFileAt(const std::string& path, const std::string& content)
{
    const std::string other = path + ".other";
    {
        std::ofstream out(other, std::ios::binary);
        out << content;
    }
    std::filesystem::rename(other, path);
}

enum class EReplaced { None, Results, Absorbance };

struct SCloseCase {
    const char* name;
    bool unattended;
    bool absorbance;    // the absorbance is saved too
    int frames;         // processed before the close
    EReplaced replaced; // put at its name after the start
    bool resultsLeft;   // the run's own results file is there after the close
    bool absorbanceLeft;
};

class UnattendedClose : public CDemoStationTest, public ::testing::WithParamInterface<SCloseCase> {};

TEST_P(UnattendedClose, OnlyTheFilesThatHoldNoFrameAndAreStillTheRunsOwnGo)
{
    const SCloseCase& c = GetParam();
    const CRunFaults faults([](ERunFault, const std::string&) {}, std::function<void()>{});
    CDocumentRig rig(c.unattended ? &faults : nullptr);
    const std::string results = Path(std::string(c.name) + ".rlt");
    const std::string absorbance = c.absorbance ? Path(std::string(c.name) + "a.dat") : std::string();
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), results, absorbance, {}, c.unattended));
    CKavDoc& doc = *rig.doc;
    // What a start does before its first frame (a file-processing Start goes on to its first
    // frame at once); a step saves a frame, the absorbance file made with it.
    if (c.frames == 0) {
        ASSERT_TRUE(doc.OutputFiles().StartOutputFiles());
    }
    for (int i = 0; i < c.frames; ++i)
        ASSERT_TRUE(doc.RunControl().OnStep());
    ASSERT_TRUE(std::filesystem::exists(results));
    if (c.absorbance) {
        ASSERT_TRUE(std::filesystem::exists(absorbance));
    }
    const std::string foreign = "another program's file";
    if (c.replaced == EReplaced::Results)
        PutAnotherFileAt(results, foreign);
    if (c.replaced == EReplaced::Absorbance)
        PutAnotherFileAt(absorbance, foreign);

    Recorder().Clear();
    for (int i = 0; i < 2; ++i)
        Recorder().QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(doc.OutputFiles().SaveModified());

    EXPECT_EQ(std::filesystem::exists(results), c.resultsLeft || c.replaced == EReplaced::Results);
    if (c.replaced == EReplaced::Results) {
        EXPECT_EQ(ReadAll(results), foreign);
    }
    if (c.absorbance) {
        EXPECT_EQ(std::filesystem::exists(absorbance), c.absorbanceLeft || c.replaced == EReplaced::Absorbance);
        if (c.replaced == EReplaced::Absorbance) {
            EXPECT_EQ(ReadAll(absorbance), foreign);
        }
        EXPECT_EQ(log.Count("No frame was written: the data file " + absorbance + " (its header alone) is removed"),
                  c.absorbanceLeft || c.replaced == EReplaced::Absorbance ? 0 : 1);
    }
    EXPECT_EQ(log.Count("No frame was written: the results file " + results + " (its header alone) is removed"),
              c.resultsLeft || c.replaced == EReplaced::Results ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnattendedClose,
    ::testing::Values(SCloseCase{"ResultsAlone", true, false, 0, EReplaced::None, false, false},
                      SCloseCase{"AFrameKeepsAll", true, true, 1, EReplaced::None, true, true},
                      SCloseCase{"ResultsReplaced", true, false, 0, EReplaced::Results, false, false},
                      // Someone is there: the files are kept as the answers say.
                      SCloseCase{"Attended", false, false, 0, EReplaced::None, true, true}),
    [](const ::testing::TestParamInfo<SCloseCase>& info) { return std::string(info.param.name); });

// A collection saving its interferograms into its own file, unattended: the data file File New
// made holds its header alone until a frame is saved, and goes with the close only then; one
// with frames stays, whole.
TEST(UnattendedCollectionClose, TheDataFileGoesOnlyWhileItHoldsNoFrame)
{
    // frames -1: no frame, and another file put at the name before the close.
    for (int frames : {0, 1, 2, -1}) {
        SCOPED_TRACE(frames);
        CTestSandbox sandbox;
        CStatusLines log;
        const CRunFaults faults([](ERunFault, const std::string&) {}, std::function<void()>{});
        CDocumentRig rig(&faults);
        rig.doc->OutputFiles().SetUnattended(true);
        const std::string path = sandbox.Path("collection.dat");
        rig.doc->OnNewDocument();
        rig.doc->SetDocumentType(1);
        CDataToSave& table = rig.doc->State().dataToSave;
        table.SetAvailable(kSaveInterferogram, true);
        table.SetSelected(kSaveInterferogram, true);
        table.SetFilePath(kSaveInterferogram, path);
        rig.doc->State().pathName = path;
        ASSERT_TRUE(rig.doc->Opening().OpenNewFile(path));
        CSpectrum& source = *rig.doc->Reads().GetProcessingSource();
        source.GetSourceParameters().Axis().SetFrequencyAxis(kClassZero, 64, 0.0, 1);
        ASSERT_TRUE(source.WriteHeaderToFile());
        for (int k = 0; k < frames; ++k) {
            source.GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(k + 1));
            ASSERT_TRUE(rig.doc->RunControl().BeginFrameCollection());
            ASSERT_TRUE(rig.doc->Writer().SaveFrameData(*source.GetFile(), source, path, "Interferogram"));
        }
        const std::string foreign = "another program's file";
        if (frames < 0)
            PutAnotherFileAt(path, foreign);
        sandbox.recorder.QueueAnswer(MessageAnswer::Yes);
        EXPECT_TRUE(rig.doc->OutputFiles().SaveModified());
        EXPECT_EQ(std::filesystem::exists(path), frames != 0);
        if (frames < 0) {
            EXPECT_EQ(ReadAll(path), foreign);
        }
        if (frames > 0) {
            CInterferogram written;
            ASSERT_TRUE(written.GetFile()->Open(path, CFile::modeRead));
            ASSERT_TRUE(written.ReadHeaderFromFile());
            EXPECT_EQ(written.GetSourceParameters().Acquisition().GetStopScan(), frames);
        }
        EXPECT_EQ(log.Count("No frame was written: the data file " + path + " (its header alone) is removed"), frames == 0 ? 1 : 0);
    }
}

} // namespace
