#pragma once
// The application object of Sorvane: start-up (command line, start directory, splash, main
// frame, status log, desktop registration, services, a macro or file argument) and shut-down.

#include "app/document/document_event_target.h"
#include "app/shell/command_line.h"
#include "app/shell/qt_user_interaction.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/shell/ui_services.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class CDocumentWindows;
class IDispatchFactory;
class CMainFrame;
class CSplashInputFilter;

class CKavApp {
public:
    // ui: the implementations of the process-wide hooks, made by the program's main (or a test);
    // it outlives the application object.
    explicit CKavApp(CUiServices& ui, CServiceSeams seams = CServiceSeams());
    ~CKavApp();
    CKavApp(const CKavApp&) = delete;
    CKavApp& operator=(const CKavApp&) = delete;

    // The one application object, or null.
    static CKavApp* Instance() { return s_instance; }

    // Start-up; false ends the program before the event loop (GetExitCode then says how).
    bool InitInstance(const std::vector<std::string>& arguments);
    // Shut-down after the event loop; returns the exit code.
    int ExitInstance(int loopResult);
    int GetExitCode() const { return m_nExitCode; }

    // Both end in '/'.
    static std::string GetProgramFolder();
    static std::string GetStartDirectory();

    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    // Shows the main window maximised and connects its services, once (a start by the bus
    // leaves it hidden until the desktop opens a file).
    void ShowMainWindow();
    // Opens a file as File Open does (an open one is brought forward); false after its message.
    bool OpenDocumentFile(const std::string& path);
    CServiceSeams& GetSeams() { return m_seams; }
    CRemoteViewCollection& GetRemoteViewCollection() { return m_RemoteViewCollection; }
    const CRegistrationCommandLineInfo& GetCommandLineInfo() const { return m_cmdInfo; }
    CUiServices& GetUiServices() { return m_ui; }
    // The program's interaction, or null when the services were made without one.
    CQtUserInteraction* GetUserInteraction() { return m_ui.UserInteraction(); }

    // The chemical setup's comparison with the chemical database shows its box only while set.
    bool m_bReportDatabaseErrors = true;
    // Seconds since 1970 of the last macro start and the last user stop.
    int64_t m_tMacroStartTime;
    int64_t m_tLastUserStopTime;

private:
    // The shell's print command: the file printed on the default or the named printer.
    bool PrintFromCommandLine(CDocumentWindows& windows, const std::string& path);
    void ReportRegistrationFailure(const std::string& message);

    static CKavApp* s_instance;
    CUiServices& m_ui;
    CServiceSeams m_seams;
    CRemoteViewCollection m_RemoteViewCollection;
    CRegistrationCommandLineInfo m_cmdInfo;
    std::unique_ptr<CSplashInputFilter> m_splashFilter;
    std::unique_ptr<CMainFrame> m_mainFrame;
    bool m_bMainWindowShown = false;
    int m_nExitCode = 0;
};

// Makes a document's event target (the program's CTimerView, or a test program's own).
using DocumentEventTargetMaker = std::function<std::unique_ptr<IDocumentEventTarget>(CDocumentHosts hosts)>;

// The program's entry: makes the application object over ui, starts it, runs the event loop and
// shuts down. Uses the QApplication that exists, or makes one. Returns the process's exit code.
// The program gives the station's session bus (without it the station is not on the bus) and the
// factory of its servers' dispatches (without it no server is reached), and the clock of the
// station's devices (without it the system's), and the maker of the documents' event targets
// (without it the Qt timers' CTimerView).
int SorvaneMain(int argc, char** argv, CUiServices& ui, std::unique_ptr<IDesktopBus> desktopBus = nullptr,
                IDispatchFactory* dispatch = nullptr, IDeviceClock* deviceClock = nullptr,
                DocumentEventTargetMaker makeEventTarget = {});

// The starts that need no display and make no window: --help and --version, -REGSERVER and
// /Unregister (they only write or remove the user's desktop files). The program checks these
// before it makes its QApplication, so that they work at a console.
bool IsConsoleStart(const std::vector<std::string>& arguments);
// Carries one out (a QCoreApplication may exist, none is needed for the help); returns the exit
// code. Help and version go to out, failures to err.
int RunConsoleStart(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
