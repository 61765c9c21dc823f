/*
 * Checks how the station is set up to start by itself, either as a systemd service, system-wide or
 * for one user, or through an autostart entry. ServiceFixture points the code under test at
 * folders in a sandbox and records each command in place of running it, so a test can install,
 * compare the files and the exact command lines, read the service back and remove it. The texts of
 * units and environment files are checked apart from that, by building them and parsing them
 * again.
 */
#include "app/shell/automatic_start_service.h"
#include "app/shell/automatic_start_dialog.h"

#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A system without systemd: unit and environment folders in the sandbox, every command recorded
// and answered as the test says.
struct ServiceFixture {
    CTestSandbox box;
    // Command lines in the order they were asked for, failed ones included. Tests clear the list
    // between two steps to compare the second one alone.
    std::vector<std::string> commands;
    std::string failing;   // the command line (words joined by blanks) that fails
    std::map<std::string, std::string> outputs; // what a command prints
    // The account this process runs under. It needs an entry in the password database, since the
    // name is read from the result directly.
    std::string user = ::getpwuid(::geteuid())->pw_name;

    // shipped: the package's units are installed (and /usr/bin/sorvane is the program they run).
    explicit ServiceFixture(bool systemFolderWritable = true, bool shipped = false)
    {
        // The second path is read-only in name only: it is not created, and mayWrite below is what
        // reports it as not writable.
        const std::string etc = box.Dir() + (systemFolderWritable ? "/etc" : "/read-only/etc");
        system.systemUnitFolder = etc + "/systemd/system";
        system.systemEnvironmentFolder = etc + "/sorvane";
        if (systemFolderWritable) std::filesystem::create_directories(system.systemUnitFolder);
        system.shippedSystemUnit = box.Dir() + "/usr/lib/systemd/system/sorvane@.service";
        system.shippedUserUnit = box.Dir() + "/usr/lib/systemd/user/sorvane.service";
        if (shipped) {
            for (const auto& unit : {system.shippedSystemUnit, system.shippedUserUnit}) {
                std::filesystem::create_directories(std::filesystem::path(unit).parent_path());
                WriteTextFile(unit, "[Service]\n");
            }
        }
        // The shipped units serve this program only. With any other path the installation writes a
        // unit of its own, even if the shipped ones are there.
        system.installedProgram = "/usr/bin/sorvane";
        system.dbusRunSession = "/usr/bin/dbus-run-session";
        system.userName = user;
        // Root may write anywhere: the test says which folders count as writable.
        system.mayWrite = [systemFolderWritable](const std::string&) { return systemFolderWritable; };
        // Holds a pointer to the fixture, so a fixture must stay where it was built. A command
        // succeeds unless it equals failing, and the error text then replaces any output set for
        // it. A command without a set output leaves the caller's string as it was.
        system.run = [this](const std::vector<std::string>& command, std::string& output) {
            std::string line;
            for (const auto& word : command) line += (line.empty() ? "" : " ") + word;
            commands.push_back(line);
            if (outputs.count(line)) output = outputs[line];
            if (line != failing) return true;
            output = "Failed to connect to bus: No medium found";
            return false;
        };
    }

    // The folders under the sandbox and the recording stand-in for systemctl and loginctl.
    CServiceSystem system;
    // The unit the installation writes itself, as opposed to the shipped template. Its presence or
    // absence tells which of the two ways was taken.
    std::string SystemUnit() const { return system.systemUnitFolder + "/sorvane.service"; }
    // The folders in system cover the system-wide files only. The user's files are expected in the
    // sandbox's config folder.
    std::string UserUnit() const { return box.Dir() + "/config/systemd/user/sorvane.service"; }
    // One file for each user, to go with the template unit that has one instance for each user.
    std::string SystemEnvironment() const { return system.systemEnvironmentFolder + "/" + user + ".env"; }
    std::string UserEnvironment() const { return box.Dir() + "/config/sorvane/service.env"; }
};

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

} // namespace

