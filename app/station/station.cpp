/*
 * Joins the documents to the live collection, the site devices, the FTIR server, the status log
 * and the station's definition file. The constructor takes the parts it is given and hands itself
 * to the document manager as host; CreateLiveCollection can then replace the live collection and
 * site devices with ones the station makes. Raw pointers to that pair are kept beside the owning
 * ones: they tell made parts from given ones and steer FTIR access, teardown and the DCS fallback.
 * Walks over the documents find some only when the seam is a CDocumentManager.
 */
#include "app/station/station.h"

#include "app/document/document_factory.h"
#include "app/document/document_manager.h"
#include "app/document/live_run_coordinator.h"
#include "app/document/live/live_collection.h"
#include "app/document/live/station_site_devices.h"
#include "core/util/status_message_log.h"
#include "core/util/system_utils.h"
#include "devices/diagnostics/drive_space.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <csignal>
#include <ctime>

// The coordinator's two callbacks ask the station each time they are called, so they follow a live
// collection made or replaced later. Parts given here leave m_liveCollection and m_siteDevices
// null, which keeps DestroyLiveCollection from resetting them.
CStation::CStation(IDocumentSeam& documents, IStationDefinitionFile& definitionFile, CStationParts parts)
    : m_documents(documents), m_definitionFile(definitionFile),
      m_noWindows(dynamic_cast<CDocumentManager*>(&documents)),
      m_clock(parts.clock ? std::move(parts.clock) : [] { return static_cast<int64_t>(std::time(nullptr)); }),
      m_statusLog(parts.statusLog ? parts.statusLog : &m_messageLog),
      m_dcs(parts.dcs),
      m_runFaults(parts.runFaults),
      m_launchProcess(parts.launchProcess ? std::move(parts.launchProcess) : LaunchProcess),
      m_runs(std::make_unique<CLiveRunCoordinator>([this] { return GetOpenDataDocuments(); },
                                                   [this]() -> ILiveCollection& { return LiveCollection(); })),
      m_dispatch(parts.dispatch),
      m_devices(std::move(parts.siteDevices)),
      m_live(std::move(parts.live)),
      m_remote(std::move(parts.remote))
{
    // Gives a document manager its hosts from the start, with m_noWindows standing in until a real
    // window host is set.
    SetWindowHost(nullptr);
}

void CStation::SetWindowHost(IDocumentWindowHost* windows)
{
    // Stored first, because Windows() in the SetHosts call reads it; null makes it answer
    // m_noWindows.
    m_windows = windows;
    if (auto* manager = dynamic_cast<CDocumentManager*>(&m_documents))
        manager->SetHosts({this, &Windows()});
}

// The hosts are taken back only while they are still this station's, so another station set on the
// same manager keeps its own.
CStation::~CStation()
{
    // Runs while the members are still alive, since emptying the queue needs m_runs; given parts
    // go later, with the members.
    DestroyLiveCollection();
    // The manager may outlive the station: it makes no document without its hosts.
    if (auto* manager = dynamic_cast<CDocumentManager*>(&m_documents); manager && manager->GetHosts().station == this)
        manager->SetHosts({});
}

void CStation::SetInterferogramEnvironment(IInterferogramEnvironment* environment)
{
    // Kept for a live collection made later, which gets it in CreateLiveCollection; one given from
    // outside is not told.
    m_interferogramEnvironment = environment;
    if (m_liveCollection) m_liveCollection->SetInterferogramEnvironment(environment);
}

// --- live collection -------------------------------------------------------------------------------

void CStation::CreateLiveCollection(CHardwareState& machine)
{
    auto devices = std::make_unique<CStationSiteDevices>(machine, m_dispatch);
    auto live = std::make_unique<CLiveCollection>(*m_runs, devices->GetDeviceSet(), true, m_dispatch);
    live->SetInterferogramEnvironment(m_interferogramEnvironment);
    // A positioner move left by a document that closed is followed on a timer of the station's.
    if (auto* manager = dynamic_cast<CDocumentManager*>(&m_documents))
        live->SetFollowTarget(manager->MakeEventTarget());
    // An earlier live collection goes here, before the assignment to m_devices below destroys the
    // site devices it may point at.
    m_live.reset();
    // Both raw pointers are taken before the moves empty the locals; moving a unique_ptr leaves
    // its object at the same address.
    m_siteDevices = devices.get();
    m_liveCollection = live.get();
    m_devices = std::move(devices);
    m_live = std::move(live);
}

