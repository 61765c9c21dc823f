/*
 * Binds the run control to the document's own run state by reference, so the document must outlive
 * the control.
 */
#include "app/document/kav_doc.h"

CDocumentRunControl::CDocumentRunControl(CKavDoc& doc) : m_runState(doc.State().m_run) {}
