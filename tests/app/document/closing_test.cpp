// Closing a running document: the run stops first, then every question is answered before any
// file changes; Cancel at any question leaves both files as they were and starts the run again
// in them (its first frame at once, as Start does), and each file ends as its answer said, its
// header never counting more than it holds.

#include "tests/app/document/document_test_support.h"

#include "app/document/close_decision.h"
#include "app/document/document_manager.h"
#include "core/interferogram/interferogram.h"
#include "core/spectra/absorbance.h"
#include "core/util/kav_file.h"
#include "platform/message_answers.h"
#include "tools/rlt-check/results_file_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

constexpr int kRunFrames = 8;
constexpr int kSavedFrames = 2;
constexpr int kFramesAtClose = 5;
constexpr uint64_t kDataHeaderSize = 512;

// What rlt-check says of a results file: its outcome and the records it read.
struct CResultsCheck {
    ResultsFileCheckOutcome outcome = kResultsFileUnreadable;
    int records = -1;
    std::string text;
};

CResultsCheck CheckResults(const std::string& path)
{
    std::ostringstream out;
    CResultsCheck check;
    check.outcome = CheckResultsFile(path, out);
    check.text = out.str();
    std::istringstream lines(check.text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("records: ", 0) == 0)
            check.records = std::stoi(line.substr(9));
    return check;
}

// The frames an absorbance file's header counts, and whether the file holds them whole.
struct CDataCheck {
    int claimed = -1;
    uint64_t length = 0;
};

CDataCheck CheckData(const std::string& path)
{
    CDataCheck check;
    std::error_code error;
    check.length = std::filesystem::file_size(path, error);
    CAbsorbance spectrum;
    if (spectrum.GetFile()->Open(path, CFile::modeRead | CFile::shareDenyNone) && spectrum.ReadHeaderFromFile())
        check.claimed = spectrum.GetSourceParameters().Acquisition().GetStopScan();
    return check;
}

// No answer: the question is not asked.
constexpr MessageAnswer kNotAsked = static_cast<MessageAnswer>(0);

struct CloseCase {
    const char* name;
    MessageAnswer results;
    MessageAnswer data;
    bool closes;
    int recordsLeft;
    int framesLeft;
};

// A file-processing run saving its results and its absorbance, as far as the close.
class ClosingRun : public CDemoStationTest {
protected:
    void Prepare(const std::string& name)
    {
        results = Path(name + ".rlt");
        absorbance = Path(name + "a.dat");
        run = Path("closing-run.dat");
        if (!std::filesystem::exists(run)) {
            ASSERT_TRUE(WriteInterferogramFile(run, DemoRunAmounts(kRunFrames), 21));
        }
        ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), results, absorbance, run));
    }

    // Two frames saved, two more processed, then a run started that is still going.
    void RunToTheClose()
    {
        CKavDoc& doc = *rig.doc;
        for (int i = 0; i < kSavedFrames; ++i)
            EXPECT_TRUE(doc.RunControl().OnStep());
        ASSERT_TRUE(doc.OutputFiles().OnSaveDocument(results));
        EXPECT_TRUE(doc.RunControl().OnStep());
        EXPECT_TRUE(doc.RunControl().OnStep());
        EXPECT_TRUE(doc.RunControl().OnStart());
        ASSERT_EQ(doc.Reads().GetCurrentFrame(), kFramesAtClose);
        ASSERT_EQ(doc.State().run.RunMode(), kRunRunning);
        ASSERT_TRUE(doc.Reads().IsModified());
        Recorder().Clear();
    }

    CDocumentRig rig;
    std::string results, absorbance, run;
};

class Closing : public ClosingRun, public ::testing::WithParamInterface<CloseCase> {
protected:
    void SetUp() override
    {
        ClosingRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(Prepare(GetParam().name));
    }
};

