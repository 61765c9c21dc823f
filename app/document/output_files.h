#pragma once
// The output files of a data document: saving commits what has been written (each file keeps
// a checkpoint), closing asks about each file and a No takes it back to its checkpoint, the
// files of a run are started, a live document rolls over to new automatically named files,
// and finished data files are converted to SPC.

#include "app/document/document_links.h"
#include "core/util/output_path_check.h"
#include "platform/held_files.h"
#include "platform/user_questions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CDataToSave;
class CFrameWriter;
class CKavFile;
class CSpectrum;

// The answers to the questions of closing a document, taken before anything is done: what
// happens to each output file once the close goes ahead.
struct CClosePlan {
    enum EAction { kKeep, kRollBack, kRemoveEmpty, kLeave };
    struct CStep {
        std::string path;
        CKavFile* file = nullptr;
        int fileKind = 0;  // 0 a data file, 1 the results file
        EAction action = kKeep;
    };
    bool asked = false;           // the document had changes to ask about
    bool saveOpenedFile = false;  // a file opened for viewing is written back
    std::vector<CStep> steps;
};

// The status log starts a new file at a rollover when the elapsed amount exceeds the interval
// times the single-precision 0.9, truncated (3600 gives 3239).
bool IsStatusLogRolloverDue(uint32_t elapsed, uint32_t interval);

class COutputFiles : public CDocumentLinks {
public:
    // The letter that marks the filtered background file (<name>f.dat).
    static constexpr char kFilteredFileLetter = 'f';

    // What the output files ask of the document's run and title; the document wires each to its
    // run control, its opening or the station's live runs.
    struct CRunLink {
        // Stops the run before a close's questions; what it returns takes the run up again when
        // the document stays open (with restart, a run the close stopped starts again: true when
        // it does or will).
        std::function<std::function<bool(bool restart)>(const std::string& reason)> stopForClose;
        std::function<bool()> isResultsKindSaved;
        // The run counts its frames from 0 in new files.
        std::function<void()> restartFrameCount;
        // The live collection stamps the collection start time anew; false when the data file's
        // header could not be rewritten.
        std::function<bool()> writeCollectionStartTime;
        std::function<void()> updateTitle;
    };

    COutputFiles(const SDocumentLinks& links, CFrameWriter& writer, CRunLink run)
        : CDocumentLinks(links), m_writer(writer), m_runLink(std::move(run))
    {
    }

    bool OnSaveDocument(const std::string& path);
    bool SaveOutputFileAs(const std::string& newPath, const std::string& oldPath, CKavFile& file, int fileKind,
                          CSpectrum* spectrum);
    bool SaveOpenedFileAs(const std::string& path);
    // Asks every question of closing the document and remembers the answers; nothing is
    // stopped or changed. False when the user cancelled.
    bool AskCloseQuestions(CClosePlan& plan);
    // The close goes ahead (the run was stopped before the questions): each file is kept, rolled
    // back or removed as the answers said. False when a file could not be handled and the user
    // kept the document.
    bool CarryOutClose(const CClosePlan& plan);
    // Stops the run, asks, then carries out (a Cancel starts the run again).
    bool SaveModified();
    // Whether a frame closes without closing the document (other windows of it stay).
    bool ClosesFrameAlone() const;
    // The last window of the document is closing: the close questions, as File Close asks them.
    bool CanCloseFrame();
    void OnFileClose();
    void OnCloseDocument();
    // Before the run's files are made: no saved path may name the source, the background, the
    // setup or another saved kind's file, nor a device, FIFO, socket or folder (refused with a
    // message naming both), and the files the run makes under given names (its results file, the
    // data file a collection writes, the saved kinds' files, the averaging files) replace a file
    // it did not make only when the user says so, in one question (unattended, the answer is No:
    // the files are kept, one log line). askToReplace: as the document is made (every existing
    // file asked about); otherwise at a start (those not asked about or made before). False when
    // the files must not be made.
    bool CheckOutputPaths(bool askToReplace);
    // Nobody is there to answer (a macro made the document): an existing file is kept without a
    // question.
    void SetUnattended(bool unattended) { m_bUnattended = unattended; }
    // The document takes the place of an open one with the same file (a repeated test run): the
    // files that one made are replaced without a question.
    void SetReplacingOpenDocument(bool replacing) { m_bReplacingOpenDocument = replacing; }
    bool StartOutputFiles();
    // What changing to new automatically named files came to. Unchanged: nothing to change
    // (not live, nothing saved) or a full disk (said); the files stay. Failed: said (a no free
    // name once, a folder that cannot take them in the log, the rest in a message).
    enum class EFileChange { kChanged, kUnchanged, kFailed };
    EFileChange ChangeFiles();
    // False only when the change failed.
    bool ChangeFilePaths();
    // The live step changes to new files when the schedule says so, at frame 32767, or while a
    // rollover that could not make its files waits to be retried.
    bool IsRolloverDue(int frame) const;
    void ConvertDataFilesToSpc();
    bool WriteFilteredBackgroundFile(const std::string& path);
    // Gives every saved kind of the table a new automatic path that names no existing file,
    // taking the next default file number while one does (one log line); false when the
    // scheduler is off or no free number was found (said in one message: a box when a user
    // is there, its one line in the log otherwise).
    bool ApplyFreeAutomaticFileNames(CDataToSave& table);

