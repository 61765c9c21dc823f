#pragma once
// The live step of a data document that collects from the FTIR: the FTIR's allocation, the
// site devices before the first frame, the fill and move steps, the weather and FTIR starts,
// the raw scans, the end of the collection with its weather wait, the release of the FTIR to
// the next waiting document and the wait for the next cycle. Where each document's run stands
// is the run coordinator's it is made over: the step moves it from phase to phase there and
// keeps only the devices' own state (allocation, event window, fill and weather steps).
//
// One instance serves every document of the station. The FTIR driver is made through the
// dispatch factory when first needed and made again after it failed; each document gets its
// FTIR event window (a positive handle; on the bus "/Sorvane/FtirEvents/<handle>").

#include "app/document/document_event_target.h"
#include "app/document/document_seams.h"
#include "app/document/live/ftir_allocation.h"
#include "app/document/live/station_interferogram_environment.h"
#include "core/interferogram/interferogram_environment.h"
#include "devices/dispatch/ftir_device_dispatch.h"
#include "devices/dispatch/ftir_events.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CLiveRunCoordinator;
struct CLiveDocumentState;
class CPositionerFollower;
class CInterferogram;
class CKavDoc;
class CLiquidNitrogenController;
class CPositioner;
class CRawData;
class CWeatherStation;
class IDispatchFactory;
struct CCalibrationBlock;

class CLiveCollection : public ILiveCollection {
public:
    struct CSiteDeviceSet {
        CWeatherStation* weather = nullptr;
        CPositioner* positioner = nullptr;
        CLiquidNitrogenController* liquidNitrogen = nullptr;
    };

    // With onBus, each document's event window is served on the session bus. The FTIR server's
    // driver is made by the factory (none: the server is not there).
    CLiveCollection(CLiveRunCoordinator& runs, CSiteDeviceSet devices, bool onBus, IDispatchFactory* dispatch);
    ~CLiveCollection() override;

    // --- ILiveCollection -------------------------------------------------------------------
    void DoProcessingStep(CKavDoc& document) override;
    void OnCollectionComplete(CKavDoc& document) override;
    void StopCollection(CKavDoc& document) override;
    void ReleaseFtir(CKavDoc& document) override;
    bool IsPositionerMoving(const CKavDoc& document) const override;
    bool WriteCollectionStartTime(CKavDoc& document) override;
    void ForgetDocument(CKavDoc& document) override;
    CLiveRunCoordinator* Runs() const override { return &m_runs; }

    // What an allocation and the run's preparation came to: 1 ready, 0 queued behind another
    // document, -1 failed (said), kAllocationServerFailed (the server failed; the driver is dropped).
    static constexpr int kAllocationServerFailed = -2;
    using AllocationDone = std::function<void(int)>;
    // The FTIR's allocation (CFtirAllocation, its calls made without waiting), then the run's
    // preparation: done gets the outcome once the answers are in (at once with a driver that
    // answers at once).
    void AllocateFtir(CKavDoc& document, AllocationDone done);
    // Where the document's allocation stands (idle before its first step).
    EFtirAllocationState AllocationState(const CKavDoc& document) const;
    void OnFtirProgress(CKavDoc& document, const CRawData& raw, const CCalibrationBlock& calibration);
    // The wait until the next cycle (at least minimumMs): its length, 0 when none was set.
    int64_t WaitForNextCollection(CKavDoc& document, int minimumMs);
    // A frame was collected and kept, before the FTIR is released: the place of the work that
    // follows a frame of a live run (a peak amplitude search moves to its next grid point). A
    // device server that failed in it is its answer: the frame's work ends there, the run goes on.
    virtual CDeviceStatus OnFrameCollected(CKavDoc& /*document*/) { return {}; }
    // Seconds of one collection of the document's interferogram.
    static float GetScanDuration(int scans, int resolutionClass);

    // The timer on which the station follows, to its end, a positioner move that a closing
    // document left under way (none: the move is left as it stands).
    void SetFollowTarget(std::unique_ptr<IDocumentEventTarget> target);
    // A move left by a closed document is being followed.
    bool IsFollowingPositioner() const override;
    // What the interferograms reach while they collect: beam-block window and sound, the saving
    // of discarded scans, the clock (none: the default, which shows nothing).
    void SetInterferogramEnvironment(IInterferogramEnvironment* environment)
    {
        m_environment = environment ? environment : &m_defaultEnvironment;
    }
    IInterferogramEnvironment& InterferogramEnvironment() const { return *m_environment; }

