#include "app/document/kav_doc.h"

bool CDocumentRunControl::OnStop()
{
    // A refused stop is answered, never dropped.
    return m_runState.Stop();
}