TEST(StationService, UnitCommandRoundTrips)
{
    struct Case { std::string program, macro, directory; };
    const Case cases[] = {
        {"/usr/bin/sorvane", "/srv/station/start.mac", "/srv/station"},
        {"/opt/my station/bin/sorvane", "/home/op/My Macros/start up.mac", "/home/op/run dir"},
        {"/usr/bin/sorvane", "", "/data"},
        {"/usr/bin/sorvane", "/m/a.mac", ""},
        // systemd's specifiers, variables, quotes and backslashes must come back as written.
        {"/usr/bin/sorvane", "/m/100%$HOME\"q\".mac", "/d/back\\slash %h"},
    };
    for (const auto& c : cases) {
        // Builds and parses again in both scopes. A quoting rule that one side knows and the other
        // does not shows up as a changed path.
        for (ServiceScope scope : {ServiceScope::System, ServiceScope::User}) {
            const std::string unit = BuildStationServiceUnit(CServiceSystem(), c.program, c.macro, c.directory, scope, "station");
            const CAutomaticStartEntry entry = ParseStationServiceUnit(unit);
            EXPECT_TRUE(entry.readable) << unit;
            EXPECT_EQ(entry.programPath, c.program) << unit;
            EXPECT_EQ(entry.macroFile, c.macro) << unit;
            // An empty directory must come back empty, although the unit then says
            // WorkingDirectory=~, as the next test checks. The parser has to take the ~ for "none
            // given".
            EXPECT_EQ(entry.workingDirectory, c.directory) << unit;
        }
    }
    // Two units that cannot be read: one without an ExecStart line, and one whose quoted program
    // path is never closed.
    EXPECT_FALSE(ParseStationServiceUnit("[Service]\nType=simple\n").readable);
    EXPECT_FALSE(ParseStationServiceUnit("[Service]\nExecStart=/usr/bin/dbus-run-session -- \"/usr/bin/sorvane\n").readable);
}

TEST(StationService, UnitRunsTheStationUnattendedWithoutAWindow)
{
    // A null userLine means that the unit must have no User= line at all. That holds for root,
    // which system services run as by default, and for user units, which run as their own user
    // anyway.
    struct Case { ServiceScope scope; const char* user; const char* userLine; const char* wantedBy; };
    const Case cases[] = {
        {ServiceScope::System, "station", "User=station\n", "WantedBy=multi-user.target\n"},
        {ServiceScope::System, "root", nullptr, "WantedBy=multi-user.target\n"},
        {ServiceScope::User, "station", nullptr, "WantedBy=default.target\n"},
    };
    CServiceSystem system;
    system.dbusRunSession = "/usr/bin/dbus-run-session";
    for (const auto& c : cases) {
        const std::string unit = BuildStationServiceUnit(system, "/usr/bin/sorvane", "/srv/st/start.mac", "/srv/st", c.scope, c.user);
        for (const char* line : {"Environment=QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1\n", "StartLimitBurst=5\n",
                                 "ExecStart=/usr/bin/dbus-run-session -- /usr/bin/sorvane /srv/st/start.mac -StartIn:/srv/st\n",
                                 "WorkingDirectory=/srv/st\n", "Restart=on-failure\n", "RestartPreventExitStatus=66\n",
                                 "StandardError=journal\n"})
            EXPECT_NE(unit.find(line), std::string::npos) << line << "\n" << unit;
        EXPECT_NE(unit.find(c.wantedBy), std::string::npos) << unit;
        // Compares two truth values, so it fails both when an expected User= line is missing and
        // when one appears that should not.
        EXPECT_EQ(unit.find("User=") != std::string::npos, c.userLine != nullptr) << unit;
        if (c.userLine) {
            EXPECT_NE(unit.find(c.userLine), std::string::npos) << unit;
        }
    }
    // The start limit trips before the restarts end: a removed program is not restarted for ever.
    const std::string unit = BuildStationServiceUnit(system, "/usr/bin/sorvane", "", "", ServiceScope::System, "station");
    // Finds the key at the start of a line and reads the number after it. For RestartSec, with 10
    // letters, the value begins 12 places after the line break found: the break, the key and the
    // equals sign. A missing key gives -1.
    const auto number = [&unit](const std::string& key) {
        const size_t at = unit.find("\n" + key + "=");
        return at == std::string::npos ? -1 : std::stoi(unit.substr(at + key.size() + 2));
    };
    ASSERT_GT(number("StartLimitBurst"), 0) << unit;
    // systemd counts the starts within the interval. With a burst of 5 and a pause of, say, 10
    // seconds, five restarts take 50 seconds, so the interval must be longer than that or the
    // limit would never be reached.
    EXPECT_LT(number("RestartSec") * number("StartLimitBurst"), number("StartLimitIntervalSec")) << unit;
    EXPECT_LT(unit.find("StartLimitIntervalSec="), unit.find("[Service]")) << "the limit belongs to [Unit]";
    // Without a working directory the service starts in the account's home.
    EXPECT_NE(BuildStationServiceUnit(system, "/usr/bin/sorvane", "", "", ServiceScope::User, "").find("WorkingDirectory=~\n"),
              std::string::npos);
}

