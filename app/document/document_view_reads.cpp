// What the views read of a data document that takes more than a field of its parts.

#include "app/document/document_view_reads.h"

#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "app/document/document_texts.h"
#include "core/results/result_hdr.h"
#include "core/spectra/spectrum.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_results_records.h"

std::optional<CPrintedFile> CDocumentViewReads::GetSourceFile() const
{
    if (!m_spectra.processingSource)
        return std::nullopt;
    return CPrintedFile{m_spectra.processingSource->GetSourceParameters().GetFilePath(), {}};
}

std::optional<CPrintedFile> CDocumentViewReads::GetBackgroundFile() const
{
    if (!m_spectra.background)
        return std::nullopt;
    return CPrintedFile{m_spectra.background->GetSourceParameters().GetFilePath(), {}};
}

const CChemicalDefinitions* CDocumentViewReads::GetChemicalDefinitions() const
{
    return m_processing.resultHdr ? ::GetChemicalDefinitions(*m_processing.resultHdr) : nullptr;
}

const CClsAlgorithmParameters* CDocumentViewReads::GetClsAlgorithmParameters() const
{
    const CClsResultsFileHeader* cls = m_processing.resultHdr ? GetClsResultsFileHeader(*m_processing.resultHdr) : nullptr;
    return cls ? &cls->GetParameters() : nullptr;
}

const CProcessingSourceParameters* CDocumentViewReads::GetProcessingSourceParameters() const
{
    return m_spectra.processingSource ? &m_spectra.processingSource->GetSourceParameters() : nullptr;
}

const CAdaptiveBackgroundFilteringAlgorithmParameters* CDocumentViewReads::GetAdaptiveBackgroundFilteringParameters() const
{
    if (!m_processing.resultHdr || !m_processing.resultHdr->IsSubHeaderFlagged(EResultsSubHeader::AdaptiveBackgroundFiltering))
        return nullptr;
    const auto* sub = m_processing.resultHdr->GetSubHeaderAs<CAdaptiveBackgroundFilteringResultsFileHeader>(
        EResultsSubHeader::AdaptiveBackgroundFiltering);
    return sub ? &sub->parameters : nullptr;
}

const CSpectralLibrarySearchAlgorithmParameters* CDocumentViewReads::GetSpectralLibrarySearchParameters() const
{
    if (!m_processing.resultHdr || !m_processing.resultHdr->IsSubHeaderFlagged(EResultsSubHeader::SpectralLibrarySearch))
        return nullptr;
    const auto* sub = m_processing.resultHdr->GetSubHeaderAs<CSpectralLibrarySearchResultsFileHeader>(
        EResultsSubHeader::SpectralLibrarySearch);
    return sub ? &sub->parameters : nullptr;
}

int CDocumentViewReads::GetFrameCount() const
{
    return m_spectra.processingSource ? m_spectra.processingSource->GetSourceParameters().GetStopScan() : 0;
}

std::string CDocumentViewReads::GetResultsFileName() const
{
    if (m_profile.kind == kProcessingDocument)
        return m_strPathName;
    ShowMessage(LoadStringResource(kTextTypeNotRecognized));
    return {};
}

std::string CDocumentViewReads::GetSpectrumFilePath() const
{
    switch (m_profile.kind) {
    case kBackgroundDocument:
    case kCollectionDocument: return m_strPathName;
    case kProcessingDocument: return m_profile.sourceDataPath;
    default: ShowMessage(LoadStringResource(kTextTypeNotRecognized)); return {};
    }
}
