// A live document's frames through an in-process FTIR server: the allocation and its outcomes,
// the start arguments, raw scans and the end of a collection, the FTIR queue between documents,
// and the failures that must end in a message and the next frame.

#include "app/document/live_run_coordinator.h"
#include "app/document/live/live_collection.h"
#include "core/results/data_to_save.h"
#include "core/util/raw_data.h"
#include "devices/diagnostics/peak_amplitude_search.h"
#include "devices/dispatch/dispatch_factory.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/app/document/document_test_support.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"
#include "tests/devices/site/device_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

namespace {

// An FTIR server whose answer to a collection's start comes only when the test gives it, as a
// server slow to answer does (its scans may come first).
class CSlowStartFtir : public CFakeFtirDeviceDispatch {
public:
    void StartCollectionLater(short alloc, bool calibrationScan, bool automaticGain, short gain, int32_t points,
                              short scans, DeviceAnswerHandler<short> done) override
    {
        CDeviceAnswer<short> answer;
        answer.value = StartCollection(alloc, calibrationScan, automaticGain, gain, points, scans);
        m_pending = [done, answer] { done(answer); };
    }
    void Answer()
    {
        if (auto pending = std::exchange(m_pending, nullptr))
            pending();
    }

private:
    std::function<void()> m_pending;
};

// Answers a server gave that have not come back yet: they wait outside the driver, which the
// live collection may drop meanwhile, as answers on the bus do.
using HeldAnswers = std::deque<std::function<void(bool failed)>>;

// An FTIR server whose answers to the calls the test names, from their n-th on, come only when
// the test gives them (or as the bus's failure); the call reaches the server when it is sent.
class CHeldAnswersFtir : public CFakeFtirDeviceDispatch {
public:
    explicit CHeldAnswersFtir(HeldAnswers& answers) : m_answers(answers) {}
    void IsAllocatedLater(short alloc, DeviceAnswerHandler<bool> done) override
    {
        Send<bool>("IsAllocated", [=, this] { return IsAllocated(alloc); }, done);
    }
    void AllocateLater(short alloc, DeviceAnswerHandler<short> done) override
    {
        Send<short>("Allocate", [=, this] { return Allocate(alloc); }, done);
    }
    void GetAllocationIdLater(DeviceAnswerHandler<short> done) override
    {
        Send<short>("GetAllocationId", [this] { return GetAllocationId(); }, done);
    }
    void DeallocateLater(short alloc, DeviceAnswerHandler<short> done) override
    {
        Send<short>("Deallocate", [=, this] { return Deallocate(alloc); }, done);
    }
    void StopCollectionLater(short alloc, DeviceAnswerHandler<short> done) override
    {
        Send<short>("StopCollection", [=, this] { return StopCollection(alloc); }, done);
    }
    void GetFullScaleCountLater(short alloc, DeviceAnswerHandler<int32_t> done) override
    {
        Send<int32_t>("GetFullScaleCount", [=, this] { return GetFullScaleCount(alloc); }, done);
    }
    // Held by the name of the first counter's method.
    void GetTimeoutCountersLater(DeviceAnswerHandler<CFtirTimeoutCounters> done) override
    {
        Send<CFtirTimeoutCounters>("GetTimeoutCalibrationLoopCount", [this] {
            return CFtirTimeoutCounters{GetTimeoutCalibrationLoopCount(), GetTimeoutStartScanLoopCount(),
                                        GetLastTimeoutDelayCount(), GetLastTimeoutMaximumDelayCount()};
        }, done);
    }
    // Method name: the number of its first call whose answer is held.
    std::map<std::string, int> heldFrom;

private:
    template <typename T, typename Call>
    void Send(const std::string& name, const Call& call, const DeviceAnswerHandler<T>& done)
    {
        const auto held = heldFrom.find(name);
        if (held == heldFrom.end() || Count(name) + 1 < held->second) {
            AnswerNow<T>(call, done);
            return;
        }
        const T value = call();
        m_answers.push_back([value, done, name](bool failed) {
            CDeviceAnswer<T> answer;
            if (failed)
                answer.failure = CDispatchException("org.freedesktop.DBus.Error.NoReply", name + " got no reply");
            else
                answer.value = value;
            done(answer);
        });
    }
    HeldAnswers& m_answers;
};

// Hands out one fake FTIR server at a time; the live collection owns what it gets.
class CFtirFactory : public IDispatchFactory {
public:
    std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string&) override
    {
        auto fake = std::make_unique<CFakeWeatherDispatch>();
        weather = fake.get();
        return fake;
    }
    std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string& e) override { return Fail(e); }
    std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string& e) override { return Fail(e); }
    std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string& e) override { return Fail(e); }
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string& error) override
    {
        ++created;
        if (refuse) {
            error = "no server";
            return nullptr;
        }
        std::unique_ptr<CFakeFtirDeviceDispatch> fake;
        if (holdAnswers)
            fake = std::make_unique<CHeldAnswersFtir>(answers);
        else if (slowStart)
            fake = std::make_unique<CSlowStartFtir>();
        else
            fake = std::make_unique<CFakeFtirDeviceDispatch>();
        fake->holder = sharedHolder;
        fake->allocateResult = refuseAllocation;
        current = fake.get();
        return fake;
    }
    // Held: the driver asked for without waiting is made when the test says (MakeHeld).
    void CreateFtirDeviceDispatchLater(FtirMade done) override
    {
        ++askedLater;
        if (!holdCreation)
            return IDispatchFactory::CreateFtirDeviceDispatchLater(std::move(done));
        heldCreation = std::move(done);
    }
    void MakeHeld()
    {
        std::string error;
        std::unique_ptr<CFtirDeviceDispatch> driver = CreateFtirDeviceDispatch(error);
        std::exchange(heldCreation, nullptr)(std::move(driver), error);
    }
    std::nullptr_t Fail(std::string& error)
    {
        error = "not in this test";
        return nullptr;
    }
    CFakeFtirDeviceDispatch* current = nullptr;
    CFakeWeatherDispatch* weather = nullptr;
    int created = 0;
    bool refuse = false;
    bool slowStart = false;
    bool holdAnswers = false;
    HeldAnswers answers;
    short sharedHolder = 0;
    // Non-zero: each driver's Allocate answers it.
    short refuseAllocation = 0;
    bool holdCreation = false;
    int askedLater = 0;
    FtirMade heldCreation;
};

class LiveCollection : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpLiveCollection(*rig.doc, 60);
        auto* interferogram = CKavDocTestAccess::SignalInterferogram(*rig.doc).get();
        interferogram->GetSourceParameters().Acquisition().Instrument().SetCoadditionCount(4);
        interferogram->GetSourceParameters().Axis().SetResolution(8.0);
        documents = {rig.doc.get()};
        InstallCollection();
    }
    void TearDown() override { liveParts.Clear(); }
    void InstallCollection()
    {
        auto live = std::make_unique<CLiveCollection>(runs, CLiveCollection::CSiteDeviceSet{}, false, &factory);
        collection = live.get();
        liveParts.Install(std::move(live));
    }
    // The station's collection made again, its FTIR holding every answer until the test gives it.
    void InstallHeldAnswersCollection()
    {
        liveParts.Clear();
        factory.holdAnswers = true;
        factory.answers.clear();
        InstallCollection();
    }
    // Another document of the same station.
    void Share(CDocumentRig& other) { other.parts = rig.parts; }

    CFakeFtirDeviceDispatch& Ftir() { return *factory.current; }
    CInterferogram& Interferogram(CKavDoc& doc) { return *CKavDocTestAccess::SignalInterferogram(doc); }

    // The calibration block and scans of one collection, as the server sends them.
    void SendScans(CKavDoc& doc, int good, int bad)
    {
        CFtirEventHandler& handler = collection->GetEventHandler(doc);
        uint8_t block[16] = {};
        handler.CopyData(1, block, 16);
        CSceneSettings settings;
        settings.pointCount = Interferogram(doc).GetSourceParameters().Axis().GetPointCount();
        CSceneSynthesiser scene(settings);
        for (int i = 0; i < good + bad; ++i) {
            CRawScanOptions options;
            options.burstIndex = 3000;
            options.peakCounts = 30000;
            options.noiseCounts = 20;
            options.seed = static_cast<unsigned>(i + 1);
            if (i >= good)
                options.beamBlock = 0.0001; // a blocked beam
            std::vector<int32_t> scan = scene.RawScan(options);
            handler.CopyData(2, reinterpret_cast<const uint8_t*>(scan.data()), scan.size() * 4);
        }
    }

    CTestSandbox sandbox;
    CStatusLines log;
    CFtirFactory factory;
    CDocumentRig rig;
    std::vector<CKavDoc*> documents;
    CLiveRunCoordinator runs{[this] { return documents; }};
    CLiveCollection* collection = nullptr;

    // The live collection and the site devices of the station whose documents the rigs are.
    CInstalledLiveParts liveParts{rig};
};

