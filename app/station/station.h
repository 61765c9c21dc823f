#pragma once
// The station without its windows: the open data documents, the live runs' coordinator, the parts
// it owns and gives its documents (live collection, site devices, following of another
// station), the FTIR server's file-server program, the options the documents read and the
// station's remote access definition file. The main frame and the macro host both talk to it.
// It answers the station's part of what a data document asks (IStationHost) and hands its
// documents the window host it is given (the main frame's); without one (a station with no
// main window) they get CNoDocumentWindows. The status log, the DCS outputs and the clock are
// those its parts name (a test's fakes), else the main frame's log, the site devices it made
// and the system's clock.

#include "app/document/document_host.h"
#include "app/document/document_seams.h"
#include "app/document/live/dcs_outputs.h"
#include "app/document/live_run_coordinator.h"
#include "app/document/new_document_request.h"
#include "app/document/no_live_collection.h"
#include "app/document/no_document_windows.h"
#include "app/station/station_definition_file.h"
#include "app/station/station_status_log.h"
#include "core/util/system_utils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFtirDeviceDispatch;
class CFtirQueue;
class CHardwareState;
class CKavDoc;
class CLiveCollection;
class CStationSiteDevices;
class CStatusMessageLog;
class IDispatchFactory;
class IInterferogramEnvironment;
class IDocumentSeam;

// The "Options" values of the profile that the documents read.
struct CStationOptions {
    bool promptForMissingFilesOnOpen = false;
    bool remoteUpdateOfResultsOnly = true;
    unsigned remoteUpdateInterval = 4000;
    bool includeDocumentFileNameInViewTitles = true;
    bool includeRetroLocationNameInViewTitles = true;
};

// The parts a station is made with; a part not given is not there until the station makes it
// (the live collection and site devices, CreateLiveCollection) or is given it (the following of
// another station, by the shell's remote viewing). Tests give fakes; the DCS outputs and the
// status log given outlive the station.
struct CStationParts {
    // Where the devices' and the FTIR server's drivers are made (none: no server is there).
    IDispatchFactory* dispatch = nullptr;
    std::unique_ptr<ILiveCollection> live;
    std::unique_ptr<ISiteDevices> siteDevices;
    std::unique_ptr<IRemoteFollowing> remote;
    // The DCS outputs (none: the site devices the station makes answer).
    IDcsOutputs* dcs = nullptr;
    // The status log (none: the one SetStatusLog names).
    IStationStatusLog* statusLog = nullptr;
    // UTC seconds since 1970 (none: the system's).
    std::function<int64_t()> clock;
    // Where the faults that end the run are told (none: nobody); it outlives the station.
    const CRunFaults* runFaults = nullptr;
    // What starts the file server (none: LaunchProcess).
    ProcessLauncher launchProcess;
};

// Over 60 members: it answers every question a document asks of the station (IStationHost), one
// member each, besides the parts, the live runs' coordinator and the file server it keeps.
class CStation : public IStationHost {
public:
    CStation(IDocumentSeam& documents, IStationDefinitionFile& definitionFile, CStationParts parts = {});
    ~CStation() override;
    CStation(const CStation&) = delete;
    CStation& operator=(const CStation&) = delete;

    // The window host the documents get (none: no main window); the document manager is given
    // both hosts.
    void SetWindowHost(IDocumentWindowHost* windows);
    IDocumentWindowHost& Windows() const { return m_windows ? *m_windows : m_noWindows; }
    // UTC seconds since 1970 (tests replace the clock).
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    // The log the documents roll over (none: no log); a status log given in the parts stays.
    void SetStatusLog(CStatusMessageLog* log) { m_messageLog.SetLog(log); }
    // What the interferograms of the live collection this station makes reach while they
    // collect (the main frame's beam-block window and sound; none: the default).
    void SetInterferogramEnvironment(IInterferogramEnvironment* environment);

    CStationOptions options;

    // --- the documents' parts -----------------------------------------------------------------
    ILiveCollection& LiveCollection() override { return m_live ? *m_live : m_noLive; }
    // The coordinator itself, for the station's own callers; the documents see ILiveRuns.
    CLiveRunCoordinator& LiveRuns() const override;
    ISiteDevices& SiteDevices() override { return m_devices ? *m_devices : m_noDevices; }
    IRemoteFollowing& RemoteFollowing() override { return m_remote ? *m_remote : m_noRemote; }
    // The following of another station (none: not there). The shell's remote viewing makes it
    // and gives it here because it closes a follower by posting File Close through the main
    // frame's event queue and exists only from the frame's Create to its teardown.
    void SetRemoteFollowing(std::unique_ptr<IRemoteFollowing> remote) { m_remote = std::move(remote); }
    // A live collection made elsewhere, over a run coordinator of its own (none: not there).
    void SetLiveCollection(std::unique_ptr<ILiveCollection> live)
    {
        m_liveCollection = nullptr;
        m_live = std::move(live);
    }

    // Where the station's devices make their servers' drivers (none: no server is there).
    IDispatchFactory* GetDispatchFactory() const { return m_dispatch; }