    // Every file of the run, each named for a message: what it reads (source, background, setup)
    // and what it saves. The files its other outputs (averaging, conversion) must not name.
    std::vector<SNamedFile> RunFiles() const;
    // Who is asked before an output of the document (a saved kind, an averaging file, an
    // export, a copy) replaces a file that holds data of another kind; null when nobody is there
    // to answer (such a file is kept). And the files the user agreed to replace.
    IUserQuestions* ReplacementQuestions() { return m_bUnattended ? nullptr : &m_questions; }
    std::vector<std::string>& AgreedReplacements() { return m_agreedReplacements; }

private:
    void SayKeptWithoutARun(const CClosePlan& plan) const;
    // The document is inside a step: "Close even though frame processing is active?"; true for
    // Yes, No says on the status line what it waits for.
    bool ConfirmCloseWhileBusy();
    // The run stops, the questions are asked, and the close is carried out; false when the
    // document stays open (a Cancel starts its run again, said on the status line).
    bool StopAskAndCarryOut(const std::string& stopReason);
    bool AskAboutFile(CClosePlan& plan, const std::string& path, CKavFile& file, int fileKind, int framesNow);
    bool RollBack(const CClosePlan::CStep& step);
    bool MatchHeaderToCheckpoint(CKavFile& file, int fileKind, const std::string& path);
    bool WriteOpenedSourceFramesTo(const std::string& path);
    bool RewriteOpenedSourceFile(const std::string& path);

    // What the run reads, each named for a message: the source (unless the document collects
    // it), the background and what its analysis reads. sourceKind: the table's kind that names
    // the source (read, never written), or -1.
    std::vector<std::pair<std::string, std::string>> RunInputs(const CDataToSave& table, int& sourceKind) const;
    // The files the run empties or makes anew under the names it was given, each with the words
    // that name it: results, data, averaging files.
    std::vector<std::pair<std::string, std::string>> FilesTheRunReplaces(int sourceKind) const;
    // One question before any of them that exists is replaced (unattended: No, said in the status
    // log). opening: every one is asked about; otherwise those not agreed to already.
    bool AskToReplaceExisting(const std::vector<std::pair<std::string, std::string>>& replaced, bool opening);
    // The same names with nothing said; false when none of the day's 100 numbers is free.
    bool FindFreeAutomaticFileNames(CDataToSave& table);
    // The message for a day whose automatic names are all taken: the folder and the day.
    std::string DescribeNoFreeName() const;

    CFrameWriter& m_writer;
    CRunLink m_runLink;
    // A rollover that could not make its new files is retried at the next frame.
    bool m_bRolloverPending = false;
    // A rollover found no free name and said so; said again only after one succeeded.
    bool m_bNoFreeNameSaid = false;
    // A rollover's new names were refused by the output check and that was said.
    bool m_bRefusedNameSaid = false;
    bool m_bUnattended = false;
    // Where nobody answers the close's questions, every output file this new document made and
    // wrote no frame or record to (its header alone) is removed. True when its results file was.
    bool RemoveFilesWithoutFrame(const CClosePlan& plan);
    bool m_bReplacingOpenDocument = false;
    // What the run reads, held from the first check of its paths until the document goes: no
    // output of the station, of this document or another, is written over it.
    std::vector<CHeldFile> m_heldInputs;
    CInteractionQuestions m_questions;
    std::vector<std::string> m_agreedReplacements;
};
