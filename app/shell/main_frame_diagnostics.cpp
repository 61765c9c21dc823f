// The main frame's diagnostic windows: the disk-full window the documents' disk checks feed,
// the beam-block window the interferograms' scan acceptance feeds (as the beam-block half of
// the interferogram environment), the station's alert sounds through the sound
// configuration, the diagnostic views by class name and the dialogs of the search and the
// calibration gas.

#include "app/shell/main_frame.h"
#include "app/station/station.h"

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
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
#include "views/warnings/warning_documents.h"

namespace {

// What the interferograms reach of the main frame while they collect: its beam-block window
// and the beam-block sound; the rest as the default environment has it.
class CMainFrameInterferogramEnvironment : public CDefaultInterferogramEnvironment {
public:
    explicit CMainFrameInterferogramEnvironment(CMainFrame& frame) : m_frame(frame) {}
    void ReportBeamBlock(const std::string& path, float amplitude, float threshold) override
    {
        m_frame.ReportBeamBlock(path, amplitude, threshold);
    }
    void ClearBeamBlock(const std::string& path) override { m_frame.ClearBeamBlock(path); }
    void PlayBeamBlockSound() override { m_frame.GetSoundConfiguration().PlayEvent(CSoundConfiguration::BeamBlockDetected); }

private:
    CMainFrame& m_frame;
};

} // namespace

namespace {
// The find-peak run arms the search of its document (the set-up dialog on the profile's values)
// and starts at the search's first point.
class CDocumentPeakAmplitudeSearchSetup : public IPeakAmplitudeSearchSetup {
public:
    bool Setup(CKavDoc& document, float& startAzimuth, float& startElevation) override
    {
        CFtirPeakAmplitudeSearchData* search = document.GetPeakAmplitudeSearch();
        if (!search || !search->Setup()) return false;
        startAzimuth = search->GetCurrentAzimuth();
        startElevation = search->GetCurrentElevation();
        return true;
    }
};
} // namespace

void CMainFrame::CreateDiagnostics()
{
    m_wndDriveFull = new CDriveFullWindow();
    m_wndDriveFull->Create(this);
    m_wndDriveFull->SetSoundPlayer([this](int event) { m_soundConfiguration->PlayEvent(event); });

    m_wndBeamBlock = new CBeamBlockWindow();
    m_wndBeamBlock->Create(this);
    m_wndBeamBlock->SetClock([this] { return m_station->GetCurrentTime(); });
    m_wndBeamBlock->SetNodeLookup([this](const std::string& node) {
        const CRemoteViewEntry* entry = m_remoteViews.Lookup(node);
        return entry ? entry->computerName : std::string();
    });
    m_wndBeamBlock->SetDocumentTitle([this](const std::string& path) {
        if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
            for (CKavDoc* document : manager->GetDocuments())
                if (document && CBeamBlockCollection::MakeKey(document->GetPathName()) == CBeamBlockCollection::MakeKey(path))
                    return WarningDocumentLabel(*document).toStdString();
        std::string resolved = path;
        GetShellResolvedPath(path, resolved);
        return m_station->FormatViewTitle(GetPathFileName(resolved), std::string());
    });
    // Remote viewing: the station's own records carry its beam blocks, and followed stations'
    // blocks show here with their node.
    m_beamBlockChanged = [this](const std::string& path) {
        if (m_seams.stationDefinitionFile) m_seams.stationDefinitionFile->UpdateRecord(path);
    };
    m_lookupBeamBlock = [this](const std::string& path, CBeamBlockData& block) {
        const CBeamBlockInformation* entry = m_wndBeamBlock ? m_wndBeamBlock->GetCollection().Lookup(path) : nullptr;
        if (!entry) return false;
        block.startTime = entry->GetStartTime();
        block.amplitude = entry->GetAmplitude();
        block.threshold = entry->GetThreshold();
        return true;
    };
    m_setRemoteBeamBlock = [this](const std::string& path, int64_t start, float amplitude, float threshold,
                                  const std::string& node) {
        if (m_wndBeamBlock) m_wndBeamBlock->SetEntry(path, start, amplitude, threshold, node);
    };
    m_removeRemoteBeamBlock = [this](const std::string& path) {
        if (m_wndBeamBlock) m_wndBeamBlock->ClearEntry(path);
    };
    m_interferogramEnvironment = std::make_unique<CMainFrameInterferogramEnvironment>(*this);
    InstallInterferogramEnvironment(m_interferogramEnvironment.get());

    // The saturation window's sound goes through the sound configuration as well.
    CWarningSources sources = GetWarningSources();
    sources.playSoundEvent = [this](int event, const std::string&) { m_soundConfiguration->PlayEvent(event); };
    SetWarningSources(std::move(sources));

    RegisterDiagnosticViews();
    InstallPeakAmplitudeSearchDialog(this);
    InstallPeakAmplitudeSearchSetup(std::make_unique<CDocumentPeakAmplitudeSearchSetup>());
}

void CMainFrame::DestroyDiagnostics()
{
    if (&InterferogramEnvironment() == m_interferogramEnvironment.get()) InstallInterferogramEnvironment(nullptr);
    m_interferogramEnvironment.reset();
    CFtirPeakAmplitudeSearchData::SetDialog(nullptr);
    InstallPeakAmplitudeSearchSetup(nullptr);
    m_beamBlockChanged = nullptr;
    m_lookupBeamBlock = nullptr;
    m_setRemoteBeamBlock = nullptr;
    m_removeRemoteBeamBlock = nullptr;
    CWarningSources sources = GetWarningSources();
    sources.playSoundEvent = nullptr;
    SetWarningSources(std::move(sources));
}

void RegisterDiagnosticViews()
{
    RegisterPeakAmplitudeSearchBars();
    CViewRegistry& registry = CViewRegistry::Instance();
    registry.Add("CFtirPeakAmplitudeSearchView", [] { return std::make_unique<CFtirPeakAmplitudeSearchView>(); });
    registry.Add("CAlignmentView", [] { return std::make_unique<CAlignmentView>(); });
    registry.Add("CBaselineDistortionView", [] { return std::make_unique<CBaselineDistortionView>(); });
}

// --- beam block ------------------------------------------------------------------------------------

void CMainFrame::ReportBeamBlock(const std::string& documentPath, float amplitude, float threshold)
{
    if (m_wndBeamBlock) m_wndBeamBlock->ReportBeamBlock(documentPath, amplitude, threshold, std::string());
    if (m_beamBlockChanged) m_beamBlockChanged(documentPath);
}

void CMainFrame::ClearBeamBlock(const std::string& documentPath)
{
    if (m_wndBeamBlock && m_wndBeamBlock->ClearEntry(documentPath) && m_beamBlockChanged)
        m_beamBlockChanged(documentPath);
}