TEST_F(LiveCollection, AFrameAllocatesStartsCollectsAndReleases)
{
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    ASSERT_NE(factory.current, nullptr);
    EXPECT_EQ(Ftir().calls, (std::vector<std::string>{"IsAllocated", "Allocate", "GetAllocationId", "SetNotifyWindow",
                                                       "GetFullScaleCount", "GetFullScaleVoltage", "StartCollection"}));
    EXPECT_EQ(Ftir().allocateArguments, std::vector<short>{0});
    EXPECT_EQ(Ftir().notifyHandle, collection->GetEventHandler(*rig.doc).GetHandle());
    ASSERT_EQ(Ftir().starts.size(), 1u);
    const auto& start = Ftir().starts[0];
    EXPECT_EQ(start.alloc, 7);
    EXPECT_TRUE(start.calibrationScan);
    EXPECT_EQ(start.automaticGain, Interferogram(*rig.doc).IsAutomaticGain());
    EXPECT_EQ(start.gain, Interferogram(*rig.doc).GetGain());
    EXPECT_EQ(start.points, Interferogram(*rig.doc).GetRawScanPointCount());
    EXPECT_EQ(start.scans, 4);
    EXPECT_EQ(Interferogram(*rig.doc).GetSourceParameters().Acquisition().Instrument().GetFullScaleCount(), 262144);
    EXPECT_TRUE(rig.doc->Reads().IsBusy());
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 1);
    EXPECT_TRUE(log.Has("Starting data collection for frame 1 ..."));
    EXPECT_TRUE(log.Has("Data collection started"));

    SendScans(*rig.doc, 4, 0);
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_FALSE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_EQ(Ftir().calls.back(), "Deallocate");
    EXPECT_EQ(Ftir().holder, 0);
    EXPECT_TRUE(log.Has("Data collection complete"));
    EXPECT_EQ(Interferogram(*rig.doc).GetScanHeader().GetScansCoAdded(), 4);
    EXPECT_FALSE(log.Has("Frame 1: no raw scan was accepted; the frame is not processed or saved"));
    EXPECT_TRUE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);

    // The next cycle allocates again with the identifier it holds and reads no constants.
    rig.clock.Advance(60000);
    EXPECT_EQ(Ftir().allocateArguments, (std::vector<short>{0, 7}));
    EXPECT_EQ(Ftir().Count("GetFullScaleCount"), 1);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 2);
}

TEST_F(LiveCollection, ScansDiscardedAboveFivePercentAreWarnedAndAFrameWithoutScansIsNotNew)
{
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    SendScans(*rig.doc, 0, 4);
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_TRUE(log.Has("Warning: 4 raws scans discarded"));
    EXPECT_TRUE(log.Has("Frame 1: no raw scan was accepted; the frame is not processed or saved"));
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
}

// A collection that keeps no frame (every scan discarded, or its start refused) leaves the views
// the frame kept before it: its scans, scan number, time and samples, not the dropped ones.
TEST_F(LiveCollection, ACollectionWithoutAFrameLeavesTheViewsTheFrameKeptBeforeIt)
{
    const struct {
        const char* name;
        short startResult;
        int discarded;
    } cases[] = {
        {"every scan discarded", 0, 4},
        {"one scan discarded, then stopped", 0, 1},
        {"the start refused", -3, 0},
    };
    for (const auto& c : cases) {
        CTestSandbox box;
        CDocumentRig other;
        Share(other);
        SetUpLiveCollection(*other.doc, 60);
        CInterferogram& interferogram = Interferogram(*other.doc);
        interferogram.GetSourceParameters().Acquisition().Instrument().SetCoadditionCount(4);
        interferogram.GetSourceParameters().Axis().SetResolution(8.0);
        documents = {other.doc.get()};
        factory.current = nullptr;
        collection->GetFtir();
        ASSERT_TRUE(other.doc->RunControl().StartProcessing()) << c.name;
        SendScans(*other.doc, 4, 0);
        collection->GetEventHandler(*other.doc).DllMessage(1, 0);
        ASSERT_EQ(interferogram.GetScanHeader().GetScansCoAdded(), 4) << c.name;
        const std::vector<uint8_t> header(interferogram.GetScanHeader().Bytes(),
                                          interferogram.GetScanHeader().Bytes() + CScanHdr::kSize);
        const int64_t time = interferogram.GetTime(nullptr);
        const float* samples = interferogram.GetCollectionBuffer().GetData();
        const std::vector<float> kept(samples, samples + CInterferogram::kBufferSize);

        Ftir().startResult = c.startResult;
        other.clock.Advance(60000);
        if (c.discarded > 0) {
            SendScans(*other.doc, 0, c.discarded);
            collection->GetEventHandler(*other.doc).DllMessage(1, 0);
        }
        EXPECT_FALSE(other.doc->Reads().IsBusy()) << c.name;
        EXPECT_EQ(other.doc->Reads().GetCurrentFrame(), 1) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(interferogram.GetScanHeader().Bytes(),
                                       interferogram.GetScanHeader().Bytes() + CScanHdr::kSize),
                  header)
            << c.name << ": scans " << interferogram.GetScanHeader().GetScansCoAdded() << ", discarded "
            << interferogram.GetScanHeader().GetScansDiscarded();
        EXPECT_EQ(interferogram.GetTime(nullptr), time) << c.name;
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), interferogram.GetCollectionBuffer().GetData())) << c.name;
        liveParts.Install(nullptr);
        InstallCollection();
    }
}

TEST_F(LiveCollection, AllocationOutcomes)
{
    struct Case {
        const char* name;
        std::function<void(CFakeFtirDeviceDispatch&)> setUp;
        std::vector<std::string> boxes;
        bool deallocated;
    };
    const std::string preparing = "Error preparing for the next collection";
    const Case cases[] = {
        {"refused", [](auto& f) { f.allocateResult = -4; },
         {"An error occurred when allocating the FTIR. FTIR device error:\n\nFTIR device allocation failed.", preparing},
         false},
        {"bad id", [](auto& f) { f.allocationIdAnswer = 0; },
         {"Invalid FTIR allocation identifier from FTIR server.", preparing}, false},
        {"window refused", [](auto& f) { f.notifyResult = -5; },
         {"Unable to set the window handle for the FTIR driver.", preparing}, true},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        CDocumentRig other;
        Share(other);
        SetUpLiveCollection(*other.doc, 60);
        documents = {other.doc.get()};
        factory.current = nullptr;
        // The first driver is made inside the step: set it up as soon as it exists.
        collection->GetFtir();
        c.setUp(Ftir());
        EXPECT_TRUE(other.doc->RunControl().StartProcessing());
        EXPECT_EQ(box.recorder.BoxTexts(), c.boxes) << c.name;
        EXPECT_EQ(Ftir().Count("Deallocate"), c.deallocated ? 1 : 0) << c.name;
        EXPECT_FALSE(other.doc->Reads().IsBusy()) << c.name;
        EXPECT_FALSE(Ftir().Count("StartCollection")) << c.name;
        // The run goes on: the next cycle tries again, and says so only in the log.
        EXPECT_EQ(other.doc->Reads().GetRunMode(), kRunRunning) << c.name;
        EXPECT_TRUE(other.target.IsTimerSet(IDocumentEventTarget::kTickTimer)) << c.name;
        other.clock.Advance(60000);
        EXPECT_EQ(box.recorder.BoxTexts().size(), c.boxes.size()) << c.name;
        EXPECT_GE(log.Count(preparing), 2) << c.name;
        liveParts.Install(nullptr);
        InstallCollection();
    }
}

TEST_F(LiveCollection, NoServerAttachedFailsThePreparationAndTheNextCycleAttachesAgain)
{
    factory.refuse = true;
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              (std::vector<std::string>{"Error attaching to the FTIR server", "Error preparing for the next collection"}));
    factory.refuse = false;
    rig.clock.Advance(60000);
    EXPECT_EQ(factory.created, 2);
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
}

// The FTIR's driver is made without waiting for its server: a step that finds none waits for it
// with its document busy and nothing asked of the FTIR, a step of another document meanwhile
// waits for the same driver, and each step goes on once it is made (or says the server is missing).
TEST_F(LiveCollection, TheFtirDriverIsMadeWithoutWaitingAndTheStepsGoOnWithIt)
{
    for (const bool refused : {false, true}) {
        const char* name = refused ? "no server" : "made";
        CTestSandbox box;
        CDocumentRig a, b;
        Share(a);
        Share(b);
        SetUpLiveCollection(*a.doc, 60);
        SetUpLiveCollection(*b.doc, 60);
        documents = {a.doc.get(), b.doc.get()};
        factory = {};
        factory.holdCreation = true;
        factory.refuse = refused;
        liveParts.Install(nullptr);
        InstallCollection();

        ASSERT_TRUE(a.doc->RunControl().StartProcessing()) << name;
        ASSERT_TRUE(b.doc->RunControl().StartProcessing()) << name;
        EXPECT_EQ(factory.askedLater, 1) << name << ": one driver asked for";
        EXPECT_EQ(factory.created, 0) << name;
        EXPECT_TRUE(a.doc->Reads().IsBusy() && b.doc->Reads().IsBusy()) << name << ": the steps wait for the driver";
        EXPECT_TRUE(box.recorder.BoxTexts().empty()) << name;

        factory.MakeHeld();
        if (!refused) {
            EXPECT_TRUE(a.doc->RunControl().IsCollectingFrame()) << name;
            EXPECT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{b.doc.get()}) << name << ": b finds the FTIR a's";
            EXPECT_FALSE(b.doc->Reads().IsBusy()) << name;
            EXPECT_TRUE(box.recorder.BoxTexts().empty()) << name;
        } else {
            const std::string attach = "Error attaching to the FTIR server";
            const std::string preparing = "Error preparing for the next collection";
            EXPECT_EQ(box.recorder.BoxTexts(), (std::vector<std::string>{attach, preparing, attach, preparing})) << name;
            EXPECT_EQ(log.Count("FTIR server: no server"), 1) << name;
            EXPECT_FALSE(a.doc->Reads().IsBusy() || b.doc->Reads().IsBusy()) << name;
            EXPECT_EQ(a.doc->Reads().GetRunMode(), kRunRunning) << name << ": the next cycle tries again";
        }
        runs.Close(*a.doc);
        runs.Close(*b.doc);
        liveParts.Install(nullptr);
    }
    documents = {rig.doc.get()};
}

