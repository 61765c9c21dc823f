// Data documents processing data files headless on a manual clock, as a station reprocesses a
// month: one-minute class-0 interferograms (the scene synthesiser's demo gases, 16 scenes taken
// in turn, every frame its own time), the demo library's setup, the results file saved. A data
// file holds at most 32,767 frames, so the month is three files of 14,400 frames, each its own
// document, one after the other; 4,320 frames (three days) are one file.
//
// Items per second are frames per second. Counters: peak resident memory (MB) of the process
// after the run (the demo library made at the start sets a floor), the resident memory when a
// document has finished its file (the largest of the run's documents), and the frames.
// BM_ChainsAlone runs the same frames through the three chains without a document, each record
// appended to a results file whose header has every sub-header the chains fill (as the
// document's), and fails when a frame or an append fails: the ratio of the two is the document's
// overhead. Interleave them on one pinned core:
//   taskset -c 3 build-xxx/bench/document/document_bench --benchmark_filter=/4320
//
// The frame files are made once into $SORVANE_BENCH_DATA (default: <temp>/sorvane-bench-data;
// about 6 GB) and reused.

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/document/new_document_request.h"
#include "app/station/station.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/data_to_save.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/absorbance.h"
#include "core/util/file.h"
#include "core/util/file_locations.h"
#include "core/util/float_array.h"
#include "core/util/frequency_range.h"
#include "core/util/kav_file.h"
#include "data/demo-library/demo_library.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "tests/support/shown_frame_road.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/scene_synthesiser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr double kClassZero = 15798.0 / 32768.0;
constexpr int kPoints = 28671;
constexpr int kScenes = 16;
constexpr int kFramesPerFile = 14'400;
constexpr uint32_t kFirstScanTime = 1'700'000'000u;

// Nothing reaches a user here.
class CSilentInteraction : public IUserInteraction {
public:
    void SetStatusText(const std::string&) override {}
    MessageAnswer ShowMessageBox(const std::string&, MessageButtons buttons, MessageIcon,
                                 const std::string&) override
    {
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    void PlaySound(const std::string&) override {}
};

std::vector<float> SceneSamples(int scene, bool gases)
{
    CSceneSettings s;
    s.laserWaveNumber = 15798.0;
    const double water = 300.0 + 15.0 * (scene % 7);
    s.waterAmount = water / kDemoWaterPpmMetresPerUnit;
    if (gases) {
        const std::map<std::string, double> amounts = {{"Carbon monoxide", 15.0 + 5.0 * scene},
                                                       {"Methane", 60.0 + 3.0 * scene},
                                                       {"Ammonia", 2.0 + (scene % 5)}};
        for (const auto& [name, amount] : amounts)
            for (const CSceneGas& g : DemoSceneGases(*FindDemoGas(name), amount))
                s.gases.push_back(g);
    }
    for (const CSceneGas& g : DemoSceneGases(DemoWater(), water))
        s.gases.push_back(g);
    s.pointCount = 2 * kPoints;
    std::vector<float> samples = CSceneSynthesiser(s).Interferogram(256, 1.5);
    samples.resize(kPoints);
    std::mt19937 random(static_cast<unsigned>(scene) + 1);
    std::normal_distribution<double> noise(0.0, 2e-5);
    for (float& v : samples)
        v += static_cast<float>(noise(random));
    return samples;
}

// An interferogram file of frames one minute apart from the first time, the scenes in turn.
bool WriteFrames(const std::string& path, int frames, uint32_t firstTime, const std::vector<std::vector<float>>& scenes)
{
    const std::string partial = path + ".part";
    CInterferogram frame;
    CProcessingSourceParameters& parameters = frame.GetSourceParameters();
    parameters.Axis().SetFrequencyAxis(kClassZero, kPoints, 0.0, 1);
    parameters.Acquisition().SetFilePath(path);
    parameters.Acquisition().SetStopScan(static_cast<int16_t>(frames));
    parameters.Acquisition().Instrument().SetDataInterval(60);
    parameters.Acquisition().Site().SetRoundTripPathLength(200);
    parameters.Acquisition().TimeZone().SetTimeZoneName("UTC");
    parameters.Acquisition().Weather().SetUseManualWeather(1);
    parameters.Acquisition().Weather().SetWindDirection(90);
    CKavFile file;
    if (!file.Open(partial, CFile::modeCreate | CFile::modeReadWrite) || !frame.WriteSourceHeader(file, path))
        return false;
    for (int k = 0; k < frames; ++k) {
        const std::vector<float>& samples = scenes[static_cast<size_t>(k) % scenes.size()];
        std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
        frame.GetScanHeader().SetScanNumber(static_cast<uint16_t>(k + 1));
        frame.GetScanHeader().SetScanTime(static_cast<int32_t>(firstTime + 60u * static_cast<uint32_t>(k)));
        frame.GetScanHeader().SetScansCoAdded(16);
        if (!frame.WriteFrame(file, path))
            return false;
    }
    file.Close();
    std::filesystem::rename(partial, path);
    return true;
}

// Resident memory now (VmRSS), in MB.
double ResidentMegabytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0.0;
    char line[256];
    double kilobytes = 0.0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %lf kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes / 1024.0;
}