TEST(StationService, SystemWideUnitInstalledVerifiedAndRemoved)
{
    ServiceFixture f;
    std::string note, error;
    const std::string macro = f.box.Path("start up.mac");
    WriteTextFile(macro, "Start();\n");
    ASSERT_TRUE(InstallStationService(f.system, "/bin/true", macro, f.box.Dir(), note, error)) << error;
    ASSERT_TRUE(Exists(f.SystemUnit()));
    EXPECT_FALSE(Exists(f.UserUnit()));
    // The reload comes first, so that systemd knows the new unit file by the time it is to be
    // enabled.
    EXPECT_EQ(f.commands, (std::vector<std::string>{"systemctl daemon-reload", "systemctl enable sorvane.service"}));
    // The note names the account only if it is not root, so the expected sentence ends differently
    // when the tests run as root.
    const std::string runsAs = f.user == "root" ? std::string(".") : ", as the user " + f.user + ".";
    EXPECT_NE(note.find("system service sorvane.service (" + f.SystemUnit() + ")" + runsAs), std::string::npos) << note;
    EXPECT_NE(note.find("journalctl -u sorvane"), std::string::npos) << note;

    const CStationService read = ReadStationService(f.system);
    EXPECT_TRUE(read.entry.found);
    EXPECT_EQ(read.scope, ServiceScope::System);
    EXPECT_EQ(read.entry.macroFile, macro);
    EXPECT_EQ(read.entry.workingDirectory, f.box.Dir());

    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (analyze.isEmpty()) {
        std::cout << "systemd-analyze is not installed: the unit is not verified\n";
    } else {
        QProcess verify;
        // Brings messages from standard error into the same stream, so the single read below sees
        // everything the tool prints.
        verify.setProcessChannelMode(QProcess::MergedChannels);
        verify.setWorkingDirectory(QString::fromStdString(f.box.Dir()));
        // The manual page it names is checked where the station is installed, not here.
        verify.start(analyze, {"verify", "--man=no", QString::fromStdString(f.SystemUnit())});
        ASSERT_TRUE(verify.waitForFinished(60000));
        // Warnings come with exit code 0: any output is a fault too.
        EXPECT_EQ(verify.exitCode(), 0);
        EXPECT_EQ(verify.readAll().toStdString(), "") << ReadTextFile(f.SystemUnit());
    }

    // Leaves only the commands of the removal for the comparison below.
    f.commands.clear();
    ASSERT_TRUE(RemoveStationService(f.system, error)) << error;
    EXPECT_FALSE(Exists(f.SystemUnit()));
    EXPECT_FALSE(ReadStationService(f.system).entry.found);
    // The reverse of the installation: the unit is disabled while systemd still knows it, and the
    // reload then makes systemd forget it.
    EXPECT_EQ(f.commands, (std::vector<std::string>{"systemctl disable sorvane.service", "systemctl daemon-reload"}));
    // Nothing to remove: no command runs.
    f.commands.clear();
    ASSERT_TRUE(RemoveStationService(f.system, error));
    EXPECT_TRUE(f.commands.empty());
}