    // The FTIR driver (made when missing, waiting for the server); null when the server cannot
    // be attached.
    CFtirDeviceDispatch* GetFtir();
    // The FTIR driver without waiting for the server: done gets it (null: the server cannot be
    // attached, logged) once it is made, through the event loop on the bus, at once when it is
    // there already or the factory makes it at once. One driver is asked for at a time: calls
    // meanwhile get the same. Not called once the live collection is gone.
    void ConnectFtirLater(std::function<void(CFtirDeviceDispatch*)> done);
    // The document's event window (made when missing).
    CFtirEventHandler& GetEventHandler(CKavDoc& document);
    short GetAllocationId(const CKavDoc& document) const;

private:
    // Everything the live step keeps per document (live_document_state.h).
    using CDocumentState = CLiveDocumentState;
    CDocumentState& State(const CKavDoc& document);
    // Releases the allocation without ever throwing; a failing server is dropped.
    void Deallocate(CKavDoc& document);
    // Releases the allocation when the server says it holds the FTIR, both calls made without
    // waiting; released runs once that is over (at once without a driver). A failing server is
    // dropped.
    void ReleaseAllocation(CDocumentState& state, const std::function<void()>& released);
    // The FTIR goes to the next document waiting for it, once the releases under way are sent.
    void HandOnFtir();
    void DropFtir(const std::string& why);
    // A collection whose end will not come ends as a time-out does.
    void EndLostCollection(CKavDoc& document);
    void OnFtirServerLost();
    // The step once the FTIR's allocation came to its outcome, up to the collection's start.
    void RunStepWithFtir(CKavDoc& document, int allocation);
    // The fill cycle's step once the controller's answers are in, then the rest of the step.
    void RunFillStep(CKavDoc& document);
    // The positioner and the collection's start.
    void RunStepAfterFill(CKavDoc& document);
    void OnCollectionStarted(CKavDoc& document, const CDeviceAnswer<short>& answer);
    // What the step does with the allocation's end (none: the site devices were asked without
    // waiting, their answers end the preparation).
    std::optional<int> OnAllocationEnded(CKavDoc& document, const CFtirAllocationEnd& end);
    // The run's files, and the site devices and start time at its first frame (none: the site
    // devices were asked without waiting, their answers end the allocation).
    std::optional<int> PrepareRun(CKavDoc& document, const AllocationDone& done);
    // The first frame's site devices in turn from the given one (0 the weather station, 1 the
    // positioner, 2 the liquid-nitrogen controller, 3 the start time), each attached then
    // connected; the weather station's and the controller's calls go without waiting.
    std::optional<int> PrepareSiteDevices(CKavDoc& document, const AllocationDone& done, int next);
    // One site device attached (the attach's box shown where the step goes on) and connected
    // (none: nothing to connect) without waiting; a failure ends the allocation with failText.
    void AttachSiteDeviceLater(CKavDoc& document, const AllocationDone& done,
                               void (ISiteDevices::*attach)(std::function<void(ISiteDevices::AttachEnd)>),
                               std::function<void(std::function<void(bool)>)> connect, const char* failText, int next);
    void SkipFrame(CKavDoc& document, int minimumMs);
    // A failed FTIR bus call before the collection started: drop the driver, skip the frame.
    void SkipFrameForFtirFailure(CKavDoc& document, const std::string& why);
    void EndStep(CKavDoc& document);
    void EndCycleOnClose(CKavDoc& document, CDocumentState& state);
    bool WaitForWeather(CKavDoc& document, CDocumentState& state);
    // Stamps the weather reading; a failed weather server leaves the frame without weather.
    void StampWeather(CInterferogram& interferogram);

    CLiveRunCoordinator& m_runs;
    CSiteDeviceSet m_devices;
    bool m_onBus;
    IDispatchFactory* m_dispatch;
    std::unique_ptr<CFtirDeviceDispatch> m_pFtir;
    // What the allocations ask of the live collection: the driver in use, its drop, the log.
    struct CDriverSource : IFtirDriverSource {
        explicit CDriverSource(CLiveCollection& owner) : live(owner) {}
        CFtirDeviceDispatch* Driver() override { return live.m_pFtir.get(); }
        void DropDriver(const std::string& why) override { live.DropFtir(why); }
        void DropDriverIfInUse(const CFtirDeviceDispatch* driver, const std::string& why) override;
        void ReportRefusedMove(const std::string& text) override;
        CLiveCollection& live;
    };
    CDriverSource m_driverSource{*this};
    // While the driver is being made without waiting: who waits for it.
    std::optional<std::vector<std::function<void(CFtirDeviceDispatch*)>>> m_ftirWaiting;
    std::map<const CKavDoc*, std::unique_ptr<CDocumentState>> m_states;
    // The allocations of closed documents whose answers are still on their way.
    std::vector<std::shared_ptr<CFtirAllocation>> m_leaving;
    std::unique_ptr<CPositionerFollower> m_follower;
    CStationInterferogramEnvironment m_defaultEnvironment;
    IInterferogramEnvironment* m_environment = &m_defaultEnvironment;
    int m_releasesUnderWay = 0;
    bool m_handOnWaiting = false;
    // Answers that come once the collection is gone are not looked at.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