struct CBenchStation {
    CBenchStation()
    {
        const char* given = std::getenv("SORVANE_BENCH_DATA");
        data = given && *given ? given : (std::filesystem::temp_directory_path() / "sorvane-bench-data").string();
        std::filesystem::create_directories(data);
        work = (std::filesystem::temp_directory_path() / ("document_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(work + "/config");
        ::setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
        ::setenv("SORVANE_MACHINE_CONFIG", (work + "/config").c_str(), 1);
        InstallUserInteraction(&silent);
        std::string error;
        if (!WriteDemoLibrary(work, error))
            std::abort();
        CFileLocations locations;
        auto entries = locations.MakeWorkingCopy();
        entries[CFileLocations::kReferenceLibraryRoot].currentFolder = work;
        entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
        if (!locations.StoreWorkingCopy(entries))
            std::abort();
        spi = work + "/demo.spi";

        background = data + "/month.bgd";
        days3 = data + "/days-3.dat";
        for (int i = 0; i < 3; ++i)
            month.push_back(data + "/month-" + std::to_string(i + 1) + ".dat");
        if (!std::filesystem::exists(background) && !WriteFrames(background, 1, kFirstScanTime, {SceneSamples(0, false)}))
            std::abort();
    }

    // The files of a run of that many frames, made when missing.
    std::vector<std::string> Files(int frames)
    {
        auto ensure = [this](const std::string& path, int count, uint32_t first) {
            if (std::filesystem::exists(path))
                return;
            if (scenes.empty())
                for (int scene = 0; scene < kScenes; ++scene)
                    scenes.push_back(SceneSamples(scene, true));
            if (!WriteFrames(path, count, first, scenes))
                std::abort();
        };
        if (frames == 4320) {
            ensure(days3, 4320, kFirstScanTime);
            return {days3};
        }
        for (int i = 0; i < 3; ++i)
            ensure(month[static_cast<size_t>(i)], kFramesPerFile, kFirstScanTime + 60u * kFramesPerFile * i);
        return month;
    }
    ~CBenchStation()
    {
        InstallUserInteraction(nullptr);
        std::filesystem::remove_all(work);
    }

    // One document over one file, made by the document factory as "process data from file" with
    // the results saved; the frames it processed.
    int ProcessFile(const std::string& source, const std::string& results)
    {
        // A results file that exists is kept when nobody answers: each run starts without it.
        std::error_code removed;
        std::filesystem::remove(results, removed);
        CManualClock clock;
        CDocumentManager documents({}, [&clock](CDocumentHosts hosts) {
            return std::make_unique<CManualEventTarget>(clock, hosts);
        });
        CUnopenedStationDefinitionFile definitionFile;
        CStation station(documents, definitionFile);
        station.options.promptForMissingFilesOnOpen = true;
        station.SetClock([&clock] { return int64_t(kFirstScanTime) + clock.NowMs() / 1000; });
        // The documents close before the station they live on goes.
        struct CClosed {
            CDocumentManager& documents;
            ~CClosed()
            {
                for (CKavDoc* open : documents.GetDocuments())
                    documents.RemoveDocument(&open->Reads());
            }
        } closed{documents};
        // File New's "process data from file" with the results saved, through the document factory.
        CNewDocumentRequest request;
        request.fileName = results;
        request.sourceFile = source;
        request.fromFile = 1;
        request.creationKind = 3;
        request.dataToSave.SetAvailable(kSaveResults, true);
        request.dataToSave.SetSelected(kSaveResults, true);
        request.dataToSave.SetFilePath(kSaveResults, results);
        CKavDoc* made = station.CreateDocument(request);
        if (!made)
            return 0;
        CKavDoc& doc = *made;
        doc.Reads().GetAlgorithmsExecution()->Setup(0, background, spi, doc.Reads().GetProcessingSource());
        if (!doc.Setup().InitializeProcessing())
            return 0;
        if (!doc.RunControl().OnStart())
            return 0;
        clock.RunUntilIdle();
        // What the document holds at the end of its run (its histories have every frame).
        residentAtEnd = std::max(residentAtEnd, ResidentMegabytes());
        return doc.Reads().IsPlaybackMode() ? doc.Reads().GetCurrentFrame() : 0;
    }

    // The same frames through the chains alone, each record appended to a results file whose
    // header holds every sub-header the chains fill, as the document's does. The frames appended;
    // error says why the run stopped when a step failed.
    int ChainsAlone(const std::string& source, const std::string& results, std::string& error)
    {
        CInterferogram frame;
        CInterferogram backgroundFrame;
        if (!frame.GetFile()->Open(source, CFile::modeRead) || !frame.ReadHeaderFromFile() ||
            !backgroundFrame.GetFile()->Open(background, CFile::modeRead) || !backgroundFrame.ReadHeaderFromFile() ||
            !backgroundFrame.ReadFrameFromFile(1)) {
            error = "the frame files do not read";
            return 0;
        }
        CAlgorithmsExecution execution;
        execution.Setup(0, background, spi, &frame);
        CSignalProcessingInformation& set = execution.GetSignalProcessingInformation();
        const CFrequencyRange range =
            GetCommonFrequencyRange(frame.GetSourceParameters(), &backgroundFrame.GetSourceParameters());
        CUserReport validation;
        const bool valid = set.ValidateAlgorithms(&frame, &range, false, validation);
        ShowUserReport(validation);
        if (!valid) {
            error = "the demo setup does not validate";
            return 0;
        }
        std::unique_ptr<CSingleBeam> signal, backgroundBeam;
        std::unique_ptr<CAbsorbance> absorbance;
        std::unique_ptr<CTransmittance> transmittance;
        const bool prepared = execution.PrepareBackground(&backgroundFrame, signal, backgroundBeam, absorbance, transmittance);
        ShowUserReport(execution.GetReport());
        if (!prepared) {
            error = "the background does not prepare";
            return 0;
        }
        const CClsInput& cls = *set.GetClsAlgorithm()->GetSetup();
        CResultHdr header;
        header.SetProcessingSourceParameters(frame.GetSourceParameters());
        SetChemicalDefinitions(header, &cls, nullptr);
        SetClsParameters(header, &cls);
        // The NEA noise test runs beside the CLS once the background is prepared; the alignment's
        // positions go in the header when it is selected.
        if (execution.IsNeaNoiseSelected())
            if (const auto* nea = dynamic_cast<const CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex)))
                SetNeaNoiseParameters(header, nea->GetParameters());
        if (set.GetAlgorithm(kWaterLineAlignmentIndex)->IsSelected())
            SetWaterLineAlignmentParameters(header, set.GetWaterLineAlignmentAlgorithm()->GetParameters());
        CKavFile file;
        if (!file.Open(results, CFile::modeCreate | CFile::modeReadWrite) || !header.Write(file)) {
            error = "the results file cannot be made";
            return 0;
        }
        CResults record(&header, cls.GetQuantifiedCount(), cls.GetChemicalCount(), cls.GetRegionCount());
        const int frames = frame.GetSourceParameters().Acquisition().GetStopScan();
        for (int k = 1; k <= frames; ++k) {
            if (!frame.ReadFrameFromFile(k)) {
                error = "frame " + std::to_string(k) + " does not read";
                return k - 1;
            }
            const bool ran = RunFrameRoad(execution,
                                          {&frame, backgroundBeam.get(), signal.get(), absorbance.get(),
                                           transmittance.get()},
                                          &record, ShownFrameRoad())
                                 .Succeeded();
            if (!ran) {
                error = "frame " + std::to_string(k) + " was not processed without errors";
                return k - 1;
            }
            if (!AppendResultsRecord(file, header, record, &frame.GetSourceParameters())) {
                error = "the record of frame " + std::to_string(k) + " was not appended";
                for (const CUserMessage& message : record.GetReport().Messages()) error += ": " + message.text;
                return k - 1;
            }
        }
        if (header.GetRecordCount() != frames) {
            error = "the results header counts " + std::to_string(header.GetRecordCount()) + " records of " +
                    std::to_string(frames);
            return 0;
        }
        return frames;
    }

