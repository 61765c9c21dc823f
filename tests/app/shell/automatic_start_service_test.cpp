#include "app/shell/automatic_start_service.h"
#include "app/shell/automatic_start_dialog.h"

#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A system without systemd: unit folders in the sandbox, every command recorded and answered
// as the test says.
struct ServiceFixture {
    CTestSandbox box;
    std::vector<std::string> commands;
    std::string failing;   // the command line (words joined by blanks) that fails
    std::string user = ::getpwuid(::geteuid())->pw_name;

    explicit ServiceFixture(bool systemFolderWritable = true)
    {
        CServiceSystem system;
        system.systemUnitFolder = box.Dir() + (systemFolderWritable ? "/etc/systemd/system" : "/read-only/systemd/system");
        if (systemFolderWritable) std::filesystem::create_directories(system.systemUnitFolder);
        system.dbusRunSession = "/usr/bin/dbus-run-session";
        system.run = [this](const std::vector<std::string>& command, std::string& output) {
            std::string line;
            for (const auto& word : command) line += (line.empty() ? "" : " ") + word;
            commands.push_back(line);
            if (line != failing) return true;
            output = "Failed to connect to bus: No medium found";
            return false;
        };
        SetServiceSystem(system);
    }
    ~ServiceFixture() { SetServiceSystem({}); }

    std::string SystemUnit() const { return GetServiceSystem().systemUnitFolder + "/sorvane.service"; }
    std::string UserUnit() const { return box.Dir() + "/config/systemd/user/sorvane.service"; }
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
        for (ServiceScope scope : {ServiceScope::System, ServiceScope::User}) {
            const std::string unit = BuildStationServiceUnit(c.program, c.macro, c.directory, scope, "station");
            const CAutomaticStartEntry entry = ParseStationServiceUnit(unit);
            EXPECT_TRUE(entry.readable) << unit;
            EXPECT_EQ(entry.programPath, c.program) << unit;
            EXPECT_EQ(entry.macroFile, c.macro) << unit;
            EXPECT_EQ(entry.workingDirectory, c.directory) << unit;
        }
    }
    EXPECT_FALSE(ParseStationServiceUnit("[Service]\nType=simple\n").readable);
    EXPECT_FALSE(ParseStationServiceUnit("[Service]\nExecStart=/usr/bin/dbus-run-session -- \"/usr/bin/sorvane\n").readable);
}

TEST(StationService, UnitRunsTheStationUnattendedWithoutAWindow)
{
    struct Case { ServiceScope scope; const char* user; const char* userLine; const char* wantedBy; };
    const Case cases[] = {
        {ServiceScope::System, "station", "User=station\n", "WantedBy=multi-user.target\n"},
        {ServiceScope::System, "root", nullptr, "WantedBy=multi-user.target\n"},
        {ServiceScope::User, "station", nullptr, "WantedBy=default.target\n"},
    };
    CServiceSystem system;
    system.dbusRunSession = "/usr/bin/dbus-run-session";
    SetServiceSystem(system);
    for (const auto& c : cases) {
        const std::string unit = BuildStationServiceUnit("/usr/bin/sorvane", "/srv/st/start.mac", "/srv/st", c.scope, c.user);
        for (const char* line : {"Environment=QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1\n",
                                 "ExecStart=/usr/bin/dbus-run-session -- /usr/bin/sorvane /srv/st/start.mac -StartIn:/srv/st\n",
                                 "WorkingDirectory=/srv/st\n", "Restart=on-failure\n", "StandardError=journal\n"})
            EXPECT_NE(unit.find(line), std::string::npos) << line << "\n" << unit;
        EXPECT_NE(unit.find(c.wantedBy), std::string::npos) << unit;
        EXPECT_EQ(unit.find("User=") != std::string::npos, c.userLine != nullptr) << unit;
        if (c.userLine) EXPECT_NE(unit.find(c.userLine), std::string::npos) << unit;
    }
    // Without a working directory the service starts in the account's home.
    EXPECT_NE(BuildStationServiceUnit("/usr/bin/sorvane", "", "", ServiceScope::User, "").find("WorkingDirectory=~\n"),
              std::string::npos);
    SetServiceSystem({});
}

