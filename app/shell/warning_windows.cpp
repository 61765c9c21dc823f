// The warning and diagnostic windows over the main window (see warning_windows.h).

#include "app/shell/warning_windows.h"

#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/option_commands.h"
#include "app/shell/remote_viewing.h"
#include "app/station/station.h"

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/document/live/station_interferogram_environment.h"
#include "app/remote/remote_access_definition_file.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/test_runs.h"
#include "app/windows/view_registry.h"
#include "core/interferogram/interferogram_environment.h"
#include "core/util/path_utils.h"
#include "devices/diagnostics/drive_space.h"
#include "devices/diagnostics/peak_amplitude_search.h"
#include "devices/diagnostics/ui/alignment_view.h"
#include "devices/diagnostics/ui/baseline_distortion_view.h"
#include "devices/diagnostics/ui/beam_block_window.h"
#include "devices/diagnostics/ui/drive_full_window.h"
#include "devices/diagnostics/ui/peak_amplitude_search_dialog.h"
#include "devices/diagnostics/ui/peak_amplitude_search_view.h"
#include "setup/sound-configuration/sound_configuration.h"
#include "views/warnings/detected_chemicals_window.h"
#include "views/warnings/saturation_warning_window.h"
#include "views/warnings/warning_documents.h"

namespace {

// What the interferograms reach of the main frame while they collect: its beam-block window
// and the beam-block sound; the rest as the station's environment has it.
class CMainFrameInterferogramEnvironment : public CStationInterferogramEnvironment {
public:
    // Keeps a reference to the frame and asks it for its windows, options and services at each
    // call, so the frame must outlive this object.
    explicit CMainFrameInterferogramEnvironment(CMainFrame& frame) : m_frame(frame) {}
    void ReportBeamBlock(const std::string& path, float amplitude, float threshold) override
    {
        m_frame.WarningWindows().ReportBeamBlock(path, amplitude, threshold);
    }
    void ClearBeamBlock(const std::string& path) override { m_frame.WarningWindows().ClearBeamBlock(path); }
    // The sound is a call of its own: CWarningWindows::ReportBeamBlock passes on the values and
    // updates the record, but does not call this.
    void PlayBeamBlockSound() override { m_frame.Options().GetSoundConfiguration().PlayEvent(CSoundConfiguration::BeamBlockDetected); }
    // The same query that CreateDiagnostics hands to the drive full window, so the interferograms
    // and that window ask one source about disk space.
    DiskSpaceQuery DiskSpace() override { return m_frame.UiServices().DiskSpace(); }

private:
    CMainFrame& m_frame;
};

} // namespace

namespace {
// The find-peak run arms the search of its document (the set-up dialog on the profile's values)
// and starts at the search's first point.
class CDocumentPeakAmplitudeSearchSetup : public IPeakAmplitudeSearchSetup {
public:
    // The dialog callback is kept for the life of this object, since Setup() hands it to the
    // search of whichever document is run.
    explicit CDocumentPeakAmplitudeSearchSetup(CFtirPeakAmplitudeSearchData::Dialog dialog) : m_dialog(std::move(dialog)) {}
    bool Setup(CKavDoc& document, float& startAzimuth, float& startElevation) override
    {
        // A document without a search, or a Setup() that returns false, ends here with false and
        // leaves both start angles untouched. The angles are read only after Setup() succeeds,
        // because the current point belongs to the search just armed.
        CFtirPeakAmplitudeSearchData* search = document.Reads().GetPeakAmplitudeSearch();
        if (!search || !search->Setup(m_dialog)) return false;
        startAzimuth = search->GetCurrentAzimuth();
        startElevation = search->GetCurrentElevation();
        return true;
    }

private:
    CFtirPeakAmplitudeSearchData::Dialog m_dialog;
};
} // namespace

CWarningWindows::CWarningWindows(CMainFrame& frame, CServiceSeams& seams, CStation& station,
                                 CRemoteViewCollection& remoteViews)
    : m_frame(frame), m_seams(seams), m_station(&station), m_remoteViews(remoteViews)
{
}

CWarningWindows::~CWarningWindows() = default;

// Both windows are built on the same m_sources, the member whose sound callback CreateDiagnostics
// fills in and DestroyDiagnostics empties.
void CWarningWindows::CreateWarningWindows()
{
    m_wndSaturationWarning = new CSaturationWarningWindow(m_sources);
    m_wndSaturationWarning->Create(&m_frame);
    m_wndDetectedChemicals = new CDetectedChemicalsWindow(m_sources);
    m_wndDetectedChemicals->Create(&m_frame);
}