TEST_F(LiveCollection, TakenFtirQueuesTheDocumentOnceWithoutABox)
{
    collection->GetFtir();
    Ftir().holder = 99;
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    rig.doc->RunControl().OnDocumentTimer();
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
    EXPECT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{rig.doc.get()});
    EXPECT_EQ(log.Count("Waiting until FTIR is available for document " + CFtirQueue::GetDocumentName(*rig.doc)), 2);
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
}

// A run whose allocation is asked when it stops (a close's stop) and that finds the FTIR taken
// does not queue: the FTIR handed on later would start a step of a stopped run, beside the one
// a Cancel's restart begins. Started again, it queues as any run.
// A step that comes while the allocation of the step under way is asked (a start posted before a
// restart) waits for that allocation: no second question, no box, one collection.
TEST_F(LiveCollection, AnAllocationAskedWhenTheRunStopsOrStartsAgainEndsOnceWithoutABox)
{
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stopped while asked" : "a second step while asked");
        InstallHeldAnswersCollection();
        CTestSandbox box;
        auto doc = std::make_unique<CDocumentRig>();
        Share(*doc);
        SetUpLiveCollection(*doc->doc, 60);
        documents = {doc->doc.get()};
        collection->GetFtir();
        auto* ftir = static_cast<CHeldAnswersFtir*>(factory.current);
        ftir->heldFrom = {{"IsAllocated", 1}};
        if (stopFirst)
            ftir->holder = 99;
        const std::string waiting =
            "Waiting until FTIR is available for document " + CFtirQueue::GetDocumentName(*doc->doc);

        ASSERT_TRUE(doc->doc->RunControl().StartProcessing());
        ASSERT_EQ(factory.answers.size(), 1u) << "whether the FTIR is held is asked";
        if (stopFirst)
            doc->doc->RunControl().StopProcessing("Stop since close of the document was requested", true);
        else
            doc->doc->RunControl().OnDocumentTimer();
        EXPECT_EQ(ftir->Count("IsAllocated"), 1);
        ftir->heldFrom.clear();
        auto answer = std::move(factory.answers.front());
        factory.answers.pop_front();
        answer(false);
        EXPECT_TRUE(box.recorder.BoxTexts().empty()) << box.recorder.BoxTexts().front();
        EXPECT_FALSE(log.Has("Error preparing for the next collection"));
        if (stopFirst) {
            EXPECT_TRUE(runs.Queue().GetQueue().empty()) << "a stopped run does not queue";
            EXPECT_FALSE(doc->doc->Reads().IsBusy());
            EXPECT_EQ(log.Count(waiting), 0);
            ASSERT_TRUE(doc->doc->RunControl().StartProcessing());
            EXPECT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{doc->doc.get()});
            EXPECT_EQ(log.Count(waiting), 1);
        } else {
            EXPECT_EQ(ftir->Count("Allocate"), 1);
            EXPECT_EQ(ftir->Count("StartCollection"), 1);
            EXPECT_TRUE(doc->doc->RunControl().IsCollectingFrame());
            doc->doc->RunControl().StopProcessing("end of case", true);
            collection->GetEventHandler(*doc->doc).DllMessage(1, 0);
        }
        runs.Close(*doc->doc);
        documents.clear();
        doc.reset();
        liveParts.Clear();
        factory.holdAnswers = false;
    }
    documents = {rig.doc.get()};
}

// A run that computes results is prepared, and its files begun, by the step its run control
// hands on, once the FTIR is the document's and before its collection starts: a step queued
// behind another document, refused or without a server prepares nothing, so it makes no file.
TEST_F(LiveCollection, TheRunIsPreparedOnlyOnceTheFtirIsAllocated)
{
    const std::vector<std::string> allocated = {"IsAllocated", "Allocate", "GetAllocationId", "SetNotifyWindow",
                                                "GetFullScaleCount", "GetFullScaleVoltage"};
    struct Case {
        const char* name;
        std::function<void(CFtirFactory&)> setUp;
        bool prepares;
        // What the preparation answers.
        bool prepared;
        bool started;
    };
    const Case cases[] = {
        {"allocated", [](CFtirFactory&) {}, true, true, true},
        {"preparation failed", [](CFtirFactory&) {}, true, false, false},
        {"queued behind another document", [](CFtirFactory& f) { f.sharedHolder = 99; }, false, false, false},
        {"allocation refused", [](CFtirFactory& f) { f.refuseAllocation = -4; }, false, false, false},
        {"no FTIR server", [](CFtirFactory& f) { f.refuse = true; }, false, false, false},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        CDocumentRig other;
        Share(other);
        SetUpLiveCollection(*other.doc, 60);
        CKavDocTestAccess::SetState(*other.doc, kProcessingDocument, false, kRunRunning, 0, true);
        documents = {other.doc.get()};
        factory = {};
        c.setUp(factory);
        liveParts.Install(nullptr);
        InstallCollection();

        int preparations = 0;
        std::vector<std::string> callsBefore;
        CLiveStep step;
        step.prepareRun = [&] {
            ++preparations;
            callsBefore = factory.current ? factory.current->calls : std::vector<std::string>{};
            return c.prepared;
        };
        runs.RunStep(*other.doc, step);
        EXPECT_EQ(preparations, c.prepares ? 1 : 0) << c.name;
        if (c.prepares) {
            EXPECT_EQ(callsBefore, allocated) << c.name << ": prepared once the allocation is over";
        }
        EXPECT_EQ(factory.current && factory.current->Count("StartCollection") == 1, c.started) << c.name;
        if (c.prepares && !c.prepared) {
            EXPECT_EQ(factory.current->Count("Deallocate"), 1) << c.name << ": the FTIR goes back";
            EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"Error preparing for the next collection"})
                << c.name;
        }
        runs.Forget(*other.doc);
    }
    documents = {rig.doc.get()};
}

TEST_F(LiveCollection, StartInProgressWaitsForTheRunningCollectionAndOtherErrorsStop)
{
    collection->GetFtir();
    Ftir().startResult = -6;
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    EXPECT_TRUE(log.Has("Ignoring in process collection."));
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_TRUE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(Ftir().Count("Deallocate"), 0);
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);

    CTestSandbox box;
    CDocumentRig other;
    Share(other);
    SetUpLiveCollection(*other.doc, 60);
    Ftir().holder = 0;
    Ftir().startResult = -7;
    EXPECT_TRUE(other.doc->RunControl().StartProcessing());
    EXPECT_TRUE(log.Has("Stop collection since starting collection failed"));
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"An error occurred when starting the FTIR data collection. FTIR device error:\n\n"
                                       "Unable to allocate a DMA buffer for FTIR data collection."});
    EXPECT_EQ(Ftir().calls.back(), "Deallocate");
    EXPECT_FALSE(other.doc->Reads().IsBusy());
    EXPECT_EQ(other.doc->Reads().GetRunMode(), kRunStopped);
}

// Runs a call once when the status bar shows a text: in the station, an event the loop delivers
// while a box or a progress pass pumps it in the middle of a step or of a collection's end.
class CCallAtStatus : public CRecordingInteraction {
public:
    void SetStatusText(const std::string& text) override
    {
        CRecordingInteraction::SetStatusText(text);
        if (text == when && call)
            std::exchange(call, nullptr)();
    }
    std::string when;
    std::function<void()> call;
};

// The FTIR server fails a call or leaves the bus at each moment of a frame: the driver is
// dropped with a line naming the FTIR, a frame not started is skipped, and the run goes on
// with a new driver at the next step.
TEST_F(LiveCollection, ALostFtirServerSkipsTheFrameAndTheRunGoesOn)
{
    auto noOwner = [](const std::string& name) {
        if (name == "StartCollection")
            throw CDispatchException("org.freedesktop.DBus.Error.NameHasNoOwner", "Brantis.Document is not on the bus");
    };
    struct Case {
        const char* name;
        std::function<void(CFakeFtirDeviceDispatch&, CCallAtStatus&)> arm;
        bool collected; // the fault comes after the collection's scans
    };
    const Case cases[] = {
        {"start got no reply", [](auto& f, auto&) { f.failOn = "StartCollection"; }, false},
        {"start found no server", [&](auto& f, auto&) { f.onCall = noOwner; }, false},
        {"left while the step ran",
         [&](auto& f, auto& ui) {
             ui.when = "Starting data collection for frame 1 ...";
             ui.call = [this, lost = f.serverLost] {
                 factory.refuse = true; // not back on the bus yet
                 lost();
             };
         },
         false},
        {"release got no reply", [](auto& f, auto&) { f.failOn = "Deallocate"; }, true},
        {"left while the end ran",
         [](auto& f, auto& ui) {
             ui.when = "Data collection complete";
             ui.call = f.serverLost;
         },
         true},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        CCallAtStatus ui;
        CScopedUserInteraction shown(ui);
        CStatusLines lines;
        CDocumentRig other;
        Share(other);
        SetUpLiveCollection(*other.doc, 60);
        Interferogram(*other.doc).GetSourceParameters().Acquisition().Instrument().SetCoadditionCount(4);
        documents = {other.doc.get()};
        InstallCollection();
        factory.created = 0;
        collection->GetFtir();
        c.arm(Ftir(), ui);

        ASSERT_TRUE(other.doc->RunControl().StartProcessing()) << c.name;
        if (c.collected) {
            ASSERT_TRUE(other.doc->RunControl().IsCollectingFrame()) << c.name;
            SendScans(*other.doc, 4, 0);
            collection->GetEventHandler(*other.doc).DllMessage(1, 0);
            EXPECT_EQ(Interferogram(*other.doc).GetScanHeader().GetScansCoAdded(), 4) << c.name;
        }
        factory.refuse = false;
        EXPECT_EQ(lines.Count("Skipping collection of frame 1. The FTIR server failed"), c.collected ? 0 : 1) << c.name;
        EXPECT_EQ(std::count_if(lines.lines.begin(), lines.lines.end(),
                                [](const std::string& l) { return l.rfind("FTIR server connection dropped: ", 0) == 0; }),
                  1)
            << c.name;
        EXPECT_FALSE(lines.Has("Stop due to unhandled exception")) << c.name;
        EXPECT_FALSE(other.doc->RunControl().IsCollectingFrame()) << c.name;
        EXPECT_FALSE(other.doc->Reads().IsBusy()) << c.name;
        EXPECT_EQ(other.doc->Reads().GetRunMode(), kRunRunning) << c.name;
        EXPECT_TRUE(other.target.IsTimerSet(IDocumentEventTarget::kTickTimer)) << c.name;

        // The next cycle makes the driver again and collects.
        other.clock.Advance(60000);
        EXPECT_EQ(factory.created, 2) << c.name;
        EXPECT_TRUE(other.doc->RunControl().IsCollectingFrame()) << c.name;
        EXPECT_EQ(other.doc->Reads().GetCurrentFrame(), c.collected ? 2 : 1) << c.name;
        liveParts.Install(nullptr);
        InstallCollection();
    }
}

