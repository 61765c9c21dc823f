// What a results document builds from its records: the summaries over a frame range, the
// histories loaded once, the averages over the stored records; the gas calibration and the
// export of the current frame.

#include "tests/app/document/document_test_support.h"

#include "analysis/nea/nea_noise_results.h"
#include "core/results/results.h"
#include "devices/diagnostics/cal_gas.h"
#include "core/interferogram/interferogram.h"
#include "core/results/result_hdr.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "platform/long_work.h"
#include "platform/stop_request.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

namespace {

// Runs three frames into a results file with one document, opens that file in a second, and checks
// what loading the records yields: summaries, a history, averages, and the outcome when the file
// is damaged or the load is stopped. The fixture tests use the opened viewer or build their own
// rigs on copies or reopenings of the same file, with the recorder and log capturing what the user
// would be told. The gas calibration test only needs the viewer's source. The DataExport tests
// stand apart from the fixture: they fill a new document's buffers or results by hand and compare
// the exported text or the files left behind.
class ResultsHistories : public CDemoStationTest {
protected:
    // A results file of three records (the run cut to three frames) opened as a document.
    void SetUp() override
    {
        CDemoStationTest::SetUp();
        const std::string run = Path("three-run.dat");
        // The presence of the run file stands for the results file too, since both are made in
        // this block. A test that needs a damaged or shortened results file must therefore work on
        // a copy, or later set-ups would open the altered one.
        if (!std::filesystem::exists(run)) {
            ASSERT_TRUE(WriteInterferogramFile(run, DemoRunAmounts(3), 20));
            CDocumentRig maker;
            ASSERT_TRUE(SetUpFileProcessing(*maker.doc, Station(), Path("three.rlt"), "", run));
            EXPECT_TRUE(maker.doc->RunControl().OnStart());
            // Runs the document to its end, so that the three records are on file before the maker
            // is destroyed and the viewer opens them.
            ASSERT_TRUE(maker.clock.RunUntilIdle());
        }
        ASSERT_TRUE(viewer.doc->Opening().OnOpenDocument(Path("three.rlt")));
        ASSERT_TRUE(viewer.doc->Opening().LocateSourceFiles());
        // Drops whatever opening reported, so that a test comparing box texts sees only what its
        // own actions caused.
        Recorder().Clear();
    }
    CDocumentRig viewer;
};

TEST_F(ResultsHistories, SummariesCoverTheClampedRangeOrRefuseOneThatRunsBackwards)
{
    CKavDoc& doc = *viewer.doc;
    // Leaves the document on a frame that is neither the first nor the last, so the later check
    // can tell that computing the summaries did not move it.
    viewer.doc->RunControl().MoveToFrame(2);
    // Both ends lie outside the three records: 0 is raised to 1 and 5 is lowered to 3, and the
    // call still succeeds.
    ASSERT_TRUE(doc.Reads().ComputeConcentrationSummaries(0, 5));
    for (int which : {0, 1}) {
        const CConcentrationResultsSummary* summary = doc.Reads().GetSummary(which);
        ASSERT_NE(summary, nullptr);
        EXPECT_TRUE(summary->HasResults());
        EXPECT_EQ(summary->firstFrame, 1);
        EXPECT_EQ(summary->lastFrame, 3);
    }
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 2);
    EXPECT_FALSE(doc.Reads().ComputeConcentrationSummaries(4, 2));
    EXPECT_EQ(Recorder().BoxTexts(),
              std::vector<std::string>{"The last frame must be greater than or equal to the first frame."});
    // The summary is fetched again instead of reusing the loop's pointer, because a refused range
    // replaces the earlier summaries and their results do not survive.
    EXPECT_FALSE(doc.Reads().GetSummary(0)->HasResults()) << "both summaries are new and empty";
}

