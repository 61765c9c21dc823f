#pragma once
// What a command part of the data document (run control, opening, setup, output files, results
// commands) works on: the document it belongs to, the hosts that answer for the station and the
// main window, the document's state with the parts of it it reads and changes most (the run
// state read only: the run control changes it), and the reader through which it tells the
// views. Everything else it reaches through the document.

class CAutomaticFileNameScheduler;
class CDataToSave;
class CDocumentProcessing;
class CDocumentRunState;
class CDocumentViewReads;
class CFrameSpectra;
class CKavDoc;
class IDocumentWindowHost;
class IStationHost;
struct CDocumentProfile;
struct CDataDocumentState;

class CDocumentLinks {
protected:
    explicit CDocumentLinks(CKavDoc& doc);
    ~CDocumentLinks() = default;
    CDocumentLinks(const CDocumentLinks&) = delete;
    CDocumentLinks& operator=(const CDocumentLinks&) = delete;

    CKavDoc& m_doc;
    IStationHost& m_station;
    IDocumentWindowHost& m_windows;
    CDataDocumentState& m_state;
    CDocumentViewReads& m_reads;
    // Read only: the run control changes it through its own reference.
    const CDocumentRunState& m_run;
    CDocumentProfile& m_profile;
    CFrameSpectra& m_spectra;
    CDocumentProcessing& m_processing;
    CDataToSave& m_DataToSave;
    CAutomaticFileNameScheduler& m_Scheduler;
};