TEST_F(LiveCollection, ACollectionWithoutAnEndEndsAsATimeOutAndTheNextStepMakesTheDriverAgain)
{
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    SendScans(*rig.doc, 2, 0);
    // No end comes: 4 scans at 8 cm-1 last 0.6 s, and a minute more is allowed.
    rig.clock.Advance(60000);
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    rig.clock.Advance(1000);
    EXPECT_FALSE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(log.Count("FTIR collection timed out !"), 2);
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);
    rig.clock.Advance(60000);
    EXPECT_EQ(factory.created, 2);
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    // A collection that ends in time leaves no time-out behind.
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kStepDelayTimer));
}

TEST_F(LiveCollection, ALateCollectionEndIsDroppedAndTheFrameNumbersAndTheRunGoOn)
{
    // A completion that reaches the document with no collection under way (a delayed one whose
    // timer fires after the frame was taken, or after its collection had timed out) ends nothing.
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    SendScans(*rig.doc, 4, 0);
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    ASSERT_EQ(rig.doc->Reads().GetCurrentFrame(), 1);
    ASSERT_FALSE(rig.doc->Reads().IsBusy());
    rig.doc->RunControl().OnCollectionComplete();
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 1) << "the frame taken keeps its number";
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);
    EXPECT_TRUE(log.Has("Live run of document Untitled: end the collection refused while idle"));

    rig.clock.Advance(60000);
    ASSERT_EQ(rig.doc->Reads().GetCurrentFrame(), 2);
    SendScans(*rig.doc, 2, 0);
    rig.clock.Advance(61000);
    ASSERT_FALSE(rig.doc->RunControl().IsCollectingFrame()) << "timed out";
    const int afterTimeOut = rig.doc->Reads().GetCurrentFrame();
    rig.doc->RunControl().OnCollectionComplete();
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), afterTimeOut);
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);
    EXPECT_FALSE(log.Has("Stop due to unhandled exception"));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());

    // The next cycle collects the next frame.
    rig.clock.Advance(60000);
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), afterTimeOut + 1);
}

// A server that leaves the bus mid-collection ends the collection at once, not a minute later;
// the next cycle attaches a new server and collects.
TEST_F(LiveCollection, AServerLeavingTheBusEndsTheCollectionAtOnce)
{
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    SendScans(*rig.doc, 2, 0);
    ASSERT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    ASSERT_TRUE(Ftir().serverLost);
    const std::function<void()> lost = Ftir().serverLost; // the handler drops the driver
    lost();
    EXPECT_FALSE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_TRUE(log.Has("FTIR collection timed out !"));
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);
    rig.clock.Advance(60000);
    EXPECT_EQ(factory.created, 2);
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
}

TEST_F(LiveCollection, ScanDurationAndTheWaitForTheNextCollection)
{
    EXPECT_FLOAT_EQ(CLiveCollection::GetScanDuration(10, 1), 10.2f);
    EXPECT_FLOAT_EQ(CLiveCollection::GetScanDuration(0, 0), 3.4f);
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    rig.clock.Advance(20000); // 20 s of the 60 s period pass before the end
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kTickTimer), 40000);
    EXPECT_EQ(rig.doc->State().run.TicksPerStep(), 60) << "the stored tick count stays";
}

TEST_F(LiveCollection, APeriodOf0StartsTheNextCollectionAtOnce)
{
    SetUpLiveCollection(*rig.doc, 0);
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    rig.clock.Advance(300); // a collection shorter than the collection timer's tick
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kTickTimer), 1);
    rig.clock.Advance(1);
    EXPECT_EQ(Ftir().starts.size(), 2u);
}

// --- the weather wait ------------------------------------------------------------------------

class CAttachingSiteDevices : public ISiteDevices {
public:
    bool AttachWeatherStation() override { return true; }
};

class LiveCollectionWeather : public LiveCollection {
protected:
    void SetUp() override
    {
        LiveCollection::SetUp();
        liveParts.InstallDevices(std::make_unique<CAttachingSiteDevices>());
        ASSERT_TRUE(weather.AttachServer());
        auto live = std::make_unique<CLiveCollection>(runs, CLiveCollection::CSiteDeviceSet{&weather}, false, &factory);
        collection = live.get();
        liveParts.Install(std::move(live));
        auto& source = Interferogram(*rig.doc).GetSourceParameters();
        source.Acquisition().Weather().SetUseManualWeather(0);
        source.Acquisition().Instrument().SetCoadditionCount(10);
        source.Axis().SetResolution(1.0); // class 1: 10 scans last 10.2 s, the weather 1 s
    }
    void TearDown() override
    {
        liveParts.InstallDevices(nullptr);
        LiveCollection::TearDown();
    }
    CWeatherStation weather{&factory};
};

TEST_F(LiveCollectionWeather, DataNotReadyWaitsToTheDeadlineThenFifteenSecondsMoreThenTimesOut)
{
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    ASSERT_NE(factory.weather, nullptr);
    EXPECT_EQ(factory.weather->collectionSeconds, 1);
    EXPECT_TRUE(log.Has("Starting weather data collection for 1 seconds"));
    factory.weather->ready = false;
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_TRUE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kCompletionDelayTimer), 16000);
    rig.clock.Advance(16000);
    EXPECT_EQ(log.Count("Waiting another 1000 msec for weather data"), 1);
    rig.clock.Advance(14000);
    EXPECT_EQ(log.Count("Waiting another 1000 msec for weather data"), 15);
    EXPECT_FALSE(log.Has("Timed out waiting for weather data"));
    rig.clock.Advance(1000);
    EXPECT_TRUE(log.Has("Timed out waiting for weather data"));
    EXPECT_EQ(weather.GetConsecutiveTimeOutCount(), 1);
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_TRUE(log.Has("Data collection complete"));
}

// A weather server that fails while its reading is stamped costs the frame its weather only.
TEST_F(LiveCollectionWeather, AWeatherServerFailingAtTheStampLeavesTheFrameWithoutWeather)
{
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    factory.weather->ready = true;
    factory.weather->failOn = "GetReadingDate";
    SendScans(*rig.doc, 10, 0);
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_FALSE(log.Has("Stop due to unhandled exception"));
    EXPECT_TRUE(log.Has("Weather station server failed; the frame has no weather data: "
                        "org.freedesktop.DBus.Error.NoReply: GetReadingDate got no reply"));
    EXPECT_EQ(Interferogram(*rig.doc).GetScanHeader().GetWeatherValid(), 0);
    EXPECT_EQ(weather.GetDeviceStatus(), CWeatherStation::kStatusDeviceError);
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);
    EXPECT_TRUE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
}

TEST_F(LiveCollectionWeather, ReadyDataEndTheWaitAtOnce)
{
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    factory.weather->ready = true;
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(weather.GetDeviceStatus(), CWeatherStation::kStatusNormal);
    EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kCompletionDelayTimer));
}

// A weather server that fails while the frame waits for its data has nothing more to give: the
// frame ends at once without weather, instead of waiting out the deadline and 15 s more.
struct WeatherFailureCase {
    const char* name;
    const char* failOn;  // the call that fails ("" for every call)
    int64_t waitedMs;    // how long the frame waited before the failure
};

void PrintTo(const WeatherFailureCase& c, std::ostream* os) { *os << c.name; }

class LiveCollectionWeatherFailure : public LiveCollectionWeather,
                                     public ::testing::WithParamInterface<WeatherFailureCase> {};

TEST_P(LiveCollectionWeatherFailure, AFailedServerIsNotWaitedOn)
{
    const WeatherFailureCase& c = GetParam();
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    ASSERT_NE(factory.weather, nullptr);
    factory.weather->ready = false;
    SendScans(*rig.doc, 10, 0);
    const int64_t start = rig.clock.NowMs();
    if (c.waitedMs > 0) {
        collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
        ASSERT_TRUE(rig.doc->Reads().IsBusy()) << "the data are not ready: the frame waits";
        factory.weather->failAll = true;
        rig.clock.Advance(c.waitedMs);
    } else {
        factory.weather->failOn = c.failOn;
        collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    }
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.rfind("Weather station server failed: ", 0) == 0;
    }));
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_TRUE(log.Has("Data collection complete"));
    EXPECT_EQ(log.Count("Waiting another 1000 msec for weather data"), 0);
    EXPECT_FALSE(log.Has("Timed out waiting for weather data"));
    EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kCompletionDelayTimer));
    EXPECT_EQ(rig.clock.NowMs() - start, c.waitedMs);
    EXPECT_EQ(Interferogram(*rig.doc).GetScanHeader().GetWeatherValid(), 0);
    EXPECT_EQ(weather.GetDeviceStatus(), CWeatherStation::kStatusDeviceError);
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Points, LiveCollectionWeatherFailure,
    ::testing::Values(WeatherFailureCase{"IoStatusAtTheEnd", "GetIoStatus", 0},
                      WeatherFailureCase{"ReadyFlagAtTheEnd", "IsDataReady", 0},
                      WeatherFailureCase{"DuringTheWaitForTheDeadline", "", 16000}),
    [](const ::testing::TestParamInfo<WeatherFailureCase>& info) { return std::string(info.param.name); });

