/*
 * Keeps the processing depth, busy flag and current frame of a run. Readers get copies of the
 * values. EndStep and AdvanceFrame return false and change nothing when no step is busy or the
 * frame has reached the count, so callers must look at the result.
 */
#pragma once
class CDocumentRunState {
public:
    int ProcessingDepth() const { return m_depth; }
    int CurrentFrame() const { return m_currentFrame; }
    bool IsBusy() const { return m_busy; }
    CProcessingScope EnterProcessing();
    [[nodiscard]] bool EndStep();
    [[nodiscard]] bool AdvanceFrame(int count);

private:
    friend class CKavDocTestAccess;
    friend class CProcessingScope;
    int m_depth = 0;
    bool m_busy = false;
    int m_currentFrame = 0;
};
