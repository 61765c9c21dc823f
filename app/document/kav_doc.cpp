#include "app/document/kav_doc.h"

#include "devices/diagnostics/cal_gas.h"
#include "app/document/document_host.h"
#include "app/document/document_texts.h"
#include "analysis/alarms/mol_track.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "core/interferogram/interferogram.h"
#include "devices/diagnostics/peak_amplitude_search.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "reports/averaging/mol_avg_ptr_class.h"
#include "reports/summaries/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"

#include <cmath>
#include <new>

// --- free functions ------------------------------------------------------------------------------

int SourceKindOfDataKind(int dataKind)
{
    switch (dataKind) {
    case kKindInterferogram: return kCollectionDocument;
    case kKindAbsorbance: return kAbsorbanceSourceDocument;
    case kKindTransmittance: return kTransmittanceSourceDocument;
    case kKindSingleBeam: return kSingleBeamSourceDocument;
    default: return kOtherSpectrumDocument;
    }
}

int SourceKindOfSpcYType(int yType)
{
    switch (yType) {
    case 1: return kCollectionDocument;
    case 2: return kAbsorbanceSourceDocument;
    case 128: return kTransmittanceSourceDocument;
    case 130: return kSingleBeamSourceDocument;
    default: return kOtherSpectrumDocument;
    }
}

int ResolutionClass(double resolution)
{
    return static_cast<int>(std::floor(std::log(resolution) / std::log(2.0) + 0.5));
}

bool IsStatusLogRolloverDue(uint32_t elapsed, uint32_t interval)
{
    const float factor = 0.9f;
    const auto limit = static_cast<uint32_t>(static_cast<double>(interval) * static_cast<double>(factor));
    return elapsed > limit;
}

// --- construction --------------------------------------------------------------------------------

CKavDoc::CKavDoc(IDocumentHost& host)
    : m_host(host),
      m_histories(host, HistoriesRecords()),
      m_writer(host, m_processing, m_spectra, WriterLink()),
      m_frames(host,
               {m_run, m_profile, m_spectra, m_processing, m_histories, m_writer, m_DataToSave, m_Scheduler,
                m_strPathName},
               [this] { UpdateAllViews(nullptr, EUpdateHint::kFrameProcessed); })
{
    m_Scheduler.SetClock([this] { return m_host.GetCurrentTime(); });
}

CResultsHistories::CResultsRecords CKavDoc::HistoriesRecords()
{
    CResultsHistories::CResultsRecords records;
    records.isResultsPlayback = [this] { return IsResultsPlayback(); };
    records.isProcessingDocument = [this] { return m_profile.kind == kProcessingDocument; };
    records.file = [this]() -> CKavFile& { return *m_processing.resultsFile; };
    records.header = [this]() -> CResultHdr& { return *m_processing.resultHdr; };
    records.record = [this] { return m_processing.results.get(); };
    records.readRecord = [this](int frame) { return m_processing.ReadResultsRecord(frame); };
    records.reReadCurrentFrame = [this] { return ReReadCurrentFrame(); };
    records.currentFrame = [this] { return m_run.currentFrame; };
    records.processingDepth = [this]() -> int& { return m_run.frameProcessingDepth; };
    records.historyChanged = [this] { UpdateAllViews(nullptr, EUpdateHint::kHistory); };
    records.memoryError = [this](int line) { ShowMemoryError(line); };
    return records;
}

CFrameWriter::CRunLink CKavDoc::WriterLink()
{
    CFrameWriter::CRunLink link;
    link.currentFrame = [this] { return m_run.currentFrame; };
    link.isLive = [this] { return IsCollectingFromFtir(); };
    link.stop = [this](const std::string& reason) { StopProcessing(reason, true); };
    link.modified = [this] { SetModifiedFlag(); };
    return link;
}

CKavDoc::~CKavDoc()
{
    if (m_run.eventTarget)
        m_run.eventTarget->SetSink(nullptr);
    m_writer.FlushPendingOutputFiles();
    LiveCollection().ReleaseFtir(*this);
    LiveCollection().ForgetDocument(*this);
    m_host.ClearDriveFullWindow();
}

void CKavDoc::SetEventTarget(IDocumentEventTarget* target)
{
    if (m_run.eventTarget && m_run.eventTarget != target)
        m_run.eventTarget->SetSink(nullptr);
    m_run.eventTarget = target;
    if (m_run.eventTarget)
        m_run.eventTarget->SetSink(this);
}

bool CKavDoc::OnNewDocument()
{
    m_profile.openedFromFile = false;
    m_run.playbackMode = false;
    m_profile.showBackgroundWindows = false;
    m_run.runMode = kRunStopped;
    m_run.runStarted = false;
    return true;
}

