// Writes a results file through the chains of the demo station, as a run writes it: the demo
// library and setup in a folder of its own (its own settings too), frames of a synthesised
// scene through the three chains, every record appended. The header carries what the run's
// algorithms need: the processing source, the CLS, water-line alignment and NEA noise
// parameters.
//
//   chains_results_writer <results file>

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/absorbance.h"
#include "core/util/file_locations.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "data/demo-library/demo_library.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "tests/support/shown_frame_road.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/shown_report.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kPoints = 28671;  // a class-0 frame

int Fail(const char* what)
{
    std::fprintf(stderr, "chains_results_writer: %s\n", what);
    return 1;
}

// The scene with carbon monoxide and methane in the amounts given (ppm*m) and water.
void MakeFrame(CInterferogram& frame, double carbonMonoxide, double methane)
{
    CSceneSettings s;
    s.pointCount = kPoints;
    s.waterAmount = 4.0;
    for (const CSceneGas& g : DemoSceneGases(*FindDemoGas("Carbon monoxide"), carbonMonoxide)) s.gases.push_back(g);
    for (const CSceneGas& g : DemoSceneGases(*FindDemoGas("Methane"), methane)) s.gases.push_back(g);
    const std::vector<float> samples = CSceneSynthesiser(s).Interferogram(256, 1.5);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kDemoLaserWaveNumber / 32768.0, kPoints, 0.0, 1);
    frame.GetSourceParameters().Acquisition().SetFilePath("/data/scene.dat");
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
    frame.SetComputed(1);
}

int Write(const std::string& folder, const std::string& path)
{
    std::string error;
    if (!WriteDemoLibrary(folder, error)) return Fail(error.c_str());
    CFileLocations locations;
    auto entries = locations.MakeWorkingCopy();
    entries[CFileLocations::kReferenceLibraryRoot].currentFolder = folder;
    entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
    if (!locations.StoreWorkingCopy(entries)) return Fail("cannot set the reference library root");

    CInterferogram source;
    MakeFrame(source, 40.0, 70.0);
    CAlgorithmsExecution execution;
    execution.Setup(0, "", folder + "/demo.spi", &source);
    CSignalProcessingInformation& set = execution.GetSignalProcessingInformation();
    if (!set.ValidateAlgorithms(&source, nullptr, false, CShownReport())) return Fail("the demo setup does not validate");
    CInterferogram backgroundFrame;
    MakeFrame(backgroundFrame, 0.0, 0.0);
    std::unique_ptr<CSingleBeam> signal, background;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    const bool prepared = execution.PrepareBackground(&backgroundFrame, signal, background, absorbance, transmittance);
    ShowUserReport(execution.GetReport());
    if (!prepared) return Fail("no background");

    const CClsInput* setup = set.GetClsAlgorithm()->GetSetup();
    const auto* nea = dynamic_cast<const CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex));
    if (!setup || !nea || !nea->IsSelected()) return Fail("the demo setup is not the one expected");
    CResultHdr header;
    header.SetProcessingSourceParameters(source.GetSourceParameters());
    header.SetSourceFileName("/data/scene.dat");
    SetClsParameters(header, setup);
    SetWaterLineAlignmentParameters(header, set.GetWaterLineAlignmentAlgorithm()->GetParameters());
    SetNeaNoiseParameters(header, nea->GetParameters());
    CKavFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite) || !header.Write(file))
        return Fail("cannot create the results file");

    const double amounts[][2] = {{40.0, 70.0}, {65.0, 95.0}, {22.0, 45.0}};
    for (size_t k = 0; k < 3; ++k) {
        CInterferogram frame;
        MakeFrame(frame, amounts[k][0], amounts[k][1]);
        CResults record(&header, setup->GetQuantifiedCount(), setup->GetChemicalCount(), setup->GetRegionCount());
        // A minute apart from the source's own collection time: the file holds no zone, so its
        // first scan must lie within a zone's reach of that time.
        record.SetFrameTime(static_cast<uint32_t>(header.GetProcessingSourceParameters().Acquisition().GetCollectionTime()) +
                            60u * static_cast<uint32_t>(k));
        const SFrameRoadOutcome road = RunFrameRoad(
            execution, {&frame, background.get(), signal.get(), absorbance.get(), transmittance.get()}, &record,
            ShownFrameRoad());
        const bool ok = road.Succeeded() && road.analysed;
        if (!ok) return Fail("a frame was not processed");
        if (!AppendResultsRecord(file, header, record, &frame.GetSourceParameters()))
            return Fail("a record was not appended");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return Fail("usage: chains_results_writer <results file>");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("chains_results_writer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "config");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("SORVANE_MACHINE_CONFIG", (folder / "config").c_str(), 1);
    const int status = Write(folder.string(), argv[1]);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
