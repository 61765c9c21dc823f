#pragma once
// What the data document tests share: a small demo run made here (class-0 interferograms of
// the scene synthesiser a minute apart with changing demo gases, and a background without
// them), the demo library with the reference library root pointing at it, a document set up
// as the document factory sets up a "process a data file" document, and the status log.

#include "app/document/document_event_target.h"
#include "app/document/kav_doc.h"
#include "app/station/station.h"
#include "platform/status_reporting.h"
#include "tests/support/recording_window_host.h"
#include "tests/support/shared_station_parts.h"
#include "tests/support/station_fakes.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include "core/interferogram/interferogram.h"
#include "core/results/results.h"

#include <map>
#include <memory>
#include <string>
#include <vector>



// Keeps the status log lines while it lives.
class CStatusLines : public IStatusLogSink {
public:
    CStatusLines();
    ~CStatusLines() override;
    void Write(const std::string& text) override { lines.push_back(text); }
    bool Has(const std::string& text) const;
    int Count(const std::string& text) const;
    std::vector<std::string> lines;

private:
    IStatusLogSink* m_previous;
    bool m_previousOn;
};

constexpr double kClassZero = 15798.0 / 32768.0;
constexpr int kClassZeroPoints = 28671;
constexpr uint32_t kFirstScanTime = 1700000000u;

// The gases (ppm*m) and water of each frame of the small run.
std::vector<std::map<std::string, double>> DemoRunAmounts(int frames);
// One frame of the scene, as the FTIR gives it.
void MakeSceneFrame(CInterferogram& frame, const std::map<std::string, double>& amounts, double water, unsigned seed);
// An IDA interferogram file of the frames (a minute apart from kFirstScanTime); false on failure.
bool WriteInterferogramFile(const std::string& path, const std::vector<std::map<std::string, double>>& amounts,
                            unsigned seed);

// The demo station in the sandbox: the library and demo.spi, the run and its background.
struct CDemoStation {
    explicit CDemoStation(CTestSandbox& sandbox, int frames = 4);
    std::string spi, run, background;
    bool ok = false;
};

// A document on a station with fake devices, status log and definition file, on a manual
// clock, with a recording window host. The station's parts are those the parts pointer names:
// the rig's own unless pointed at another rig's.
struct CDocumentRig {
    // faults: where the station tells the faults of its run (an unattended station's; none: nobody).
    explicit CDocumentRig(const CRunFaults* faults = nullptr);
    ~CDocumentRig();
    CManualClock clock;
    CTestDocuments documents;
    CFakeDcsOutputs dcs;
    CRecordingStatusLog statusLog;
    CRecordingDefinitionFile definitionFile;
    CTestStationParts ownParts;
    CTestStationParts* parts = &ownParts;
    CStation station;
    CRecordingWindowHost windows;
    CManualEventTarget target;
    std::unique_ptr<CKavDoc> doc;
};

// The live collection and site devices a test gives a rig's station (and the stations sharing
// its parts), owned here. Clear takes them out again; a fixture does so in TearDown, before the
// queue and factories they use go.
class CInstalledLiveParts {
public:
    explicit CInstalledLiveParts(CDocumentRig& rig) : m_rig(rig) {}
    void Install(std::unique_ptr<ILiveCollection> live)
    {
        m_rig.parts->live = live.get();
        m_live = std::move(live);
    }
    void InstallDevices(std::unique_ptr<ISiteDevices> devices)
    {
        m_rig.parts->siteDevices = devices.get();
        m_devices = std::move(devices);
    }
    void Clear()
    {
        Install(nullptr);
        InstallDevices(nullptr);
    }

private:
    CDocumentRig& m_rig;
    std::unique_ptr<ILiveCollection> m_live;
    std::unique_ptr<ISiteDevices> m_devices;
};

// The document made by the document factory as File New makes "process data from file" with
// results and absorbance saved (absorbance empty: not saved; run empty: the station's run), on
// the rig's station (unattended: as a macro asks, nobody to answer), then the analysis setup of
// the file: true when every step succeeded.
bool SetUpFileProcessing(CKavDoc& doc, const CDemoStation& station, const std::string& results,
                         const std::string& absorbance, const std::string& run = {}, bool unattended = false);

// The run state of a document as a table of cases sets it, through the document's parts (the
// run state directly: no run of transitions reaches every case of the table).
class CKavDocTestAccess {
public:
    static void SetState(CKavDoc& doc, int kind, bool playback, int runMode, int frame, bool busy, bool started = false)
    {
        doc.State().profile.kind = kind;
        CDocumentRunState& run = doc.State().m_run;
        run.m_playbackMode = playback;
        run.m_phase = static_cast<EDocumentRunPhase>(runMode);
        run.m_currentFrame = frame;
        run.m_busy = busy;
        run.m_runStarted = started;
    }
    static void SetOpenedFromFile(CKavDoc& doc, bool opened) { doc.State().profile.openedFromFile = opened; }
    static void SetAnalysisSetUp(CKavDoc& doc, bool setUp) { doc.State().profile.analysisSetUp = setUp; }
    static void SetResults(CKavDoc& doc, std::unique_ptr<CResults> results)
    {
        doc.State().processing.results = std::move(results);
    }
    // A source of that many frames (an arbitrary spectrum) for the frame tests.
    static void SetSourceFrames(CKavDoc& doc, int frames);
    static std::unique_ptr<CInterferogram>& SignalInterferogram(CKavDoc& doc)
    {
        return doc.State().spectra.signalInterferogram;
    }
    static void UseSignalInterferogramAsSource(CKavDoc& doc);
};

// An IDA file of spectra of a kind (3 absorbance, 4 transmittance, 2 single beam, 5 arbitrary):
// frames of n points whose first value is the frame number.
bool WriteSpectrumFile(const std::string& path, int kind, int frames, int points = 16);

// A new collection document (kind 1) whose FTIR and site setups are complete (manual weather,
// no devices), as live documents are before their first Start.
void SetUpLiveCollection(CKavDoc& doc, int dataIntervalSeconds);

// Tests on the demo station: one sandbox and station for the whole suite (making the library
// takes a while); each test starts with an empty recorder and its own status log.
class CDemoStationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    static std::string Path(const std::string& name) { return s_sandbox->Path(name); }
    static CTestSandbox& Sandbox() { return *s_sandbox; }
    static CDemoStation& Station() { return *s_station; }
    static CRecordingInteraction& Recorder() { return s_sandbox->recorder; }

    CStatusLines log;

private:
    static CTestSandbox* s_sandbox;
    static CDemoStation* s_station;
};
