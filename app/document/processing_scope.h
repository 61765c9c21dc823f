#pragma once
// While one of these lives, a frame is being processed or a load runs over the stored records of
// a document: both let events through, so a close can arrive meanwhile, and the document must not
// end under them. Only the run state makes one (through its run control's EnterProcessing); it
// is moved to where the work is done and leaves the processing when it goes.

class CDocumentRunState;

class CProcessingScope {
public:
    CProcessingScope(CProcessingScope&& other) noexcept : m_run(other.m_run) { other.m_run = nullptr; }
    CProcessingScope(const CProcessingScope&) = delete;
    CProcessingScope& operator=(const CProcessingScope&) = delete;
    CProcessingScope& operator=(CProcessingScope&&) = delete;
    ~CProcessingScope();

private:
    friend class CDocumentRunState;
    explicit CProcessingScope(CDocumentRunState& run) : m_run(&run) {}

    CDocumentRunState* m_run;
};