// The weather station's start is answered through the event loop: the FTIR starts without
// waiting for it, and a collection that ends before the answer is in waits for it, whatever it is.
struct WeatherStartCase {
    const char* name;
    bool started;      // the server's answer
    const char* fails; // the call that fails ("" for none)
    const char* logged;
    int deviceStatus;
    int weatherValid; // the stamp reads the station's ready data whatever its start said
};

void PrintTo(const WeatherStartCase& c, std::ostream* os) { *os << c.name; }

class LiveCollectionWeatherStart : public LiveCollectionWeather,
                                   public ::testing::WithParamInterface<WeatherStartCase> {};

TEST_P(LiveCollectionWeatherStart, TheCollectionsEndWaitsForTheAnswer)
{
    const WeatherStartCase& c = GetParam();
    ASSERT_NE(factory.weather, nullptr);
    factory.weather->holdStart = true;
    factory.weather->startAnswer = c.started;
    factory.weather->failOn = c.fails;
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    ASSERT_NE(factory.current, nullptr);
    EXPECT_EQ(Ftir().starts.size(), 1u) << "the FTIR waited for the weather station";
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_FALSE(log.Has("weather data collection")) << "no answer yet";

    SendScans(*rig.doc, 10, 0);
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_TRUE(rig.doc->Reads().IsBusy()) << "the end waits for the weather start's answer";
    EXPECT_FALSE(log.Has("Data collection complete"));

    factory.weather->AnswerStart();
    EXPECT_TRUE(log.Has(c.logged));
    EXPECT_TRUE(log.Has("Data collection complete"));
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(weather.GetDeviceStatus(), c.deviceStatus);
    EXPECT_EQ(Interferogram(*rig.doc).GetScanHeader().GetWeatherValid(), c.weatherValid);
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);
    EXPECT_TRUE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LiveCollectionWeatherStart,
    ::testing::Values(
        WeatherStartCase{"Started", true, "", "Starting weather data collection for 1 seconds",
                         CWeatherStation::kStatusNormal, 1},
        WeatherStartCase{"NotStarted", false, "", "Starting weather data collection failed",
                         CWeatherStation::kStatusDeviceError, 1},
        WeatherStartCase{"ServerFailed", true, "StartDataCollection",
                         "Weather station server failed: org.freedesktop.DBus.Error.NoReply: StartDataCollection got no reply",
                         CWeatherStation::kStatusDeviceError, 0}),
    [](const ::testing::TestParamInfo<WeatherStartCase>& info) { return std::string(info.param.name); });

// The weather wait reads the station's answers once they are in; a stop that ends the collection
// meanwhile uses them up, and answers that come after are not looked at.
class LiveCollectionWeatherPoll : public LiveCollectionWeather {
protected:
    // A frame whose collection ended while the weather station's answers are on their way.
    void EndWithTheAnswersOnTheirWay()
    {
        ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
        ASSERT_NE(factory.weather, nullptr);
        factory.weather->ready = true;
        factory.weather->holdPoll = true;
        SendScans(*rig.doc, 10, 0);
        collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
        ASSERT_TRUE(factory.weather->heldPoll);
        EXPECT_TRUE(rig.doc->Reads().IsBusy()) << "the end waits for the weather station's answers";
        EXPECT_FALSE(log.Has("Data collection complete"));
    }
    void ExpectOneEndWithWeather()
    {
        EXPECT_EQ(log.Count("Data collection complete"), 1);
        EXPECT_FALSE(rig.doc->Reads().IsBusy());
        EXPECT_EQ(weather.GetDeviceStatus(), CWeatherStation::kStatusNormal);
        EXPECT_EQ(Interferogram(*rig.doc).GetScanHeader().GetWeatherValid(), 1);
    }
};

TEST_F(LiveCollectionWeatherPoll, TheEndGoesOnWithTheAnswers)
{
    EndWithTheAnswersOnTheirWay();
    factory.weather->AnswerPoll();
    ExpectOneEndWithWeather();
}

TEST_F(LiveCollectionWeatherPoll, AnEndThatWentOnWithoutThemIgnoresTheAnswers)
{
    EndWithTheAnswersOnTheirWay();
    factory.weather->holdPoll = false;
    collection->OnCollectionComplete(*rig.doc);
    ASSERT_EQ(log.Count("Data collection complete"), 1);
    factory.weather->AnswerPoll();
    ExpectOneEndWithWeather();
}

// An answer to a frame that was given up (its FTIR failed to start) does not steer the next one.
TEST_F(LiveCollectionWeather, AnAnswerToASkippedFrameIsNotLookedAt)
{
    ASSERT_NE(factory.weather, nullptr);
    factory.weather->holdStart = true;
    ASSERT_NE(collection->GetFtir(), nullptr);
    Ftir().failOn = "StartCollection";
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    ASSERT_TRUE(log.Has("Skipping collection of frame 1. The FTIR server failed"));
    ASSERT_TRUE(factory.weather->heldStart) << "the weather start was asked before the FTIR's";
    factory.weather->AnswerStart();
    EXPECT_FALSE(log.Has("Starting weather data collection for 1 seconds"));
    EXPECT_FALSE(rig.doc->RunControl().IsCollectingFrame());
}

// --- the queue ---------------------------------------------------------------------------------

// The first frame connects the weather station without waiting: its answer may come after a Stop,
// a close or as the server's failure; the frame then goes on as it would have with the answer at
// once, a closed document hears nothing, and a failure ends the preparation with its boxes.
TEST_F(LiveCollectionWeather, TheFirstFramesConnectionMayBeAnsweredAfterAStopACloseOrAsAFailure)
{
    enum class EMeanwhile { kNothing, kStop, kClose };
    using enum EMeanwhile;
    struct Case {
        const char* name;
        EMeanwhile meanwhile;
        bool failed;
        bool collects; // the FTIR's collection starts
        bool running;
        std::vector<std::string> boxes;
        const char* logged; // none: no check
    } const cases[] = {
        {"answered", kNothing, false, true, true, {}, "Starting data collection for frame 1 ..."},
        {"stop", kStop, false, false, false, {}, nullptr},
        {"close", kClose, false, false, false, {}, nullptr},
        {"failed", kNothing, true, false, true,
         {"Weather station initialization failed.", "Error preparing for the next collection"},
         "Weather station server failed: org.freedesktop.DBus.Error.NoReply: IsInitialized got no reply"},
        {"failed after a stop", kStop, true, false, false,
         {"Weather station initialization failed.", "Error preparing for the next collection"}, nullptr},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        auto doc = std::make_unique<CDocumentRig>();
        Share(*doc);
        SetUpLiveCollection(*doc->doc, 60);
        auto& source = Interferogram(*doc->doc).GetSourceParameters();
        source.Acquisition().Weather().SetUseManualWeather(0);
        documents = {doc->doc.get()};
        ASSERT_TRUE(weather.AttachServer()) << c.name; // again after a failed case
        weather.SetConnected(false);
        ASSERT_NE(factory.weather, nullptr) << c.name;
        factory.weather->holdInitialized = true;
        const size_t linesBefore = log.lines.size();
        const size_t startsBefore = factory.current ? Ftir().starts.size() : 0;

        ASSERT_TRUE(doc->doc->RunControl().StartProcessing()) << c.name;
        ASSERT_TRUE(factory.weather->heldInitialized) << c.name << ": the connection was asked";
        EXPECT_TRUE(doc->doc->Reads().IsBusy()) << c.name << ": the step waits for the answer";
        EXPECT_EQ(Ftir().starts.size(), startsBefore) << c.name;
        if (c.meanwhile == kStop)
            doc->doc->RunControl().StopProcessing("Stop requested by user", true);
        if (c.meanwhile == kClose) {
            documents.clear();
            doc.reset();
        }
        factory.weather->AnswerInitialized(c.failed);

        const std::vector<std::string> lines(log.lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), log.lines.end());
        if (c.logged) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(c.logged) != std::string::npos;
            })) << c.name << ": " << c.logged << "\n" << ::testing::PrintToString(lines);
        }
        EXPECT_EQ(Ftir().starts.size(), startsBefore + (c.collects ? 1 : 0)) << c.name;
        EXPECT_EQ(box.recorder.BoxTexts(), c.boxes) << c.name;
        EXPECT_EQ(weather.IsConnected(), !c.failed) << c.name;
        if (doc) {
            EXPECT_EQ(doc->doc->RunControl().IsCollectingFrame(), c.collects) << c.name;
            EXPECT_EQ(doc->doc->Reads().GetRunMode(), c.running ? kRunRunning : kRunStopped) << c.name;
            doc->doc->RunControl().StopProcessing("end of case", true);
            if (doc->doc->RunControl().IsCollectingFrame())
                collection->GetEventHandler(*doc->doc).DllMessage(1, 0);
            EXPECT_FALSE(doc->doc->Reads().IsBusy()) << c.name;
        }
        documents.clear();
        doc.reset();
    }
}

