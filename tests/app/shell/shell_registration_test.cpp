#include "app/shell/shell_registration.h"

#include "app/shell/desktop_entry.h"
#include "tests/support/test_support.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace {
const std::string kProgram = "/opt/halvern station/bin/sorvane";

// Runs desktop-file-validate on a file; skips when the tool is not installed.
void ExpectValidDesktopFile(const std::string& path)
{
    const QString tool = QStandardPaths::findExecutable("desktop-file-validate");
    if (tool.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed; the entry was not validated";
    QProcess process;
    process.start(tool, {QString::fromStdString(path)});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().trimmed().isEmpty());
}
} // namespace

TEST(ShellRegistration, WritesEntryPackageAndDefaults)
{
    CTestSandbox box;
    std::string error;
    ASSERT_TRUE(RegisterShellFileTypes(kProgram, DesktopDatabaseUpdate::None, error)) << error;
    EXPECT_EQ(DesktopEntryPath(), box.Dir() + "/data/applications/sorvane.desktop");

    const std::string entry = ReadTextFile(DesktopEntryPath());
    std::string exec;
    ASSERT_TRUE(FindDesktopEntryValue(entry, "Desktop Entry", "Exec", exec));
    std::vector<std::string> arguments;
    ASSERT_TRUE(SplitExecValue(exec, arguments));
    EXPECT_EQ(arguments, (std::vector<std::string>{kProgram, "%f"}));

    const std::string package = ReadTextFile(box.Dir() + "/data/mime/packages/sorvane.xml");
    for (const char* expected : {"<glob pattern=\"*.dat\"/>", "<glob pattern=\"*.spi\"/>", "<glob pattern=\"*.bgd\"/>",
                                 "<glob pattern=\"*.rad\"/>", "<glob pattern=\"*.rlt\"/>",
                                 "<comment>Sorvane Background Spectrum</comment>",
                                 "<comment>Sorvane Remote Access Definition</comment>",
                                 "<comment>Sorvane Results</comment>",
                                 "type=\"application/x-sorvane-results\""})
        EXPECT_NE(package.find(expected), std::string::npos) << expected;

    const std::string defaults = ReadTextFile(box.Dir() + "/config/mimeapps.list");
    EXPECT_NE(defaults.find("[Default Applications]\n"), std::string::npos);
    EXPECT_NE(defaults.find("application/x-sorvane-results=sorvane.desktop;\n"), std::string::npos);
    ExpectValidDesktopFile(DesktopEntryPath());
}

TEST(ShellRegistration, AnotherProgramsDefaultIsKept)
{
    CTestSandbox box;
    const std::string list = box.Dir() + "/config/mimeapps.list";
    WriteTextFile(list, "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                        "application/x-sorvane-results=other.desktop;\ntext/plain=gedit.desktop;\n");
    std::string error;
    ASSERT_TRUE(RegisterShellFileTypes(kProgram, DesktopDatabaseUpdate::None, error)) << error;
    const std::string after = ReadTextFile(list);
    EXPECT_NE(after.find("application/x-sorvane-results=other.desktop;"), std::string::npos);
    EXPECT_EQ(after.find("application/x-sorvane-results=sorvane.desktop"), std::string::npos);
    EXPECT_NE(after.find("application/x-sorvane-document=sorvane.desktop;"), std::string::npos);
    EXPECT_NE(after.find("[Added Associations]\ntext/plain=gedit.desktop;"), std::string::npos);

    // A second registration changes nothing.
    ASSERT_TRUE(RegisterShellFileTypes(kProgram, DesktopDatabaseUpdate::None, error));
    EXPECT_EQ(ReadTextFile(list), after);

    // Removal takes only what Sorvane added.
    ASSERT_TRUE(UnregisterShellFileTypes(DesktopDatabaseUpdate::None, error)) << error;
    const std::string removed = ReadTextFile(list);
    EXPECT_EQ(removed.find("sorvane.desktop"), std::string::npos);
    EXPECT_NE(removed.find("application/x-sorvane-results=other.desktop;"), std::string::npos);
    EXPECT_NE(removed.find("text/plain=gedit.desktop;"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(DesktopEntryPath()));
    EXPECT_FALSE(std::filesystem::exists(MimePackagePath()));
}

TEST(ShellRegistration, SharedDefaultLosesOnlySorvane)
{
    const std::string list = "[Default Applications]\napplication/x-sorvane-rad=a.desktop;\n"
                             "application/x-sorvane-results=sorvane.desktop;viewer.desktop;\n";
    const std::string removed = RemoveDefaultApplications(list);
    EXPECT_NE(removed.find("application/x-sorvane-results=viewer.desktop;"), std::string::npos);
    EXPECT_NE(removed.find("application/x-sorvane-rad=a.desktop;"), std::string::npos);
}

TEST(ShellRegistration, UnwritableFolderIsReportedWithFileAndCause)
{
    CTestSandbox box;
    // The data folder is a plain file, so nothing can be created below it.
    WriteTextFile(box.Dir() + "/blocked", "x");
    ::setenv("XDG_DATA_HOME", (box.Dir() + "/blocked").c_str(), 1);
    std::string error;
    EXPECT_FALSE(RegisterShellFileTypes(kProgram, DesktopDatabaseUpdate::None, error));
    EXPECT_NE(error.find(box.Dir() + "/blocked/mime/packages/sorvane.xml"), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

// The session bus reads Exec as a shell would: the path comes back whole whatever it holds.
TEST(ShellRegistration, BusServiceStartsTheProgramHiddenAndGoesWithUnregister)
{
    CTestSandbox box;
    std::string error;
    ASSERT_TRUE(RegisterShellFileTypes(kProgram, DesktopDatabaseUpdate::None, error)) << error;
    EXPECT_EQ(BusServicePath(), box.Dir() + "/data/dbus-1/services/Sorvane.Document.service");
    EXPECT_EQ(ReadTextFile(BusServicePath()), "[D-BUS Service]\nName=Sorvane.Document\n"
                                              "Exec=\"/opt/halvern station/bin/sorvane\" -Automation\n");

    const std::string odd = "/opt/a \"b\"/$HOME/`x`/c\\d/sorvane";
    const std::string service = BuildBusService(odd);
    const size_t exec = service.find("Exec=");
    ASSERT_NE(exec, std::string::npos);
    const std::string line = service.substr(exec + 5, service.find('\n', exec) - exec - 5);
    QProcess shell;
    shell.start("/bin/sh", {"-c", QString::fromStdString("printf '%s|' " + line)});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.readAllStandardOutput().toStdString(), odd + "|-Automation|");

    ASSERT_TRUE(UnregisterShellFileTypes(DesktopDatabaseUpdate::None, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(BusServicePath()));
}