void CKavDoc::SetDocumentType(int creationKind)
{
    switch (creationKind) {
    case 0: m_profile.kind = kBackgroundDocument; break;
    case 1: m_profile.kind = kCollectionDocument; break;
    case 2: m_profile.kind = kProcessingDocument; break;
    case 3:
        m_profile.kind = kProcessingDocument;
        m_profile.fromFile = true;
        break;
    default: break;
    }
}

bool CKavDoc::SetRemoteViewer(bool remote, const std::string& definitionPath)
{
    if (remote && definitionPath.empty())
        return false;
    m_profile.remoteViewer = remote;
    m_profile.remoteAccessDefinitionPath = definitionPath;
    return true;
}

void CKavDoc::ShowMemoryError(int line)
{
    ShowErrorTextWithLocation("Insufficient memory to run application.", GetMemoryErrorSource(), line);
}

// --- views ---------------------------------------------------------------------------------------

int CKavDoc::GetViewCount() const
{
    int views = m_run.eventTarget ? 1 : 0;
    for (IDocumentObserver* observer : GetObservers())
        if (!observer->GetViewName().empty())
            ++views;
    return views;
}

void CKavDoc::OnFrameClosed(const std::string& viewName)
{
    if (GetViewCount() > 1)
        return; // the main frame renumbers the remaining frames of that name
    // Only the hidden event view is left: the document closes with it.
    (void)viewName;
    StopProcessing("Stop since closing a frame window", true);
    m_host.CloseDocument(*this);
}

std::optional<CPrintedFile> CKavDoc::GetSourceFile() const
{
    if (!m_spectra.processingSource)
        return std::nullopt;
    return CPrintedFile{m_spectra.processingSource->GetSourceParameters().GetFilePath(), {}};
}

std::optional<CPrintedFile> CKavDoc::GetBackgroundFile() const
{
    if (!m_spectra.background)
        return std::nullopt;
    return CPrintedFile{m_spectra.background->GetSourceParameters().GetFilePath(), {}};
}

// --- what the views read -------------------------------------------------------------------------

const CChemicalDefinitions* CKavDoc::GetChemicalDefinitions() const
{
    return m_processing.resultHdr ? ::GetChemicalDefinitions(*m_processing.resultHdr) : nullptr;
}

const CClsAlgorithmParameters* CKavDoc::GetClsAlgorithmParameters() const
{
    const CClsResultsFileHeader* cls = m_processing.resultHdr ? GetClsResultsFileHeader(*m_processing.resultHdr) : nullptr;
    return cls ? &cls->GetParameters() : nullptr;
}

const CProcessingSourceParameters* CKavDoc::GetProcessingSourceParameters() const
{
    return m_spectra.processingSource ? &m_spectra.processingSource->GetSourceParameters() : nullptr;
}

const CAdaptiveBackgroundFilteringAlgorithmParameters* CKavDoc::GetAdaptiveBackgroundFilteringParameters() const
{
    if (!m_processing.resultHdr || !m_processing.resultHdr->IsSubHeaderFlagged(EResultsSubHeader::AdaptiveBackgroundFiltering))
        return nullptr;
    const auto* sub = m_processing.resultHdr->GetSubHeaderAs<CAdaptiveBackgroundFilteringResultsFileHeader>(
        EResultsSubHeader::AdaptiveBackgroundFiltering);
    return sub ? &sub->parameters : nullptr;
}

const CSpectralLibrarySearchAlgorithmParameters* CKavDoc::GetSpectralLibrarySearchParameters() const
{
    if (!m_processing.resultHdr || !m_processing.resultHdr->IsSubHeaderFlagged(EResultsSubHeader::SpectralLibrarySearch))
        return nullptr;
    const auto* sub = m_processing.resultHdr->GetSubHeaderAs<CSpectralLibrarySearchResultsFileHeader>(
        EResultsSubHeader::SpectralLibrarySearch);
    return sub ? &sub->parameters : nullptr;
}

int CKavDoc::GetFrameCount() const
{
    return m_spectra.processingSource ? m_spectra.processingSource->GetSourceParameters().GetStopScan() : 0;
}

std::string CKavDoc::GetResultsFileName() const
{
    if (m_profile.kind == kProcessingDocument)
        return m_strPathName;
    ShowMessage(LoadStringResource(kTextTypeNotRecognized));
    return {};
}

std::string CKavDoc::GetSpectrumFilePath() const
{
    switch (m_profile.kind) {
    case kBackgroundDocument:
    case kCollectionDocument: return m_strPathName;
    case kProcessingDocument: return m_profile.sourceDataPath;
    default: ShowMessage(LoadStringResource(kTextTypeNotRecognized)); return {};
    }
}