TEST(StationService, SystemWideUnitInstalledVerifiedAndRemoved)
{
    ServiceFixture f;
    std::string note, error;
    const std::string macro = f.box.Path("start up.mac");
    WriteTextFile(macro, "Start();\n");
    ASSERT_TRUE(InstallStationService("/bin/true", macro, f.box.Dir(), note, error)) << error;
    ASSERT_TRUE(Exists(f.SystemUnit()));
    EXPECT_FALSE(Exists(f.UserUnit()));
    EXPECT_EQ(f.commands, (std::vector<std::string>{"systemctl daemon-reload", "systemctl enable sorvane.service"}));
    EXPECT_NE(note.find("system service (" + f.SystemUnit() + ")"), std::string::npos) << note;
    EXPECT_NE(note.find("journalctl -u sorvane"), std::string::npos) << note;

    const CStationService read = ReadStationService();
    EXPECT_TRUE(read.entry.found);
    EXPECT_EQ(read.scope, ServiceScope::System);
    EXPECT_EQ(read.entry.macroFile, macro);
    EXPECT_EQ(read.entry.workingDirectory, f.box.Dir());

    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (analyze.isEmpty()) {
        std::cout << "systemd-analyze is not installed: the unit is not verified\n";
    } else {
        QProcess verify;
        verify.setProcessChannelMode(QProcess::MergedChannels);
        verify.setWorkingDirectory(QString::fromStdString(f.box.Dir()));
        // The manual page it names is checked where the station is installed, not here.
        verify.start(analyze, {"verify", "--man=no", QString::fromStdString(f.SystemUnit())});
        ASSERT_TRUE(verify.waitForFinished(60000));
        // Warnings come with exit code 0: any output is a fault too.
        EXPECT_EQ(verify.exitCode(), 0);
        EXPECT_EQ(verify.readAll().toStdString(), "") << ReadTextFile(f.SystemUnit());
    }

    f.commands.clear();
    ASSERT_TRUE(RemoveStationService(error)) << error;
    EXPECT_FALSE(Exists(f.SystemUnit()));
    EXPECT_FALSE(ReadStationService().entry.found);
    EXPECT_EQ(f.commands, (std::vector<std::string>{"systemctl disable sorvane.service", "systemctl daemon-reload"}));
    // Nothing to remove: no command runs.
    f.commands.clear();
    ASSERT_TRUE(RemoveStationService(error));
    EXPECT_TRUE(f.commands.empty());
}

TEST(StationService, UserUnitWithLingeringWhenTheSystemFolderIsNotWritable)
{
    ServiceFixture f(false);
    std::string note, error;
    ASSERT_TRUE(InstallStationService("/usr/bin/sorvane", "", "/srv", note, error)) << error;
    EXPECT_FALSE(Exists(f.SystemUnit()));
    ASSERT_TRUE(Exists(f.UserUnit()));
    EXPECT_EQ(f.commands, (std::vector<std::string>{"systemctl --user daemon-reload", "systemctl --user enable sorvane.service",
                                                    "loginctl enable-linger " + f.user}));
    EXPECT_NE(note.find("service of the user " + f.user), std::string::npos) << note;
    EXPECT_NE(note.find("lingering"), std::string::npos) << note;
    EXPECT_NE(ReadTextFile(f.UserUnit()).find("WantedBy=default.target"), std::string::npos);
    EXPECT_EQ(ReadStationService().scope, ServiceScope::User);

    ASSERT_TRUE(RemoveStationService(error)) << error;
    EXPECT_FALSE(Exists(f.UserUnit()));
}

TEST(StationService, FailedEnablingLeavesNoUnitAndSaysWhy)
{
    const char* failing[] = {"systemctl enable sorvane.service", "systemctl daemon-reload"};
    for (const char* command : failing) {
        ServiceFixture f;
        f.failing = command;
        std::string note, error;
        EXPECT_FALSE(InstallStationService("/usr/bin/sorvane", "", "", note, error));
        EXPECT_FALSE(Exists(f.SystemUnit())) << command;
        EXPECT_NE(error.find(std::string(command) + " failed"), std::string::npos) << error;
        EXPECT_NE(error.find("No medium found"), std::string::npos) << error;
    }
    ServiceFixture user(false);
    user.failing = "loginctl enable-linger " + user.user;
    std::string note, error;
    EXPECT_FALSE(InstallStationService("/usr/bin/sorvane", "", "", note, error));
    EXPECT_FALSE(Exists(user.UserUnit()));
}

TEST(StationService, ChoiceSwitchesBetweenServiceAndAutostartEntry)
{
    ServiceFixture f;
    std::string note, error;
    // A user unit left from before moves to the system-wide one.
    WriteTextFile(f.UserUnit(), BuildStationServiceUnit("/usr/bin/sorvane", "", "", ServiceScope::User, f.user));
    ASSERT_TRUE(WriteAutomaticStartEntry("/usr/bin/sorvane", "", "/srv", error));

    ASSERT_TRUE(ApplyAutomaticStart(true, false, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    EXPECT_TRUE(Exists(f.SystemUnit()));
    EXPECT_FALSE(Exists(f.UserUnit()));
    EXPECT_FALSE(ReadAutomaticStartEntry().found);

    note.clear();
    ASSERT_TRUE(ApplyAutomaticStart(false, true, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    EXPECT_FALSE(Exists(f.SystemUnit()));
    EXPECT_TRUE(ReadAutomaticStartEntry().found);
    EXPECT_TRUE(note.empty());

    ASSERT_TRUE(ApplyAutomaticStart(true, false, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    ASSERT_TRUE(ApplyAutomaticStart(false, false, "/usr/bin/sorvane", "", "/srv", note, error)) << error;
    EXPECT_FALSE(Exists(f.SystemUnit()));
    EXPECT_FALSE(ReadAutomaticStartEntry().found);
}

TEST(StationService, DialogOffersTheStartBeforeLogin)
{
    CAutomaticStartDialog dialog(true, false, "/srv/station/start.mac", "/srv/station");
    auto* before = dialog.findChild<QRadioButton*>("StartBeforeLogin");
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->isEnabled());
    EXPECT_TRUE(before->isChecked());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("MacroFile")->isEnabled());
    dialog.show();
    const std::string folder = std::string(SORVANE_TEST_BUILD_DIR) + "/artifacts";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString(folder + "/automatic-start.png")));
}
