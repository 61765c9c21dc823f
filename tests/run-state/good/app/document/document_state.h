/*
 * Shows the run state to everyone through a const reference, while changes need one of the
 * befriended classes.
 */
#pragma once
struct CDataDocumentState {
private:
    friend class CDocumentRunControl;
    friend class CKavDocTestAccess;
    CDocumentRunState m_run;

public:
    const CDocumentRunState& run{m_run};
};
