// A run's files are its own: a saved path that names the source, the background or another
// saved kind's file is refused before anything is written, a given results file that exists is
// replaced only on the user's Yes, a results file cut short under the run is noticed at the next
// append, and a data file whose header counts more frames than it holds is said at opening.

#include "tests/app/document/document_test_support.h"

#include "app/document/stored_frames.h"
#include "core/results/data_to_save.h"
#include "core/spectra/absorbance.h"
#include "core/util/kav_file.h"
#include "platform/message_answers.h"
#include "tools/rlt-check/results_file_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class RunFiles : public CDemoStationTest {
protected:
    // A copy of the demo run that a case may lose.
    void SetUp() override
    {
        CDemoStationTest::SetUp();
        run = Path("own-run.dat");
        std::filesystem::copy_file(Station().run, run, std::filesystem::copy_options::overwrite_existing);
        runBytes = Bytes(run);
    }
    CDocumentRig rig;
    std::string run;
    std::vector<char> runBytes;
};

// The reported case: a results path that is the run's own source emptied the source to a
// header. Every spelling of one file is caught, and the message names both paths (as File New
// gives them: absolute and plain, a link left as it is).
TEST_F(RunFiles, ASavedPathThatNamesTheSourceOrAnotherSavedFileIsRefusedNamingBoth)
{
    std::filesystem::create_directories(Path("sub"));
    std::filesystem::remove(Path("link.dat"));
    std::filesystem::create_symlink(run, Path("link.dat"));
    struct Case {
        const char* name;
        std::string results, absorbance;
        std::string message;
    };
    const std::string runSpelledAgain = Path("sub") + "/../own-run.dat";
    const Case cases[] = {
        {"results is the source", run, "",
         "The Results data file " + run + " is the same file as the source file " + run +
             ". A run does not write over it: choose another path."},
        {"results is the source through another spelling", runSpelledAgain, "",
         "The Results data file " + run + " is the same file as the source file " + run +
             ". A run does not write over it: choose another path."},
        {"absorbance is the source through a link", Path("r1.rlt"), Path("link.dat"),
         "The Absorbance data file " + Path("link.dat") + " is the same file as the source file " + run +
             ". A run does not write over it: choose another path."},
        {"absorbance and results are one file", Path("both.rlt"), Path("sub") + "/../both.rlt",
         "The Absorbance data file " + Path("both.rlt") + " is the same file as the Results data file " +
             Path("both.rlt") + ". A run does not write over it: choose another path."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder().Clear();
        CDocumentRig each;
        EXPECT_FALSE(SetUpFileProcessing(*each.doc, Station(), c.results, c.absorbance, run));
        EXPECT_EQ(Bytes(run), runBytes) << "the source is untouched";
        ASSERT_FALSE(Recorder().BoxTexts().empty());
        EXPECT_EQ(Recorder().BoxTexts().front(), c.message);
        EXPECT_FALSE(std::filesystem::exists(Path("both.rlt")));
    }
}

TEST_F(RunFiles, AGivenResultsFileThatExistsIsReplacedOnlyOnYes)
{
    struct Case {
        const char* name;
        bool unattended;
        MessageAnswer answer;
        bool made;
    };
    for (const Case& c : {Case{"No", false, MessageAnswer::No, false}, Case{"Yes", false, MessageAnswer::Yes, true},
                          Case{"nobody there", true, MessageAnswer::Yes, false}}) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        const std::string results = Path("existing.rlt");
        std::ofstream(results, std::ios::trunc) << "an earlier run's results";
        Recorder().Clear();
        Recorder().QueueAnswer(c.answer);
        CDocumentRig each;
        EXPECT_EQ(SetUpFileProcessing(*each.doc, Station(), results, "", run, c.unattended), c.made);
        if (c.unattended) {
            EXPECT_TRUE(Recorder().BoxTexts().empty());
        } else {
            ASSERT_FALSE(Recorder().BoxTexts().empty());
            EXPECT_EQ(Recorder().BoxTexts().front(), results + "\nThis file already exists.\n\nReplace existing file?");
        }
        std::ifstream in(results);
        const std::string kept(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(kept == "an earlier run's results", !c.made);
        EXPECT_EQ(log.Has("The results file " + results + " already exists and is kept; the document is not made"),
                  !c.made);
    }
    EXPECT_EQ(Bytes(run), runBytes);
}

std::string CheckText(const std::string& path, ResultsFileCheckOutcome& outcome)
{
    std::ostringstream out;
    outcome = CheckResultsFile(path, out);
    return out.str();
}

TEST_F(RunFiles, AResultsFileCutShortUnderTheRunIsSaidOnceAndItsHeaderCountsOnlyWhatItHolds)
{
    const std::string results = Path("cut.rlt");
    std::filesystem::remove(results);
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), results, "", run));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(rig.doc->RunControl().OnStep());
    ASSERT_EQ(rig.doc->State().processing.resultHdr->GetRecordCount(), 2);
    const int recordSize = rig.doc->State().processing.resultHdr->GetRecordSize();
    const uint64_t headerSize = std::filesystem::file_size(results) - 2ull * static_cast<uint64_t>(recordSize);
    std::filesystem::resize_file(results, headerSize + static_cast<uint64_t>(recordSize) + 10);

    EXPECT_TRUE(rig.doc->RunControl().OnStep());
    ResultsFileCheckOutcome outcome{};
    std::string text = CheckText(results, outcome);
    EXPECT_EQ(outcome, kResultsFileReads) << text;
    EXPECT_NE(text.find("records: 2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("beyond count"), std::string::npos) << text;
    EXPECT_EQ(log.Count("The results file " + results + " was cut short while the run wrote it: it holds 1 record, "
                        "not 2; the run goes on from there."),
              1);

    EXPECT_TRUE(rig.doc->RunControl().OnStep());
    text = CheckText(results, outcome);
    EXPECT_EQ(outcome, kResultsFileReads) << text;
    EXPECT_NE(text.find("records: 3\n"), std::string::npos) << text;
    EXPECT_EQ(log.Count("The results file " + results + " was cut short while the run wrote it: it holds 1 record, "
                        "not 2; the run goes on from there."),
              1)
        << "said once";
}

// A "process data from file" document closed before any run keeps the results file File New
// made (its header, no record) and says so, naming it; one closed after a run says nothing of
// the kind (its question said what the file holds).
TEST_F(RunFiles, ADocumentClosedWithoutARunSaysThatItKeepsItsEmptyResultsFile)
{
    for (int steps : {0, 1}) {
        SCOPED_TRACE(steps);
        CDocumentRig each;
        const std::string results = Path("kept" + std::to_string(steps) + ".rlt");
        std::filesystem::remove(results);
        ASSERT_TRUE(SetUpFileProcessing(*each.doc, Station(), results, "", run));
        for (int i = 0; i < steps; ++i)
            EXPECT_TRUE(each.doc->RunControl().OnStep());
        Recorder().Clear();
        log.lines.clear();
        if (steps > 0)
            Recorder().QueueAnswer(MessageAnswer::Yes);
        EXPECT_TRUE(each.doc->OnCommand(ID_DOC_FILE_CLOSE));
        EXPECT_EQ(each.windows.closedDocuments, 1);
        EXPECT_EQ(Recorder().BoxTexts().size(), steps > 0 ? 1u : 0u);
        const std::string said = "No run was made: the results file " + results + " is kept with its header and no records.";
        EXPECT_EQ(log.Has(said), steps == 0);
        ASSERT_TRUE(std::filesystem::exists(results));
        ResultsFileCheckOutcome outcome{};
        const std::string text = CheckText(results, outcome);
        EXPECT_EQ(outcome, kResultsFileReads) << text;
        EXPECT_NE(text.find("records: " + std::to_string(steps) + "\n"), std::string::npos) << text;
    }
}

TEST_F(RunFiles, ADataFileWhoseHeaderCountsMoreFramesThanItHoldsIsSaidAtOpening)
{
    struct Case {
        const char* name;
        int frames;
        double keptFrames;  // of the file's frames, whole ones and a part
        int held;
    };
    for (const Case& c : {Case{"whole", 5, 5.0, 5}, Case{"two and a half left", 5, 2.5, 2}, Case{"one left", 5, 1.0, 1}}) {
        SCOPED_TRACE(c.name);
        Recorder().Clear();
        const std::string path = Path(std::string("counted-") + std::to_string(c.held) + ".dat");
        ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, c.frames));
        const uint64_t frameBytes = (std::filesystem::file_size(path) - 512) / static_cast<uint64_t>(c.frames);
        std::filesystem::resize_file(path, 512 + static_cast<uint64_t>(c.keptFrames * static_cast<double>(frameBytes)));
        CAbsorbance spectrum;
        ASSERT_TRUE(spectrum.GetFile()->Open(path, CFile::modeRead | CFile::shareDenyNone));
        ASSERT_TRUE(spectrum.ReadHeaderFromFile());
        EXPECT_EQ(TakeStoredFrames(spectrum, path), c.held);
        EXPECT_EQ(spectrum.GetSourceParameters().Acquisition().GetStopScan(), c.held);
        if (c.held == c.frames) {
            EXPECT_TRUE(Recorder().BoxTexts().empty());
        } else {
            const std::string said = "The data file " + path + " counts 5 frames but holds " + std::to_string(c.held) +
                                     " whole: only those are read.";
            EXPECT_EQ(Recorder().BoxTexts(), std::vector<std::string>{said});
            EXPECT_EQ(log.Count(said), 1);
        }
    }
}

} // namespace
