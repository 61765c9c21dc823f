#pragma once
class CDocumentRunControl {
public:
    // The scope is handed out, not the counter.
    CProcessingScope EnterProcessing() { return m_runState.EnterProcessing(); }

private:
    CDocumentRunState& m_runState;
};
