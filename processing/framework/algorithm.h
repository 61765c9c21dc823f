#pragma once
// CAlgorithm: one analysis step applied to each frame. A document holds eight of them in a
// fixed order (CSignalProcessingInformation); the chains reach each one through these virtual
// operations only. The base keeps the selected and valid flags and the related algorithm (the
// CLS algorithm of the same set, not owned). An operation shows nothing itself: what the user
// must be told goes to Report(), which whoever called the operation shows (or passes on) and
// clears. What an operation must ask the user in the middle of its work it asks through the
// questions its owner handed it (AskThrough); without them nobody is asked. A setup opens the
// editor the same object carries (Editor<T>()); without one the setup fails.

#include "platform/user_report.h"
#include "platform/user_questions.h"

#include <memory>
#include <string>

class CCallback;
class CFloatArray;
class CFrequencyRange;
class CMemoryPool;
class CResults;
class CSpectrum;
class CSpiDataSourceDescription;
class CToolBarProgressMeterCallback;

// What a chain run reports. The chains store the results of runs that end with success or a
// data error.
enum AlgorithmRunCode : int {
    kRunSuccess = 0,
    kRunDataError = 1,   // this frame's data cannot be processed
    kRunFatalError = 2,
    kRunNotRun = 3,
};

class CAlgorithm {
public:
    CAlgorithm() = default;
    virtual ~CAlgorithm() = default;

    virtual bool IsSelected() const { return m_selected; }
    virtual void Deselect() { m_selected = false; }
    virtual bool IsValid() const { return m_valid; }
    virtual CAlgorithm* GetRelatedAlgorithm() const { return m_related; }
    virtual void SetRelatedAlgorithm(CAlgorithm* algorithm) { m_related = algorithm; }
    // True: the setup must be validated again whenever the setup dialog is confirmed, even
    // when it is marked valid.
    virtual bool MustRevalidate() const { return false; }
    // The display name.
    virtual std::string GetName() const = 0;
    // A copy with the flags, the related algorithm, the parameters and the output.
    virtual std::unique_ptr<CAlgorithm> Clone() const = 0;
    // Copies the output of the last run into the frame's results record and sets its
    // presence flag there.
    virtual bool StoreResults(CResults& record) = 0;
    // Hidden algorithms are not listed in the setup dialogs.
    virtual bool IsHidden() const { return false; }
    // True: the setup-file writer writes the section even when the algorithm is not selected.
    virtual bool AlwaysWriteParameters() const { return false; }
    // Appends the algorithm's section to the setup file.
    virtual bool WriteParameters(const std::string& spiPath) = 0;

    virtual int RunConcentrationDetermination(CSpectrum* source, CFloatArray* interferogramWork,
                                              CSpectrum* signalSingleBeam, CSpectrum* backgroundSingleBeam,
                                              CSpectrum* absorbance, CSpectrum* transmittance,
                                              CCallback* callback);
    virtual int RunResultsModifying(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                                    CSpectrum* backgroundSingleBeam, CSpectrum* absorbance,
                                    CSpectrum* transmittance, CResults* results, CCallback* callback);
    virtual int RunResultsProcessing(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                                     CSpectrum* backgroundSingleBeam, CSpectrum* absorbance,
                                     CSpectrum* transmittance, CResults* results, CCallback* callback);

    // Lets the user set the algorithm up and selects it when accepted; the result says whether
    // the algorithm must now be validated.
    virtual bool Setup(CSpectrum* source, bool selecting) = 0;
    // Checks the setup against the source and range, sets the valid flag and returns it. A
    // check that takes a while shows its bar and lets events through with progress.
    virtual bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) = 0;

    // Shares of the progress meter within each chain.
    virtual float GetConcentrationDeterminationWeight() const { return 1.0f; }
    virtual float GetResultsModifyingWeight() const { return 1.0f; }
    virtual float GetResultsProcessingWeight() const { return 1.0f; }

    // Reads the algorithm's section; selects the algorithm when the section was found and
    // read, deselects it otherwise. A section that is present but cannot be used is reported
    // and makes the result false.
    virtual bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) = 0;

    virtual void SetSelected(bool selected) { m_selected = selected; }
    virtual void SetValid(bool valid) { m_valid = valid; }

    // What the operations have to tell the user, in order, until the caller clears it.
    CUserReport& Report() { return m_report; }
    const CUserReport& Report() const { return m_report; }

    // The questions the operations ask (kept, not owned; copies share them); null: nobody is
    // asked and each question gets the cautious answer.
    void AskThrough(IUserQuestions* questions) { m_questions = questions; }
    IUserQuestions* GetQuestions() const { return m_questions; }
    // The pool the transforms the operations make draw their work buffers from (kept, not
    // owned; copies share it); null: each draws from one of its own.
    void DrawBuffersFrom(CMemoryPool* pool) { m_pool = pool; }
    CMemoryPool* GetMemoryPool() const { return m_pool; }

protected:
    CAlgorithm(const CAlgorithm&) = default;
    CAlgorithm& operator=(const CAlgorithm&) = default;

    // The questions handed in, or nobody to ask.
    IUserQuestions& Questions();
    // Where what is said between the questions goes: the questions' own report, else Report().
    CUserReport& BetweenQuestions();
    // The editor of interface T that came with the questions, or null.
    template <class T>
    T* Editor() const
    {
        const CUserEditors* editors = m_questions ? m_questions->Editors() : nullptr;
        return editors ? editors->Find<T>() : nullptr;
    }

    // The setup shared by algorithms that have nothing to ask: selects the algorithm; false
    // (no validation needed) when selecting an algorithm that is already valid.
    bool PlainSetup(bool selecting);

private:
    bool m_selected = false;
    bool m_valid = false;
    CAlgorithm* m_related = nullptr;
    CUserReport m_report;
    IUserQuestions* m_questions = nullptr;
    CMemoryPool* m_pool = nullptr;
};