    // --- live collection ----------------------------------------------------------------------
    // Makes the site devices on the machine's state and the live collection over the station's
    // run coordinator, the documents' parts from then on; Destroy takes them back.
    void CreateLiveCollection(CHardwareState& machine);
    void DestroyLiveCollection();
    CFtirQueue& GetFtirQueue();
    CLiveCollection* GetLiveCollection() const { return m_liveCollection; }
    CStationSiteDevices* GetSiteDevices() const { return m_siteDevices; }
    // The FTIR server's driver, made when missing; null when the server cannot be attached.
    CFtirDeviceDispatch* GetFtirDispatch() const;
    // Attaches the FTIR server without waiting for it; once it has answered, reports a missing
    // server (to the log, or in a box) and, when asked to, starts the file-server program the
    // FTIR configuration names.
    void ConnectFtirServer(bool failureToLog, bool launchFileServer, const std::string& fileServerPath);
    // The FTIR driver without waiting for its server (CLiveCollection::ConnectFtirLater); null
    // without a live collection.
    void ConnectFtirDispatchLater(std::function<void(CFtirDeviceDispatch*)> done);
    // The file-server program started (process id -1 when none); Stop ends it.
    int GetFileServerProcessId() const { return m_fileServerProcessId; }
    void StopFileServer();

    // --- the documents ------------------------------------------------------------------------
    IDocumentSeam& GetDocuments() const { return m_documents; }
    // A new data document made and wired by the document factory (document_factory.h), without
    // windows; none (after its box) when it cannot be made.
    CKavDoc* CreateDocument(const CNewDocumentRequest& request);
    // The open data documents in the order they were opened.
    std::vector<CKavDoc*> GetOpenDataDocuments() const;
    int CountOpenDocuments() const;
    bool IsAnyDocumentRunning() const;
    // A document is inside a frame's processing right now.
    bool IsAnyDocumentProcessingFrame() const;

    // --- IStationHost -------------------------------------------------------------------------
    bool IsAnyDocumentBusy() const override { return IsAnyDocumentRunning(); }
    bool AreAllDocumentsIdle() const override;
    bool IsAnyDocumentCollecting() const override;
    int64_t GetCurrentTime() const override { return m_clock(); }
    bool IsRemoteUpdateOfResultsOnly() const override { return options.remoteUpdateOfResultsOnly; }
    int GetRemoteUpdateInterval() const override { return static_cast<int>(options.remoteUpdateInterval); }
    bool IsPromptForMissingFiles() const override { return options.promptForMissingFilesOnOpen; }
    bool IsDocumentFileNameInViewTitles() const override { return options.includeDocumentFileNameInViewTitles; }
    bool IsRetroLocationNameInViewTitles() const override { return options.includeRetroLocationNameInViewTitles; }
    std::string GetReferenceLibraryRoot() const override;
    void SetReferenceLibraryRoot(std::function<std::string()> root) { m_referenceLibraryRoot = std::move(root); }
    bool IsFtirServerAvailable() const override { return GetFtirDispatch() != nullptr; }
    bool GetStatusLogOpening(int64_t& openingTime, uint16_t& scanNumber) const override;
    void RestartStatusLog(uint16_t scanNumber) override;
    const CRunFaults& RunFaults() const override { return m_runFaults ? *m_runFaults : NoRunFaults(); }
    bool IsDcsHardwarePresent() const override;
    std::vector<std::string> GetDcsAssignedNames() const override;
    std::vector<std::string> CollectDetectedChemicalNames() const override;
    void UpdateDcsOutputs() override;
    void WriteStationDeviceStatuses() override;
    void WriteDocumentRecord(IDataViewDocument& document) override;
    void RecordDocumentClosed(IDataViewDocument& document) override;
    void RecordFileChange(IDataViewDocument& document, const std::string& oldPath) override;

private:
    IDocumentSeam& m_documents;
    IStationDefinitionFile& m_definitionFile;
    IDocumentWindowHost* m_windows = nullptr;
    mutable CNoDocumentWindows m_noWindows;
    std::function<int64_t()> m_clock;
    std::function<std::string()> m_referenceLibraryRoot;
    CStatusMessageLogOfStation m_messageLog;
    IStationStatusLog* m_statusLog;
    IDcsOutputs* m_dcs;
    const CRunFaults* m_runFaults;
    ProcessLauncher m_launchProcess;
    std::unique_ptr<CLiveRunCoordinator> m_runs;
    IDispatchFactory* m_dispatch;
    // (The live collection goes before the site devices it points at.)
    std::unique_ptr<ISiteDevices> m_devices;
    std::unique_ptr<ILiveCollection> m_live;
    std::unique_ptr<IRemoteFollowing> m_remote;
    ISiteDevices m_noDevices;
    CNoLiveCollection m_noLive;
    IRemoteFollowing m_noRemote;
    // The live collection and site devices this station made (none when given or not made).
    CLiveCollection* m_liveCollection = nullptr;
    CStationSiteDevices* m_siteDevices = nullptr;
    int m_fileServerProcessId = -1;
    IInterferogramEnvironment* m_interferogramEnvironment = nullptr;

    // The DCS outputs given, else the site devices made (none: not there).
    IDcsOutputs* Dcs() const;
};
