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
      m_pResultsFile(std::make_unique<CKavFile>()),
      m_pResultHdr(std::make_unique<CResultHdr>()),
      m_pAlgorithmsExecution(std::make_unique<CAlgorithmsExecution>()),
      m_pAveraging(std::make_unique<CMolAvgPtrClass>()),
      m_pCalGas(std::make_unique<CCalGas>()),
      m_pPeakAmplitudeSearch(std::make_unique<CFtirPeakAmplitudeSearchData>()),
      m_pSummaryA(std::make_unique<CConcentrationResultsSummary>()),
      m_pSummaryB(std::make_unique<CConcentrationResultsSummary>())
{
    m_Scheduler.SetClock([this] { return m_host.GetCurrentTime(); });
}

CKavDoc::~CKavDoc()
{
    if (m_pTimerView)
        m_pTimerView->SetSink(nullptr);
    FlushPendingOutputFiles();
    LiveCollection().ReleaseFtir(*this);
    LiveCollection().ForgetDocument(*this);
    m_host.ClearDriveFullWindow();
    if (m_ResultsTextFile && m_ResultsTextFile->IsOpen())
        m_ResultsTextFile->Abort();
}

void CKavDoc::SetEventTarget(IDocumentEventTarget* target)
{
    if (m_pTimerView && m_pTimerView != target)
        m_pTimerView->SetSink(nullptr);
    m_pTimerView = target;
    if (m_pTimerView)
        m_pTimerView->SetSink(this);
}

bool CKavDoc::OnNewDocument()
{
    m_bOpenedFromFile = false;
    m_bPlaybackMode = false;
    m_bShowBackgroundWindows = false;
    m_nRunMode = kRunStopped;
    m_bRunStarted = false;
    return true;
}

void CKavDoc::SetDocumentType(int creationKind)
{
    switch (creationKind) {
    case 0: m_nDocumentType = kBackgroundDocument; break;
    case 1: m_nDocumentType = kCollectionDocument; break;
    case 2: m_nDocumentType = kProcessingDocument; break;
    case 3:
        m_nDocumentType = kProcessingDocument;
        m_bFromFile = true;
        break;
    default: break;
    }
}

bool CKavDoc::SetRemoteViewer(bool remote, const std::string& definitionPath)
{
    if (remote && definitionPath.empty())
        return false;
    m_bRemoteViewer = remote;
    m_strRemoteAccessDefinitionPath = definitionPath;
    return true;
}

void CKavDoc::SetConvertEveryFrames(bool on, int frames)
{
    m_bConvertResultsToText = on;
    m_nConvertEveryFrames = frames;
}

void CKavDoc::ShowMemoryError(int line)
{
    ShowErrorTextWithLocation("Insufficient memory to run application.", GetMemoryErrorSource(), line);
}

// --- views ---------------------------------------------------------------------------------------

int CKavDoc::GetViewCount() const
{
    int views = m_pTimerView ? 1 : 0;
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
    if (!m_pProcessingSource)
        return std::nullopt;
    return CPrintedFile{m_pProcessingSource->GetSourceParameters().GetFilePath(), {}};
}

std::optional<CPrintedFile> CKavDoc::GetBackgroundFile() const
{
    if (!m_pBackground)
        return std::nullopt;
    return CPrintedFile{m_pBackground->GetSourceParameters().GetFilePath(), {}};
}

// --- what the views read -------------------------------------------------------------------------

const CChemicalDefinitions* CKavDoc::GetChemicalDefinitions() const
{
    return m_pResultHdr ? ::GetChemicalDefinitions(*m_pResultHdr) : nullptr;
}

const CClsAlgorithmParameters* CKavDoc::GetClsAlgorithmParameters() const
{
    const CClsResultsFileHeader* cls = m_pResultHdr ? GetClsResultsFileHeader(*m_pResultHdr) : nullptr;
    return cls ? &cls->GetParameters() : nullptr;
}

const CProcessingSourceParameters* CKavDoc::GetProcessingSourceParameters() const
{
    return m_pProcessingSource ? &m_pProcessingSource->GetSourceParameters() : nullptr;
}

const CAdaptiveBackgroundFilteringAlgorithmParameters* CKavDoc::GetAdaptiveBackgroundFilteringParameters() const
{
    if (!m_pResultHdr || !m_pResultHdr->IsSubHeaderFlagged(EResultsSubHeader::AdaptiveBackgroundFiltering))
        return nullptr;
    const auto* sub = m_pResultHdr->GetSubHeaderAs<CAdaptiveBackgroundFilteringResultsFileHeader>(
        EResultsSubHeader::AdaptiveBackgroundFiltering);
    return sub ? &sub->parameters : nullptr;
}

const CSpectralLibrarySearchAlgorithmParameters* CKavDoc::GetSpectralLibrarySearchParameters() const
{
    if (!m_pResultHdr || !m_pResultHdr->IsSubHeaderFlagged(EResultsSubHeader::SpectralLibrarySearch))
        return nullptr;
    const auto* sub = m_pResultHdr->GetSubHeaderAs<CSpectralLibrarySearchResultsFileHeader>(
        EResultsSubHeader::SpectralLibrarySearch);
    return sub ? &sub->parameters : nullptr;
}

int CKavDoc::GetFrameCount() const
{
    return m_pProcessingSource ? m_pProcessingSource->GetSourceParameters().GetStopScan() : 0;
}

CSpectrum* CKavDoc::GetKindSpectrum(int kind) const
{
    switch (kind) {
    case kSaveInterferogram: return m_pSignalInterferogram.get();
    case kSaveBackgroundSingleBeam: return m_pBackgroundSingleBeam.get();
    case kSaveSignalSingleBeam: return m_pSignalSingleBeam.get();
    case kSaveAbsorbance: return m_pAbsorbance.get();
    case kSaveTransmittance: return m_pTransmittance.get();
    default: return nullptr;
    }
}

CSpectrum* CKavDoc::GetSpectrumToSave(int kind) const
{
    return kind == kSaveAbsorbance ? m_pAbsorbanceBeforeModifying.get() : GetKindSpectrum(kind);
}

bool CKavDoc::GetSpectrumSlot(const CSpectrum* spectrum, int* slot) const
{
    if (!spectrum)
        return false;
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
        if (GetKindSpectrum(kind) == spectrum) {
            if (slot)
                *slot = kind;
            return true;
        }
    }
    return false;
}

std::string CKavDoc::GetResultsFileName() const
{
    if (m_nDocumentType == kProcessingDocument)
        return m_strPathName;
    ShowMessage(LoadStringResource(kTextTypeNotRecognized));
    return {};
}

std::string CKavDoc::GetSpectrumFilePath() const
{
    switch (m_nDocumentType) {
    case kBackgroundDocument:
    case kCollectionDocument: return m_strPathName;
    case kProcessingDocument: return m_strSourceDataPath;
    default: ShowMessage(LoadStringResource(kTextTypeNotRecognized)); return {};
    }
}

CConcentrationResultsSummary* CKavDoc::GetSummary(int which) const
{
    return which == 0 ? m_pSummaryA.get() : which == 1 ? m_pSummaryB.get() : nullptr;
}

std::vector<std::string>& CKavDoc::GetDisplayedChemicals(EDisplayedChemicals list)
{
    const int index = list >= 0 && list < kDisplayedChemicalLists ? list : 0;
    return m_displayedChemicals[static_cast<size_t>(index)];
}
