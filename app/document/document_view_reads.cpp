// What the views read of a data document that takes more than a field of its state, and what
// they ask of the document itself.

#include "app/document/document_view_reads.h"

#include "app/document/results_frame_weather.h"

#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "app/document/document_texts.h"
#include "core/results/result_hdr.h"
#include "core/spectra/spectrum.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "reports/lookups/results_lookups.h"
#include "processing/cls/cls_results_records.h"

// The path comes from the acquisition parameters of the loaded spectrum, not from the profile's
// sourceDataPath, so without a loaded source there is no answer even if the profile has a path.
std::optional<CPrintedFile> CDocumentViewReads::GetSourceFile() const
{
    if (!m_state.spectra.processingSource)
        return std::nullopt;
    return CPrintedFile{m_state.spectra.processingSource->GetSourceParameters().Acquisition().GetFilePath(), {}};
}

std::optional<CPrintedFile> CDocumentViewReads::GetBackgroundFile() const
{
    if (!m_state.spectra.background)
        return std::nullopt;
    return CPrintedFile{m_state.spectra.background->GetSourceParameters().Acquisition().GetFilePath(), {}};
}

const CChemicalDefinitions* CDocumentViewReads::GetChemicalDefinitions() const
{
    // The leading :: selects the free function that reads a results header; the plain name would
    // find this member, which takes no argument.
    return m_state.processing.resultHdr ? ::GetChemicalDefinitions(*m_state.processing.resultHdr) : nullptr;
}

// Null has two causes: no results header yet, or a header without a CLS part. GetClsRegionRanges
// and GetClsChemicalNames build on this and turn null into nullopt and an empty list. The caller
// does not own the pointer and should fetch it again rather than keep it across a change of
// results header.
const CClsAlgorithmParameters* CDocumentViewReads::GetClsAlgorithmParameters() const
{
    const CClsResultsFileHeader* cls =
        m_state.processing.resultHdr ? GetClsResultsFileHeader(*m_state.processing.resultHdr) : nullptr;
    return cls ? &cls->GetParameters() : nullptr;
}

// Nullopt means that there are no CLS parameters, which a caller can tell from parameters without
// ranges. The names below make no such difference: both cases give an empty list.
std::optional<std::vector<CFrequencyRange>> CDocumentViewReads::GetClsRegionRanges() const
{
    const CClsAlgorithmParameters* cls = GetClsAlgorithmParameters();
    return cls ? std::optional(cls->GetRegionRanges()) : std::nullopt;
}

std::vector<std::string> CDocumentViewReads::GetClsChemicalNames() const
{
    const CClsAlgorithmParameters* cls = GetClsAlgorithmParameters();
    return cls ? cls->GetNames() : std::vector<std::string>{};
}

IDataViewDocument::CChemicalAlarmLevels CDocumentViewReads::GetChemicalAlarmLevels(const std::string& name) const
{
    const CChemicalDefinition* definition = LookupChemicalDefinition(name, GetResultHdr());
    if (!definition) return {};
    // The braces fill CChemicalAlarmLevels by position, warning level before trigger level, so the
    // order of its fields matters here.
    return {definition->warningLevel, definition->triggerLevel};
}

// 0.0 stands for "no current results", so a caller that divides by the mass has to test for it
// first.
double CDocumentViewReads::GetResultsMolecularMass(const std::string& name) const
{
    const CResults* results = GetResults();
    return results ? GetChemicalMolecularMass(name, results->GetHeader()) : 0.0;
}

// False also covers the case without results, so it does not by itself say that a frame of good
// confidence exists.
bool CDocumentViewReads::IsResultsFrameOfLowConfidence() const
{
    const CResults* results = GetResults();
    return results && IsLowConfidenceFrame(*results);
}

const CProcessingSourceParameters* CDocumentViewReads::GetProcessingSourceParameters() const
{
    return m_state.spectra.processingSource ? &m_state.spectra.processingSource->GetSourceParameters() : nullptr;
}

