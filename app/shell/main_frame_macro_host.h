#pragma once
// The macro language on the main frame: the host the macro procedures reach the frame
// through, and the application's macro runner behind the interpreter seam (the Tools menu's
// "&Macro...", "Complete", the wait for idle documents and the command-line start).
//
// Documents are made, opened and shown through the frame's document windows, as File New and
// File Open make them. The document the macro activated (its own document) receives the run and
// file commands the macro sends or posts, even when the user clicked another window meanwhile;
// without one they go to the document of the active window.

#include "app/macro/kav_macro_procedures.h"
#include "app/macro/macro_host.h"
#include "app/shell/service_seams.h"

#include <memory>

class CDocumentManager;
class CDocumentWindows;
class CMainFrame;

class CMainFrameMacroHost : public IMacroHost {
public:
    CMainFrameMacroHost(CMainFrame& frame, CDocumentManager* documents, CKavMacroProcedures*& procedures);

    // Carries a command out: the macro's own, the active document's run and file commands, or
    // the frame's.
    void Dispatch(unsigned id);
    void ForgetDocument(const IDataViewDocument* document);

    void PostCommand(unsigned id) override;
    void SendCommand(unsigned id) override;
    void ScheduleCommand(unsigned id, int64_t dueTime) override;
    void RepaintAllWindows() override;
    void DispatchPendingEvents() override;
    int64_t GetCurrentTime() const override;
    bool AreAllDocumentsIdle() const override;
    CKavDoc* CreateNewDocument(const SNewDocumentRequest& request) override;
    bool ValidateProcessingSourceFile(const std::string& path) override;
    bool OpenDocumentFile(const std::string& path) override;
    void ActivateDocument(CKavDoc& document) override;
    unsigned GetWindowCommandId(const std::string& windowName) const override;
    int CloseDocumentWindows(CKavDoc& document, const std::string& windowName) override;
    void RunAlignment() override;
    void RunNeaNoiseTest() override;
    bool IsDcsServerAttached() const override;
    bool AttachDcsServer() override;
    bool IsDcsHardwarePresent() const override;
    std::vector<std::string> CollectDetectedChemicalNames() const override;
    bool AssignDcsItemToChannel(int board, int channel, const std::string& itemName) override;
    bool PromptForMacroFile(std::string& path) override;

private:
    CKavDoc* ActiveDocument() const;
    CDocumentWindows* Windows() const;
    bool IsOpen(const CKavDoc* document) const;

    CMainFrame& m_frame;
    CDocumentManager* m_documents;
    CKavMacroProcedures*& m_procedures;
    CKavDoc* m_active = nullptr;
};

// The interpreter seam of a station with a main frame: attached once the frame exists.
class CStationMacroInterpreter : public IMacroInterpreter {
public:
    CStationMacroInterpreter();
    ~CStationMacroInterpreter() override;
    void Attach(CMainFrame& frame, CDocumentManager* documents);

    bool RunMacroFile(const std::string& path) override;
    bool HandleCommand(unsigned id) override;
    void SetLastUserStopTime(int64_t seconds) override;
    void ForgetDocument(const IDataViewDocument* document) override;

    CKavMacroProcedures* GetProcedures() const { return m_procedures; }

private:
    std::unique_ptr<CMainFrameMacroHost> m_host;
    std::unique_ptr<CKavMacroProcedures> m_owned;
    CKavMacroProcedures* m_procedures = nullptr;
};
