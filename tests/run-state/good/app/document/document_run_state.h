#pragma once
class CDocumentRunState {
public:
    int ProcessingDepth() const { return m_depth; }
    CProcessingScope EnterProcessing();

private:
    friend class CKavDocTestAccess;
    friend class CProcessingScope;
    int m_depth = 0;
};