TEST_F(LiveCollection, AReleaseStartsTheNextQueuedDocumentOnlyInStartAllMode)
{
    CDocumentRig b, c;
    Share(b);
    Share(c);
    b.clock.SetNowMs(0);
    SetUpLiveCollection(*b.doc, 60);
    SetUpLiveCollection(*c.doc, 60);
    documents = {rig.doc.get(), b.doc.get(), c.doc.get()};
    EXPECT_TRUE(runs.StartAll());
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_EQ(runs.Queue().GetQueue(), (std::vector<CKavDoc*>{b.doc.get(), c.doc.get()}));

    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_TRUE(log.Has("FTIR is available, starting document " + CFtirQueue::GetDocumentName(*b.doc)));
    b.clock.RunUntilIdle(1);
    EXPECT_TRUE(b.doc->RunControl().IsCollectingFrame());
    EXPECT_FALSE(c.doc->RunControl().IsCollectingFrame());
    EXPECT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{c.doc.get()});

    runs.StopAll();
    EXPECT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{c.doc.get()}) << "Stop all keeps the queue";
    collection->GetEventHandler(*b.doc).DllMessage(1, 0);
    EXPECT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{c.doc.get()}) << "a release after Stop all starts nothing";
}

// The start's answer comes after the step went on: the server's scans and end that come before
// it belong to the collection, a Stop meanwhile stops the collection once it is known to run, and
// a document closed meanwhile hears nothing of it.
TEST_F(LiveCollection, TheStartsAnswerMayComeAfterTheScansAStopOrAClose)
{
    enum class EMeanwhile { kScansAndEnd, kStop, kClose };
    for (EMeanwhile meanwhile : {EMeanwhile::kScansAndEnd, EMeanwhile::kStop, EMeanwhile::kClose}) {
        const int name = static_cast<int>(meanwhile);
        liveParts.Clear();
        factory.slowStart = true;
        InstallCollection();
        auto doc = std::make_unique<CDocumentRig>();
        Share(*doc);
        SetUpLiveCollection(*doc->doc, 60);
        Interferogram(*doc->doc).GetSourceParameters().Acquisition().Instrument().SetCoadditionCount(4);
        documents = {doc->doc.get()};
        const size_t linesBefore = log.lines.size();

        ASSERT_TRUE(doc->doc->RunControl().StartProcessing()) << name;
        auto& ftir = static_cast<CSlowStartFtir&>(Ftir());
        ASSERT_EQ(ftir.Count("StartCollection"), 1) << name;
        EXPECT_TRUE(doc->doc->Reads().IsBusy()) << name << ": the step waits for the answer";
        EXPECT_FALSE(doc->doc->RunControl().IsCollectingFrame()) << name;
        switch (meanwhile) {
        case EMeanwhile::kScansAndEnd:
            SendScans(*doc->doc, 4, 0);
            collection->GetEventHandler(*doc->doc).DllMessage(1, 0);
            EXPECT_TRUE(doc->doc->Reads().IsBusy()) << "the end waits for the answer";
            ftir.Answer();
            EXPECT_FALSE(doc->doc->Reads().IsBusy());
            EXPECT_EQ(Interferogram(*doc->doc).GetScanHeader().GetScansCoAdded(), 4);
            EXPECT_EQ(doc->doc->Reads().GetCurrentFrame(), 1);
            EXPECT_EQ(ftir.calls.back(), "Deallocate");
            EXPECT_EQ(doc->doc->Reads().GetRunMode(), kRunRunning);
            break;
        case EMeanwhile::kStop:
            doc->doc->RunControl().StopProcessing("Stop requested by user", true);
            EXPECT_EQ(ftir.Count("StopCollection"), 0) << "not known to run yet";
            ftir.Answer();
            EXPECT_EQ(ftir.Count("StopCollection"), 1);
            collection->GetEventHandler(*doc->doc).DllMessage(1, 0);
            EXPECT_FALSE(doc->doc->Reads().IsBusy());
            EXPECT_EQ(doc->doc->Reads().GetRunMode(), kRunStopped);
            break;
        case EMeanwhile::kClose:
            documents.clear();
            doc.reset();
            ftir.Answer();
            EXPECT_EQ(ftir.calls.back(), "Deallocate") << "nothing follows the close's release";
            EXPECT_EQ(ftir.Count("StopCollection"), 0);
            break;
        }
        const std::vector<std::string> lines(log.lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), log.lines.end());
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("while not collecting"), std::string::npos) << name << ": " << line;
        const bool started = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Data collection started") != std::string::npos;
        });
        EXPECT_EQ(started, meanwhile != EMeanwhile::kClose) << name;
        if (doc)
            doc->doc->RunControl().StopProcessing("end of case", false);
        liveParts.Clear();
        factory.slowStart = false;
    }
}

// The answers of the calls asked on the way (a run's first full-scale read, a skipped frame's
// release, a Stop's stop) may come after a Stop, a close or the server's end: the step ends as it
// would have then, a closed document hears nothing, a failed answer drops the driver with its
// line, and a running run collects again at its next cycle.
TEST_F(LiveCollection, TheAnswersOnTheWayMayComeAfterAStopACloseOrTheServersEnd)
{
    enum class EMeanwhile { kNothing, kStop, kClose, kServerLost };
    struct Case {
        const char* name;
        const char* held; // the call whose answer is held, from its n-th call on
        int from;
        short allocateResult; // non-zero: the allocation answers it, the frame is skipped and its release asked
        bool stopWhileCollecting; // the held call is the Stop's
        EMeanwhile meanwhile;
        bool failed; // the held answer is the bus's failure
        bool running; // the run goes on
        const char* lastCall; // the server's last call (none: the driver was dropped)
        const char* logged; // a line of the log after the answer (none: no check)
        short startResult = 0; // the start's answer
        int boxes = -1; // the boxes shown (-1: two after a refused allocation, else none)
    };
    using enum EMeanwhile;
    const char* preparing = "Error preparing for the next collection";
    const Case cases[] = {
        {"full scale, stop", "GetFullScaleCount", 1,  0, false, kStop, false, false, "Deallocate", nullptr},
        {"full scale, close", "GetFullScaleCount", 1,  0, false, kClose, false, false, "Deallocate", nullptr},
        {"full scale, server lost", "GetFullScaleCount", 1,  0, false, kServerLost, true, true, nullptr, preparing},
        {"full scale fails", "GetFullScaleCount", 1,  0, false, kNothing, true, true, nullptr,
         "FTIR server connection dropped: org.freedesktop.DBus.Error.NoReply: GetFullScaleCount got no reply"},
        {"release, stop", "IsAllocated", 2, -4, false, kStop, false, false, "IsAllocated", nullptr},
        {"release, close", "IsAllocated", 2, -4, false, kClose, false, false, "IsAllocated", nullptr},
        {"release, server lost", "IsAllocated", 2, -4, false, kServerLost, true, true, nullptr,
         "to start next collection"},
        {"release fails", "IsAllocated", 2, -4, false, kNothing, true, true, nullptr,
         "FTIR server connection dropped: org.freedesktop.DBus.Error.NoReply: IsAllocated got no reply"},
        {"stop, close", "StopCollection", 1,  0, true, kClose, false, false, "Deallocate", nullptr},
        {"stop, server lost", "StopCollection", 1,  0, true, kServerLost, true, false, nullptr,
         "FTIR collection timed out !"},
        {"stop fails", "StopCollection", 1,  0, true, kNothing, true, false, nullptr,
         "FTIR server connection dropped: org.freedesktop.DBus.Error.NoReply: StopCollection got no reply"},
        // A time-out's counters, read before its boxes are shown, at the allocation and at the start.
        {"allocation time-out counters, stop", "GetTimeoutCalibrationLoopCount", 1, -12, false, kStop, false, false,
         "IsAllocated", preparing, 0, 3},
        {"allocation time-out counters, close", "GetTimeoutCalibrationLoopCount", 1, -12, false, kClose, false, false,
         "IsAllocated", nullptr},
        {"allocation time-out counters, server lost", "GetTimeoutCalibrationLoopCount", 1, -12, false, kServerLost,
         false, true, nullptr, "to start next collection", 0, 3},
        {"allocation time-out counters fail", "GetTimeoutCalibrationLoopCount", 1, -12, false, kNothing, true, true,
         nullptr, "FTIR time-out counters not available: org.freedesktop.DBus.Error.NoReply", 0, 2},
        {"start time-out counters, stop", "GetTimeoutCalibrationLoopCount", 1, 0, false, kStop, false, false,
         "Deallocate", nullptr, -12, 2},
        {"start time-out counters, close", "GetTimeoutCalibrationLoopCount", 1, 0, false, kClose, false, false,
         "Deallocate", nullptr, -12},
        {"start time-out counters, server lost", "GetTimeoutCalibrationLoopCount", 1, 0, false, kServerLost, false,
         false, nullptr, nullptr, -12, 2},
        {"start time-out counters fail", "GetTimeoutCalibrationLoopCount", 1, 0, false, kNothing, true, false,
         nullptr, "FTIR time-out counters not available: org.freedesktop.DBus.Error.NoReply", -12, 1},
    };
    for (const Case& c : cases) {
        InstallHeldAnswersCollection();
        CTestSandbox box;
        auto doc = std::make_unique<CDocumentRig>();
        Share(*doc);
        SetUpLiveCollection(*doc->doc, 60);
        Interferogram(*doc->doc).GetSourceParameters().Acquisition().Instrument().SetCoadditionCount(4);
        documents = {doc->doc.get()};
        const size_t linesBefore = log.lines.size();
        collection->GetFtir();
        auto* ftir = static_cast<CHeldAnswersFtir*>(factory.current);
        ftir->heldFrom = {{c.held, c.from}};
        ftir->allocateResult = c.allocateResult;
        ftir->startResult = c.startResult;

        ASSERT_TRUE(doc->doc->RunControl().StartProcessing()) << c.name;
        if (c.stopWhileCollecting) {
            ASSERT_TRUE(doc->doc->RunControl().IsCollectingFrame()) << c.name;
            doc->doc->RunControl().StopProcessing("Stop requested by user", true);
        }
        ASSERT_EQ(factory.answers.size(), 1u) << c.name << ": the held call was asked\n"
                                               << ::testing::PrintToString(log.lines);
        if (!c.stopWhileCollecting) {
            EXPECT_TRUE(doc->doc->Reads().IsBusy()) << c.name << ": the step waits for the answer";
        }
        switch (c.meanwhile) {
        case kNothing:
            break;
        case kStop:
            doc->doc->RunControl().StopProcessing("Stop requested by user", true);
            break;
        case kClose:
            documents.clear();
            doc.reset();
            break;
        case kServerLost: {
            const std::function<void()> lost = ftir->serverLost; // drops the driver
            lost();
            ftir = nullptr;
            break;
        }
        }
        while (!factory.answers.empty()) {
            auto answer = std::move(factory.answers.front());
            factory.answers.pop_front();
            answer(c.failed);
        }
        if (c.failed)
            ftir = nullptr;
        if (c.stopWhileCollecting && doc && doc->doc->RunControl().IsCollectingFrame())
            collection->GetEventHandler(*doc->doc).DllMessage(1, 0); // the server's end of the stopped collection

        const std::vector<std::string> lines(log.lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), log.lines.end());
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("while not collecting"), std::string::npos) << c.name << ": " << line;
        if (c.logged) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(c.logged) != std::string::npos;
            })) << c.name << ": " << c.logged;
        }
        if (c.lastCall) {
            ASSERT_NE(ftir, nullptr) << c.name;
            EXPECT_EQ(ftir->calls.back(), c.lastCall) << c.name;
            if (c.meanwhile == kClose && std::string(c.held) == "GetFullScaleCount") {
                EXPECT_EQ(ftir->Count("GetFullScaleVoltage"), 0) << c.name << ": nothing follows an answer not looked at";
            }
        }
        if (doc) {
            EXPECT_FALSE(doc->doc->Reads().IsBusy()) << c.name;
            EXPECT_EQ(doc->doc->Reads().GetRunMode(), c.running ? kRunRunning : kRunStopped) << c.name;
            const int boxes = c.boxes >= 0 ? c.boxes : c.allocateResult != 0 ? 2 : 0;
            EXPECT_EQ(box.recorder.BoxTexts().size(), static_cast<size_t>(boxes)) << c.name;
            if (c.running) {
                // The server answers as it should again.
                if (auto* current = static_cast<CFakeFtirDeviceDispatch*>(collection->GetFtir())) {
                    current->allocateResult = 0;
                    current->startResult = 0;
                }
                doc->clock.Advance(60000);
                EXPECT_TRUE(doc->doc->RunControl().IsCollectingFrame()) << c.name << ": the next cycle collects";
                doc->doc->RunControl().StopProcessing("end of case", true);
                collection->GetEventHandler(*doc->doc).DllMessage(1, 0);
                EXPECT_FALSE(doc->doc->Reads().IsBusy()) << c.name;
            }
        }
        documents.clear();
        doc.reset();
        liveParts.Clear();
        factory.holdAnswers = false;
    }
}

