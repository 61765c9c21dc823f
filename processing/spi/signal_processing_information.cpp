#include "processing/spi/signal_processing_information.h"

#include "analysis/emission/emission_rate_algorithm.h"
#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/pnn/neural_network_algorithm.h"
#include "core/spectra/spectrum.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/framework/unavailable_algorithm.h"
#include "processing/spi/processing_results_parts.h"
#include "processing/statistics/results_statistics_algorithm.h"

std::unique_ptr<CAlgorithm> CreateDefaultAlgorithm(int index)
{
    switch (index) {
    case kWaterLineAlignmentIndex: return std::make_unique<CWaterLineAlignmentAlgorithm>();
    case kClsIndex: return std::make_unique<CCLSAlgorithm>(1);
    case kNeuralNetworkIndex: return std::make_unique<CNeuralNetworkAlgorithm>();
    case kSpectralLibrarySearchIndex: return std::make_unique<CSpectralLibrarySearchAlgorithm>();
    case kNeaNoiseIndex: return std::make_unique<CNeaNoiseAlgorithm>();
    case kEmissionRateIndex: return std::make_unique<CEmissionRateAlgorithm>();
    case kAdaptiveBackgroundFilteringIndex: return std::make_unique<CAdaptiveBackgroundFilteringAlgorithm>();
    case kResultsStatisticsIndex: return std::make_unique<CResultsStatisticsAlgorithm>();
    default: return nullptr;
    }
}

CSignalProcessingInformation::CSignalProcessingInformation()
{
    RegisterProcessingResultsFileParts();
    for (int i = 0; i < kAlgorithmCount; ++i) m_algorithms.push_back(CreateDefaultAlgorithm(i));
    RelinkAlgorithms();
    if (CAlgorithm* alignment = GetAlgorithm(kWaterLineAlignmentIndex)) alignment->Setup(nullptr, false);
}

CSignalProcessingInformation::CSignalProcessingInformation(const CSignalProcessingInformation& other)
    : m_phaseCorrectionMethod(other.m_phaseCorrectionMethod), m_resolutionIndex(other.m_resolutionIndex)
{
    for (const auto& algorithm : other.m_algorithms) m_algorithms.push_back(algorithm ? algorithm->Clone() : nullptr);
    RelinkAlgorithms();
}

CSignalProcessingInformation& CSignalProcessingInformation::operator=(const CSignalProcessingInformation& other)
{
    if (this == &other) return *this;
    std::vector<std::unique_ptr<CAlgorithm>> algorithms;
    for (const auto& algorithm : other.m_algorithms) algorithms.push_back(algorithm ? algorithm->Clone() : nullptr);
    m_algorithms = std::move(algorithms);
    m_phaseCorrectionMethod = other.m_phaseCorrectionMethod;
    m_resolutionIndex = other.m_resolutionIndex;
    RelinkAlgorithms();
    return *this;
}

void CSignalProcessingInformation::RelinkAlgorithms()
{
    CAlgorithm* cls = GetAlgorithm(kClsIndex);
    for (auto& algorithm : m_algorithms)
        if (algorithm) algorithm->SetRelatedAlgorithm(cls);
}

CAlgorithm* CSignalProcessingInformation::GetAlgorithm(int index)
{
    if (index < 0 || index >= static_cast<int>(m_algorithms.size())) return nullptr;
    return m_algorithms[static_cast<std::size_t>(index)].get();
}

const CAlgorithm* CSignalProcessingInformation::GetAlgorithm(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_algorithms.size())) return nullptr;
    return m_algorithms[static_cast<std::size_t>(index)].get();
}

bool CSignalProcessingInformation::SetAlgorithm(int index, std::unique_ptr<CAlgorithm> algorithm)
{
    if (index < 0 || index >= static_cast<int>(m_algorithms.size()) || !algorithm) return false;
    m_algorithms[static_cast<std::size_t>(index)] = std::move(algorithm);
    RelinkAlgorithms();
    return true;
}

CWaterLineAlignmentAlgorithm* CSignalProcessingInformation::GetWaterLineAlignmentAlgorithm()
{
    return dynamic_cast<CWaterLineAlignmentAlgorithm*>(GetAlgorithm(kWaterLineAlignmentIndex));
}

CCLSAlgorithm* CSignalProcessingInformation::GetClsAlgorithm()
{
    return dynamic_cast<CCLSAlgorithm*>(GetAlgorithm(kClsIndex));
}

CResultsStatisticsAlgorithm* CSignalProcessingInformation::GetResultsStatisticsAlgorithm()
{
    return dynamic_cast<CResultsStatisticsAlgorithm*>(GetAlgorithm(kResultsStatisticsIndex));
}

bool CSignalProcessingInformation::NeedsAbsorbance(const CSpectrum* source) const
{
    if (source == nullptr) return false;
    const CAlgorithm* cls = GetAlgorithm(kClsIndex);
    const CAlgorithm* search = GetAlgorithm(kSpectralLibrarySearchIndex);
    const bool selected = (cls && cls->IsSelected()) || (search && search->IsSelected());
    const int kind = source->GetDataKind();
    return selected && (kind == kKindInterferogram || kind == kKindSingleBeam);
}

bool CSignalProcessingInformation::ValidateAlgorithms(CSpectrum* source, const CFrequencyRange* range, bool force)
{
    for (auto& algorithm : m_algorithms) {
        if (!algorithm || !algorithm->IsSelected()) continue;
        if (algorithm->IsValid() && !force) continue;
        if (!algorithm->Validate(source, range)) return false;
    }
    return true;
}