TEST_F(ResultsHistories, AHistoryWindowLoadsTheHistoryOnceAndAnotherDoesNotLoadAgain)
{
    CKavDoc& doc = *viewer.doc;
    // Opening the document alone loads no history, so the object found after the command must come
    // from the window request.
    ASSERT_EQ(doc.Reads().GetConcentrationHistory(), nullptr);
    doc.OnCommand(ID_WINDOW_HISTORY_GRAPHIC);
    ASSERT_NE(doc.Reads().GetConcentrationHistory(), nullptr);
    EXPECT_EQ(doc.Reads().GetConcentrationHistory()->GetFrameSlotCount(), 3);
    // Loading the history fills the summaries as well; nothing here asked for them to be computed.
    EXPECT_TRUE(doc.Reads().GetSummary(0)->HasResults());
    const CConcentrationHistory* loaded = doc.Reads().GetConcentrationHistory();
    doc.OnCommand(ID_WINDOW_HISTORY_TEXT);
    // Comparing the pointers shows that the second window shares the object already loaded, where
    // equal contents could also come from a second load.
    EXPECT_EQ(doc.Reads().GetConcentrationHistory(), loaded);
    EXPECT_EQ(viewer.windows.shownWindows,
              (std::vector<unsigned>{ID_WINDOW_HISTORY_GRAPHIC, ID_WINDOW_HISTORY_TEXT}));
    // False here means that there was no work to do, not that a load failed.
    EXPECT_FALSE(doc.State().histories.LoadResultsHistory()) << "nothing is left to load";
}

TEST_F(ResultsHistories, AveragesTakeEveryStoredRecordEvenWhenTheSourceHasMoreFrames)
{
    // A run cut after three of four frames: the source has one frame more than the records.
    const std::string cut = Path("cut-four.dat");
    std::filesystem::copy_file(Station().run, cut, std::filesystem::copy_options::overwrite_existing);
    CDocumentRig maker;
    ASSERT_TRUE(SetUpFileProcessing(*maker.doc, Station(), Path("cut-four.rlt"), "", cut));
    // Steps the run by hand so that it can be ended with the fourth source frame still
    // unprocessed.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(maker.doc->RunControl().OnStep());
    maker.doc->RunControl().OnEnd();
    ASSERT_TRUE(maker.doc->Reads().IsPlaybackMode());
    // The two counts must differ for the case to mean anything: a loop bounded by the 4 source
    // frames would ask for a record beyond the 3 stored.
    ASSERT_EQ(maker.doc->Reads().GetFrameCount(), 4);
    ASSERT_EQ(maker.doc->Reads().GetResultHdr()->GetRecordCount(), 3);
    struct CAccept : IDocumentDialogs {
        // Accepts the averaging parameters unchanged, as a user pressing OK would, so the
        // calculation goes ahead.
        bool EditAveragingParameters(CConcentrationAverager&, CAutomaticFileNameScheduler&) override { return true; }
    };
    CAccept accept;
    maker.windows.dialogs = &accept;
    Recorder().Clear();
    maker.doc->OnCommand(ID_CALCULATE_AVERAGES);
    EXPECT_TRUE(Recorder().BoxTexts().empty());
    EXPECT_FALSE(log.Has("Error occurred reading results"));
    // The averaging finishes on the last stored record, 3, and not on source frame 4.
    EXPECT_EQ(maker.doc->Reads().GetCurrentFrame(), 3);
}