const CAdaptiveBackgroundFilteringAlgorithmParameters* CDocumentViewReads::GetAdaptiveBackgroundFilteringParameters() const
{
    // The header's flag decides whether the block counts as present, and the sub-header is fetched
    // only after that. The enumerator and the class given to GetSubHeaderAs are a pair and must be
    // changed together. A flag with no sub-header behind it still ends in null through the last
    // test.
    if (!m_state.processing.resultHdr ||
        !m_state.processing.resultHdr->IsSubHeaderFlagged(EResultsSubHeader::AdaptiveBackgroundFiltering))
        return nullptr;
    const auto* sub = m_state.processing.resultHdr->GetSubHeaderAs<CAdaptiveBackgroundFilteringResultsFileHeader>(
        EResultsSubHeader::AdaptiveBackgroundFiltering);
    return sub ? &sub->parameters : nullptr;
}

const CSpectralLibrarySearchAlgorithmParameters* CDocumentViewReads::GetSpectralLibrarySearchParameters() const
{
    if (!m_state.processing.resultHdr ||
        !m_state.processing.resultHdr->IsSubHeaderFlagged(EResultsSubHeader::SpectralLibrarySearch))
        return nullptr;
    const auto* sub = m_state.processing.resultHdr->GetSubHeaderAs<CSpectralLibrarySearchResultsFileHeader>(
        EResultsSubHeader::SpectralLibrarySearch);
    return sub ? &sub->parameters : nullptr;
}

// The count is the stop scan recorded in the source's acquisition parameters, the same field
// CFrameProcessor raises when it saves a spectrum frame. It is not the number of result records.
int CDocumentViewReads::GetFrameCount() const
{
    return m_state.spectra.processingSource ? m_state.spectra.processingSource->GetSourceParameters().Acquisition().GetStopScan() : 0;
}

// Only a processing document has its results file at its own path. For another kind this read
// shows a message to the user, so code that may meet other kinds should check the kind before
// calling.
std::string CDocumentViewReads::GetResultsFileName() const
{
    if (m_state.profile.kind == kProcessingDocument)
        return m_state.pathName;
    ShowMessage(LoadStringResource(kTextTypeNotRecognized));
    return {};
}

bool CDocumentViewReads::ReadResultsFrameWeather(int frame, CSpectrum& weather, CUserReport& report) const
{
    return ::ReadResultsFrameWeather(GetResultsFileName(), frame, weather, report);
}

// A background or collection document is itself the spectrum file. A processing document's own
// path is the results file, so its spectra are found through the source data path.
std::string CDocumentViewReads::GetSpectrumFilePath() const
{
    switch (m_state.profile.kind) {
    case kBackgroundDocument:
    case kCollectionDocument: return m_state.pathName;
    case kProcessingDocument: return m_state.profile.sourceDataPath;
    default: ShowMessage(LoadStringResource(kTextTypeNotRecognized)); return {};
    }
}

// --- the document behind the views ---------------------------------------------------------------

int CDocumentViewReads::GetViewCount() const
{
    // The event view is counted through the run's event target, apart from the observers, and
    // observers without a view name are left out. An event target and three observers, one of them
    // nameless, give 1 + 2 = 3.
    int views = m_state.run.EventTarget() ? 1 : 0;
    for (IDocumentObserver* observer : GetObservers())
        if (!observer->GetViewName().empty())
            ++views;
    return views;
}

// This and the five calls after it go straight to the command target; nothing is decided or
// remembered here, so the answers follow the document's state at the moment of the call.
bool CDocumentViewReads::MayCloseFrame() { return m_commands.MayCloseFrame(); }

void CDocumentViewReads::OnFrameClosed(const std::string& viewName) { m_commands.OnFrameClosed(viewName); }

bool CDocumentViewReads::HandlesCommand(int id) const { return m_commands.HandlesCommand(id); }

bool CDocumentViewReads::IsCommandEnabled(int id) const { return m_commands.IsCommandEnabled(id); }

bool CDocumentViewReads::IsCommandChecked(int id) const { return m_commands.IsCommandChecked(id); }

bool CDocumentViewReads::OnCommand(int id) { return m_commands.OnCommand(id); }

CKavDoc* DataDocumentOf(const IViewDocument* document)
{
    // dynamic_cast gives null for a null pointer as well as for a document of another class, so
    // callers need one test for both. The document comes back non-const because the reader holds
    // it by reference, and the reader's constness does not extend to it.
    const auto* reads = dynamic_cast<const CDocumentViewReads*>(document);
    return reads ? &reads->Document() : nullptr;
}
