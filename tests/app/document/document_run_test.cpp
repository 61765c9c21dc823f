// A whole file-processing run headless on the manual clock: the document set up as the factory
// sets up a "process data from file" document, started once and left to run; every record and
// absorbance frame it saved equals what the frame's road gives for that frame outside the
// document, every record holds its frame's amounts of the scene, the playback commands show them, and the results file opens as a document that finds its source
// and its absorbance file.

#include "tests/app/document/document_test_support.h"

#include "analysis/alarms/mol_track.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/spc_file.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/frequency_range.h"
#include "core/util/kav_file.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "tests/support/shown_frame_road.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

constexpr int kFrames = 4;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<double> Values(const CSpectrum& spectrum)
{
    const CDoubleVector* data = spectrum.GetData();
    std::vector<double> values;
    for (uint32_t i = 0; data && i < data->GetCount(); ++i)
        values.push_back((*data)[i]);
    return values;
}

// The frames of the run along the frame's road outside any document: the records appended to
// their own results file under the document's header, and each frame's absorbance before the
// results-modifying chain. What the document adds to the road (its files, their headers, the
// stamps of its records, the playback) is compared with it; what the road gives is compared with
// the scene's own amounts.
struct CDirectRun {
    CDirectRun(const CDemoStation& station, const std::string& documentResults, const std::string& resultsPath)
    {
        CKavFile stored;
        if (!stored.Open(documentResults, CFile::modeRead | CFile::shareDenyNone) || !header.Read(stored))
            return;
        headerSize = header.GetSizeOnFile();
        CResultHdr own(header);
        own.SetRecordCount(0);
        own.SetRecordSize(0);

        CInterferogram source;
        if (!source.GetFile()->Open(station.run, CFile::modeRead) || !source.ReadHeaderFromFile())
            return;
        CInterferogram background;
        if (!background.GetFile()->Open(station.background, CFile::modeRead) || !background.ReadHeaderFromFile() ||
            !background.ReadFrameFromFile(1))
            return;
        CAlgorithmsExecution execution;
        execution.Setup(0, station.background, station.spi, &source);
        CSignalProcessingInformation& set = execution.GetSignalProcessingInformation();
        const CFrequencyRange range =
            GetCommonFrequencyRange(source.GetSourceParameters(), &background.GetSourceParameters());
        if (!set.ValidateAlgorithms(&source, &range, false, CShownReport()))
            return;
        std::unique_ptr<CSingleBeam> signal, backgroundBeam;
        std::unique_ptr<CAbsorbance> absorbance;
        std::unique_ptr<CTransmittance> transmittance;
        const bool prepared = execution.PrepareBackground(&background, signal, backgroundBeam, absorbance, transmittance);
        ShowUserReport(execution.GetReport());
        if (!prepared) return;
        CMolTrack track;
        track.Setup(*GetChemicalDefinitions(header));
        const CClsInput& cls = *set.GetClsAlgorithm()->GetSetup();
        analytes = cls.GetQuantifiedCount();
        chemicals = cls.GetChemicalCount();
        regions = cls.GetRegionCount();

        CKavFile file;
        if (!file.Open(resultsPath, CFile::modeCreate | CFile::modeReadWrite) || !own.Write(file))
            return;
        // One record for the whole run, as a run keeps it: the results statistics count on
        // from frame to frame.
        CResults record(&own, cls.GetQuantifiedCount(), cls.GetChemicalCount(), cls.GetRegionCount());
        for (int k = 1; k <= source.GetSourceParameters().Acquisition().GetStopScan(); ++k) {
            if (!source.ReadFrameFromFile(k))
                return;
            SFrameRoadOptions road =
                ShownFrameRoad([&source](CResults& r) { StampFrameRecord(r, source, nullptr); });
            road.afterStep = [&](EFrameRoadStep step, const CUserReport& report) {
                ShowUserReport(report);
                if (step == EFrameRoadStep::kConcentrationDetermination)
                    absorbances.push_back(Values(*absorbance));
            };
            RunFrameRoad(execution, {&source, backgroundBeam.get(), signal.get(), absorbance.get(), transmittance.get()},
                         &record, road);
            track.UpdateAlarmLevel(&record);
            if (!AppendResultsRecord(file, own, record, &source.GetSourceParameters()))
                return;
            frameTimes.push_back(record.GetFrameTime());
        }
        recordSize = own.GetRecordSize();
        file.Close();
        records = ReadBytes(resultsPath);
        ok = true;
    }

