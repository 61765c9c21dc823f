#pragma once
// CKavDoc: the data document. One measurement run bound to its files: it collects a
// background, collects frames with or without processing, processes a data file, shows a
// finished run frame by frame, or follows another station. It runs headless: its timers are on
// an event target (IDocumentEventTarget), what it asks of the station goes through its station
// host (IStationHost) and what needs the main window through its window host, views watch and read it through its reader (an IDataViewDocument), and menus
// and macros send its commands by id.
//
// The document mediates between owned parts that each keep their own state. It holds none of
// its state in a base class: the state is one owned object (document_state.h: the run state and
// tick timer, the profile, the spectra of the current frame, the processing objects and
// results file, the histories, what to save and the file names, path, title and modified flag),
// and the views know the document through an owned reader (document_view_reads.h), which
// answers IDataViewDocument over that state, keeps the views as observers and passes the
// commands by id and closed frames on to the document. The document manager lists documents;
// frames, the shell and macros that hold a view's document find the data document with
// DataDocumentOf. Its commands are owned parts: the run control and document timer
// (document_run_control.h), opening files and the title (document_opening.h), the setup commands
// (document_setup.h), the output files, close questions and rollover (output_files.h), and the
// averages, history windows, calibration and export (results_commands.h); beside them the
// processing of a frame (frame_processing.h) and the writer of frames to the output files
// (frame_writer.h). The document constructs and wires them: each is handed the hosts, the state
// and the reader (document_links.h) and what it needs of the others, a reference to that part
// or a link of functions wired here; none of them reaches back through the document (the run
// control and the opening hold it only as the key the station's parts know it by). Its live
// collection (live/), site devices and the following of another station (app/remote) are the
// station's parts (document_seams.h), and the coordinator of live runs (ILiveRuns, live_runs.h)
// is the station's too: reached through the station host, they reach the document through its
// public interface and these parts. The document itself keeps its
// construction, its event target and the commands by id (document_commands.cpp).

#include "app/document/document_command_ids.h"
#include "app/document/document_event_target.h"
#include "app/document/document_host.h"
#include "app/document/document_opening.h"
#include "app/document/document_run_control.h"
#include "app/document/document_seams.h"
#include "app/document/document_setup.h"
#include "app/document/document_view_reads.h"
#include "app/document/frame_processing.h"
#include "app/document/frame_writer.h"
#include "app/document/output_files.h"
#include "app/document/results_commands.h"
#include "reports/conversion/convert_options.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAbsorbance;
class CAlgorithmsExecution;
class CArbitrarySpectrum;
class CCalGas;
class CConcentrationHistory;
class CConcentrationResultsSummary;
class CFileException;
class CInterferogram;
class CKavFile;
class CConcentrationAverager;
class CMolTrack;
class CResultHdr;
class CResults;
class CSingleBeam;
class CSpectrum;
class CTransmittance;



class CKavDoc final : public IDocumentCommandTarget {
public:
    // The station and the main window answer what the document asks (both outlive it).
    CKavDoc(IStationHost& station, IDocumentWindowHost& windows);
    ~CKavDoc();
    CKavDoc(const CKavDoc&) = delete;
    CKavDoc& operator=(const CKavDoc&) = delete;

    // The document's event target (its hidden "Timer" view); the run control is its sink.
    void SetEventTarget(IDocumentEventTarget* target);
    IDocumentEventTarget* GetEventTarget() const { return m_state.run.EventTarget(); }
    IStationHost& Station() const { return m_station; }
    IDocumentWindowHost& Windows() const { return m_windows; }

    // --- the state and what the views see ---------------------------------------------------
    CDataDocumentState& State() { return m_state; }
    const CDataDocumentState& State() const { return m_state; }
    // The document as views, frames and the host know it: they observe, read and send commands
    // to this object.
    CDocumentViewReads& Reads() { return m_reads; }
    const CDocumentViewReads& Reads() const { return m_reads; }

    // --- the views' frames and the commands by id (through the reader) ---------------------
    // A frame of the document showing this view name has just been closed: with only the
    // hidden event view left, the document stops and closes.
    void OnFrameClosed(const std::string& viewName) override;
    // The output files' questions before a frame closes.
    bool MayCloseFrame() override;
    bool IsWaitingForFtir() const override;
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id) const override;
    bool IsCommandChecked(int id) const override;
    bool OnCommand(int id) override;
    // A run command (Start, Step, Stop, Backstep, Fast Forward, Rewind, End) carried out: false
    // when it was not made (a step under way, the document not ready, a refused move) or the
    // document does not take it.
    bool OnRunCommand(int id);

    // --- setters of the document factory ---------------------------------------------------
    void SetFromFile(bool fromFile) { m_state.profile.fromFile = fromFile; }
    // Creation choice 0 to 3 (3 processes a data file: kind 2 and the from-file flag).
    void SetDocumentType(int creationKind);
    void SetProcessingSourcePath(const std::string& path) { m_state.profile.sourceDataPath = path; }
    bool SetRemoteViewer(bool remote, const std::string& definitionPath);
    // What the class library's new document does.
    bool OnNewDocument();
    void SetConvertToAsciiOptions(const CConvertResultsToDelimitedAsciiTextOptions& options)
    {
        m_frames.SetConvertToAsciiOptions(options);
    }
    const CConvertResultsToDelimitedAsciiTextOptions& GetConvertOptions() const { return m_frames.GetConvertOptions(); }
    // Conversion of the results to text every n saved frames (on when n > 0).
    void SetConvertEveryFrames(bool on, int frames) { m_frames.SetConvertEveryFrames(on, frames); }

    // --- the parts ---------------------------------------------------------------------------
    // The processing of a frame, and the writer of the frames to the output files.
    CFrameProcessor& Frames() { return m_frames; }
    CFrameWriter& Writer() { return m_writer; }
    // The run commands, the document timer and the steps of a run.
    CDocumentRunControl& RunControl() { return m_runControl; }
    // Opening files and the title.
    CDocumentOpening& Opening() { return m_opening; }
    const CDocumentOpening& Opening() const { return m_opening; }
    // The setup commands and the preparation of processing.
    CDocumentSetup& Setup() { return m_setup; }
    // Saving, closing, starting and rolling over the output files.
    COutputFiles& OutputFiles() { return m_outputFiles; }
    // Averages, history windows, gas calibration and export.
    CResultsCommands& ResultsCommands() { return m_resultsCommands; }

    void ShowMemoryError(int line);

private:
    bool IsCommandEnabledForRun(int id) const;
    // What the histories read of the results file and tell the document.
    static CResultsHistories::CResultsRecords HistoriesRecords(CKavDoc& doc);
    // What the writer asks of the run.
    CFrameWriter::CRunLink WriterLink();
    // What every command part is handed, and what the output files ask of the run and title.
    SDocumentLinks Links() { return {m_station, m_windows, m_state, m_reads}; }
    COutputFiles::CRunLink OutputFilesLink();

    IStationHost& m_station;
    IDocumentWindowHost& m_windows;
    // The state and the reader come first: the parts below hold references to them.
    CDataDocumentState m_state;
    CDocumentViewReads m_reads;
    CFrameWriter m_writer;
    CFrameProcessor m_frames;
    CDocumentRunControl m_runControl;
    CDocumentOpening m_opening;
    CDocumentSetup m_setup;
    COutputFiles m_outputFiles;
    CResultsCommands m_resultsCommands;
};