    CSilentInteraction silent;
    double residentAtEnd = 0.0;
    std::vector<std::vector<float>> scenes;
    std::string data, work, spi, background, days3;
    std::vector<std::string> month;
};

CBenchStation& Station()
{
    static CBenchStation station;
    return station;
}

double PeakResidentMegabytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::vector<std::string> FilesFor(int frames)
{
    return Station().Files(frames);
}

void BM_DocumentRun(benchmark::State& state)
{
    CBenchStation& station = Station();
    int64_t frames = 0;
    for (auto _ : state) {
        for (const std::string& file : FilesFor(static_cast<int>(state.range(0)))) {
            const int done = station.ProcessFile(file, station.work + "/run.rlt");
            if (done == 0)
                state.SkipWithError("the document did not process its file");
            frames += done;
        }
    }
    state.SetItemsProcessed(frames);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    state.counters["rss_at_end_MB"] = station.residentAtEnd;
}
BENCHMARK(BM_DocumentRun)->Arg(4320)->Arg(43200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ChainsAlone(benchmark::State& state)
{
    CBenchStation& station = Station();
    int64_t frames = 0;
    std::string error;
    for (auto _ : state) {
        for (const std::string& file : FilesFor(static_cast<int>(state.range(0)))) {
            frames += station.ChainsAlone(file, station.work + "/chains.rlt", error);
            if (!error.empty()) break;
        }
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.SetItemsProcessed(frames);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_ChainsAlone)->Arg(4320)->Arg(43200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