// A header that counts records the file does not hold (a damaged count, a file cut short):
// loading stops at the last stored record and says so once, instead of reading and reporting
// every counted record.
TEST_F(ResultsHistories, AHeaderCountingMissingRecordsLoadsWhatIsStoredAndSaysSoOnce)
{
    // The two cases break the agreement from opposite sides: the first keeps the three records and
    // raises the count to the largest int32_t, the second keeps the count of 3 and loses one
    // record.
    struct SCase {
        const char* name;
        int32_t count;      // written into the header
        int keptRecords;    // records left on the file
    } cases[] = {{"max-count.rlt", 2147483647, 3}, {"cut.rlt", 3, 2}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        // The damage is done to a copy, since the fixture reuses three.rlt without making it
        // again.
        std::filesystem::copy_file(Path("three.rlt"), path, std::filesystem::copy_options::overwrite_existing);
        int64_t recordStart = 0;
        int64_t recordSize = 0;
        {
            CKavFile file;
            ASSERT_TRUE(file.Open(path, CFile::modeReadWrite));
            CResultHdr header;
            ASSERT_TRUE(header.Read(file));
            // The records begin right after the header, so its size on file is the offset of the
            // first one.
            recordStart = header.GetSizeOnFile();
            recordSize = header.GetRecordSize();
            header.SetRecordCount(c.count);
            // Reading the header moved the file position; without going back, the changed header
            // would be written over the records.
            file.SeekToBegin();
            ASSERT_TRUE(header.Write(file));
            // Cuts at a record boundary: cut.rlt ends after the header and two records, while for
            // max-count.rlt the length works out to what it already was. The length uses the kept
            // records, never the false count.
            file.SetLength(static_cast<uint64_t>(recordStart + c.keptRecords * recordSize));
            file.Close();
        }
        // The open says it once and takes the document's frames from the records held; the
        // history then loads those without a word more.
        Recorder().Clear();
        log.lines.clear();
        CDocumentRig rig;
        ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(path));
        ASSERT_TRUE(rig.doc->Opening().LocateSourceFiles());
        rig.doc->OnCommand(ID_WINDOW_HISTORY_GRAPHIC);
        ASSERT_NE(rig.doc->Reads().GetConcentrationHistory(), nullptr);
        EXPECT_EQ(rig.doc->Reads().GetConcentrationHistory()->GetFrameSlotCount(), c.keptRecords);
        EXPECT_EQ(rig.doc->Reads().GetFrameCount(), c.keptRecords);
        const std::string said = "The results file " + path + " counts " + std::to_string(c.count) +
                                 " records but holds " + std::to_string(c.keptRecords) + " whole: its frames are those " +
                                 std::to_string(c.keptRecords) + ".";
        // One box covers both steps: the open reports the mismatch, and the history load that
        // follows adds nothing.
        EXPECT_EQ(Recorder().BoxTexts(), std::vector<std::string>{said});
        EXPECT_EQ(log.Count(said), 1);
        // The load is bounded by the records held, so it does not run into the end of the file.
        EXPECT_EQ(log.Count("End Of Existing Results"), 0);
    }
}