    // Record k (from 1) of a results file's bytes.
    std::vector<uint8_t> Record(const std::vector<uint8_t>& bytes, int k) const
    {
        const size_t at = static_cast<size_t>(headerSize) + static_cast<size_t>(k - 1) * recordSize;
        if (at + recordSize > bytes.size())
            return {};
        return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + recordSize));
    }

    CResultHdr header;
    int headerSize = 0;
    int recordSize = 0;
    int analytes = 0, chemicals = 0, regions = 0;
    std::vector<uint8_t> records;
    std::vector<std::vector<double>> absorbances;
    std::vector<uint32_t> frameTimes;
    bool ok = false;
};

using DocumentRun = CDemoStationTest;

TEST_F(DocumentRun, AFileRunSavesWhatTheChainsGiveAndPlaysItBack)
{
    const std::string results = Path("run.rlt");
    const std::string absorbance = Path("runa.dat");
    CDocumentRig rig;
    CKavDoc& doc = *rig.doc;
    ASSERT_TRUE(SetUpFileProcessing(doc, Station(), results, absorbance));
    EXPECT_TRUE(doc.State().profile.analysisSetUp);
    EXPECT_FALSE(doc.State().run.IsProcessingPrepared()) << "the output files start with the first Start";

    EXPECT_TRUE(doc.RunControl().OnStart());
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 1) << "the first step runs at once";
    EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kTickTimer), CDocumentRunControl::kFileProcessingInterval);
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    EXPECT_EQ(rig.windows.CountPosted(ID_RUN_COMPLETED), 1);
    EXPECT_TRUE(doc.Reads().IsPlaybackMode());
    EXPECT_FALSE(doc.Reads().IsBusy());
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), kFrames);
    EXPECT_EQ(rig.clock.NowMs(), (kFrames - 1) * CDocumentRunControl::kFileProcessingInterval);
    EXPECT_TRUE(log.Has("Stop since End button was pressed"));
    // The run's end plays its last frame inside the last step: that step still ends once.
    for (const std::string& line : log.lines)
        EXPECT_NE(line.rfind("Run of the document: ", 0), 0u) << line;
    EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();

    const CDirectRun direct(Station(), results, Path("direct.rlt"));
    ASSERT_TRUE(direct.ok);
    const std::vector<uint8_t> saved = ReadBytes(results);
    EXPECT_EQ(direct.header.GetRecordCount(), kFrames);
    EXPECT_EQ(static_cast<int>(saved.size()), direct.headerSize + kFrames * direct.recordSize)
        << "the header claims exactly the records the file holds";
    for (int k = 1; k <= kFrames; ++k) {
        const std::vector<uint8_t> record = direct.Record(saved, k);
        ASSERT_FALSE(record.empty()) << "record " << k;
        EXPECT_TRUE(record == direct.Record(direct.records, k)) << "record " << k;
    }
    {
        // Every record holds its frame's amounts within the fit's uncertainties (three standard
        // deviations and 5 ppm*m of the library's own error).
        CKavFile file;
        ASSERT_TRUE(file.Open(results, CFile::modeRead | CFile::shareDenyNone));
        CResultHdr header;
        ASSERT_TRUE(header.Read(file));
        const std::vector<std::map<std::string, double>> amounts = DemoRunAmounts(kFrames);
        for (int k = 1; k <= kFrames; ++k) {
            CResults record(&header, direct.analytes, direct.chemicals, direct.regions);
            ASSERT_TRUE(record.ReadFrame(file, k)) << "record " << k;
            const std::map<std::string, double>& frame = amounts[static_cast<size_t>(k - 1)];
            int present = 0;
            for (const CArbitratedResult& r : record.GetArbitratedResults()) {
                const auto known = frame.find(r.GetName());
                if (known == frame.end())
                    continue;
                ++present;
                EXPECT_NEAR(r.concentration, known->second, 3.0 * r.uncertainty + 5.0)
                    << r.GetName() << " in record " << k;
            }
            EXPECT_EQ(present, static_cast<int>(frame.size())) << "record " << k << " holds every gas of its frame";
        }
    }

    CAbsorbance stored;
    ASSERT_TRUE(stored.GetFile()->Open(absorbance, CFile::modeRead));
    ASSERT_TRUE(stored.ReadHeaderFromFile());
    ASSERT_EQ(stored.GetSourceParameters().Acquisition().GetStopScan(), kFrames);
    for (int k = 1; k <= kFrames; ++k) {
        ASSERT_TRUE(stored.ReadFrameFromFile(k));
        EXPECT_TRUE(Values(stored) == direct.absorbances[static_cast<size_t>(k - 1)]) << "absorbance " << k;
    }

    // Playback: Rewind steps back to frame 1 and stops there; Step and MoveToFrame show their
    // frames, each with its record and its saved absorbance.
    auto shows = [&](int frame) {
        EXPECT_EQ(doc.Reads().GetCurrentFrame(), frame);
        ASSERT_NE(doc.Reads().GetResults(), nullptr);
        EXPECT_EQ(doc.Reads().GetResults()->GetFrameTime(), direct.frameTimes[static_cast<size_t>(frame - 1)]);
        ASSERT_NE(doc.Reads().GetAbsorbance(), nullptr);
        EXPECT_TRUE(Values(*doc.Reads().GetAbsorbance()) == direct.absorbances[static_cast<size_t>(frame - 1)])
            << "absorbance shown at frame " << frame;
    };
    std::vector<int> shown;
    struct CFrames : IDocumentObserver {
        CKavDoc* doc;
        std::vector<int>* shown;
        void OnUpdate(IDocumentObserver*, EUpdateHint) override { shown->push_back(doc->Reads().GetCurrentFrame()); }
    } watcher;
    watcher.doc = &doc;
    watcher.shown = &shown;
    doc.Reads().AddObserver(&watcher);
    doc.RunControl().OnRewind();
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 1}));
    EXPECT_TRUE(log.Has("Stop playback since in reverse at frame 1"));
    shows(1);
    EXPECT_TRUE(doc.RunControl().OnStep());
    shows(2);
    doc.RunControl().MoveToFrame(4);
    shows(4);
    {
        // The records are those of a real analysis: the fourth frame's carbon monoxide.
        const int co = doc.Reads().GetResults()->FindArbitratedChemical("Carbon monoxide");
        ASSERT_GE(co, 0);
        const CArbitratedResult& r = doc.Reads().GetResults()->GetArbitratedResults()[static_cast<size_t>(co)];
        EXPECT_NEAR(r.concentration, DemoRunAmounts(kFrames)[3].at("Carbon monoxide"), 3.0 * r.uncertainty + 5.0);
    }
    doc.RunControl().MoveToFrame(1);
    shows(1);
    doc.Reads().RemoveObserver(&watcher);
    EXPECT_TRUE(Recorder().BoxTexts().empty());

    // The frame shown exports as an SPC absorbance.
    const std::string exported = Path("frame1.spc");
    ASSERT_TRUE(doc.ResultsCommands().ExportData({"Absorbance", "Grams", exported}));
    {
        CKavFile file;
        CSpcFileHeader spc;
        ASSERT_TRUE(file.Open(exported, CFile::modeRead));
        ASSERT_EQ(spc.Read(file, exported, CShownReport()), 0);
        EXPECT_EQ(spc.GetYType(), 2);
        EXPECT_EQ(spc.GetSubfileCount(), 1u);
        EXPECT_EQ(static_cast<int>(spc.GetPointCount()), doc.Reads().GetAbsorbance()->GetPointCount());
    }

    // The results file as a document: its source and its absorbance file are found.
    CDocumentRig viewer;
    ASSERT_TRUE(viewer.doc->Opening().OnOpenDocument(results));
    ASSERT_TRUE(viewer.doc->Opening().LocateSourceFiles());
    EXPECT_EQ(viewer.doc->Reads().GetDocumentKind(), kProcessingDocument);
    EXPECT_TRUE(viewer.doc->Reads().IsSourceAvailable());
    EXPECT_EQ(viewer.doc->Reads().GetSourceDataPath(), Station().run);
    EXPECT_EQ(viewer.doc->Reads().GetFrameCount(), kFrames);
    EXPECT_EQ(viewer.doc->Reads().GetResultsFileName(), results);
    EXPECT_EQ(viewer.doc->Reads().GetTitle(), "run.rlt");
    EXPECT_EQ(viewer.doc->Reads().GetCurrentFrame(), 1);
    ASSERT_NE(viewer.doc->Reads().GetAbsorbance(), nullptr);
    EXPECT_TRUE(Values(*viewer.doc->Reads().GetAbsorbance()) == direct.absorbances[0]);
    EXPECT_EQ(viewer.doc->Reads().GetResults()->GetFrameTime(), direct.frameTimes[0]);
    EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
}

} // namespace
