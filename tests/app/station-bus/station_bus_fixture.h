#pragma once
// What the station bus tests share: a main frame with its documents on a session bus that
// starts the simulators on demand (brantis-sim with a steady carbon monoxide scene at time
// scale 100, the demo library as the reference library), live documents made as File New
// makes them, positioner-sim (StartPositionerSim) for the tests that move the positioner, and
// the calls a simulator holds answered once the test has seen their callers still waiting.

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/document/live_run_coordinator.h"
#include "app/document/ui/timer_view.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/document_commands.h"
#include "app/station/station.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/document_windows.h"
#include "core/interferogram/interferogram.h"
#include "data/demo-library/demo_library.h"
#include "devices/dispatch/bus_reply_receiver.h"
#include "platform/settings_store.h"
#include "processing/execution/algorithms_execution.h"
#include "tests/devices/integration/bus_test_support.h"
#include "tests/support/reference_library_root.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

constexpr int kFrameLimitMs = 60000;

// Class-0 scans of 1.7 s last 17 ms here; the scene holds carbon monoxide and water.
inline const QString kBrantisIni = "[Simulator]\nTimeScale=100\n[Brantis]\nGas=Carbon monoxide\nAmount=0\nNoise=5\n";

class COpenedDatabase : public IChemicalDatabase {
public:
    OpenResult OpenAvailableChemicals(std::string&, std::string&) override { return Opened; }
    OpenResult OpenChemicalRecord(std::string&, std::string&) override { return Opened; }
    void Close() override {}
    bool GetVersion(std::string&) override { return false; }
};

