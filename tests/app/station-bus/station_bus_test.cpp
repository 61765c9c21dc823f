// The station on its session bus: a main frame with its documents, the FTIR server brantis-sim
// started on demand. A background and then a known mix are collected from the same simulator
// and the mix reads back within its uncertainties; two documents share the FTIR through the
// queue; a server killed mid-run leaves no document busy and the run goes on after the bus
// starts it again.

#include "app/document/document_manager.h"
#include "app/document/ftir_queue.h"
#include "app/document/kav_doc.h"
#include "app/document/ui/timer_view.h"
#include "app/shell/main_frame.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/document_windows.h"
#include "core/interferogram/interferogram.h"
#include "core/results/results.h"
#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "core/util/file_locations.h"
#include "data/demo-library/demo_library.h"
#include "processing/execution/algorithms_execution.h"
#include "platform/settings_store.h"
#include "tests/devices/integration/bus_test_support.h"

#include <QApplication>
#include <QDBusMetaType>

#include <csignal>
#include <filesystem>

namespace {

constexpr int kFrameLimitMs = 60000;

class COpenedDatabase : public IChemicalDatabase {
public:
    OpenResult OpenAvailableChemicals(std::string&, std::string&) override { return Opened; }
    OpenResult OpenChemicalRecord(std::string&, std::string&) override { return Opened; }
    void Close() override {}
    bool GetVersion(std::string&) override { return false; }
};

class StationBus : public BusTestBase {
protected:
    void SetUp() override
    {
        BusTestBase::SetUp();
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Brantis"); }, 5000)) << "left over: Brantis";
        // Class-0 scans of 1.7 s last 17 ms here; the scene holds carbon monoxide and water.
        WriteSimIni("brantis.ini", "[Simulator]\nTimeScale=100\n[Brantis]\nGas=Carbon monoxide\nAmount=0\nNoise=5\n");
        WriteMachineProfileInt("FtirConfiguration", "LaunchFtpServer", 0);
        std::string error;
        ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
        CFileLocations locations;
        auto entries = locations.MakeWorkingCopy();
        entries[CFileLocations::kReferenceLibraryRoot].currentFolder = sandbox.Dir();
        entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
        ASSERT_TRUE(locations.StoreWorkingCopy(entries));

        seams.documents = std::make_unique<CDocumentManager>(
            nullptr, [](IDocumentHost& host) { return std::make_unique<CTimerView>(&host); });
        seams.chemicalDatabase = std::make_unique<COpenedDatabase>();
        frame = std::make_unique<CMainFrame>(seams, stations);
        ASSERT_TRUE(frame->Create());
        dynamic_cast<CDocumentManager&>(*seams.documents).SetHost(frame.get());
        frame->ConnectServices();
        ASSERT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
        ASSERT_TRUE(frame->IsFtirServerAvailable());
    }
    void TearDown() override
    {
        if (frame) {
            frame->StopAllDocuments();
            WaitUntil([&] { return frame->AreAllDocumentsIdle(); }, 10000);
            seams.documents->CloseAllDocuments();
            frame.reset();
        }
        BusTestBase::TearDown();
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
        CKavDoc* document = frame->GetDocumentWindows()->CreateNewDocument(request);
        if (!document)
            return nullptr;
        CInterferogram& interferogram = *document->GetSignalInterferogram();
        CFtirSetup setup;
        setup.coadditionCount = 4;
        setup.resolutionClass = 0;
        setup.dataInterval = 1;
        interferogram.ApplyFtirSetup(setup);
        CSiteParameters site;
        interferogram.SetSiteParameters(site);
        interferogram.GetSourceParameters().SetUseManualWeather(1);
        interferogram.GetSourceParameters().SetDataInterval(1);
        return document;
    }
    bool WaitForFrames(CKavDoc* document, int frames, int limitMs = kFrameLimitMs)
    {
        return WaitUntil([&] { return document->GetCurrentFrame() >= frames && !document->IsCollecting(); }, limitMs);
    }
    bool Logged(const std::string& part) const { return journal.Has(part); }

