#pragma once
// CSignalProcessingInformation: the eight algorithms of a document's processing in their fixed
// order, the general processing parameters and the version of the setup file last read. Every
// algorithm is related to the set's CLS algorithm.

#include "processing/framework/algorithm.h"
#include "processing/framework/spi_data_source_description.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCLSAlgorithm;
class CMemoryPool;
class CProgressDisplay;
class CResultsStatisticsAlgorithm;
class CSpectrum;
class CWaterLineAlignmentAlgorithm;

// The fixed indices of the algorithms in every set.
enum AlgorithmIndex : int {
    kWaterLineAlignmentIndex = 0,
    kClsIndex = 1,
    kNeuralNetworkIndex = 2,
    kSpectralLibrarySearchIndex = 3,
    kNeaNoiseIndex = 4,
    kEmissionRateIndex = 5,
    kAdaptiveBackgroundFilteringIndex = 6,
    kResultsStatisticsIndex = 7,
};
constexpr int kAlgorithmCount = 8;

// Phase correction methods of the general parameters.
enum PhaseCorrectionMethod : int { kPhaseMertz = 0, kPhaseFormanOnePass = 1, kPhaseFormanTwoPasses = 2 };
constexpr int kMaxResolutionIndex = 6;  // 0.5, 1, 2, 4, 8, 16, 32 cm-1

// The algorithm of an index as a new set makes it: the one registered for the index, else a
// slot that keeps the index's name and section but is not available (CUnavailableAlgorithm;
// null outside 0 to 7). The station's eight algorithms are composed and registered in
// algorithm-set/, above processing/ and analysis/; every program that links it gets them
// when it starts.
std::unique_ptr<CAlgorithm> CreateDefaultAlgorithm(int index);
using DefaultAlgorithmFactory = std::function<std::unique_ptr<CAlgorithm>()>;
// Replaces the factory of an index (an empty function removes it); false outside 0 to 7.
bool RegisterDefaultAlgorithm(int index, DefaultAlgorithmFactory factory);

class CSignalProcessingInformation {
public:
    // The eight algorithms (CreateDefaultAlgorithm), related to the CLS algorithm; water-line
    // alignment selected and nothing else. Version 2.1, phase correction Forman in one pass,
    // resolution index 0.
    CSignalProcessingInformation();
    // Copies the general parameters and clones every algorithm (the description is not copied;
    // the next read sets it). A copy asks through the same questions and draws from the same
    // pool; an assignment keeps the questions and the pool this set was handed, if any.
    CSignalProcessingInformation(const CSignalProcessingInformation& other);
    CSignalProcessingInformation& operator=(const CSignalProcessingInformation& other);
    virtual ~CSignalProcessingInformation() = default;

    // The questions every algorithm of the set asks while it reads, is set up or is validated
    // (kept, not owned); null: nobody is asked, each question gets the cautious answer.
    void AskThrough(IUserQuestions* questions);
    IUserQuestions* GetQuestions() const { return m_questions; }
    // The pool every algorithm's transforms draw their work buffers from, and the single beams
    // computed for the set (kept, not owned); null: each draws from one of its own.
    void DrawBuffersFrom(CMemoryPool* pool);
    CMemoryPool* GetMemoryPool() const { return m_pool; }
    // Where the validation of the set shows its progress (kept, not owned; copies share it, an
    // assignment keeps this set's); null: nowhere, and no events are let through meanwhile.
    void ShowProgressOn(const CProgressDisplay* display) { m_progressDisplay = display; }
    const CProgressDisplay* GetProgressDisplay() const { return m_progressDisplay; }

    // True when CLS or the spectral library search is selected and the source is an
    // interferogram or a single beam, so that an absorbance must be formed.
    bool NeedsAbsorbance(const CSpectrum* source) const;
    // Validates the selected algorithms that are not valid (all selected ones with force) in
    // index order, stopping at the first that fails. Their messages go to the report.
    bool ValidateAlgorithms(CSpectrum* source, const CFrequencyRange* range, bool force, CUserReport& report);

    // The setup file: written as version 2.1 through a temporary file, so that a failed write
    // leaves the old file as it was; read by version. Their messages and the algorithms' go to
    // the report.
    bool WriteToFile(const std::string& path, CUserReport& report);
    bool ReadFromFile(const std::string& path, CUserReport& report);

    CAlgorithm* GetAlgorithm(int index);
    const CAlgorithm* GetAlgorithm(int index) const;
    int GetAlgorithmCount() const { return static_cast<int>(m_algorithms.size()); }
    // Replaces the algorithm at an index (relinked to the set's CLS algorithm); false out of
    // range or for a null algorithm.
    bool SetAlgorithm(int index, std::unique_ptr<CAlgorithm> algorithm);
    CWaterLineAlignmentAlgorithm* GetWaterLineAlignmentAlgorithm();
    CCLSAlgorithm* GetClsAlgorithm();
    CResultsStatisticsAlgorithm* GetResultsStatisticsAlgorithm();

    const CSpiDataSourceDescription& GetDescription() const { return m_description; }
    CSpiDataSourceDescription& GetDescription() { return m_description; }
    int GetPhaseCorrectionMethod() const { return m_phaseCorrectionMethod; }
    void SetPhaseCorrectionMethod(int method) { m_phaseCorrectionMethod = method; }
    int GetResolutionIndex() const { return m_resolutionIndex; }
    void SetResolutionIndex(int index) { m_resolutionIndex = index; }

private:
    // Gives every algorithm the set's CLS algorithm, the set's questions and its pool.
    void RelinkAlgorithms();
    bool WriteAlgorithmSections(const std::string& path, CUserReport& report);

    CSpiDataSourceDescription m_description;
    int m_phaseCorrectionMethod = kPhaseFormanOnePass;
    int m_resolutionIndex = 0;
    std::vector<std::unique_ptr<CAlgorithm>> m_algorithms;
    IUserQuestions* m_questions = nullptr;
    CMemoryPool* m_pool = nullptr;
    const CProgressDisplay* m_progressDisplay = nullptr;
};
