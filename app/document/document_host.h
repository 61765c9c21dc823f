#pragma once
// What a data document asks of the station it runs in, in two parts. IStationHost is what the
// station answers without a window: the other documents, the live runs (Start all, the FTIR queue), the
// clock and the options, the FTIR server, the status log, the DCS outputs, the station's
// remote access definition file and the parts it gives its documents (live collection, site
// devices, following of another station; CStation in app/station answers it). IDocumentWindowHost is
// what needs the main window: posted and sent commands, the document's windows and dialogs,
// the menus, the disk-full, warning and beam-block windows, sounds, and the macro language
// above the documents. A document is given both, as two references: the station answers the
// first (CStation in app/station, with its parts), the main frame's window host the second, or
// CNoDocumentWindows (no_document_windows.h) in a station without windows.

#include "core/util/system_utils.h"
#include "platform/long_work.h"
#include "platform/regular_file.h"
#include "platform/run_fault.h"
#include "view-document/document_dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

class CMemoryPool;
class CProgressDisplay;
class CSelectedTimeZone;
class CUserEditors;
class IDataViewDocument;
class ILiveCollection;
class ILiveRuns;
class IRemoteFollowing;
class ISiteDevices;

// The states of the disk-full window.
enum EDriveSpaceState : int { kDriveSpaceEnough = 0, kDriveSpaceLow = 1, kDriveSpaceFull = 2 };

// The sound events a frame may raise.
constexpr const char* kSoundAboveTrigger = "ChemicalConcentrationAboveTriggerThreshold";
constexpr const char* kSoundAboveWarning = "ChemicalConcentrationAboveWarningThreshold";
constexpr const char* kSoundChemicalDetected = "ChemicalDetected";

// What the station answers without a window.
class IStationHost {
public:
    virtual ~IStationHost() = default;

    // --- the station's parts (document_seams.h) -----------------------------------------------
    // Live collection through the FTIR, the site devices and the following of another station,
    // which the station owns and gives its documents; a part that is not there says so plainly.
    virtual ILiveCollection& LiveCollection() = 0;
    virtual ISiteDevices& SiteDevices() = 0;
    virtual IRemoteFollowing& RemoteFollowing() = 0;
    // The live documents' runs: Start all / Step all / Stop all, the FTIR queue and where each
    // live run stands (that of the live collection, else the station's own), as the documents
    // reach them (live_runs.h).
    virtual ILiveRuns& LiveRuns() const = 0;

    // --- the documents ------------------------------------------------------------------------
    // Some open data document is busy (this one included); a document that only waits in the
    // FTIR queue does not count.
    virtual bool IsAnyDocumentBusy() const = 0;
    // No open document busy, running or with its timer armed.
    virtual bool AreAllDocumentsIdle() const = 0;
    // Some open data document collects from the FTIR.
    virtual bool IsAnyDocumentCollecting() const = 0;
    // --- clock and options --------------------------------------------------------------------
    // UTC seconds since 1970.
    virtual int64_t GetCurrentTime() const = 0;
    // "RemoteUpdateOfResultsOnly" and "RemoteUpdateInterval" (ms) of section "Options".
    virtual bool IsRemoteUpdateOfResultsOnly() const { return true; }
    virtual int GetRemoteUpdateInterval() const { return 4000; }
    // Ask for a processing source or background file that is missing when a file is opened.
    virtual bool IsPromptForMissingFiles() const { return true; }
    virtual std::string GetReferenceLibraryRoot() const { return {}; }
    // The view-title options: the document's file name and the retro location name in titles.
    virtual bool IsDocumentFileNameInViewTitles() const { return true; }
    virtual bool IsRetroLocationNameInViewTitles() const { return true; }

    // The FTIR server connection exists.
    virtual bool IsFtirServerAvailable() const { return false; }
    // The station's status message log: when it was opened (UTC seconds) and the scan number it
    // was opened with; false when no log is open. Restarting opens a new log file.
    virtual bool GetStatusLogOpening(int64_t& /*openingTime*/, uint16_t& /*scanNumber*/) const { return false; }
    virtual void RestartStatusLog(uint16_t /*scanNumber*/) {}
    // Where a fault that ends the run is told (an output file that cannot be created).
    virtual const CRunFaults& RunFaults() const { return NoRunFaults(); }

    // --- site devices and the remote access definition file ---------------------------------
    // DCS analog outputs: present hardware, the names assigned to its channels, the chemicals
    // the open live processing documents calculate, and the update after a frame.
    virtual bool IsDcsHardwarePresent() const { return false; }
    virtual std::vector<std::string> GetDcsAssignedNames() const { return {}; }
    virtual std::vector<std::string> CollectDetectedChemicalNames() const { return {}; }
    virtual void UpdateDcsOutputs() {}
    // The station's remote access definition file: the device statuses of its header, a
    // document's record, and a document that closed.
    virtual void WriteStationDeviceStatuses() {}
    virtual void WriteDocumentRecord(IDataViewDocument& /*document*/) {}
    virtual void RecordDocumentClosed(IDataViewDocument& /*document*/) {}
    // The document changed to new files: a record for its new path follows the old one's.
    virtual void RecordFileChange(IDataViewDocument& /*document*/, const std::string& /*oldPath*/) {}
};

// What needs the main window (or the application above the documents).
class IDocumentWindowHost {
public:
    virtual ~IDocumentWindowHost() = default;

