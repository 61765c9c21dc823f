// The links of a command part to its hosts, its document's state and its reader.

#include "app/document/document_links.h"

#include "app/document/document_state.h"

CDocumentLinks::CDocumentLinks(const SDocumentLinks& links)
    : m_station(links.station),
      m_windows(links.windows),
      m_state(links.state),
      m_reads(links.reads),
      m_run(m_state.run),
      m_profile(m_state.profile),
      m_spectra(m_state.spectra),
      m_processing(m_state.processing),
      m_DataToSave(m_state.dataToSave),
      m_Scheduler(m_state.scheduler)
{
}
