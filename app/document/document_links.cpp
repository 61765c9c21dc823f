// The links of a command part to its document and the document's state parts.

#include "app/document/document_links.h"

#include "app/document/kav_doc.h"

CDocumentLinks::CDocumentLinks(CKavDoc& doc)
    : m_doc(doc),
      m_host(doc.GetHost()),
      m_run(doc.RunState()),
      m_profile(doc.Profile()),
      m_spectra(doc.Spectra()),
      m_processing(doc.Processing()),
      m_DataToSave(doc.GetDataToSave()),
      m_Scheduler(doc.GetScheduler())
{
}
