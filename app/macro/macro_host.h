#pragma once
// What the macro procedures ask of the main frame: posted, sent and scheduled commands, the
// clock, new and opened documents, the document windows, the Run menu's test runs, the DCS
// outputs and the macro file dialog. The program's main frame answers it through an adapter;
// tests use a recording host over real documents on the manual clock.

#include "core/results/data_to_save.h"
#include "macro/macro_procedures.h"

#include <cstdint>
#include <string>
#include <vector>

class CKavDoc;
class CProgressDisplay;
class CSelectedTimeZone;

// Everything a new document of the macro language is made with.
struct SNewDocumentRequest {
    std::string documentPath;  // absolute
    std::string dataPath;      // absolute, or empty
    bool sourceFlag = false;   // the data path is a processing source
    int documentKind = 0;      // 1 collect without processing, 2 collect and process, 3 process a file
    SAutomaticFileNaming naming;
    CDataToSave dataToSave;
    bool fileChangeSynchronization = false;
    int64_t synchronizationStart = 0;
    bool convertEveryFrames = false;
    int convertFrameCount = 0;
};

class IMacroHost {
public:
    virtual ~IMacroHost() = default;

    // --- the main window ----------------------------------------------------------------------
    // Queues a command behind the messages already waiting.
    virtual void PostCommand(unsigned id) = 0;
    // Runs a command of the main window (routed to the active document when it is one of its
    // commands); it has run when the call returns. False when a document's run command was not
    // made (Start refused, not ready).
    virtual bool SendCommand(unsigned id) = 0;
    // The main frame's single scheduled command: replaces one that is pending; a due time that
    // is not in the future posts the command at once.
    virtual void ScheduleCommand(unsigned id, int64_t dueTime) = 0;
    // Every window of the main window paints now.
    virtual void RepaintAllWindows() = 0;
    // Handles every message waiting in the queue until it is empty.
    virtual void DispatchPendingEvents() = 0;
    // Where the long work of a procedure shows its bar and lets events through (none: nowhere).
    virtual const CProgressDisplay* ProgressDisplay() const { return nullptr; }
    // The zone choice a macro's results conversion writes its times in; a host without
    // windows has none (the saved choice answers).
    virtual const CSelectedTimeZone* TimeZone() const { return nullptr; }
    // UTC seconds since 1970.
    virtual int64_t GetCurrentTime() const = 0;

    // --- documents ----------------------------------------------------------------------------
    // No open document busy, running or with its timer armed.
    virtual bool AreAllDocumentsIdle() const = 0;
    // Makes, sets up and shows a new document; none after its failure was reported.
    virtual CKavDoc* CreateNewDocument(const SNewDocumentRequest& request) = 0;
    // A processing source file that a document can process; false after its message.
    virtual bool ValidateProcessingSourceFile(const std::string& path) = 0;
    // Opens a file as a document as File Open does (an open one is activated).
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // The document becomes the active one (its window comes to the top).
    virtual void ActivateDocument(CKavDoc& document) = 0;

    // --- windows and the Run menu -------------------------------------------------------------
    // The window command of a window name; 0 for an unknown name.
    virtual unsigned GetWindowCommandId(const std::string& windowName) const = 0;
    // Closes the document's windows of that name, in order; the number closed.
    virtual int CloseDocumentWindows(CKavDoc& document, const std::string& windowName) = 0;
    virtual void RunAlignment() = 0;
    virtual void RunNeaNoiseTest() = 0;

    // --- DCS analog outputs -------------------------------------------------------------------
    virtual bool IsDcsServerAttached() const = 0;
    // False after the attach showed its message.
    virtual bool AttachDcsServer() = 0;
    virtual bool IsDcsHardwarePresent() const = 0;
    virtual std::vector<std::string> CollectDetectedChemicalNames() const = 0;
    // False after the assignment showed its message.
    virtual bool AssignDcsItemToChannel(int board, int channel, const std::string& itemName) = 0;

    // --- the "Macro File" dialog --------------------------------------------------------------
    // False for Cancel.
    virtual bool PromptForMacroFile(std::string& path) = 0;
};