class CStationBusFixture : public BusTestBase {
protected:
    void SetUp() override
    {
        BusTestBase::SetUp();
        // A server of an earlier test told to end may take long to leave the bus on a loaded machine.
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Brantis"); }, 60000)) << "left over: Brantis";
        WriteSimIni("brantis.ini", kBrantisIni);
        WriteMachineProfileInt("FtirConfiguration", "LaunchFtpServer", 0);
        // The simulated FTIR's laser, as the station's configuration gives it.
        SetApplicationLaserWaveNumber(kDemoLaserWaveNumber);
        // The positioner is on COM2 (the station stores the port's index), where StartPositionerSim
        // puts positioner-sim.
        WriteMachineProfileInt("Positioner", "CommPort", 1);
        std::string error;
        ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
        ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));

        seams.documents = std::make_unique<CDocumentManager>(
            CDocumentHosts{}, [](CDocumentHosts host) { return std::make_unique<CTimerView>(host); });
        seams.chemicalDatabase = std::make_unique<COpenedDatabase>();
        seams.dispatch = &patientBus;
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        ASSERT_TRUE(frame->Create());
        frame->ConnectServices();
        ASSERT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
        // The FTIR driver is made without holding the GUI thread: it arrives once the server the bus
        // starts has answered, which on a loaded machine takes a while.
        ASSERT_TRUE(WaitUntil([&] { return frame->GetStation().IsFtirServerAvailable(); }, 60000)) << Recent();
    }
    void TearDown() override
    {
        // What a test left held goes out, so the station's documents can end.
        for (const char* server : {"Brantis", "Colvey", "Wendrel"})
            if (ServerRunning(server))
                Control(server, "ClearFaults");
        if (frame) {
            frame->GetStation().LiveRuns().StopAll();
            WaitUntil([&] { return frame->GetStation().AreAllDocumentsIdle(); }, kFrameLimitMs);
            seams.documents->CloseAllDocuments();
            frame.reset();
        }
        StopPositionerSim(positionerSim);
        BusTestBase::TearDown();
    }

    bool FramesDone(CKavDoc* document, int frames) const
    {
        return document->Reads().GetCurrentFrame() >= frames && !document->RunControl().IsCollectingFrame();
    }

    // A live document of a kind (0 background, 1 collection, 2 collect and process) with its
    // file, its FTIR setup (class 0, four scans, a frame every second) and a site with the
    // weather entered by hand.
    CKavDoc* NewLiveDocument(int kind, const std::string& file, int saved)
    {
        CNewDocumentRequest request;
        request.creationKind = kind;
        request.fileName = sandbox.Path(file);
        request.dataToSave.SetAvailable(saved, true);
        request.dataToSave.SetSelected(saved, true);
        request.dataToSave.SetFilePath(saved, request.fileName);
        auto* document = DataDocumentOf(frame->Documents().GetDocumentWindows()->CreateNewDocument(request));
        if (!document)
            return nullptr;
        CInterferogram& interferogram = *document->Reads().GetSignalInterferogram();
        CFtirSetup setup;
        setup.laserWaveNumber = GetApplicationLaserWaveNumber();
        setup.coadditionCount = 4;
        setup.resolutionClass = 0;
        setup.dataInterval = 1;
        interferogram.ApplyFtirSetup(setup);
        CSiteParameters site;
        interferogram.SetSiteParameters(site);
        interferogram.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(1);
        interferogram.GetSourceParameters().Acquisition().Instrument().SetDataInterval(1);
        return document;
    }
    // A background from the simulator, then a processing document that saves its results.
    CKavDoc* NewResultsRun(const std::string& name)
    {
        if (!std::filesystem::exists(sandbox.Path("air.bgd"))) {
            CKavDoc* background = NewLiveDocument(kBackgroundDocument, "air.bgd", kSaveInterferogram);
            EXPECT_NE(background, nullptr);
            if (!background) return nullptr;
            EXPECT_TRUE(background->RunControl().StartProcessing());
            EXPECT_TRUE(WaitUntil(
                [&] { return !background->Reads().IsBusy() && background->Reads().GetRunMode() != kRunRunning; },
                kFrameLimitMs));
            background->Reads().SetModifiedFlag(false);
            frame->Documents().GetDocumentWindows()->CloseDocument(background->Reads());
        }
        CKavDoc* run = NewLiveDocument(kProcessingDocument, name, kSaveResults);
        if (!run) return nullptr;
        run->Reads().GetAlgorithmsExecution()->Setup(0, sandbox.Path("air.bgd"), sandbox.Path("demo.spi"),
                                                     run->Reads().GetProcessingSource());
        EXPECT_TRUE(run->Setup().InitializeProcessing());
        return run;
    }

    bool WaitForFrames(CKavDoc* document, int frames, int limitMs = kFrameLimitMs)
    {
        return WaitUntil([&] { return FramesDone(document, frames); }, limitMs);
    }
    bool Logged(const std::string& part) const { return journal.Has(part); }
    // The last lines of the status log and the status texts, for a failure's message.
    std::string Recent(size_t lines = 40) const override
    {
        std::string text = "status log:\n";
        for (size_t k = journal.log.size() > lines ? journal.log.size() - lines : 0; k < journal.log.size(); ++k)
            text += "  " + journal.log[k] + "\n";
        const auto shown = sandbox.recorder.StatusTexts();
        text += "status texts:\n";
        for (size_t k = shown.size() > lines ? shown.size() - lines : 0; k < shown.size(); ++k)
            text += "  " + shown[k] + "\n";
        return text;
    }

    // The disk the station checks its files on: the file system until a test gives one (before
    // its documents start).
    DiskSpaceQuery disk;
    CUiServices::SParts WithDisk()
    {
        CUiServices::SParts parts;
        parts.diskSpace = [this](const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes) {
            return disk ? disk(path, freeBytes, totalBytes) : GetDiskSpace(path, freeBytes, totalBytes);
        };
        return parts;
    }

    // The drivers the station gets: on the session bus, with room for held calls.
    CBusDispatchFactory patientBus{kHeldCallLimitMs};
    CServiceSeams seams;
    CRemoteViewCollection stations;
    CUiServices ui{WithDisk()};
    std::unique_ptr<CMainFrame> frame;
    QProcess positionerSim;
};
