/*
 * Takes the program from its command line to a running main window and back to an exit code.
 * SorvaneMain builds the services and a CKavApp, InitInstance does the start in a fixed order, and
 * ExitInstance runs after the event loop. InitInstance returning false means the loop is not
 * entered and m_nExitCode is the result, which covers registration, a file handed to a running
 * station and printing, as well as failures. IsConsoleStart and RunConsoleStart serve the requests
 * that need no window and share the registration helpers with InitInstance.
 */
#include "app/shell/kav_app.h"

#include "app/shell/main_frame_macro_host.h"

#include "app/document/document_manager.h"
#include "app/document/ui/timer_view.h"
#include "devices/dispatch/ftir_device_dispatch.h"
#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/remote_viewing.h"
#include "app/station/station.h"
#include "app/shell/shell_registration.h"
#include "app/shell/splash_window.h"
#include "app/windows/document_printing.h"
#include "app/windows/document_windows.h"
#include "core/util/memory_pool.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "core/util/app_paths.h"
#include "core/util/program_path.h"
#include "core/util/status_message_log.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/xdg_folders.h"

#include <QApplication>
#include <QPrinter>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <unistd.h>

CKavApp* CKavApp::s_instance = nullptr;

namespace {
// Month stays 0, which is January, and tm_isdst of -1 lets mktime work out daylight saving for
// that date. The result depends on the local time zone.
int64_t LocalMidnightFirstOf1971()
{
    std::tm tm{};
    tm.tm_year = 71;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

// "/data" becomes "/data/", "/data/" stays as it is, and an empty name becomes "/".
std::string WithTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string CurrentDirectory()
{
    // getcwd fails when the path does not fit the buffer or the directory has been removed; "."
    // then stands in for it.
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// -REGSERVER and /Unregister: the desktop files of this user, written or removed. False with
// the cause in error.
bool RegisterWithDesktop(std::string& error)
{
    return RegisterShellFileTypes(GetProgramFilePath(), DesktopDatabaseUpdate::Wait, error);
}

bool UnregisterFromDesktop(std::string& error)
{
    // When the desktop files cannot be removed the profile is left alone, so a failed attempt
    // keeps the user's settings.
    if (!UnregisterShellFileTypes(DesktopDatabaseUpdate::Wait, error)) return false;
    // The per-user profile goes as well.
    const std::string profile = UserProfile().GetPath();
    // A profile that was never written is no failure, so unregistering twice in a row succeeds as
    // far as this step goes.
    if (std::remove(profile.c_str()) != 0 && errno != ENOENT) {
        error = "Cannot remove " + profile + ": " + std::strerror(errno);
        return false;
    }
    ResetSettingsStores();
    return true;
}
} // namespace

// m_tLastUserStopTime copies m_tMacroStartTime. Members are initialised in the order of their
// declaration, so m_tMacroStartTime must stay declared first.
CKavApp::CKavApp(CUiServices& ui, CServiceSeams seams)
    : m_tMacroStartTime(LocalMidnightFirstOf1971()), m_tLastUserStopTime(m_tMacroStartTime), m_ui(ui),
      m_seams(std::move(seams))
{
    s_instance = this;
}

CKavApp::~CKavApp()
{
    // The order matters: the splash window and the bus name go first, then the frame, while
    // m_seams and the other members it was built with still exist. After ExitInstance the frame is
    // already gone and the reset does nothing.
    if (CMorvelLogo::Current()) CMorvelLogo::Current()->close();
    if (m_seams.desktopBus) m_seams.desktopBus->Release();
    m_mainFrame.reset();
    if (m_splashFilter && qApp) qApp->removeEventFilter(m_splashFilter.get());
    // A leak the pool found is asked about while the application still stands.
    if (CMemoryPool* pool = m_ui.MemoryPool()) AskUntilNo(pool->GetLeakQuestions());
    // Cleared only if it still points here, so a later instance that has taken the place is not
    // lost.
    if (s_instance == this) s_instance = nullptr;
}

std::string CKavApp::GetProgramFolder() { return ::GetProgramFolder(); }
std::string CKavApp::GetStartDirectory() { return ::GetStartDirectory(); }

// True means the event loop is to run; false means the program ends with GetExitCode, which may
// well be 0. The folders are set before the command line is read because later steps rely on them.
bool CKavApp::InitInstance(const std::vector<std::string>& arguments)
{
    // The start directory and the program folder.
    SetStartDirectory(WithTrailingSlash(CurrentDirectory()));
    const std::string programFile = GetProgramFilePath();
    // Keeps the final slash: "/opt/bin/sorvane" gives "/opt/bin/". Without a slash find_last_of
    // returns npos, npos + 1 wraps to 0, and the folder is empty.
    SetProgramFolder(programFile.substr(0, programFile.find_last_of('/') + 1));

    ParseCommandLine(arguments, m_cmdInfo);
    const bool registering = m_cmdInfo.m_bRegisterServer;
    const bool unregistering = m_cmdInfo.m_nShellCommand == CRegistrationCommandLineInfo::AppUnregister;

    if (m_cmdInfo.m_bStartIn) {
        std::string directory = m_cmdInfo.GetStartInDirectory();
        if (!directory.empty() && QFileInfo::exists(QString::fromStdString(directory))) {
            // Made absolute before the change of folder, so that it is not applied twice.
            directory = QDir(QString::fromStdString(directory)).absolutePath().toStdString();
            while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
            // The start directory follows only a successful chdir; otherwise both stay at the
            // directory the program was started from.
            if (chdir(directory.c_str()) == 0) SetStartDirectory(WithTrailingSlash(directory));
        } else {
            // A folder that does not exist: the program folder, and the current directory stays.
            SetStartDirectory(GetProgramFolder());
        }
    }

    // Done before the splash window, the frame and the bus exist, so a registration run shows no
    // main window and touches no running station.
    if (registering || unregistering) {
        std::string error;
        const bool ok = unregistering ? UnregisterFromDesktop(error) : RegisterWithDesktop(error);
        if (!ok) ReportRegistrationFailure(error);
        m_nExitCode = ok ? 0 : 1;
        return false;
    }

    // A document argument while another Sorvane runs goes to that one, and this start ends.
    const std::string& argument = m_cmdInfo.m_strFileName;
    // Only a plain open is handed over. Macro files and print commands are carried out by this
    // process, even with another station running.
    if (m_seams.desktopBus && !argument.empty() && !IsMacroFileArgument(argument) &&
        m_cmdInfo.m_nShellCommand == CRegistrationCommandLineInfo::FileOpen) {
        // The other process has its own current directory, so a relative name would mean a
        // different file there.
        const std::string path = QFileInfo(QString::fromStdString(argument)).absoluteFilePath().toStdString();
        std::string reason;
        switch (m_seams.desktopBus->HandOverOpen(path, reason)) {
        case IDesktopBus::EHandOver::HandedOver: m_nExitCode = 0; return false;
        case IDesktopBus::EHandOver::Failed:
            std::cerr << "sorvane: " << reason << std::endl;
            m_nExitCode = 1;
            return false;
        // With nobody to take the file the start goes on as usual, and the file is opened further
        // down.
        case IDesktopBus::EHandOver::NoRunningStation: break;
        }
    }

    m_splashFilter = std::make_unique<CSplashInputFilter>();
    qApp->installEventFilter(m_splashFilter.get());
    (new CMorvelLogo)->Create();

    m_mainFrame = std::make_unique<CMainFrame>(m_seams, m_RemoteViewCollection, m_ui);
    // The code below uses m_seams.stationDefinitionFile and m_seams.macroInterpreter without a
    // null check, so both must be set once this has succeeded.
    if (!m_mainFrame->Create()) {
        m_nExitCode = 1;
        return false;
    }
    if (CQtUserInteraction* interaction = m_ui.UserInteraction()) interaction->SetStatusBar(m_mainFrame->GetStatusBar());
    CMainFrame* frame = m_mainFrame.get();
    // The callback reads the laser wavenumber anew at each call. No dispatch or a failed read
    // gives nullopt, and a failed read is also logged. It holds a bare frame pointer, so it must
    // not be called after the frame is reset.
    m_ui.MakeDocumentDialogs(frame, [frame]() -> std::optional<double> {
        CFtirDeviceDispatch* ftir = frame->GetStation().GetFtirDispatch();
        if (!ftir)
            return std::nullopt;
        const CDeviceAnswer<double> wavenumber = ftir->ReadLaserWavenumber();
        if (wavenumber.Failed()) {
            WriteStatusLog(std::string("FTIR laser wavenumber not read: ") + wavenumber.failure->what());
            return std::nullopt;
        }
        return wavenumber.value;
    });
    // Another implementation of the interpreter is simply not attached. Attach receives a null
    // document manager when m_seams.documents is of another type.
    if (auto* macros = dynamic_cast<CStationMacroInterpreter*>(m_seams.macroInterpreter.get()))
        macros->Attach(*m_mainFrame, dynamic_cast<CDocumentManager*>(m_seams.documents.get()));
    // Queued with the frame as context: a frame that is gone by then ends nothing.
    QObject::connect(m_mainFrame.get(), &CMainFrame::FrameClosed, m_mainFrame.get(),
                     [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

    // The status message log of this run and the station's own definition file.
    m_mainFrame->m_StatusMessageLog->Open(0);
    // The log belongs to the frame and is passed as a bare pointer, so the sink is good only while
    // the frame lives.
    m_ui.SetStatusLogSink(m_mainFrame->m_StatusMessageLog.get());
    m_seams.stationDefinitionFile->OpenActiveFile(m_mainFrame->m_FileLocations.GetPath(CFileLocations::kRemoteAccessDefinitionFiles));

    // Normal starts refresh the desktop registration quietly.
    std::string error;
    // Unlike an explicit registration, a failure here is only reported as a status message and the
    // start goes on. The database update runs in the background so that the window does not wait
    // for it.
    if (!RegisterShellFileTypes(GetProgramFilePath(), DesktopDatabaseUpdate::Background, error))
        ShowStatusMessage(error, true);

    // On the session bus, so that the desktop hands this station its files.
    if (m_seams.desktopBus) {
        std::string reason;
        if (!m_seams.desktopBus->Publish(reason)) ShowStatusMessage(reason, true);
    }

    // Started by the bus: hidden until the desktop opens a file.
    if (m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated) return true;

    ShowMainWindow();

    const std::string& file = m_cmdInfo.m_strFileName;
    // A macro file is run whichever shell command came with it, as this test stands before the
    // look at open and print.
    if (!file.empty() && IsMacroFileArgument(file)) {
        ShowStatusMessage("Running macro " + file, true);
        m_seams.macroInterpreter->RunMacroFile(file);
        return true;
    }
    const int command = m_cmdInfo.m_nShellCommand;
    const bool print = command == CRegistrationCommandLineInfo::FilePrint ||
                       command == CRegistrationCommandLineInfo::FilePrintTo;
    if (!file.empty() && (command == CRegistrationCommandLineInfo::FileOpen || print)) {
        const std::string path = QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString();
        // The suffix is compared without regard to case, so "site.RAD" also goes to remote viewing
        // instead of a document window.
        if (QFileInfo(QString::fromStdString(path)).suffix().compare("rad", Qt::CaseInsensitive) == 0) {
            m_mainFrame->RemoteViewing().OpenRemoteAccessDefinitionFile(path);
            return true;
        }
        CDocumentWindows* windows = m_mainFrame->Documents().GetDocumentWindows();
        if (print) {
            // Print and end: the program does not stay.
            m_nExitCode = windows && PrintFromCommandLine(*windows, path) ? 0 : 1;
            return false;
        }
        // A document named at the start that cannot be opened ends the program with exit code 1,
        // although the main window is already up.
        if (!OpenDocumentFile(path)) {
            m_nExitCode = 1;
            return false;
        }
    }
    return true;
}

void CKavApp::ShowMainWindow()
{
    // Later calls do nothing, so the services are connected once. A start by the bus skips this
    // call in InitInstance, leaving the window hidden until something else calls it.
    if (!m_mainFrame || m_bMainWindowShown) return;
    m_bMainWindowShown = true;
    // Where its user left it; the first time over the whole screen.
    if (m_mainFrame->HasSavedPlacement()) m_mainFrame->show();
    else m_mainFrame->showMaximized();
    m_mainFrame->GetMdiClientRect();
    // Tells the frame whether the command line named a file, macros and .rad files included.
    m_mainFrame->ConnectServices(!m_cmdInfo.m_strFileName.empty());
}

bool CKavApp::OpenDocumentFile(const std::string& path)
{
    if (m_mainFrame && m_mainFrame->Documents().GetDocumentWindows()) {
        const bool opened = m_mainFrame->Documents().GetDocumentWindows()->OpenDocumentFile(path) != nullptr;
        // Refreshed after a failed open as well; the result was taken beforehand and is not
        // affected.
        m_mainFrame->Documents().UpdateDocumentCommands();
        return opened;
    }
    // Without document windows the document service opens the file directly, and its result is
    // returned.
    return m_seams.documents->OpenDocumentFile(path);
}

bool CKavApp::PrintFromCommandLine(CDocumentWindows& windows, const std::string& path)
{
    QPrinter printer(QPrinter::HighResolution);
    std::string reason;
    // Only FilePrintTo carries a printer name. For FilePrint the name is empty and the choice is
    // left to SelectCommandLinePrinter.
    const std::string printerName =
        m_cmdInfo.m_nShellCommand == CRegistrationCommandLineInfo::FilePrintTo ? m_cmdInfo.m_strPrinterName : std::string();
    if (!SelectCommandLinePrinter(printer, printerName, reason)) {
        ShowMessage("Cannot print " + path + ": " + reason);
        return false;
    }
    return PrintDocumentFile(windows, path, printer);
}

void CKavApp::ReportRegistrationFailure(const std::string& message)
{
    std::cerr << "sorvane: " << message << std::endl;
}

// The bus name is given up before the frame is destroyed, so that no file is handed to a frame
// that is going away. A loop result other than 0 wins; with 0 the stored code counts, so 0 and a
// stored 1 give 1.
int CKavApp::ExitInstance(int loopResult)
{
    if (m_seams.desktopBus) m_seams.desktopBus->Release();
    m_mainFrame.reset();
    return loopResult != 0 ? loopResult : m_nExitCode;
}

int SorvaneMain(int argc, char** argv, CUiServices& ui, std::unique_ptr<IDesktopBus> desktopBus,
                IDispatchFactory* dispatch, IDeviceClock* deviceClock,
                DocumentEventTargetMaker makeEventTarget)
{
    // An application the caller already made is used as it is. One made here is declared before
    // app and so is destroyed after it, which the widgets and the destructor's questions need.
    std::unique_ptr<QApplication> ownApplication;
    if (!QApplication::instance()) ownApplication = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setOrganizationName(QStringLiteral("Halvern"));
    // Closing the splash window, or starting hidden for the bus, must not end the program. The
    // frame's FrameClosed signal ends the loop instead.
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    CServiceSeams seams;
    // A caller that passes no maker gets a CTimerView as the event target of the documents.
    if (!makeEventTarget)
        makeEventTarget = [](CDocumentHosts hosts) { return std::make_unique<CTimerView>(hosts); };
    seams.documents = std::make_unique<CDocumentManager>(CDocumentHosts{}, std::move(makeEventTarget));
    seams.desktopBus = std::move(desktopBus);
    seams.dispatch = dispatch;
    seams.deviceClock = deviceClock;
    CKavApp app(ui, std::move(seams));
    if (!app.InitInstance(arguments)) return app.GetExitCode();
    const int result = QApplication::exec();
    return app.ExitInstance(result);
}

// True when RunConsoleStart can serve the arguments: a help or version request, or registering or
// unregistering. The arguments are parsed into a local object, so nothing is kept from the test.
bool IsConsoleStart(const std::vector<std::string>& arguments)
{
    if (FindConsoleRequest(arguments) != ConsoleRequest::None) return true;
    CRegistrationCommandLineInfo info;
    ParseCommandLine(arguments, info);
    return info.m_bRegisterServer || info.m_nShellCommand == CRegistrationCommandLineInfo::AppUnregister;
}

// Call it only when IsConsoleStart is true: any arguments that ask for neither help, version nor
// unregistering end in registration here.
int RunConsoleStart(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    switch (FindConsoleRequest(arguments)) {
    case ConsoleRequest::Help: out << CommandLineHelp(); return 0;
    case ConsoleRequest::Version: out << ConsoleVersionLine("sorvane"); return 0;
    case ConsoleRequest::None: break;
    }
    // Checked after help and version, which therefore work without a home folder; the desktop
    // files and the profile belong to the user and need one.
    if (const std::string problem = NoHomeFolderMessage(); !problem.empty()) {
        err << "sorvane: " << problem << std::endl;
        return 1;
    }
    CRegistrationCommandLineInfo info;
    ParseCommandLine(arguments, info);
    std::string error;
    const bool ok = info.m_nShellCommand == CRegistrationCommandLineInfo::AppUnregister ? UnregisterFromDesktop(error)
                                                                                        : RegisterWithDesktop(error);
    if (!ok) err << "sorvane: " << error << std::endl;
    return ok ? 0 : 1;
}