TEST(StationService, UserUnitWithLingeringWhenTheSystemFolderIsNotWritable)
{
    ServiceFixture f(false);
    std::string note, error;
    ASSERT_TRUE(InstallStationService(f.system, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    EXPECT_FALSE(Exists(f.SystemUnit()));
    ASSERT_TRUE(Exists(f.UserUnit()));
    // A user's services normally run only while the user has a session, and lingering lifts that.
    // The fixture has no answer set for show-user, so the output stays empty, which counts as off,
    // and the request to enable follows.
    EXPECT_EQ(f.commands, (std::vector<std::string>{"systemctl --user daemon-reload", "systemctl --user enable sorvane.service",
                                                    "loginctl show-user " + f.user + " -p Linger",
                                                    "loginctl enable-linger " + f.user}));
    EXPECT_NE(note.find("service of the user " + f.user), std::string::npos) << note;
    EXPECT_NE(note.find("lingering"), std::string::npos) << note;
    EXPECT_NE(ReadTextFile(f.UserUnit()).find("WantedBy=default.target"), std::string::npos);
    EXPECT_EQ(ReadStationService(f.system).scope, ServiceScope::User);

    ASSERT_TRUE(RemoveStationService(f.system, error)) << error;
    EXPECT_FALSE(Exists(f.UserUnit()));
}

TEST(StationService, FailedEnablingLeavesNoUnitAndSaysWhy)
{
    // The two commands of a system-wide installation, each failing in turn. The unit file is
    // already written when either runs, so both failures have to take it away again.
    const char* failing[] = {"systemctl enable sorvane.service", "systemctl daemon-reload"};
    for (const char* command : failing) {
        ServiceFixture f;
        f.failing = command;
        std::string note, error;
        EXPECT_FALSE(InstallStationService(f.system, "/usr/bin/sorvane", "", "", note, error));
        EXPECT_FALSE(Exists(f.SystemUnit())) << command;
        // The error must give the command that failed as well as what it printed, which is the
        // fixture's text for a failing command.
        EXPECT_NE(error.find(std::string(command) + " failed"), std::string::npos) << error;
        EXPECT_NE(error.find("No medium found"), std::string::npos) << error;
    }
}

TEST(StationService, ChoiceSwitchesBetweenServiceAndAutostartEntry)
{
    ServiceFixture f;
    std::string note, error;
    // A user unit left from before moves to the system-wide one.
    std::filesystem::create_directories(std::filesystem::path(f.UserUnit()).parent_path());
    ASSERT_TRUE(WriteTextFile(f.UserUnit(), BuildStationServiceUnit(f.system, "/usr/bin/sorvane", "", "", ServiceScope::User, f.user)));
    ASSERT_TRUE(WriteAutomaticStartEntry("/usr/bin/sorvane", "", "/srv", error));

    // The first flag asks for the service, the second for the autostart entry. Choosing the
    // service has to clear both the old user unit and the entry, or the station would be started
    // more than once.
    ASSERT_TRUE(ApplyAutomaticStart(f.system, true, false, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    EXPECT_TRUE(Exists(f.SystemUnit()));
    EXPECT_FALSE(Exists(f.UserUnit()));
    EXPECT_FALSE(ReadAutomaticStartEntry().found);

    // The installation above has written a note. Clearing it lets the check below show that the
    // autostart entry adds none of its own.
    note.clear();
    ASSERT_TRUE(ApplyAutomaticStart(f.system, false, true, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    EXPECT_FALSE(Exists(f.SystemUnit()));
    EXPECT_TRUE(ReadAutomaticStartEntry().found);
    EXPECT_TRUE(note.empty());

    ASSERT_TRUE(ApplyAutomaticStart(f.system, true, false, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    // With both flags off nothing may be left to start the station, neither the service installed
    // one step before nor an entry.
    ASSERT_TRUE(ApplyAutomaticStart(f.system, false, false, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    EXPECT_FALSE(Exists(f.SystemUnit()));
    EXPECT_FALSE(ReadAutomaticStartEntry().found);
}

TEST(StationService, DialogOffersTheStartBeforeLogin)
{
    CAutomaticStartDialog dialog(true, false, "/srv/station/start.mac", "/srv/station");
    // Widgets are found by their object names, so renaming one in the dialog gives a null pointer
    // here.
    auto* before = dialog.findChild<QRadioButton*>("StartBeforeLogin");
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->isEnabled());
    EXPECT_TRUE(before->isChecked());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("MacroFile")->isEnabled());
    dialog.show();
    const std::string folder = std::string(SORVANE_TEST_BUILD_DIR) + "/artifacts";
    // Saving does not create folders and would return false without this one. The picture stays in
    // the build folder to be looked at.
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString(folder + "/automatic-start.png")));
}

// Lingering is asked for only when it is off; when it is refused the service stays (it starts
// with the user's session) and the user learns the one command an administrator runs.
TEST(StationService, LingeringAskedOnlyWhenOffAndARefusalNamesTheAdministratorsCommand)
{
    // The first two fields set the scene: what show-user prints and whether enable-linger fails.
    // The last two are what must follow: whether enabling is asked for, and whether the note gives
    // the sudo command.
    struct Case { const char* lingerShown; bool refused; bool asked; bool adminCommand; };
    const Case cases[] = {
        {"Linger=yes", false, false, false},
        {"Linger=no", false, true, false},
        {"", false, true, false},   // no session and no lingering: show-user knows no such user
        {"Linger=no", true, true, true},
    };
    for (const auto& c : cases) {
        for (bool shipped : {false, true}) {
            ServiceFixture f(false, shipped);
            const std::string show = "loginctl show-user " + f.user + " -p Linger";
            const std::string enable = "loginctl enable-linger " + f.user;
            f.outputs[show] = c.lingerShown;
            if (c.refused) f.failing = enable;
            std::string note, error;
            // The program path goes with the units: the installed program uses the shipped unit,
            // another path gets a written one. The call must succeed even where lingering is
            // refused.
            ASSERT_TRUE(InstallStationService(f.system, shipped ? "/usr/bin/sorvane" : "/opt/st/sorvane", "", "/srv", note, error))
                << error;
            // Looks for the whole command line, since show-user runs in each case and only the
            // request to enable depends on its answer.
            const bool asked = std::find(f.commands.begin(), f.commands.end(), enable) != f.commands.end();
            EXPECT_EQ(asked, c.asked) << c.lingerShown;
            EXPECT_NE(std::find(f.commands.begin(), f.commands.end(), show), f.commands.end());
            EXPECT_EQ(note.find("sudo loginctl enable-linger " + f.user) != std::string::npos, c.adminCommand) << note;
            if (c.refused) {
                EXPECT_NE(note.find("No medium found"), std::string::npos) << note;
            }
            // Refused or not, the service is set up.
            EXPECT_TRUE(Exists(shipped ? f.UserEnvironment() : f.UserUnit()));
        }
    }
}

// The package's units: the choice only writes the environment file and enables the unit.
TEST(StationService, ShippedUnitsGetTheEnvironmentFileAndAreEnabled)
{
    struct Case { bool systemWritable; ServiceScope scope; };
    for (const Case c : {Case{true, ServiceScope::System}, Case{false, ServiceScope::User}}) {
        ServiceFixture f(c.systemWritable, true);
        // Lingering is already on, so the expected commands for the user scope end with the
        // question and no request to enable it.
        f.outputs["loginctl show-user " + f.user + " -p Linger"] = "Linger=yes";
        // A unit written by an earlier version of this scope goes.
        const std::string oldUnit = c.scope == ServiceScope::System ? f.SystemUnit() : f.UserUnit();
        std::filesystem::create_directories(std::filesystem::path(oldUnit).parent_path());
        ASSERT_TRUE(WriteTextFile(oldUnit, BuildStationServiceUnit(f.system, "/usr/bin/sorvane", "", "", c.scope, f.user)));
        std::string note, error;
        // Has a blank, quotes and a dollar sign, the characters that need quoting or a backslash
        // in the environment file.
        const std::string macro = "/home/op/My \"Macros\"/$start.mac";
        ASSERT_TRUE(InstallStationService(f.system, "/usr/bin/sorvane", macro, "/srv/run dir", note, error)) << error;
        EXPECT_FALSE(Exists(oldUnit));

        const bool system = c.scope == ServiceScope::System;
        const std::string environment = system ? f.SystemEnvironment() : f.UserEnvironment();
        ASSERT_TRUE(Exists(environment));
        // Compares from the first variable to the end and skips whatever stands before it. Both
        // values are in quotes, and inside them a quote becomes \" and a dollar sign \$, while the
        // blank stays as it is.
        EXPECT_EQ(ReadTextFile(environment).substr(ReadTextFile(environment).find("SORVANE_MACRO")),
                  "SORVANE_MACRO=\"/home/op/My \\\"Macros\\\"/\\$start.mac\"\nSORVANE_START_IN=\"/srv/run dir\"\n");
        // The old unit is disabled and forgotten; the shipped one is only enabled.
        const std::vector<std::string> expected =
            system ? std::vector<std::string>{"systemctl disable sorvane.service", "systemctl daemon-reload",
                                              "systemctl enable sorvane@" + f.user + ".service"}
                   : std::vector<std::string>{"systemctl --user disable sorvane.service", "systemctl --user daemon-reload",
                                              "systemctl --user enable sorvane.service",
                                              "loginctl show-user " + f.user + " -p Linger"};
        EXPECT_EQ(f.commands, expected);
        EXPECT_NE(note.find(environment), std::string::npos) << note;
        EXPECT_NE(note.find(system ? "journalctl -u sorvane@" + f.user : "journalctl --user -u sorvane"), std::string::npos)
            << note;

        const CStationService read = ReadStationService(f.system);
        EXPECT_TRUE(read.entry.found);
        // Tells the shipped unit from one written by the installation. The macro and the folder
        // must then come from the environment file, as the fixture's shipped units hold nothing
        // but a section heading.
        EXPECT_TRUE(read.shipped);
        EXPECT_EQ(read.scope, c.scope);
        EXPECT_EQ(read.entry.macroFile, macro);
        EXPECT_EQ(read.entry.workingDirectory, "/srv/run dir");

        f.commands.clear();
        ASSERT_TRUE(RemoveStationService(f.system, error)) << error;
        EXPECT_FALSE(Exists(environment));
        EXPECT_FALSE(ReadStationService(f.system).entry.found);
        // Only a disable is expected and no daemon-reload: what goes is the environment file,
        // which systemd reads when the service starts and not when it loads its units.
        const std::string disable = system ? "systemctl disable sorvane@" + f.user + ".service"
                                           : "systemctl --user disable sorvane.service";
        EXPECT_EQ(f.commands, std::vector<std::string>{disable});
    }
}

TEST(StationService, ShippedUnitThatCannotBeEnabledLeavesNoEnvironmentFile)
{
    ServiceFixture f(true, true);
    // Can be set only after the fixture exists, because the command contains the user's name.
    f.failing = "systemctl enable sorvane@" + f.user + ".service";
    std::string note, error;
    EXPECT_FALSE(InstallStationService(f.system, "/usr/bin/sorvane", "/m/a.mac", "/srv", note, error));
    // The settings must not outlive the failed installation, or the service would later be read
    // back as set up.
    EXPECT_FALSE(Exists(f.SystemEnvironment()));
    EXPECT_NE(error.find(f.failing + " failed"), std::string::npos) << error;
    // Another program than the installed one, or no shipped unit: a unit of its own.
    ServiceFixture other(true, true);
    ASSERT_TRUE(InstallStationService(other.system, "/home/op/build/app/main/sorvane", "", "/srv", note, error)) << error;
    EXPECT_TRUE(Exists(other.SystemUnit()));
    // The written unit carries the macro and folder itself, so no environment file goes with it,
    // although the shipped units are there.
    EXPECT_FALSE(Exists(other.SystemEnvironment()));
}

TEST(StationService, EnvironmentFileRoundTripsAnyPath)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/srv/station/start.mac", "/srv/station"},
        {"/home/op/My Macros/start up.mac", "/home/op/run dir"},
        {"/m/100%$HOME\"q\"`x`.mac", "/d/back\\slash %h"},
        {"", "/srv"},
    };
    // Builds the file's text and parses it back. Besides quotes, dollar signs and backslashes the
    // paths hold backticks and percent signs, and the last case has no macro at all.
    for (const auto& [macro, directory] : cases) {
        const CAutomaticStartEntry entry = ParseServiceEnvironment(BuildServiceEnvironment(macro, directory));
        EXPECT_TRUE(entry.readable) << macro;
        EXPECT_EQ(entry.macroFile, macro);
        EXPECT_EQ(entry.workingDirectory, directory);
    }
    // Written by hand: blanks around '=', no quotes, comments.
    const CAutomaticStartEntry manual =
        ParseServiceEnvironment("# mine\n; too\nSORVANE_MACRO = /m/b.mac  \nSORVANE_START_IN=\"/d\"\n");
    EXPECT_EQ(manual.macroFile, "/m/b.mac");
    EXPECT_EQ(manual.workingDirectory, "/d");
    // A quote that is opened and never closed makes the whole file unreadable, so that a cut-off
    // path is not taken for a real one.
    EXPECT_FALSE(ParseServiceEnvironment("SORVANE_MACRO=\"/m/open\n").readable);
}

// Root through sudo sets the service up for the user who ran sudo, never for root.
TEST(StationService, TheServiceRunsAsTheUserWhoChoseIt)
{
    const char* saved = std::getenv("SUDO_USER");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv. After
    // that, saved only tells whether the variable was set.
    const std::string savedUser = saved ? saved : "";
    const std::string me = ::getpwuid(::geteuid())->pw_name;
    const bool root = ::geteuid() == 0;
    struct Case { const char* sudoUser; std::string expected; };
    // SUDO_USER counts only if the process is root and the name is an existing account other than
    // root. In all other cases the service belongs to the account the process runs under. The
    // expectation for nobody therefore depends on who runs the test and on whether that account
    // exists.
    const Case cases[] = {
        {nullptr, me},
        {"nobody", root && ::getpwnam("nobody") ? "nobody" : me},
        {"root", me},
        {"no-such-account-here", me},
    };
    // Made once, before the variable is changed, so ServiceUserName has to look at SUDO_USER anew
    // at each call.
    const CServiceSystem host = HostServiceSystem();
    for (const auto& c : cases) {
        if (c.sudoUser) ::setenv("SUDO_USER", c.sudoUser, 1); else ::unsetenv("SUDO_USER");
        EXPECT_EQ(ServiceUserName(host), c.expected) << (c.sudoUser ? c.sudoUser : "(none)");
    }
    // Puts the variable back, or removes it if it was not set, since later tests in this process
    // share the same environment.
    if (saved) ::setenv("SUDO_USER", savedUser.c_str(), 1); else ::unsetenv("SUDO_USER");
    // The written system unit names that account.
    EXPECT_NE(BuildStationServiceUnit(host, "/opt/st/sorvane", "", "", ServiceScope::System, "nobody").find("\nUser=nobody\n"),
              std::string::npos);
}