void CStation::DestroyLiveCollection()
{
    // The queue empties without touching the documents; the live collection goes before the
    // site devices it points at, and those (which stop a running fill) before the devices.
    m_runs->Queue().Clear();
    if (m_liveCollection)
        m_live.reset();
    // Tested on its own, because SetLiveCollection clears m_liveCollection but leaves the site
    // devices the station made.
    if (m_siteDevices)
        m_devices.reset();
    m_liveCollection = nullptr;
    m_siteDevices = nullptr;
}

CFtirDeviceDispatch* CStation::GetFtirDispatch() const
{
    // A given live collection is not asked, so with one of those the FTIR server counts as
    // unavailable.
    return m_liveCollection ? m_liveCollection->GetFtir() : nullptr;
}

void CStation::ConnectFtirDispatchLater(std::function<void(CFtirDeviceDispatch*)> done)
{
    // Without a live collection of the station's own, done runs at once, inside this call, with
    // null.
    if (m_liveCollection)
        m_liveCollection->ConnectFtirLater(std::move(done));
    else
        done(nullptr);
}

void CStation::ConnectFtirServer(bool failureToLog, bool launchFileServer, const std::string& fileServerPath)
{
    // The FTIR server is attached without waiting for it; what follows comes with its answer, in
    // the same order.
    ConnectFtirDispatchLater([this, failureToLog, launchFileServer, fileServerPath](CFtirDeviceDispatch* ftir) {
        // A failed attach is only reported: the file server below is still started when asked for.
        if (!ftir) {
            if (failureToLog)
                ShowStatusMessage("Error attaching to the FTIR server", true);
            else
                ShowMessage("Error attaching to the FTIR server");
        }
        if (!launchFileServer)
            return;
        CProcessInformation process;
        if (m_launchProcess(fileServerPath, true, true, process))
            m_fileServerProcessId = process.processId;
        else
            WriteStatusLog("The file server program " + fileServerPath + " could not be started.");
    });
}

void CStation::StopFileServer()
{
    // The test matters beyond "none started": kill with 0 would signal the station's own process
    // group, and with -1 every process it may signal.
    if (m_fileServerProcessId > 0) {
        ::kill(m_fileServerProcessId, SIGTERM);
        // A second call then does nothing, rather than signalling an id the system may have
        // reused.
        m_fileServerProcessId = -1;
    }
}

// --- the documents ---------------------------------------------------------------------------------

std::vector<CKavDoc*> CStation::GetOpenDataDocuments() const
{
    // Any other seam gives an empty list, so callers that loop over the documents need no test of
    // their own.
    if (auto* manager = dynamic_cast<CDocumentManager*>(&m_documents))
        return manager->GetDocuments();
    return {};
}

CKavDoc* CStation::CreateDocument(const CNewDocumentRequest& request)
{
    // Only a manager can take a new document. The close callback asks Windows() when a document
    // closes, so a window host set after its creation is the one used.
    auto* manager = dynamic_cast<CDocumentManager*>(&m_documents);
    if (!manager)
        return nullptr;
    // A document closes as the window host closes documents (with its windows, if any).
    return CDocumentFactory(*manager, [this](IDataViewDocument& document) { Windows().CloseDocument(document); })
        .CreateDocument(request);
}

int CStation::CountOpenDocuments() const { return m_documents.CountOpenDocuments(); }
bool CStation::IsAnyDocumentRunning() const { return m_documents.IsAnyDocumentRunning(); }
bool CStation::AreAllDocumentsIdle() const { return m_documents.AreAllDocumentsIdle(); }
bool CStation::IsAnyDocumentCollecting() const { return m_documents.IsAnyDocumentCollecting(); }

bool CStation::IsAnyDocumentProcessingFrame() const
{
    // Unlike the forwarded questions above, this one walks the documents itself and so answers
    // false for a seam that is not a manager.
    for (const CKavDoc* document : GetOpenDataDocuments())
        if (document && document->State().run.IsProcessingFrame())
            return true;
    return false;
}