    CServiceSeams seams;
    CRemoteViewCollection stations;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(StationBus, AKnownMixReadsBackAgainstABackgroundFromTheSameServer)
{
    CKavDoc* background = NewLiveDocument(kBackgroundDocument, "air.bgd", kSaveInterferogram);
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(background->StartProcessing());
    ASSERT_TRUE(WaitUntil([&] { return !background->IsBusy() && background->GetRunMode() != kRunRunning; }, kFrameLimitMs));
    EXPECT_TRUE(Logged("Stop since a frame has been collected in a background document"));
    EXPECT_EQ(background->GetCurrentFrame(), 1);
    const std::string backgroundPath = sandbox.Path("air.bgd");
    background->SetModifiedFlag(false); // its frame is on file
    seams.documents->CloseAllDocuments();

    constexpr double kAmount = 60.0;
    ASSERT_EQ(Control("Brantis", "SetParameter", {QString("Amount"), kAmount}).type(), QDBusMessage::ReplyMessage);
    CKavDoc* mix = NewLiveDocument(kProcessingDocument, "mix.rlt", kSaveResults);
    ASSERT_NE(mix, nullptr);
    mix->GetAlgorithmsExecution()->Setup(0, backgroundPath, sandbox.Path("demo.spi"), mix->GetProcessingSource());
    ASSERT_TRUE(mix->InitializeProcessing());
    ASSERT_TRUE(mix->StartProcessing());
    ASSERT_TRUE(WaitForFrames(mix, 2)) << "frames: " << mix->GetCurrentFrame();
    const int co = mix->GetResults()->FindArbitratedChemical("Carbon monoxide");
    ASSERT_GE(co, 0);
    const CArbitratedResult& result = mix->GetResults()->GetArbitratedResults()[static_cast<size_t>(co)];
    EXPECT_NEAR(result.concentration, kAmount, 3.0 * result.uncertainty + 5.0);
    mix->StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !mix->IsBusy(); }, 10000));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

TEST_F(StationBus, TwoDocumentsShareTheFtirThroughTheQueue)
{
    CKavDoc* a = NewLiveDocument(kCollectionDocument, "a.dat", kSaveInterferogram);
    CKavDoc* b = NewLiveDocument(kCollectionDocument, "b.dat", kSaveInterferogram);
    ASSERT_TRUE(a && b);
    frame->StartAllLiveDocuments();
    ASSERT_TRUE(WaitForFrames(a, 3) && WaitForFrames(b, 3))
        << a->GetCurrentFrame() << " " << b->GetCurrentFrame();
    EXPECT_TRUE(Logged("Waiting until FTIR is available for document " + b->GetTitleBase()));
    EXPECT_TRUE(Logged("FTIR is available, starting document " + b->GetTitleBase()));
    frame->StopAllDocuments();
    ASSERT_TRUE(WaitUntil([&] { return !a->IsBusy() && !b->IsBusy(); }, 10000));
    EXPECT_TRUE(frame->GetFtirQueue().GetQueue().empty() || frame->GetFtirQueue().GetStartMode() == 0);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

TEST_F(StationBus, AServerKilledMidRunLeavesNoDocumentBusyAndTheRunGoesOn)
{
    CKavDoc* run = NewLiveDocument(kProcessingDocument, "run.rlt", kSaveResults);
    ASSERT_NE(run, nullptr);
    // The background is the first frame the server sends, collected by a background document.
    CKavDoc* background = NewLiveDocument(kBackgroundDocument, "air.bgd", kSaveInterferogram);
    ASSERT_TRUE(background->StartProcessing());
    ASSERT_TRUE(WaitUntil([&] { return !background->IsBusy() && background->GetRunMode() != kRunRunning; }, kFrameLimitMs));
    run->GetAlgorithmsExecution()->Setup(0, sandbox.Path("air.bgd"), sandbox.Path("demo.spi"), run->GetProcessingSource());
    ASSERT_TRUE(run->InitializeProcessing());
    ASSERT_TRUE(run->StartProcessing());
    ASSERT_TRUE(WaitForFrames(run, 1));

    // The next collection dies with its server.
    ASSERT_EQ(Control("Brantis", "SetFault", {QString("exit-mid-collection"), true}).type(), QDBusMessage::ReplyMessage);
    const int before = run->GetCurrentFrame();
    ASSERT_TRUE(WaitUntil([&] { return run->GetCurrentFrame() > before; }, kFrameLimitMs));
    ASSERT_TRUE(WaitUntil([&] { return !ServerRunning("Brantis"); }, 10000));
    // Well before the collection's time limit the document is no longer busy with it.
    ASSERT_TRUE(WaitUntil([&] { return !run->IsCollecting(); }, 10000));
    EXPECT_TRUE(Logged("FTIR collection timed out !"));
    EXPECT_EQ(run->GetRunMode(), kRunRunning);

    // The next cycle starts the server again (its faults gone) and collects.
    const int after = run->GetCurrentFrame();
    ASSERT_TRUE(WaitUntil([&] { return run->GetCurrentFrame() >= after + 2 && !run->IsCollecting(); }, kFrameLimitMs));
    EXPECT_TRUE(ServerRunning("Brantis"));
    run->StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !run->IsBusy(); }, 10000));

    // The results file reads: one record per processed frame.
    CKavFile file;
    ASSERT_TRUE(file.Open(sandbox.Path("run.rlt"), CFile::modeRead | CFile::shareDenyNone));
    CResultHdr header;
    ASSERT_TRUE(header.Read(file));
    EXPECT_GE(header.GetRecordCount(), 2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qDBusRegisterMetaType<QMap<QString, QString>>();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