// A document closed while its release is asked hands the FTIR on only once the release is sent:
// the next document's allocation reaches the server after it, and is not refused.
TEST_F(LiveCollection, AClosedDocumentsReleaseComesBeforeTheNextDocumentsAllocation)
{
    InstallHeldAnswersCollection();
    auto a = std::make_unique<CDocumentRig>();
    CDocumentRig b;
    Share(*a);
    Share(b);
    SetUpLiveCollection(*a->doc, 60);
    SetUpLiveCollection(*b.doc, 60);
    documents = {a->doc.get(), b.doc.get()};
    collection->GetFtir();
    auto& ftir = static_cast<CHeldAnswersFtir&>(Ftir());
    EXPECT_TRUE(runs.StartAll());
    ASSERT_TRUE(a->doc->RunControl().IsCollectingFrame());
    ASSERT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{b.doc.get()});
    // The close's question whether the FTIR is held waits for its answer.
    ftir.heldFrom = {{"IsAllocated", ftir.Count("IsAllocated") + 1}};
    documents = {b.doc.get()};
    a.reset();
    ASSERT_EQ(factory.answers.size(), 1u);
    b.clock.RunUntilIdle(1);
    EXPECT_FALSE(log.Has("FTIR is available, starting document " + CFtirQueue::GetDocumentName(*b.doc)))
        << "the FTIR is not handed on before the release";
    EXPECT_FALSE(b.doc->RunControl().IsCollectingFrame());
    const size_t callsBefore = ftir.calls.size();
    ftir.heldFrom.clear();
    auto answer = std::move(factory.answers.front());
    factory.answers.pop_front();
    answer(false);
    EXPECT_TRUE(log.Has("FTIR is available, starting document " + CFtirQueue::GetDocumentName(*b.doc)));
    b.clock.RunUntilIdle(1);
    EXPECT_TRUE(b.doc->RunControl().IsCollectingFrame());
    const std::vector<std::string> after(ftir.calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), ftir.calls.end());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), "Deallocate");
    EXPECT_EQ(std::count(after.begin(), after.end(), "Allocate"), 1);
    EXPECT_TRUE(runs.Queue().GetQueue().empty());
    factory.holdAnswers = false;
}

// A document closed while the answer to its first allocation is on its way: the server made the
// allocation, and it is given back once its identifier is known, so the next document gets the
// FTIR.
TEST_F(LiveCollection, ADocumentClosedWhileItsFirstAllocationIsAnsweredGivesTheFtirBack)
{
    for (const char* held : {"Allocate", "GetAllocationId"}) {
        SCOPED_TRACE(held);
        InstallHeldAnswersCollection();
        auto a = std::make_unique<CDocumentRig>();
        CDocumentRig b;
        Share(*a);
        Share(b);
        SetUpLiveCollection(*a->doc, 60);
        SetUpLiveCollection(*b.doc, 60);
        documents = {a->doc.get()};
        collection->GetFtir();
        auto& ftir = static_cast<CHeldAnswersFtir&>(Ftir());
        ftir.heldFrom = {{held, 1}};
        ASSERT_TRUE(a->doc->RunControl().StartProcessing());
        ASSERT_EQ(factory.answers.size(), 1u);
        ASSERT_EQ(collection->AllocationState(*a->doc),
                  std::string(held) == "Allocate" ? EFtirAllocationState::kAllocating : EFtirAllocationState::kIdentifying);
        documents.clear();
        a.reset();
        ftir.heldFrom.clear();
        while (!factory.answers.empty()) {
            auto answer = std::move(factory.answers.front());
            factory.answers.pop_front();
            answer(false);
        }
        EXPECT_EQ(ftir.Count("Deallocate"), 1);
        EXPECT_EQ(ftir.holder, 0) << "the closed document holds nothing";
        documents = {b.doc.get()};
        ASSERT_TRUE(b.doc->RunControl().StartProcessing());
        EXPECT_TRUE(b.doc->RunControl().IsCollectingFrame());
        b.doc->RunControl().StopProcessing("end of case", true);
        collection->GetEventHandler(*b.doc).DllMessage(1, 0);
        documents.clear();
        liveParts.Clear();
        factory.holdAnswers = false;
    }
}

TEST_F(LiveCollection, AClosedDocumentLeavesTheQueue)
{
    auto b = std::make_unique<CDocumentRig>();
    CDocumentRig c;
    Share(*b);
    Share(c);
    SetUpLiveCollection(*b->doc, 60);
    SetUpLiveCollection(*c.doc, 60);
    documents = {rig.doc.get(), b->doc.get(), c.doc.get()};
    EXPECT_TRUE(runs.StartAll());
    ASSERT_EQ(runs.Queue().GetQueue().size(), 2u);
    documents = {rig.doc.get(), c.doc.get()};
    b.reset();
    EXPECT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{c.doc.get()});
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    c.clock.RunUntilIdle(1);
    EXPECT_TRUE(c.doc->RunControl().IsCollectingFrame());
}

} // namespace

// --- FTIR peak amplitude search --------------------------------------------------------------------

TEST_F(LiveCollection, AnActiveSearchAimsEachNextCollectionAndStopsAfterTheGrid)
{
    CFtirPeakAmplitudeSearchData& search = *rig.doc->Reads().GetPeakAmplitudeSearch();
    CPeakAmplitudeSearchSettings settings;
    settings.initialAzimuth = 10.0f;
    settings.initialElevation = 2.0f;
    settings.extent = 0.5f;
    settings.step = 0.5f;
    search.Arm(settings);
    AimAtSearchPoint(search, Interferogram(*rig.doc));
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    int collections = 0;
    while (rig.doc->Reads().GetRunMode() == kRunRunning && collections < 20) {
        ++collections;
        SendScans(*rig.doc, 4, 0);
        collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
        const CProcessingSourceParameters& source = Interferogram(*rig.doc).GetSourceParameters();
        if (search.IsActive()) {
            EXPECT_FLOAT_EQ(source.Acquisition().Instrument().GetDestinationAzimuth(), search.GetCurrentAzimuth());
            EXPECT_FLOAT_EQ(source.Acquisition().Instrument().GetDestinationElevation(), search.GetCurrentElevation());
        }
        rig.clock.Advance(60000);
    }
    EXPECT_EQ(collections, 13);
    EXPECT_FALSE(search.IsActive());
    EXPECT_EQ(search.GetRecordedCount(), 9);
    EXPECT_TRUE(log.Has("FTIR peak amplitude search is complete"));
    const float amplitude =
        static_cast<float>(Interferogram(*rig.doc).GetScanHeader().GetZpdPeakToPeakRaw()) * 0.001953125f;
    EXPECT_FLOAT_EQ(search.GetGrid().At(2, 2).amplitude, amplitude);
}

