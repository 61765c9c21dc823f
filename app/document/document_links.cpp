// The links of a command part to its document, its state and its reader.

#include "app/document/document_links.h"

#include "app/document/kav_doc.h"

CDocumentLinks::CDocumentLinks(CKavDoc& doc)
    : m_doc(doc),
      m_station(doc.Station()),
      m_windows(doc.Windows()),
      m_state(doc.State()),
      m_reads(doc.Reads()),
      m_run(m_state.run),
      m_profile(m_state.profile),
      m_spectra(m_state.spectra),
      m_processing(m_state.processing),
      m_DataToSave(m_state.dataToSave),
      m_Scheduler(m_state.scheduler)
{
}
