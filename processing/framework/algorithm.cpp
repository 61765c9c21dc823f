/*
 * Defaults an algorithm inherits: a chain run it does not override reports kRunNotRun, and the
 * question helpers fall back when no questions were handed in.
 */
#include "processing/framework/algorithm.h"

int CAlgorithm::RunConcentrationDetermination(CSpectrum*, CFloatArray*, CSpectrum*, CSpectrum*, CSpectrum*,
                                              CSpectrum*, CCallback*)
{
    return kRunNotRun;
}

int CAlgorithm::RunResultsModifying(CSpectrum*, CFloatArray*, CSpectrum*, CSpectrum*, CSpectrum*, CSpectrum*,
                                    CResults*, CCallback*)
{
    return kRunNotRun;
}

int CAlgorithm::RunResultsProcessing(CSpectrum*, CFloatArray*, CSpectrum*, CSpectrum*, CSpectrum*, CSpectrum*,
                                     CResults*, CCallback*)
{
    return kRunNotRun;
}

bool CAlgorithm::PlainSetup(bool selecting)
{
    // Read before SetSelected, which is virtual, so the answer describes the state on entry.
    const bool alreadyValid = selecting && IsValid();
    SetSelected(true);
    return !alreadyValid;
}

IUserQuestions& CAlgorithm::Questions()
{
    // Static, so the returned reference outlives the call.
    static CUnansweredQuestions nobody;
    return m_questions ? *m_questions : nobody;
}

CUserReport& CAlgorithm::BetweenQuestions()
{
    // Null questions and a null Between() both lead to m_report.
    CUserReport* between = m_questions ? m_questions->Between() : nullptr;
    return between ? *between : m_report;
}