TEST_F(LiveCollection, SearchPointsThePositionerCannotReachAreSkippedAndAFineSearchMovesFinely)
{
    // A positioner that refuses every move.
    class CPositionerFactory : public CFtirFactory {
    public:
        std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string&) override
        {
            auto fake = std::make_unique<CFakePositionerDispatch>();
            fake->initialized = true;
            fake->moveAnswer = false;
            server = fake.get();
            return fake;
        }
        CFakePositionerDispatch* server = nullptr;
    } devices;
    struct CAttached : ISiteDevices {
        bool AttachPositioner() override { return true; }
    };
    liveParts.InstallDevices(std::make_unique<CAttached>());
    CPositioner positioner{&devices};
    ASSERT_TRUE(positioner.AttachServer());
    ASSERT_TRUE(positioner.Connect());
    auto live = std::make_unique<CLiveCollection>(runs, CLiveCollection::CSiteDeviceSet{nullptr, &positioner, nullptr}, false, &devices);
    collection = live.get();
    liveParts.Install(std::move(live));

    CFtirPeakAmplitudeSearchData& search = *rig.doc->Reads().GetPeakAmplitudeSearch();
    CPeakAmplitudeSearchSettings settings;
    settings.extent = 0.02f;
    settings.step = 0.02f;
    search.Arm(settings);
    Interferogram(*rig.doc).GetSourceParameters().Acquisition().Instrument().SetUsePositioner(1);
    AimAtSearchPoint(search, Interferogram(*rig.doc));
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    // A skipped point waits for the next cycle (the data interval) like a collected one.
    for (int step = 0; step < 30 && rig.doc->Reads().GetRunMode() == kRunRunning; ++step)
        rig.clock.Advance(60000);

    // Every point was tried once, in the walk's order, with the fine flag; none was measured.
    ASSERT_NE(devices.server, nullptr);
    EXPECT_EQ(devices.server->moves.size(), 13u);
    EXPECT_TRUE(devices.server->moveFlag);
    EXPECT_FALSE(search.IsActive());
    EXPECT_EQ(search.GetRecordedCount(), 0);
    EXPECT_EQ(log.Count("Skipping collection. Positioner did not start to move"), 13);
    EXPECT_TRUE(log.Has("FTIR peak amplitude search is complete"));
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunStopped);
    liveParts.InstallDevices(nullptr);
}

// A bus failure in the work that follows a kept frame ends that frame's work, not the run.
TEST_F(LiveCollection, ABusFailureAfterAFrameLeavesTheRunGoingOn)
{
    class CFailingAfterFrame : public CLiveCollection {
    public:
        using CLiveCollection::CLiveCollection;
        CDeviceStatus OnFrameCollected(CKavDoc&) override
        {
            CDeviceStatus status;
            if (fail)
                status.failure = CDispatchException("org.freedesktop.DBus.Error.NoReply", "MoveToPosition got no reply");
            return status;
        }
        bool fail = true;
    };
    auto live = std::make_unique<CFailingAfterFrame>(runs, CLiveCollection::CSiteDeviceSet{}, false, &factory);
    CFailingAfterFrame* failing = live.get();
    collection = live.get();
    liveParts.Install(std::move(live));
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    SendScans(*rig.doc, 4, 0);
    collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    EXPECT_FALSE(log.Has("Stop due to unhandled exception"));
    EXPECT_TRUE(log.Has("Frame 1: a device server failed at the end of the collection "
                        "(org.freedesktop.DBus.Error.NoReply: MoveToPosition got no reply); the run goes on"));
    EXPECT_FALSE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRunning);
    failing->fail = false;
    rig.clock.Advance(60000);
    EXPECT_EQ(factory.created, 2);
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 2);
}

namespace {

// A collection that gives no frame (stopped before a scan, or every scan refused) does not use up
// a frame number: the window (the document's current frame), the log and the data file agree on
// the frames there are, and the next frame has the number the file gives it.
enum class ENoFrame { kStopMidCollection, kStepWithoutScans, kEveryScanRefused };

class LiveFrameNumbers : public LiveCollection, public ::testing::WithParamInterface<ENoFrame> {
protected:
    void SetUp() override
    {
        LiveCollection::SetUp();
        // The collection document saves its interferograms into its own file.
        path = sandbox.Path("numbers.dat");
        CKavDoc& doc = *rig.doc;
        doc.OnNewDocument();
        doc.SetDocumentType(1);
        CDataToSave& table = doc.State().dataToSave;
        table.SetAvailable(kSaveInterferogram, true);
        table.SetSelected(kSaveInterferogram, true);
        table.SetFilePath(kSaveInterferogram, path);
        doc.State().pathName = path;
        ASSERT_TRUE(doc.Opening().OpenNewFile(path));
        CInterferogram& interferogram = Interferogram(doc);
        CFtirSetup setup;
        setup.dataInterval = 60;
        interferogram.ApplyFtirSetup(setup);
        interferogram.SetSiteParameters(CSiteParameters{});
        auto& acquisition = interferogram.GetSourceParameters().Acquisition();
        acquisition.Weather().SetUseManualWeather(1);
        acquisition.Instrument().SetDataInterval(60);
        acquisition.Instrument().SetCoadditionCount(4);
        interferogram.GetSourceParameters().Axis().SetResolution(8.0);
        ASSERT_TRUE(interferogram.WriteHeaderToFile());
    }
    int FramesOnFile() const
    {
        CInterferogram read;
        if (!read.GetFile()->Open(path, CFile::modeRead) || !read.ReadHeaderFromFile())
            return -1;
        return read.GetSourceParameters().Acquisition().GetStopScan();
    }
    void EndCollection(int good, int bad)
    {
        if (good + bad > 0) SendScans(*rig.doc, good, bad);
        collection->GetEventHandler(*rig.doc).DllMessage(1, 0);
    }
    int Frame() const { return rig.doc->Reads().GetCurrentFrame(); }

    std::string path;
};

TEST_P(LiveFrameNumbers, AFrameNotKeptDoesNotAdvanceTheNumbers)
{
    CKavDoc& doc = *rig.doc;
    ASSERT_TRUE(doc.RunControl().StartProcessing());
    ASSERT_TRUE(doc.RunControl().IsCollectingFrame());
    EndCollection(4, 0);
    ASSERT_EQ(FramesOnFile(), 1);
    ASSERT_EQ(Frame(), 1);

    // Frame 2's collection gives no frame.
    switch (GetParam()) {
    case ENoFrame::kStopMidCollection:
        rig.clock.Advance(60000);
        ASSERT_TRUE(doc.RunControl().IsCollectingFrame());
        ASSERT_TRUE(log.Has("Starting data collection for frame 2 ..."));
        doc.OnCommand(ID_DOC_RUN_STOP);
        EXPECT_EQ(Ftir().Count("StopCollection"), 1);
        EndCollection(0, 0);  // the server ends the stopped collection before its first scan
        ASSERT_EQ(doc.Reads().GetRunMode(), kRunStopped);
        log.lines.clear();
        ASSERT_TRUE(doc.RunControl().StartProcessing());  // Start again
        break;
    case ENoFrame::kStepWithoutScans:
        rig.clock.Advance(60000);
        doc.OnCommand(ID_DOC_RUN_STOP);
        EndCollection(0, 0);
        log.lines.clear();
        doc.OnCommand(ID_DOC_RUN_STEP);
        ASSERT_TRUE(doc.RunControl().IsCollectingFrame());
        EndCollection(0, 0);  // the step's collection keeps no scan
        EXPECT_TRUE(log.Has("Frame 2: no raw scan was accepted; the frame is not processed or saved"));
        log.lines.clear();
        doc.OnCommand(ID_DOC_RUN_STEP);
        break;
    case ENoFrame::kEveryScanRefused:
        rig.clock.Advance(60000);
        EndCollection(0, 4);
        EXPECT_TRUE(log.Has("Frame 2: no raw scan was accepted; the frame is not processed or saved"));
        log.lines.clear();
        rig.clock.Advance(60000);
        break;
    }
    EXPECT_EQ(Frame(), 2) << "the frame under way is the file's next";
    EXPECT_EQ(FramesOnFile(), 1);
    ASSERT_TRUE(doc.RunControl().IsCollectingFrame());
    EXPECT_TRUE(log.Has("Starting data collection for frame 2 ...")) << "the log names the same frame";
    EXPECT_FALSE(log.Has("Starting data collection for frame 3 ..."));
    EndCollection(4, 0);
    EXPECT_EQ(FramesOnFile(), 2);
    EXPECT_EQ(Frame(), 2);
    EXPECT_EQ(Interferogram(doc).GetSourceParameters().Acquisition().GetStopScan(), 2);
}

INSTANTIATE_TEST_SUITE_P(NoFrame, LiveFrameNumbers,
                         ::testing::Values(ENoFrame::kStopMidCollection, ENoFrame::kStepWithoutScans,
                                           ENoFrame::kEveryScanRefused),
                         [](const ::testing::TestParamInfo<ENoFrame>& info) {
                             switch (info.param) {
                             case ENoFrame::kStopMidCollection: return std::string("StopThenStart");
                             case ENoFrame::kStepWithoutScans: return std::string("Step");
                             case ENoFrame::kEveryScanRefused: return std::string("FailedCollection");
                             }
                             return std::string();
                         });

} // namespace
