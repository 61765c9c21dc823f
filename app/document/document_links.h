#pragma once
// What a command part of the data document (run control, opening, setup, output files, results
// commands) works on: the hosts that answer for the station and the main window, the document's
// state with the parts of it it reads and changes most (the run state read only: the run control
// changes it), and the reader through which it tells the views. The document hands them in when
// it constructs its parts (SDocumentLinks); what else a part needs of the others it is handed too,
// as a reference to that part or a link of functions the document wires.

class CAutomaticFileNameScheduler;
class CDataToSave;
class CDocumentProcessing;
class CDocumentRunState;
class CDocumentViewReads;
class CFrameSpectra;
class IDocumentWindowHost;
class IStationHost;
struct CDocumentProfile;
struct CDataDocumentState;

// What every command part is handed by its document.
struct SDocumentLinks {
    IStationHost& station;
    IDocumentWindowHost& windows;
    CDataDocumentState& state;
    CDocumentViewReads& reads;
};

class CDocumentLinks {
protected:
    explicit CDocumentLinks(const SDocumentLinks& links);
    ~CDocumentLinks() = default;
    CDocumentLinks(const CDocumentLinks&) = delete;
    CDocumentLinks& operator=(const CDocumentLinks&) = delete;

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