// Builds the two diagnostic windows first and then the callbacks that reach them. The callbacks
// capture this, so DestroyDiagnostics has to run while this object, the station and the frame's
// services still exist.
void CWarningWindows::CreateDiagnostics()
{
    m_wndDriveFull = new CDriveFullWindow(m_frame.UiServices().DiskSpace());
    m_wndDriveFull->Create(&m_frame);
    m_wndDriveFull->SetSoundPlayer([this](int event) { m_frame.Options().GetSoundConfiguration().PlayEvent(event); });

    m_wndBeamBlock = new CBeamBlockWindow();
    m_wndBeamBlock->Create(&m_frame);
    m_wndBeamBlock->SetClock([this] { return m_station->GetCurrentTime(); });
    // Turns a node into the computer name to show; a node that is not in the remote view
    // collection gives an empty string.
    m_wndBeamBlock->SetNodeLookup([this](const std::string& node) {
        const CRemoteViewEntry* entry = m_remoteViews.Lookup(node);
        return entry ? entry->computerName : std::string();
    });
    // Finds the title when the window asks for it, so it follows the documents open at that
    // moment. An open document with the same path gives its warning label; otherwise the title is
    // formed from the file name of the resolved path.
    m_wndBeamBlock->SetDocumentTitle([this](const std::string& path) {
        // The cast gives null when there is no document manager of this type, and the title then
        // comes from the path alone.
        if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
            for (CKavDoc* document : manager->GetDocuments())
                if (document && CBeamBlockCollection::MakeKey(document->Reads().GetPathName()) ==
                                    CBeamBlockCollection::MakeKey(path))
                    return WarningDocumentLabel(m_sources, document->Reads()).toStdString();
        // Starts as the path itself, so there is still a name to format if the call leaves it
        // unchanged; its result is not checked.
        std::string resolved = path;
        GetShellResolvedPath(path, resolved);
        return m_station->Windows().FormatViewTitle(GetPathFileName(resolved), std::string());
    });
    // Remote viewing: the station's own records carry its beam blocks, and followed stations'
    // blocks show here with their node.
    m_beamBlockChanged = [this](const std::string& path) {
        if (m_seams.stationDefinitionFile) m_seams.stationDefinitionFile->UpdateRecord(path);
    };
    // Returns false and leaves the block unfilled when the window is absent or has no entry for
    // the path.
    m_frame.RemoteViewing().m_lookupBeamBlock = [this](const std::string& path, CBeamBlockData& block) {
        const CBeamBlockInformation* entry = m_wndBeamBlock ? m_wndBeamBlock->GetCollection().Lookup(path) : nullptr;
        if (!entry) return false;
        block.startTime = entry->GetStartTime();
        block.amplitude = entry->GetAmplitude();
        block.threshold = entry->GetThreshold();
        return true;
    };
    // The two remote callbacks change the window's entries directly and bypass m_beamBlockChanged,
    // so a block of a followed station does not trigger an update of this station's own records.
    m_frame.RemoteViewing().m_setRemoteBeamBlock = [this](const std::string& path, int64_t start, float amplitude, float threshold,
                                  const std::string& node) {
        if (m_wndBeamBlock) m_wndBeamBlock->SetEntry(path, start, amplitude, threshold, node);
    };
    m_frame.RemoteViewing().m_removeRemoteBeamBlock = [this](const std::string& path) {
        if (m_wndBeamBlock) m_wndBeamBlock->ClearEntry(path);
    };
    // Installed after the beam block window and m_beamBlockChanged are set, so the first report
    // through it finds both. The station gets a plain pointer and the object stays owned here.
    m_interferogramEnvironment = std::make_unique<CMainFrameInterferogramEnvironment>(m_frame);
    m_station->SetInterferogramEnvironment(m_interferogramEnvironment.get());

    // The saturation window's sound goes through the sound configuration as well.
    m_sources.playSoundEvent = [this](int event, const std::string&) { m_frame.Options().GetSoundConfiguration().PlayEvent(event); };

    RegisterDiagnosticViews();
    m_frame.UiServices().InstallPeakAmplitudeSearch(
        std::make_unique<CDocumentPeakAmplitudeSearchSetup>(PeakAmplitudeSearchDialog(&m_frame)));
}

// Undoes the links made by CreateDiagnostics, not the windows themselves. Each callback is emptied
// because it captures this and would otherwise be callable after this object is gone.
void CWarningWindows::DestroyDiagnostics()
{
    // The station is detached before the object is destroyed; in the reverse order it would hold a
    // dangling pointer in between.
    m_station->SetInterferogramEnvironment(nullptr);
    m_interferogramEnvironment.reset();
    m_frame.UiServices().RemovePeakAmplitudeSearch();
    m_beamBlockChanged = nullptr;
    m_frame.RemoteViewing().m_lookupBeamBlock = nullptr;
    m_frame.RemoteViewing().m_setRemoteBeamBlock = nullptr;
    m_frame.RemoteViewing().m_removeRemoteBeamBlock = nullptr;
    m_sources.playSoundEvent = nullptr;
}

// Enters the view classes in the registry under their class names. The strings are the lookup
// keys, so a changed name is no longer found under the old one. Every factory call makes a new
// view and passes its ownership to the caller.
void RegisterDiagnosticViews()
{
    RegisterPeakAmplitudeSearchBars();
    CViewRegistry& registry = CViewRegistry::Instance();
    registry.Add("CFtirPeakAmplitudeSearchView", [] { return std::make_unique<CFtirPeakAmplitudeSearchView>(); });
    registry.Add("CAlignmentView", [] { return std::make_unique<CAlignmentView>(); });
    registry.Add("CBaselineDistortionView", [] { return std::make_unique<CBaselineDistortionView>(); });
}

// --- beam block ------------------------------------------------------------------------------------

void CWarningWindows::ReportBeamBlock(const std::string& documentPath, float amplitude, float threshold)
{
    // The empty last argument is the node: a block reported here is this station's own, while
    // m_setRemoteBeamBlock passes the node of a followed station.
    if (m_wndBeamBlock) m_wndBeamBlock->ReportBeamBlock(documentPath, amplitude, threshold, std::string());
    if (m_beamBlockChanged) m_beamBlockChanged(documentPath);
}

void CWarningWindows::ClearBeamBlock(const std::string& documentPath)
{
    // The record is updated only if ClearEntry() returns true, so clearing a path with nothing to
    // remove costs no update. ReportBeamBlock, by contrast, updates it on every report.
    if (m_wndBeamBlock && m_wndBeamBlock->ClearEntry(documentPath) && m_beamBlockChanged)
        m_beamBlockChanged(documentPath);
}
