#pragma once
// The output files of a data document: saving commits what has been written (each file keeps
// a checkpoint), closing asks about each file and a No takes it back to its checkpoint, the
// files of a run are started, a live document rolls over to new automatically named files,
// and finished data files are converted to SPC.

#include "app/document/document_links.h"

#include <string>

class CDataToSave;
class CKavFile;
class CSpectrum;

class COutputFiles : public CDocumentLinks {
public:
    // The letter that marks the filtered background file (<name>f.dat).
    static constexpr char kFilteredFileLetter = 'f';

    explicit COutputFiles(CKavDoc& doc) : CDocumentLinks(doc) {}

    bool OnSaveDocument(const std::string& path);
    bool SaveOutputFileAs(const std::string& newPath, const std::string& oldPath, CKavFile& file, int fileKind,
                          CSpectrum* spectrum);
    // framesNow: the frames or records the file counts now, to say what No discards.
    bool ConfirmOutputFileChanges(const std::string& path, CKavFile& file, int fileKind, int framesNow);
    bool SaveOpenedFileAs(const std::string& path);
    bool SaveModified();
    bool CanCloseFrame();
    void OnFileClose();
    void OnCloseDocument();
    bool StartOutputFiles();
    bool ChangeFilePaths();
    // The live step changes to new files when the schedule says so, at frame 32767, or while a
    // rollover that could not make its files waits to be retried.
    bool IsRolloverDue(int frame) const;
    void ConvertDataFilesToSpc();
    bool WriteFilteredBackgroundFile(const std::string& path);
    // Gives every saved kind of the table a new automatic path that names no existing file,
    // taking the next default file number (logged) while one does; false when the scheduler
    // is off or no free number was found.
    bool ApplyFreeAutomaticFileNames(CDataToSave& table);

private:
    bool MatchHeaderToCheckpoint(CKavFile& file, int fileKind, const std::string& path);
    bool WriteOpenedSourceFramesTo(const std::string& path);
    bool RewriteOpenedSourceFile(const std::string& path);

    // A rollover that could not make its new files is retried at the next frame.
    bool m_bRolloverPending = false;
};
