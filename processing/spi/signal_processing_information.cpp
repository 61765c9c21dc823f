/*
 * Builds, copies and runs the ordered set of algorithms that processes a document. A table of
 * factories, filled by registration, supplies each slot when a set is made, and a placeholder
 * stands in where no factory delivers. The slots share the set's CLS algorithm, questions and
 * memory pool through plain pointers, so each change to the slots, the questions or the pool ends
 * in a relink. Validation then walks the slots in index order and moves their messages into the
 * caller's report.
 */
#include "processing/spi/signal_processing_information.h"

#include "core/spectra/spectrum.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/framework/unavailable_algorithm.h"
#include "processing/statistics/results_statistics_algorithm.h"

#include <array>

namespace {
// What a slot is called when nothing is registered for it.
struct SlotName {
    const char* name;
    const char* section;
};
// The position is the algorithm index, so the rows must stay in the order of AlgorithmIndex: row
// 3, for example, names the library search slot. The last row has an empty section because the
// results statistics keep none in the setup file.
constexpr std::array<SlotName, kAlgorithmCount> kSlotNames{{
    {"Water Line Alignment", "[WATER_LINE_ALIGNMENT_PARAMETERS]"},
    {"CLS", "[CLS_SETUP_PARAMETERS]"},
    {"Advanced Signal Processing", "[NN_SETUP_PARAMETERS]"},
    {"Spectral Library Search", "[SPECTRAL_LIBRARY_SEARCH_PARAMETERS]"},
    {"NEA Noise", "[NEA_NOISE_PARAMETERS]"},
    {"Emission Rate", "[EMISSION_RATE_PARAMETERS]"},
    {"Adaptive Background Filtering", "[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]"},
    {"Results Statistics", ""},
}};

std::array<DefaultAlgorithmFactory, kAlgorithmCount>& DefaultAlgorithmFactories()
{
    // Constructed at the first call, so that registrations made during static initialisation in
    // other source files find a live table whatever order those files are initialised in.
    static std::array<DefaultAlgorithmFactory, kAlgorithmCount> factories;
    return factories;
}
} // namespace

bool RegisterDefaultAlgorithm(int index, DefaultAlgorithmFactory factory)
{
    if (index < 0 || index >= kAlgorithmCount) return false;
    DefaultAlgorithmFactories()[static_cast<std::size_t>(index)] = std::move(factory);
    return true;
}

std::unique_ptr<CAlgorithm> CreateDefaultAlgorithm(int index)
{
    if (index < 0 || index >= kAlgorithmCount) return nullptr;
    const DefaultAlgorithmFactory& factory = DefaultAlgorithmFactories()[static_cast<std::size_t>(index)];
    // An empty factory and a factory that returns null both fall through to the placeholder, so a
    // valid index never yields null. Index 4 without a factory, for example, gives an unavailable
    // algorithm called "NEA Noise".
    if (factory)
        if (std::unique_ptr<CAlgorithm> algorithm = factory()) return algorithm;
    const SlotName& slot = kSlotNames[static_cast<std::size_t>(index)];
    return std::make_unique<CUnavailableAlgorithm>(slot.name, slot.section);
}

CSignalProcessingInformation::CSignalProcessingInformation()
{
    // Appending in index order makes the vector position equal to the algorithm index, which every
    // lookup relies on.
    for (int i = 0; i < kAlgorithmCount; ++i) m_algorithms.push_back(CreateDefaultAlgorithm(i));
    RelinkAlgorithms();
    // Null when slot 0 holds a placeholder; the new set then starts without this set-up.
    if (CAlgorithm* alignment = GetWaterLineAlignmentAlgorithm()) alignment->Setup(nullptr, false);
}

CSignalProcessingInformation::CSignalProcessingInformation(const CSignalProcessingInformation& other)
    : m_phaseCorrectionMethod(other.m_phaseCorrectionMethod), m_resolutionIndex(other.m_resolutionIndex),
      m_questions(other.m_questions), m_pool(other.m_pool), m_progressDisplay(other.m_progressDisplay)
{
    // A null slot is copied as null instead of being skipped, since skipping it would shift the
    // later algorithms to wrong indices.
    for (const auto& algorithm : other.m_algorithms) m_algorithms.push_back(algorithm ? algorithm->Clone() : nullptr);
    RelinkAlgorithms();
}

CSignalProcessingInformation& CSignalProcessingInformation::operator=(const CSignalProcessingInformation& other)
{
    if (this == &other) return *this;
    // The clones are collected in a local vector first: if cloning throws, this set still has its
    // old algorithms and parameters.
    std::vector<std::unique_ptr<CAlgorithm>> algorithms;
    for (const auto& algorithm : other.m_algorithms) algorithms.push_back(algorithm ? algorithm->Clone() : nullptr);
    m_algorithms = std::move(algorithms);
    m_phaseCorrectionMethod = other.m_phaseCorrectionMethod;
    m_resolutionIndex = other.m_resolutionIndex;
    if (!m_questions) m_questions = other.m_questions;
    if (!m_pool) m_pool = other.m_pool;
    if (!m_progressDisplay) m_progressDisplay = other.m_progressDisplay;
    // The old CLS algorithm was destroyed with the old vector, so the clones must be pointed at
    // this set's new one before anything uses them.
    RelinkAlgorithms();
    return *this;
}

void CSignalProcessingInformation::RelinkAlgorithms()
{
    // The link is a plain pointer into the set's own slot 1, valid only while that slot keeps its
    // object. The loop also covers slot 1, so the CLS algorithm is related to itself.
    CAlgorithm* cls = GetAlgorithm(kClsIndex);
    for (auto& algorithm : m_algorithms)
        if (algorithm) {
            algorithm->SetRelatedAlgorithm(cls);
            algorithm->AskThrough(m_questions);
            algorithm->DrawBuffersFrom(m_pool);
        }
}

void CSignalProcessingInformation::AskThrough(IUserQuestions* questions)
{
    m_questions = questions;
    RelinkAlgorithms();
}

void CSignalProcessingInformation::DrawBuffersFrom(CMemoryPool* pool)
{
    m_pool = pool;
    RelinkAlgorithms();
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
    // If slot 1 was replaced, the other algorithms still point at the destroyed CLS algorithm
    // until this call; for another slot it links the newcomer.
    RelinkAlgorithms();
    return true;
}

CWaterLineAlignmentAlgorithm* CSignalProcessingInformation::GetWaterLineAlignmentAlgorithm()
{
    // The cast gives null when the slot holds a placeholder or another type, so callers must check
    // the result.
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

bool CSignalProcessingInformation::ValidateAlgorithms(CSpectrum* source, const CFrequencyRange* range, bool force,
                                                      CUserReport& report)
{
    for (auto& algorithm : m_algorithms) {
        if (!algorithm || !algorithm->IsSelected()) continue;
        // A selected algorithm that is already valid is skipped unless forced, so repeated calls
        // only redo what has become invalid.
        if (algorithm->IsValid() && !force) continue;
        CToolBarProgressMeterCallback progress(m_progressDisplay);
        const bool valid = algorithm->Validate(source, range, progress);
        report.Append(algorithm->Report());
        // Emptied after the transfer, on failure too, so that a later pass does not append the
        // same messages again.
        algorithm->Report().Clear();
        if (!valid) return false;
    }
    return true;
}
