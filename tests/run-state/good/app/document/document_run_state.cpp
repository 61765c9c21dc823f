#include "app/document/document_run_state.h"

bool CDocumentRunState::EndStep()
{
    // A comparison is no write: m_busy == false
    if (!m_busy)
        return false;
    m_busy = false;
    return true;
}

bool CDocumentRunState::AdvanceFrame(int count)
{
    if (m_currentFrame >= count)
        return false;
    ++m_currentFrame;
    return true;
}
