/*
 * Supplies what the document tests stand on: a recorder of status lines, demo files synthesised
 * from known gas amounts, a document on a manual clock, and shortcuts that bring it to a
 * file-processing or live setup. The amounts of each frame pass through the scene synthesiser into
 * an interferogram file, and tests can ask for the same amounts again to judge what the analysis
 * finds. The fixture builds sandbox and station once for a suite and shares them, so its tests
 * share one folder and one message recorder. A station has to report ok before its paths are used.
 */
#include "tests/app/document/document_test_support.h"

#include "app/document/document_factory.h"
#include "app/document/document_manager.h"
#include "app/document/new_document_request.h"
#include "core/interferogram/interferogram.h"
#include "core/results/data_to_save.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/file_locations.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "data/demo-library/demo_library.h"
#include "processing/execution/algorithms_execution.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/shown_report.h"

#include <algorithm>
#include <random>

// The sink and the logging switch are global, so their old values are taken in the initializer
// list before the body replaces them. The destructor puts them back. Nested recorders therefore
// have to end in the reverse order of their creation.
CStatusLines::CStatusLines() : m_previous(GetStatusLogSink()), m_previousOn(GetLogStatusMessages())
{
    SetStatusLogSink(this);
    SetLogStatusMessages(true);
}

CStatusLines::~CStatusLines()
{
    SetStatusLogSink(m_previous);
    SetLogStatusMessages(m_previousOn);
}

// Matches a whole line, not a part of one.
bool CStatusLines::Has(const std::string& text) const
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

int CStatusLines::Count(const std::string& text) const
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// Amounts change in a straight line with the frame, so each frame can be told from its neighbours.
// Index 0 is frame 1; the fourth frame (k = 3) holds 65 of carbon monoxide, 60 of methane and 17
// of ammonia. Methane reaches 0 at the tenth frame, so runs should stay shorter than that.
std::vector<std::map<std::string, double>> DemoRunAmounts(int frames)
{
    std::vector<std::map<std::string, double>> amounts;
    for (int k = 0; k < frames; ++k)
        amounts.push_back({{"Carbon monoxide", 20.0 + 15.0 * k}, {"Methane", 90.0 - 10.0 * k}, {"Ammonia", 5.0 + 4.0 * k}});
    return amounts;
}

void MakeSceneFrame(CInterferogram& frame, const std::map<std::string, double>& amounts, double water, unsigned seed)
{
    CSceneSettings s;
    s.laserWaveNumber = 15798.0;
    s.waterAmount = water / kDemoWaterPpmMetresPerUnit;
    for (const auto& [name, amount] : amounts)
        for (const CSceneGas& g : DemoSceneGases(*FindDemoGas(name), amount))
            s.gases.push_back(g);
    for (const CSceneGas& g : DemoSceneGases(DemoWater(), water))
        s.gases.push_back(g);
    s.pointCount = 2 * kClassZeroPoints;
    const CSceneSynthesiser scene(s);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kClassZero, kClassZeroPoints, 0.0, 1);
    std::vector<float> samples = scene.Interferogram(256, 1.5);
    // The scene is made with twice this many points, but the frame takes exactly kClassZeroPoints
    // samples. resize keeps the leading ones, and would fill up with zeros if there were fewer.
    samples.resize(kClassZeroPoints);
    // The generator starts from the caller's seed, so the same seed repeats the same noise and a
    // failing run can be repeated.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 2e-5);
    for (float& v : samples)
        v += static_cast<float>(noise(random));
    // std::copy does not check the target, so the collection buffer must have room for
    // kClassZeroPoints floats.
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
    frame.SetComputed(1);
}

bool WriteInterferogramFile(const std::string& path, const std::vector<std::map<std::string, double>>& amounts,
                            unsigned seed)
{
    CInterferogram frame;
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kClassZero, kClassZeroPoints, 0.0, 1);
    frame.GetSourceParameters().Acquisition().SetFilePath(path);
    // The header is written once, before any frame, so the frame count has to be known here. The
    // cast limits a file to 32767 frames.
    frame.GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(amounts.size()));
    frame.GetSourceParameters().Acquisition().Instrument().SetDataInterval(60);
    frame.GetSourceParameters().Acquisition().Site().SetRoundTripPathLength(200);
    frame.GetSourceParameters().Acquisition().TimeZone().SetTimeZoneName("UTC");
    // Weather entered by hand: the wind from the east.
    frame.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(1);
    frame.GetSourceParameters().Acquisition().Weather().SetWindDirection(90);
    CKavFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite))
        return false;
    if (!frame.WriteSourceHeader(file, path))
        return false;
    for (size_t k = 0; k < amounts.size(); ++k) {
        // Water rises by 20 from frame to frame (350, 370, 390, 410 for four frames), and each
        // frame gets its own seed so that its noise differs from the others.
        MakeSceneFrame(frame, amounts[k], 350.0 + 20.0 * static_cast<double>(k), seed + static_cast<unsigned>(k));
        frame.GetScanHeader().SetScanNumber(static_cast<uint16_t>(k + 1));
        // Scans lie 60 seconds apart, in step with the data interval of 60 in the header. The
        // first one falls exactly on kFirstScanTime.
        frame.GetScanHeader().SetScanTime(static_cast<int32_t>(kFirstScanTime + 60u * k));
        frame.GetScanHeader().SetScansCoAdded(16);
        if (!frame.WriteFrame(file, path))
            return false;
    }
    file.Close();
    return true;
}