// A stop request (the termination signal), a cancel (the main window closing) or the Cancel of
// the progress box a long load shows ends a load between records, so the event loop gets to
// close the program however many records are left; the load lets events through meanwhile,
// counting as processing. A load that ended keeps nothing (the next request loads again) and
// shows no window; a cancel says so once.
TEST_F(ResultsHistories, AStopRequestOrACancelEndsALoadBetweenRecords)
{
    // Stands in for the progress box: it counts how often it is opened and reports a cancel once a
    // case sets the flag.
    struct FakeBox : ILongWorkBox {
        bool cancelled = false;
        int opens = 0;
        void Open(const std::string&, int, ELongWorkBox) override { ++opens; }
        void Show(int) override {}
        bool WasCancelled() const override { return cancelled; }
        void Close() override {}
    } box;
    struct SCase {
        const char* name;
        // Called from inside the message pump, so the stop arrives while the load is running and
        // not before it starts.
        std::function<void()> stop;
        bool loaded;
    } cases[] = {
        {"nothing", [] {}, true},
        {"termination signal", [] { RequestProgramStop(); }, false},
        {"main window closing", [] { CancelLongWork(); }, false},
        {"Cancel in the progress box", [&box] { box.cancelled = true; }, false},
    };
    // A threshold of zero milliseconds makes even a three-record load count as long, so the box
    // appears without a slow file.
    const SLongWorkThresholds soon{std::chrono::milliseconds(0), 1000};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a fresh value resets the flag and the counter but keeps the same object, which
        // the last case's lambda and the rig's longWork refer to.
        box = FakeBox{};
        log.lines.clear();
        CDocumentRig rig;
        rig.windows.longWork = {&box, soon};
        ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(Path("three.rlt")));
        ASSERT_TRUE(rig.doc->Opening().LocateSourceFiles());
        Recorder().Clear();
        // The events let through before the first record bring the stop, as a signal or a close would.
        struct CPumpStops : CRecordingInteraction {
            std::function<void()> stop;
            CKavDoc* doc = nullptr;
            bool processing = false;
            // Notes the processing state before stopping, so the stop cannot influence what is
            // noted. The flag is only ever raised, so a later pump outside processing would not
            // erase it.
            void PumpMessages() override
            {
                processing = processing || doc->State().run.IsProcessingFrame();
                stop();
            }
        } pumps;
        pumps.stop = c.stop;
        pumps.doc = rig.doc.get();
        {
            // The pumping interaction is in place for this command only. Status texts of the load
            // therefore land in pumps, which is where they are checked below.
            CScopedUserInteraction install(pumps);
            rig.doc->OnCommand(ID_WINDOW_HISTORY_GRAPHIC);
        }
        // Both requests are made through free functions and belong to no document, so they would
        // outlast this rig and end the next case's load, or the headless one at the end, unless
        // cleared.
        ClearProgramStopRequest();
        ClearLongWorkCancel();
        // Holds for the stopped loads too: the box is open before the stop takes effect.
        EXPECT_EQ(box.opens, 1) << "the long load showed its box";
        if (c.loaded) {
            ASSERT_NE(rig.doc->Reads().GetConcentrationHistory(), nullptr);
            EXPECT_EQ(rig.doc->Reads().GetConcentrationHistory()->GetFrameSlotCount(), 3);
            EXPECT_EQ(rig.windows.shownWindows, std::vector<unsigned>{ID_WINDOW_HISTORY_GRAPHIC});
        } else {
            EXPECT_EQ(rig.doc->Reads().GetConcentrationHistory(), nullptr);
            EXPECT_TRUE(rig.windows.shownWindows.empty());
            // The count is 0 of 3 because the stop comes with the events pumped ahead of the first
            // record.
            const std::string said = "Loading the history of " + Path("three.rlt") +
                                     " was cancelled after 0 of 3 records: nothing of it is kept.";
            EXPECT_EQ(pumps.StatusTexts(), std::vector<std::string>{said});
            EXPECT_EQ(log.Count(said), 1);
        }
        EXPECT_TRUE(pumps.processing) << "events came in while the document counted as processing";
        // The processing state must be dropped however the load ended; left set, the document
        // would go on counting as busy.
        EXPECT_FALSE(rig.doc->State().run.IsProcessingFrame());
    }
    // Headless, a long load says once that it runs, and loads every record.
    log.lines.clear();
    CDocumentRig rig;
    // A null box is the headless set-up: the thresholds still mark the load as long, but only the
    // log can tell of it.
    rig.windows.longWork = {nullptr, soon};
    ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(Path("three.rlt")));
    ASSERT_TRUE(rig.doc->Opening().LocateSourceFiles());
    rig.doc->OnCommand(ID_WINDOW_HISTORY_GRAPHIC);
    ASSERT_NE(rig.doc->Reads().GetConcentrationHistory(), nullptr);
    EXPECT_EQ(rig.doc->Reads().GetConcentrationHistory()->GetFrameSlotCount(), 3);
    EXPECT_EQ(log.Count("Loading the history of " + Path("three.rlt") + ": 3 records"), 1);
}

