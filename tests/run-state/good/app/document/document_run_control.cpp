#include "app/document/kav_doc.h"

void CDocumentRunControl::OnStop()
{
    m_runState.Stop();
}