// Each early return leaves ok as it was initialized; only the last statement sets it, after the
// library, its location and both files have been dealt with. The fixture asserts ok before every
// test.
CDemoStation::CDemoStation(CTestSandbox& sandbox, int frames)
{
    std::string error;
    if (!WriteDemoLibrary(sandbox.Dir(), error))
        return;
    CFileLocations locations;
    auto entries = locations.MakeWorkingCopy();
    entries[CFileLocations::kReferenceLibraryRoot].currentFolder = sandbox.Dir();
    entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
    if (!locations.StoreWorkingCopy(entries))
        return;
    spi = sandbox.Path("demo.spi");
    run = sandbox.Path("demo-run.dat");
    background = sandbox.Path("demo-run.bgd");
    // The background is one frame with an empty gas map, so it holds water but none of the three
    // gases. Its seed 99 lies away from the run's seeds, which are 10 to 13 for four frames. If
    // the run cannot be written, the background is not attempted.
    ok = WriteInterferogramFile(run, DemoRunAmounts(frames), 10) &&
         WriteInterferogramFile(background, {std::map<std::string, double>{}}, 99);
}

namespace {

// Called while the rig is still being constructed, so rig.parts has to be declared before the
// station. The forwarding objects take rig.parts, which lets a test put in its own devices after
// the rig exists.
CStationParts RigStationParts(CDocumentRig& rig, const CRunFaults* faults)
{
    CStationParts parts;
    parts.runFaults = faults;
    parts.live = std::make_unique<CForwardedLiveCollection>(rig.parts);
    parts.siteDevices = std::make_unique<CForwardedSiteDevices>(rig.parts);
    parts.remote = std::make_unique<CForwardedRemoteFollowing>(rig.parts);
    parts.dcs = &rig.dcs;
    parts.statusLog = &rig.statusLog;
    // Turns the manual clock into whole seconds from a fixed start: 2500 ms gives 1700000002. The
    // lambda holds a reference to the rig, so the rig must stay where it is for as long as the
    // station is used.
    parts.clock = [&rig] { return int64_t(1700000000) + rig.clock.NowMs() / 1000; };
    return parts;
}

} // namespace

CDocumentRig::CDocumentRig(const CRunFaults* faults)
    : station(documents, definitionFile, RigStationParts(*this, faults)), target(clock, {&station, &windows}),
      doc(std::make_unique<CKavDoc>(station, windows))
{
    // Asked when a processing source or background is missing, as documents of the program are
    // when the option is on.
    station.options.promptForMissingFilesOnOpen = true;
    station.SetWindowHost(&windows);
    doc->SetEventTarget(&target);
}

// The document was built on the station and the window host and was given the target, so it is
// destroyed first, whatever the order of the members.
CDocumentRig::~CDocumentRig()
{
    doc.reset();
}

// Takes the road of a new-document request through the factory and ends with the processing
// initialized but not started. An empty absorbance path leaves that file out, and an empty run
// means the station's own.
bool SetUpFileProcessing(CKavDoc& doc, const CDemoStation& station, const std::string& results,
                         const std::string& absorbance, const std::string& run, bool unattended)
{
    CNewDocumentRequest request;
    request.unattended = unattended;
    request.fileName = results;
    request.sourceFile = run.empty() ? station.run : run;
    request.fromFile = 1;
    request.creationKind = 3;
    request.dataToSave.SetAvailable(kSaveResults, true);
    request.dataToSave.SetSelected(kSaveResults, true);
    request.dataToSave.SetFilePath(kSaveResults, results);
    if (!absorbance.empty()) {
        request.dataToSave.SetAvailable(kSaveAbsorbance, true);
        request.dataToSave.SetSelected(kSaveAbsorbance, true);
        request.dataToSave.SetFilePath(kSaveAbsorbance, absorbance);
    }
    // The document is the rig's (its station, its window host, its manual clock): the factory
    // makes nothing else of it than a document of the program.
    CDocumentManager none({}, nullptr);
    CDocumentFactoryOptions options;
    options.makeDocument = [&doc] { return &doc; };
    // The factory hands back the document it was given, so any other pointer means the request
    // failed. The caller goes on owning doc.
    if (CDocumentFactory(none, {}, std::move(options)).CreateDocument(request) != &doc)
        return false;
    // Has to follow CreateDocument, because the processing source passed here is the one the
    // document has from its creation.
    doc.Reads().GetAlgorithmsExecution()->Setup(0, station.background, station.spi, doc.Reads().GetProcessingSource());
    return doc.Setup().InitializeProcessing();
}