TEST_F(ResultsHistories, AChosenCalibrationGasGoesToTheSourceAndNoneClearsIt)
{
    struct CCalibration : IDocumentDialogs {
        std::vector<std::string> offered;
        std::optional<CCalGasData> gas;
        // Plays the user at the dialog. The offered names are copied before the list is emptied,
        // then the chosen gas, if there is one, goes in at index 0. An empty list with a true
        // result means that the user confirmed having no gas.
        bool RunCalibrationDialog(CCalGas& gases) override
        {
            offered = gases.GetNames();
            gases.RemoveAllGases();
            if (gas)
                gases.SetGas(0, *gas);
            return true;
        }
    };
    CCalibration dialogs;
    viewer.windows.dialogs = &dialogs;
    CKavDoc& doc = *viewer.doc;
    // The entry of 500 in ppb becomes a concentration of 0.5, the factor that the check below
    // expects.
    dialogs.gas = CCalGasData("Methane", CCalGasData::ConcentrationFromEntry(500.0f, CCalGasData::kPpb), CCalGasData::kPpb);
    doc.ResultsCommands().OnSetupGasCalibration();
    EXPECT_FALSE(dialogs.offered.empty());
    EXPECT_NE(std::find(dialogs.offered.begin(), dialogs.offered.end(), "Methane"), dialogs.offered.end());
    // The reference is kept across both commands, so the last checks read the same source
    // parameters after the gas is cleared.
    const CProcessingSourceParameters& source = doc.Reads().GetSignalInterferogram()->GetSourceParameters();
    EXPECT_EQ(source.Acquisition().CalibrationGas().GetCalibrationGasDefined(), 1);
    // The source stores the concentration multiplied by the cell's path length: 0.5 * 0.1483 =
    // 0.07415. The path length is stored beside it, so the plain concentration can be recovered.
    EXPECT_FLOAT_EQ(source.Acquisition().CalibrationGas().GetCalibrationGasConcentration(), 0.5f * 0.1483f);
    EXPECT_FLOAT_EQ(source.Acquisition().CalibrationGas().GetGasCellPathLength(), 0.1483f);
    EXPECT_EQ(source.Acquisition().CalibrationGas().GetCalibrationGasUnits(), CCalGasData::kPpb);
    EXPECT_EQ(source.Acquisition().CalibrationGas().GetCalibrationGasName(), "Methane");
    dialogs.gas.reset();
    doc.ResultsCommands().OnSetupGasCalibration();
    // Confirming without a gas has to undo the earlier choice, not leave Methane in force.
    EXPECT_EQ(source.Acquisition().CalibrationGas().GetCalibrationGasDefined(), 0);
    EXPECT_EQ(source.Acquisition().CalibrationGas().GetStoredCalibrationGasName(), "");
}

TEST(DataExport, InterferogramCountsRoundToNearestAndAFailedExportLeavesNoFile)
{
    CTestSandbox sandbox;
    CDocumentRig rig;
    rig.doc->OnNewDocument();
    rig.doc->SetDocumentType(1);
    ASSERT_TRUE(rig.doc->Opening().OpenNewFile(""));
    CInterferogram& interferogram = *rig.doc->Reads().GetSignalInterferogram();
    CProcessingSourceParameters& parameters = interferogram.GetSourceParameters();
    // Five points, matching the five values copied into the collection buffer and the five lines
    // expected in the file.
    parameters.Axis().SetFrequencyAxis(kClassZero, 5, 0.0, 1);
    // Together with the count below this fixes the scale: 8 volts over 1024 counts is 1/128 volt
    // per count.
    parameters.Acquisition().Instrument().SetFullScaleVoltage(8.0f);
    parameters.Acquisition().Instrument().SetFullScaleCount(1024);
    const float perCount = 1.0f / 128.0f;  // exact in floats, so that halves stay halves
    const float values[] = {-1.5f * perCount, -0.4f * perCount, 2.5f * perCount, -2.6f * perCount, 7.0f * perCount};
    std::copy(std::begin(values), std::end(values), interferogram.GetCollectionBuffer().GetData());

    const std::string path = sandbox.Path("counts.txt");
    ASSERT_TRUE(rig.doc->ResultsCommands().ExportData({"Signal Interferogram", "Delimited ASCII text", path}));
    std::ifstream in(path);
    // Halves go away from zero: -1.5 gives -2 and 2.5 gives 3, where truncation would give -1 and
    // 2, and rounding halves to even would also give 2. The value -0.4 comes out as a plain 0 with
    // no minus sign.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1, -2\n2, 0\n3, 3\n4, -3\n5, 7\n");

    // With a full-scale count of zero there is no volts-per-count to divide by, so the export must
    // fail, and without creating its target.
    parameters.Acquisition().Instrument().SetFullScaleCount(0);
    const std::string refused = sandbox.Path("refused.txt");
    EXPECT_FALSE(rig.doc->ResultsCommands().ExportData({"Signal Interferogram", "Delimited ASCII text", refused}));
    EXPECT_FALSE(std::filesystem::exists(refused));
    // Restores the scale so that the next failure can only come from the target path.
    parameters.Acquisition().Instrument().SetFullScaleCount(1024);
    // A target that cannot be written (a folder of that name) leaves no file behind.
    std::filesystem::create_directory(sandbox.Path("folder.txt"));
    EXPECT_FALSE(rig.doc->ResultsCommands().ExportData({"Signal Interferogram", "Delimited ASCII text", sandbox.Path("folder.txt")}));
    // Looks through the whole folder instead of testing one name, so a partial file left under
    // some other name is caught as well.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Dir()))
        EXPECT_TRUE(entry.is_directory() || entry.path() == path) << entry.path();

    // Clears what the failed exports above may have shown, so the single box expected next belongs
    // to the missing NEA results.
    sandbox.recorder.Clear();
    EXPECT_FALSE(rig.doc->ResultsCommands().ExportData({"NEA Noise results", "", sandbox.Path("nea.txt")}));
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"No NEA noise results are available."});
}