    // --- the main window ----------------------------------------------------------------------
    // Posts a command to the main window (ID_RUN_COMPLETED when a run has completed).
    virtual void PostCommand(unsigned id) = 0;
    // Sends a command to the main window for a document (window commands such as
    // ID_WINDOW_CONCENTRATIONS, ID_WINDOW_ARRANGE_ALL): it has run when the call returns.
    virtual void SendCommand(IDataViewDocument& /*document*/, unsigned /*id*/) {}
    // Closes the document's windows of a window name.
    virtual void CloseDocumentWindows(IDataViewDocument& /*document*/, const std::string& /*windowName*/) {}
    // Shows the document's window of a window command (ID_WINDOW_HISTORY_GRAPHIC,
    // ID_WINDOW_NEA_NOISE, ID_WINDOW_HISTORY_TEXT, ID_WINDOW_LIBRARY_SEARCH_HISTORY): brings an
    // existing one to the top or creates it.
    virtual void ShowDocumentWindow(IDataViewDocument& /*document*/, unsigned /*commandId*/) {}
    // The path of Save As (the main frame's save dialog); false for Cancel.
    virtual bool PromptForSaveAsPath(IDataViewDocument& /*document*/, std::string& /*path*/) { return false; }
    // The dialogs the document opens (view-document/document_dialogs.h); a host without windows
    // answers Cancel to each, so a headless document never waits on a box.
    virtual IDocumentDialogs& DocumentDialogs() { return CancellingDocumentDialogs(); }
    // How the document's long loads are shown; a host without windows has no box (one status
    // log line says a long load runs).
    virtual SLongWorkDisplay LongWork() const { return {}; }
    // Where the document's long work shows its progress bars and lets the windows handle their
    // events; a host without windows has none (nothing is shown or pumped).
    virtual const CProgressDisplay* ProgressDisplay() const { return nullptr; }
    // What answers the checks for room before the output files are written; none: the file
    // system (a test gives a disk that fills).
    virtual DiskSpaceQuery DiskSpace() const { return {}; }
    // Which paths may hang (network shares) when a document is opened; none: no path may.
    virtual SNetworkShares NetworkShares() const { return {}; }
    // The editors the document's algorithms open when the user sets them up; a host without
    // windows has none (each such setup fails).
    virtual const CUserEditors* AlgorithmEditors() const { return nullptr; }
    // The pool the document's transforms draw their work buffers from; none: each from one of
    // its own.
    virtual CMemoryPool* MemoryPool() const { return nullptr; }
    // The user's choice of the zone the document's times are read and written in; a host
    // without windows has none (the saved choice answers).
    virtual const CSelectedTimeZone* TimeZone() const { return nullptr; }
    // Closes the document (after its own close handling said yes).
    virtual void CloseDocument(IDataViewDocument& /*document*/) {}
    // A close that arrives while the document processes a frame (the frame's progress lets events
    // through: a menu's, a macro's or a following station's close) would end the document under
    // its own step. True when the host takes it again once the frame is done; false from a host
    // that lets no events through during a frame, where the close goes on at once.
    virtual bool CloseAfterFrame(IDataViewDocument& /*document*/) { return false; }
    // A menu of the main window is shown now.
    virtual bool IsMenuOpen() const = 0;
    // One idle pass (tool bars and menus show the new state) and an immediate repaint.
    virtual void RunIdlePass() {}
    // The run state changed (a run stopped, a step ended): the run commands' enabled states
    // follow soon, without a repaint.
    virtual void RunStateChanged() {}
    // The frames of the document's views come to the top when the station's option to show
    // the collecting document's views is on.
    virtual void BringViewFramesToTop(IDataViewDocument& /*document*/) {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}

    // The captions of the document's frames follow its title.
    virtual void UpdateViewFrameTitles(IDataViewDocument& /*document*/) {}
    // The document title as the view-title options compose it from a file name and the
    // document's location name.
    virtual std::string FormatViewTitle(const std::string& fileName, const std::string& locationName) const
    {
        return fileName;
    }
    // The main frame's current detection magnitude of the spectral library search.
    virtual double GetDetectionMagnitude() const { return 0.0; }

    // --- station windows ----------------------------------------------------------------------
    // The disk-full window classifies a disk by its free bytes against the two thresholds and
    // shows the state (playing the disk sounds); the state is returned.
    virtual int SetDriveState(const std::string& path, uint64_t freeBytes, uint64_t lowThreshold,
                              uint64_t fullThreshold) = 0;
    virtual void ClearDriveFullWindow() {}
    // Whether the sound event is enabled, and playing it.
    virtual bool IsSoundEnabled(const std::string& /*event*/) const { return false; }
    virtual void PlaySoundEvent(const std::string& /*event*/) {}
    virtual void RefreshDetectedChemicals() {}
    virtual void RefreshSaturationWarning() {}
    // The beam-block window's entry of a document (rewrites its remote access record).
    virtual void ClearBeamBlock(const std::string& /*documentPath*/) {}

    // --- the application ----------------------------------------------------------------------
    // The time of the user's last Stop.
    virtual void SetLastUserStopTime(int64_t /*seconds*/) {}

    // The macro language forgets a document that closes.
    virtual void ForgetDocument(IDataViewDocument& /*document*/) {}
};

// The two hosts of the documents of a station, as the document manager and the event targets
// are given them (either may be missing until the main frame is made).
struct CDocumentHosts {
    IStationHost* station = nullptr;
    IDocumentWindowHost* windows = nullptr;
};