// Gives the document a source that has a frame count but no file behind it. processingSource does
// not own what it points to, so it is set again as soon as the old spectrum has been replaced.
void CKavDocTestAccess::SetSourceFrames(CKavDoc& doc, int frames)
{
    CFrameSpectra& spectra = doc.State().spectra;
    spectra.arbitrarySpectrum = std::make_unique<CArbitrarySpectrum>();
    spectra.arbitrarySpectrum->GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(frames));
    spectra.processingSource = spectra.arbitrarySpectrum.get();
}

// An interferogram that is already there is kept with its parameters; a new one is made only when
// there is none.
void CKavDocTestAccess::UseSignalInterferogramAsSource(CKavDoc& doc)
{
    CFrameSpectra& spectra = doc.State().spectra;
    if (!spectra.signalInterferogram)
        spectra.signalInterferogram = std::make_unique<CInterferogram>();
    spectra.processingSource = spectra.signalInterferogram.get();
}

bool WriteSpectrumFile(const std::string& path, int kind, int frames, int points)
{
    std::unique_ptr<CSpectrum> spectrum = CreateSpectrumOfKind(kind);
    CProcessingSourceParameters& parameters = spectrum->GetSourceParameters();
    parameters.Acquisition().SetDataKind(kind);
    parameters.Axis().SetFrequencyAxis(kClassZero, points, 1000.0, kind);
    parameters.Acquisition().SetStopScan(static_cast<int16_t>(frames));
    parameters.Acquisition().SetFilePath(path);
    parameters.Acquisition().Site().SetRetroLocationName("");
    if (!spectrum->AllocateData(points))
        return false;
    CKavFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite) || !spectrum->WriteSourceHeader(file, path))
        return false;
    for (int k = 1; k <= frames; ++k) {
        // Each frame is flat at 0.5 except for its first value, which is the frame number, so a
        // reader can tell which frame it got. This needs at least one point.
        spectrum->Fill(0.5);
        (*spectrum->GetData())[0] = k;
        spectrum->GetScanHeader().SetScanNumber(static_cast<uint16_t>(k));
        // k starts at 1 here, so the first scan falls 60 seconds after kFirstScanTime, unlike in
        // WriteInterferogramFile.
        spectrum->GetScanHeader().SetScanTime(static_cast<int32_t>(kFirstScanTime + 60u * static_cast<uint32_t>(k)));
        if (!spectrum->WriteFrame(file, path))
            return false;
    }
    file.Close();
    return true;
}

void SetUpLiveCollection(CKavDoc& doc, int dataIntervalSeconds)
{
    doc.OnNewDocument();
    doc.SetDocumentType(1);
    doc.Opening().OpenNewFile("");
    CInterferogram& interferogram = *CKavDocTestAccess::SignalInterferogram(doc);
    CFtirSetup setup;
    setup.dataInterval = dataIntervalSeconds;
    interferogram.ApplyFtirSetup(setup);
    CSiteParameters site;
    interferogram.SetSiteParameters(site);
    // With manual weather on, attaching the site devices passes over the weather station. A test
    // that wants one has to switch this off afterwards.
    interferogram.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(1);
    interferogram.GetSourceParameters().Acquisition().Instrument().SetDataInterval(dataIntervalSeconds);
}

CTestSandbox* CDemoStationTest::s_sandbox = nullptr;
CDemoStation* CDemoStationTest::s_station = nullptr;

void CDemoStationTest::SetUpTestSuite()
{
    // Several suites use this fixture under other names, and each calls this function. The check
    // keeps an existing pair from being replaced and lost.
    if (s_sandbox)
        return;
    s_sandbox = new CTestSandbox;
    // The four frames have to agree with kFrames in the run test, which expects that many records.
    s_station = new CDemoStation(*s_sandbox, 4);
}

void CDemoStationTest::TearDownTestSuite()
{
    // The station's files lie in the sandbox, so the station goes first. Clearing the pointers
    // lets the next suite build a new pair.
    delete s_station;
    delete s_sandbox;
    s_station = nullptr;
    s_sandbox = nullptr;
}

void CDemoStationTest::SetUp()
{
    // A failed assertion here keeps the test body from running on a station that was not
    // completed.
    ASSERT_TRUE(s_station->ok);
    s_sandbox->recorder.Clear();
}
