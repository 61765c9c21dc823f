#pragma once
// The files of a data document: the source kind of a file, the spectrum objects made for it,
// opening an existing file (results files with their processing source, background and saved
// spectra), creating the files of a new document, and the document's title from its file name.

#include "app/document/document_links.h"
#include "app/document/opened_file.h"
#include "platform/held_files.h"

#include <memory>
#include <string>

class CDocumentRunControl;
class CFileException;
class CKavDoc;
class CKavFile;
class COutputFiles;
class CSpectrum;


class CDocumentOpening : public CDocumentLinks {
public:
    // What the opening reaches of the document's other parts, handed in by the document (the
    // output files may be made after the opening: they are not used before the document is whole).
    struct SParts {
        CDocumentRunControl& runControl;
        COutputFiles& outputFiles;
    };

    // The document is the key under which the station's parts know it (a follower's title): it
    // is passed on, nothing is called on it here.
    CDocumentOpening(CKavDoc& doc, const SParts& parts, const SDocumentLinks& links)
        : CDocumentLinks(links), m_doc(doc), m_parts(parts)
    {
    }

    // The file identified as ReadOpenedFile does (IdentifyFile), the header reader's words shown
    // here. False when the file cannot be opened or its header read (the reader says why).
    // With keep, a file it opened is handed over open instead of closed.
    bool GetFileSourceKind(const std::string& path, int& kind, CFileException* error, bool alwaysOpen,
                           std::unique_ptr<CKavFile>* keep = nullptr);
    bool IdentifySourceFile(const std::string& path);
    bool CreateSourceSpectrum(int kind);
    // Opens an existing file for viewing (read once, ReadOpenedFile, and what it says shown
    // here); the file is held (platform/held_files.h) for as long as the document is, so that
    // no output of the station is written over it.
    bool OnOpenDocument(const std::string& path);
    // A new run that takes over the document's file (the document is closed for it) lets the file
    // go before its files are checked, and holds it again when the run is not made.
    // True when it was held.
    bool ReleaseOpenedFile()
    {
        const bool held = m_heldOpened.IsHeld();
        m_heldOpened.Release();
        return held;
    }
    void HoldOpenedFile(const std::string& path) { m_heldOpened = CHeldFile("open document", path); }
    bool LocateSourceFiles();
    bool OpenBackgroundFile(const std::string& path, int kind);
    bool CreateDataKindSpectrum(int kind);
    bool OpenNewFile(const std::string& path);
    void UpdateTitle();
    // The file-name part of the title (the title until one is set).
    std::string GetTitleBase() const;
    // What a document without a file is known by (a test run's document: the run's own window);
    // empty when nothing names it. It is not part of its windows' titles.
    void SetUntitledName(const std::string& name) { m_strUntitledName = name; }
    const std::string& GetUntitledName() const { return m_strUntitledName; }

private:
    // Looks for a file until it is found: with the prompt option, the Yes/No/Cancel box and the
    // open-file dialog; false for Cancel, available cleared for No (or without the option).
    // The kind of the file found goes to found; with keep, the file opened to find it too.
    bool LocateFile(std::string& path, unsigned promptId, const std::string& dialogTitle,
                    const std::string& defaultExtension, const std::string& initialName, const char* filter,
                    bool& available, int* found = nullptr, std::unique_ptr<CKavFile>* keep = nullptr);
    bool OpenSpectrumFileOf(CSpectrum& spectrum, const std::string& path, unsigned flags);
    // The spectrum reads the file open for path, or opens path itself (shared read) without one.
    bool TakeOrOpenFileOf(CSpectrum& spectrum, std::unique_ptr<CKavFile> file, const std::string& path);

    CKavDoc& m_doc;
    const SParts m_parts;
    std::string m_strTitleBase;
    bool m_bTitleBaseSet = false;
    std::string m_strUntitledName;
    // The last GetFileSourceKind that failed did so in the SPC header reader, which said why.
    bool m_headerRefusalSaid = false;
    CHeldFile m_heldOpened;
};