CLiveRunCoordinator& CStation::LiveRuns() const
{
    // A live collection may bring its own coordinator, which then wins, so that the queue callers
    // reach is the one that collection works with.
    CLiveRunCoordinator* runs = m_live ? m_live->Runs() : nullptr;
    return runs ? *runs : *m_runs;
}

CFtirQueue& CStation::GetFtirQueue() { return LiveRuns().Queue(); }


std::string CStation::GetReferenceLibraryRoot() const
{
    // Calling an empty std::function would throw, so a station with no source set answers an empty
    // string.
    return m_referenceLibraryRoot ? m_referenceLibraryRoot() : std::string();
}

bool CStation::GetStatusLogOpening(int64_t& openingTime, uint16_t& scanNumber) const
{
    // Needs no null test: the constructor falls back to m_messageLog, which itself copes with
    // having no log.
    return m_statusLog->GetOpening(openingTime, scanNumber);
}

void CStation::RestartStatusLog(uint16_t scanNumber) { m_statusLog->Restart(scanNumber); }

// --- site devices and the remote access definition file ----------------------------------------------

IDcsOutputs* CStation::Dcs() const
{
    // Given outputs win over the site devices; site devices that were given as a part do not
    // answer here, as m_siteDevices is set only by CreateLiveCollection.
    if (m_dcs)
        return m_dcs;
    return m_siteDevices;
}

bool CStation::IsDcsHardwarePresent() const { return Dcs() && Dcs()->IsDcsHardwarePresent(); }

std::vector<std::string> CStation::GetDcsAssignedNames() const
{
    return Dcs() ? Dcs()->GetDcsAssignedNames() : std::vector<std::string>{};
}

std::vector<std::string> CStation::CollectDetectedChemicalNames() const
{
    // The documents calculate the chemicals whether or not the site devices are made.
    const std::vector<CKavDoc*> documents = GetOpenDataDocuments();
    return Dcs() ? Dcs()->CollectDetectedChemicalNames(documents) : CStationSiteDevices::CollectAnalyteNames(documents);
}

void CStation::UpdateDcsOutputs()
{
    if (IDcsOutputs* dcs = Dcs())
        dcs->UpdateDcsOutputs(GetOpenDataDocuments());
}

void CStation::WriteStationDeviceStatuses()
{
    if (m_definitionFile.IsOpen())
        m_definitionFile.WriteHeader();
}

void CStation::WriteDocumentRecord(IDataViewDocument& document)
{
    // State 1 marks a document in use here, against 0 once it is closed; the two -1 values mean no
    // next and no previous record.
    if (m_definitionFile.IsOpen())
        m_definitionFile.WriteRecord(document.GetPathName(), 1, -1, -1);
}

void CStation::RecordDocumentClosed(IDataViewDocument& document)
{
    // A follower's path belongs to the station it follows; a document this station never listed
    // (no frame collected) gets no record.
    int index = 0;
    // The tests run left to right, so the record is looked up only in an open file.
    if (document.IsRemoteViewer() || !m_definitionFile.IsOpen() ||
        !m_definitionFile.FindRecordIndex(document.GetPathName(), index))
        return;
    m_definitionFile.WriteRecord(document.GetPathName(), 0, -1, -1);
}

void CStation::RecordFileChange(IDataViewDocument& document, const std::string& oldPath)
{
    if (document.IsRemoteViewer() || !m_definitionFile.IsOpen())
        return;
    int oldIndex = -1;
    // A failed search may have changed oldIndex, so it is set back to -1, no previous record.
    if (!m_definitionFile.FindRecordIndex(oldPath, oldIndex))
        oldIndex = -1;
    // The new files' record is there before the old one says that they continue it.
    const int newIndex = m_definitionFile.WriteRecord(document.GetPathName(), 2, -1, oldIndex);
    // Links the pair both ways. With the old record at 3 and the new one written at 4, the new
    // record names 3 as its previous and the old one, now state 0, names 4 as its next.
    m_definitionFile.WriteRecord(oldPath, 0, newIndex, -1);
}