TEST_P(Closing, TheRunStopsThenEveryAnswerIsTakenAndEachFileEndsAsAnswered)
{
    const CloseCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(RunToTheClose());
    const CDataCheck dataBefore = CheckData(absorbance);
    const uint64_t frameBytes = (dataBefore.length - kDataHeaderSize) / kFramesAtClose;
    ASSERT_EQ(dataBefore.claimed, kFramesAtClose);

    Recorder().QueueAnswer(c.results);
    if (c.data != kNotAsked)
        Recorder().QueueAnswer(c.data);
    EXPECT_TRUE(rig.doc->OnCommand(ID_DOC_FILE_CLOSE));

    const std::vector<std::string> boxes = Recorder().BoxTexts();
    ASSERT_EQ(boxes.size(), c.data == kNotAsked ? 1u : 2u);
    EXPECT_EQ(boxes[0], "Save changes to " + results + "?\n\nNo discards the 3 frames written since the last save.");
    if (c.data != kNotAsked) {
        EXPECT_EQ(boxes[1], "Save changes to " + absorbance + "?\n\nNo discards the 3 frames written since the last save.");
    }

    EXPECT_EQ(rig.windows.closedDocuments, c.closes ? 1 : 0);
    EXPECT_TRUE(log.Has("Stop since close of the document was requested")) << "the run stops before the questions";
    // A Cancel starts the run again in the same files: its first frame follows at once.
    const int restartFrame = c.closes ? 0 : 1;
    if (c.closes) {
        EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kTickTimer), 0);
    } else {
        EXPECT_EQ(rig.doc->State().run.RunMode(), kRunRunning);
        EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kTickTimer), CDocumentRunControl::kFileProcessingInterval);
        EXPECT_EQ(Recorder().LastStatus(), "Close cancelled; the run goes on where it stopped, in the same files.");
        EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), kFramesAtClose + 1);
    }

    const CResultsCheck rlt = CheckResults(results);
    EXPECT_EQ(rlt.outcome, kResultsFileReads) << rlt.text;
    EXPECT_EQ(rlt.records, c.recordsLeft + restartFrame) << rlt.text;
    EXPECT_EQ(rlt.text.find("beyond count"), std::string::npos) << rlt.text;
    const CDataCheck data = CheckData(absorbance);
    EXPECT_EQ(data.claimed, c.framesLeft + restartFrame);
    EXPECT_EQ(data.length, kDataHeaderSize + frameBytes * static_cast<uint64_t>(c.framesLeft + restartFrame))
        << "the file holds exactly the frames its header counts";

    if (!c.closes) {
        // The run goes on after a Cancel, and its files with it, still consistent.
        ASSERT_TRUE(rig.clock.RunUntilIdle());
        EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), kRunFrames);
        EXPECT_EQ(CheckResults(results).records, kRunFrames);
        EXPECT_EQ(CheckData(absorbance).claimed, kRunFrames);
    }
}

constexpr MessageAnswer Y = MessageAnswer::Yes, N = MessageAnswer::No, C = MessageAnswer::Cancel;