// A NEA run longer than the outputs the results keep whole: the export writes every frame's
// noise, bias and slope, the oldest frames' included.
TEST(DataExport, ALongNeaRunExportsEveryFrame)
{
    CTestSandbox sandbox;
    CDocumentRig rig;
    rig.doc->OnNewDocument();
    CDocumentProcessing& processing = rig.doc->State().processing;
    processing.resultHdr = std::make_unique<CResultHdr>();
    SetNeaNoiseParameters(*processing.resultHdr, CNeaNoiseAlgorithmParameters());
    // The results take a plain pointer to the header owned by the same processing state, so the
    // header has to exist first and stay in place while they are in use.
    processing.results = std::make_unique<CResults>(processing.resultHdr.get(), 0, 0, 0);
    // Sixty frames more than are kept whole, so the first sixty must be exported from whatever the
    // results retain for older frames.
    const int frames = CNeaNoiseResults::kFrameOutputsKept + 60;
    // Cycles through 100 to 106, so neighbouring frames differ and a row shifted by one shows up.
    auto noise = [](int k) { return 100 + k % 7; };
    for (int k = 1; k <= frames; ++k) {
        CNeaNoiseOutput output;
        output.SetScanCount(32);
        for (int i = 0; i < 3; ++i) output.SetRegionOutput(i, {double(noise(k)), 2.0 + i, 3.0});
        SetNeaNoiseResults(*processing.results, output);
    }

    const std::string path = sandbox.Path("nea.txt");
    ASSERT_TRUE(rig.doc->ResultsCommands().ExportData({"NEA Noise results", "", path}));
    // Binary mode keeps the carriage returns, which the split below relies on.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> lines;
    // Only text ended by CR LF becomes a line; an unfinished tail would be left out of the count.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // Three lines come before the frames and five after them.
    ASSERT_EQ(lines.size(), static_cast<size_t>(3 + frames + 5));
    for (int k = 1; k <= frames; ++k) {
        const std::string n = std::to_string(noise(k));
        // Frame k is at index 2 + k, after the three leading lines. Frame 1 reads
        // "1,101,2.00,3.00,101,3.00,3.00,101,4.00,3.00,": noise without decimals, then bias and
        // slope with two, for three regions whose bias rises from 2 to 4.
        EXPECT_EQ(lines[static_cast<size_t>(2 + k)],
                  std::to_string(k) + "," + n + ",2.00,3.00," + n + ",3.00,3.00," + n + ",4.00,3.00,")
            << "frame " << k;
    }
}

} // namespace
