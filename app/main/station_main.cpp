#include "app/main/station_main.h"

#include "app/bus/sorvane_document_service.h"
#include "app/main/qt_chatter.h"
#include "app/main/termination_signals.h"
#include "app/main/unattended_run.h"
#include "app/remote/mount_table.h"
#include "app/shell/automatic_start_service.h"
#include "app/shell/command_line.h"
#include "app/shell/kav_app.h"
#include "app/shell/long_work_box.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/site/device_clock.h"
#include "app/shell/qt_user_interaction.h"
#include "app/shell/ui_services.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "core/util/memory_pool.h"
#include "platform/console_request.h"
#include "platform/run_fault.h"
#include "platform/settings_store.h"
#include "platform/xdg_folders.h"

#include <QApplication>
#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

int StationMain(int argc, char** argv, SStationVariant variant)
{
    // A write past a file-size limit (a quota, a limit set on the running station) fails with
    // EFBIG and takes the road of every failed write (said, the run stopped, its files cut back
    // to what is whole) instead of ending the process where it stands.
    std::signal(SIGXFSZ, SIG_IGN);
    // Help, version and the desktop registration work at a console: no display is opened.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (IsConsoleStart(arguments)) {
        QCoreApplication application(argc, argv);
        return RunConsoleStart(arguments, std::cout, std::cerr);
    }
    // Windows need a display: without one the toolkit would abort; the program says what to do.
    if (const std::string problem = MissingDisplayText("sorvane", argc, argv); !problem.empty()) {
        std::cerr << problem << std::endl;
        return kNoDisplayStatus;
    }
    // Settings and logs need a home; without one they would go nowhere (or be lost with /tmp).
    if (const std::string problem = NoHomeFolderMessage(); !problem.empty()) {
        std::cerr << "sorvane: " << problem << std::endl;
        return 1;
    }
    const char* unattended = std::getenv("SORVANE_UNATTENDED");
    const bool isUnattended = unattended && std::strcmp(unattended, "1") == 0;
    // The offscreen platform's notes on what it cannot do say nothing to whoever reads the log.
    InstallQtChatterFilter();
    QApplication application(argc, argv);
    // What the toolkit left of the command line ("-platform NAME" and its other options taken):
    // a flag nobody knows ends the start, rather than being passed over.
    const std::vector<std::string> programArguments(argv + 1, argv + argc);
    if (const std::string refused = RefusedCommandLineArgument(programArguments); !refused.empty()) {
        std::cerr << "sorvane: " << refused << "\n\n" << CommandLineHelp() << std::flush;
        return kCommandLineUsageStatus;
    }
    InstallTerminationSignalHandlers(variant.closeWindowOnSigusr1);
    std::unique_ptr<CRunFaults> runFaults;
    if (isUnattended) {
        CRegistrationCommandLineInfo commandLine;
        ParseCommandLine(programArguments, commandLine);
        std::string folder = commandLine.m_bStartIn ? commandLine.GetStartInDirectory() : std::string();
        if (!folder.empty() && folder[0] != '/') folder = std::filesystem::absolute(folder).string();
        // Its status log would be there: standard error (the journal) is told alone.
        std::error_code error;
        if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
            std::cerr << "sorvane: "
                      << UnattendedFaultLine(static_cast<int>(ERunFault::WorkingFolderGone), RunFaultName(ERunFault::WorkingFolderGone),
                                             "the working folder " + folder + " does not exist")
                      << std::endl;
            return static_cast<int>(ERunFault::WorkingFolderGone);
        }
        runFaults = StartUnattendedRun(folder, IsMacroFileArgument(commandLine.m_strFileName));
    }
    // The implementations the program runs with, chosen here and nowhere else.
    CUiServices::SParts parts;
    // A station with a user keeps running after such a fault: it has shown its box.
    parts.runFaults = std::move(runFaults);
    parts.userInteraction = std::make_unique<CQtUserInteraction>();
    parts.memoryPool = std::make_unique<CMemoryPool>();
    // Every new FTIR setup starts from the laser configured in the machine-wide store.
    parts.laserWaveNumber = std::make_unique<CLaserWaveNumberSource>(MachineStore());
    // The Automatic Start command sets the station service up on this machine.
    parts.serviceSystem = std::make_unique<CServiceSystem>(HostServiceSystem());
    // An unattended run has no long-work box: the work writes a status log line instead.
    if (!isUnattended) parts.longWorkBox = std::make_unique<CLongWorkBox>();
    // A file on a network share of the mount table is looked at on a worker before it is opened,
    // so a share that does not answer cannot hold the windows.
    parts.networkShares.mayHang = IsOnNetworkShare;
    CUiServices ui(std::move(parts));
    // The station's servers are reached over the session bus.
    CBusDispatchFactory dispatch;
    // The station's devices keep the wall clock's time.
    CSystemDeviceClock deviceClock;
    const int status = SorvaneMain(argc, argv, ui, std::make_unique<CStationDesktopBus>(), &dispatch, &deviceClock,
                                   std::move(variant.makeEventTarget));
    // A fault that ended an unattended run is what its service manager must see.
    return UnattendedFaultStatus() != 0 ? UnattendedFaultStatus() : status;
}