INSTANTIATE_TEST_SUITE_P(
    ResultsThenData, Closing,
    ::testing::Values(CloseCase{"YesYes", Y, Y, true, kFramesAtClose, kFramesAtClose},
                      CloseCase{"YesNo", Y, N, true, kFramesAtClose, kSavedFrames},
                      CloseCase{"NoYes", N, Y, true, kSavedFrames, kFramesAtClose},
                      CloseCase{"NoNo", N, N, true, kSavedFrames, kSavedFrames},
                      CloseCase{"YesCancel", Y, C, false, kFramesAtClose, kFramesAtClose},
                      // The reported case: a No and then a Cancel once cut the results file
                      // under a document that went on counting its records.
                      CloseCase{"NoCancel", N, C, false, kFramesAtClose, kFramesAtClose},
                      CloseCase{"Cancel", C, kNotAsked, false, kFramesAtClose, kFramesAtClose}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// A file that cannot be cut back: what a kill between the header and the cut leaves.
class CFileThatCannotBeCut : public CKavFile {
public:
    bool TruncateToSavedPosition(int64_t&, CFileException* error) override
    {
        if (error)
            *error = CFileException(kFileDiskFull, 0, GetFileName());
        return false;
    }
};

TEST_F(ClosingRun, TheHeaderGoesBackBeforeTheFileIsCutSoItNeverCountsMoreThanTheFileHolds)
{
    ASSERT_NO_FATAL_FAILURE(Prepare("cut-fails"));
    ASSERT_NO_FATAL_FAILURE(RunToTheClose());
    std::unique_ptr<CKavFile>& slot = rig.doc->State().processing.resultsFile;
    const int64_t position = slot->GetSavedPosition();
    const int32_t count = slot->GetSavedFrameCount();
    slot->Close();
    auto replacement = std::make_unique<CFileThatCannotBeCut>();
    ASSERT_TRUE(replacement->Open(results, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary));
    replacement->SetSavedPosition(position);
    replacement->SetSavedFrameCount(count);
    slot = std::move(replacement);

    Recorder().QueueAnswer(MessageAnswer::No);
    Recorder().QueueAnswer(MessageAnswer::Yes);
    Recorder().QueueAnswer(MessageAnswer::Ok);      // the file error
    Recorder().QueueAnswer(MessageAnswer::Cancel);  // do not go on closing
    EXPECT_TRUE(rig.doc->OnCommand(ID_DOC_FILE_CLOSE));
    EXPECT_EQ(Recorder().BoxTexts().back(), "Continue closing without attempting to access the file?");
    EXPECT_EQ(rig.windows.closedDocuments, 0);

    const CResultsCheck rlt = CheckResults(results);
    EXPECT_EQ(rlt.outcome, kResultsFileReads) << rlt.text;
    EXPECT_EQ(rlt.records, kSavedFrames) << rlt.text;
    EXPECT_NE(rlt.text.find("beyond count"), std::string::npos) << "the records not kept are still there, uncounted";
}

// The program's exit: every document stops, then every document's questions are asked; a Cancel
// at the last one leaves every document open with its files as they were, its run started again.
class ExitClosing : public CDemoStationTest {
protected:
    void SetUp() override
    {
        CDemoStationTest::SetUp();
        run = Path("exit-run.dat");
        if (!std::filesystem::exists(run)) {
            ASSERT_TRUE(WriteInterferogramFile(run, DemoRunAmounts(kRunFrames), 22));
        }
        // The station answers for the manager's documents; a closed document leaves it.
        station.options.promptForMissingFilesOnOpen = true;
        station.SetWindowHost(&windows);
        windows.closeDocument = [this](IDataViewDocument& document) { manager.RemoveDocument(&document); };
        for (const char* name : {"exit-a.rlt", "exit-b.rlt"}) {
            CKavDoc* doc = manager.CreateDocument();
            ASSERT_NE(doc, nullptr);
            std::filesystem::remove(Path(name));
            ASSERT_TRUE(SetUpFileProcessing(*doc, Station(), Path(name), "", run));
            for (int i = 0; i < kSavedFrames; ++i)
                EXPECT_TRUE(doc->RunControl().OnStep());
            ASSERT_TRUE(doc->OutputFiles().OnSaveDocument(Path(name)));
            EXPECT_TRUE(doc->RunControl().OnStep());
            EXPECT_TRUE(doc->RunControl().OnStart());
            ASSERT_EQ(doc->State().run.RunMode(), kRunRunning);
        }
        Recorder().Clear();
    }
    int Records(const char* name) const { return CheckResults(Path(name)).records; }

    ~ExitClosing() override
    {
        // The documents go while the station they ask is there.
        for (CKavDoc* doc : manager.GetDocuments())
            manager.RemoveDocument(&doc->Reads());
    }

    CManualClock clock;
    CRecordingWindowHost windows;
    CUnopenedStationDefinitionFile definitionFile;
    CDocumentManager manager{CDocumentHosts{}, [this](CDocumentHosts h) { return std::make_unique<CManualEventTarget>(clock, h); }};
    CStation station{manager, definitionFile, StoppedClock()};
    std::string run;

private:
    static CStationParts StoppedClock()
    {
        CStationParts parts;
        parts.clock = [] { return int64_t(0); };
        return parts;
    }
};

TEST_F(ExitClosing, ACancelAtTheLastDocumentStartsEveryRunAgainInFilesAsTheyWere)
{
    Recorder().QueueAnswer(MessageAnswer::No);
    Recorder().QueueAnswer(MessageAnswer::Cancel);
    EXPECT_FALSE(manager.CloseAllDocuments());
    EXPECT_EQ(Recorder().BoxTexts().size(), 2u);
    EXPECT_EQ(Recorder().LastStatus(), "Exit cancelled; the runs go on where they stopped, in the same files.");
    EXPECT_TRUE(log.Has("Stop since closing a frame window")) << "every run stopped before the questions";
    ASSERT_EQ(manager.CountOpenDocuments(), 2);
    for (CKavDoc* doc : manager.GetDocuments())
        EXPECT_EQ(doc->State().run.RunMode(), kRunRunning);
    // The No of the first document waited for the whole decision: its four records are there,
    // and the restarted run's first frame after them.
    EXPECT_EQ(Records("exit-a.rlt"), 5);
    EXPECT_EQ(Records("exit-b.rlt"), 5);

    Recorder().Clear();
    Recorder().QueueAnswer(MessageAnswer::No);
    Recorder().QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(manager.CloseAllDocuments());
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
    EXPECT_EQ(Records("exit-a.rlt"), kSavedFrames);
    EXPECT_EQ(Records("exit-b.rlt"), 5);
}

// Closing the last window of a document asks what File Close asks, in the same order.
TEST_P(Closing, TheLastWindowAsksTheSameQuestions)
{
    const CloseCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(RunToTheClose());
    Recorder().QueueAnswer(c.results);
    if (c.data != kNotAsked)
        Recorder().QueueAnswer(c.data);
    EXPECT_EQ(rig.doc->Reads().MayCloseFrame(), c.closes);
    EXPECT_EQ(rig.doc->State().run.RunMode() == kRunRunning, !c.closes);
    const int restartFrame = c.closes ? 0 : 1;  // a Cancel's restarted run takes its first frame at once
    EXPECT_EQ(CheckResults(results).records, c.recordsLeft + restartFrame);
    EXPECT_EQ(CheckData(absorbance).claimed, c.framesLeft + restartFrame);
}

} // namespace
