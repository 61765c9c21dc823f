#pragma once
// The macro language on the main frame: the host the macro procedures reach the frame
// through, and the application's macro runner behind the interpreter seam (the Tools menu's
// "&Macro...", "Complete", the wait for idle documents and the command-line start).
//
// Documents are made, opened and shown through the frame's document windows, as File New and
// File Open make them. Where the commands the macro sends or posts go is the macro language's
// dispatch (CMacroCommandDispatch), over this frame's windows and command table.

#include "app/macro/kav_macro_procedures.h"
#include "app/macro/macro_command_dispatch.h"
#include "app/macro/macro_host.h"
#include "app/shell/service_seams.h"

#include <memory>

class CDocumentManager;
class CDocumentWindows;
class CMainFrame;

// The frame's side of the dispatch: its document windows and its command table.
class CMainFrameMacroWindows : public IMacroCommandWindows {
public:
    explicit CMainFrameMacroWindows(CMainFrame& frame) : m_frame(frame) {}

    bool HasDocumentWindows() const override;
    CKavDoc* ActiveWindowDocument() const override;
    void BringForward(CKavDoc& document) override;
    void ArrangeDocumentWindows(CKavDoc& document) override;
    bool OpenDisplayWindow(unsigned id) override;
    void UpdateDocumentCommands() override;
    void ExecuteCommand(unsigned id) override;

private:
    CDocumentWindows* Windows() const;

    CMainFrame& m_frame;
};

class CMainFrameMacroHost : public IMacroHost {
public:
    CMainFrameMacroHost(CMainFrame& frame, CDocumentManager* documents);

    CMacroCommandDispatch& Commands() { return m_dispatch; }

    void PostCommand(unsigned id) override;
    bool SendCommand(unsigned id) override;
    void ScheduleCommand(unsigned id, int64_t dueTime) override;
    void RepaintAllWindows() override;
    void DispatchPendingEvents() override;
    const CProgressDisplay* ProgressDisplay() const override;
    const CSelectedTimeZone* TimeZone() const override;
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
    CDocumentWindows* Windows() const;

    CMainFrame& m_frame;
    CDocumentManager* m_documents;
    CMainFrameMacroWindows m_windows;
    CMacroCommandDispatch m_dispatch;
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
    const CRunFaults* m_faults = nullptr;
};
