/*
 * Registers the program with the desktop in a sandboxed data and config folder, then reads back
 * the files that result: the desktop entry, the MIME package, the default applications list and
 * the bus service. Registration must leave other programs' defaults alone, and unregistering must
 * take out just the program's own parts. Where the text alone proves little, real tools judge it:
 * desktop-file-validate, /bin/sh and gio. Tests needing a desktop tool that is not installed are
 * skipped.
 */
#include "app/shell/shell_registration.h"

#include "app/shell/desktop_entry.h"
#include "core/spectra/ida_file_header.h"
#include "tests/support/test_support.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {
// The space in the path is deliberate test data: an Exec line that is not quoted would fall apart
// into two arguments.
const std::string kProgram = "/opt/halvern station/bin/sorvane";

// Runs desktop-file-validate on a file; skips when the tool is not installed.
void ExpectValidDesktopFile(const std::string& path)
{
    const QString tool = QStandardPaths::findExecutable("desktop-file-validate");
    // The skip returns from this helper, not from the calling test. Both callers run it as their
    // last step, so their own checks are done by then.
    if (tool.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed; the entry was not validated";
    QProcess process;
    process.start(tool, {QString::fromStdString(path)});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
    // Any output counts as a failure even when the exit code is 0. The message on the check above
    // reads the output only if that check fails, so it is still unread here.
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
    // The value is split back into arguments rather than compared as text. The quoted path must
    // come back as one argument, followed by "%f", which the desktop replaces with the file to
    // open.
    ASSERT_TRUE(SplitExecValue(exec, arguments));
    EXPECT_EQ(arguments, (std::vector<std::string>{kProgram, "%f"}));

    const std::string package = ReadTextFile(box.Dir() + "/data/mime/packages/sorvane.xml");
    // ".dat" goes by the header's magic, not by its common extension.
    EXPECT_EQ(package.find("<glob pattern=\"*.dat\""), std::string::npos);
    EXPECT_NE(package.find("<magic priority=\"80\">"), std::string::npos);
    // Each pattern, comment and type is looked for separately, so the order of the entries in the
    // package does not matter.
    for (const char* expected : {"<glob pattern=\"*.spi\"/>", "<glob pattern=\"*.bgd\"/>",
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
    // The list already gives the results type to another program and holds unrelated text/plain
    // lines in two sections. Registration may add the missing types but must keep all of these.
    WriteTextFile(list, "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                        "application/x-sorvane-results=other.desktop;\ntext/plain=gedit.desktop;\n");
    std::string error;
    ASSERT_TRUE(RegisterShellFileTypes(kProgram, DesktopDatabaseUpdate::None, error)) << error;
    const std::string after = ReadTextFile(list);
    EXPECT_NE(after.find("application/x-sorvane-results=other.desktop;"), std::string::npos);
    EXPECT_EQ(after.find("application/x-sorvane-results=sorvane.desktop"), std::string::npos);
    // A type that nobody had claimed does get the program as its default, so keeping the other
    // entry is not simply a matter of writing nothing.
    EXPECT_NE(after.find("application/x-sorvane-document=sorvane.desktop;"), std::string::npos);
    EXPECT_NE(after.find("[Added Associations]\ntext/plain=gedit.desktop;"), std::string::npos);

    // A second registration changes nothing.
    ASSERT_TRUE(RegisterShellFileTypes(kProgram, DesktopDatabaseUpdate::None, error));
    // Compared as whole text, so a repeated line or a changed order would show as well.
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
    // The results type lists two programs, "sorvane.desktop;viewer.desktop;". Removal must leave
    // "viewer.desktop;" and not drop the whole line, and the other type's line has to survive
    // untouched.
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
    // The error must name the full path of the file that could not be written, here the MIME
    // package, along with the system's text for the cause.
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

    // The path holds a space, double quotes, a dollar sign, backquotes and a backslash, the
    // characters a shell still treats specially in or around double quotes.
    const std::string odd = "/opt/a \"b\"/$HOME/`x`/c\\d/sorvane";
    const std::string service = BuildBusService(odd);
    const size_t exec = service.find("Exec=");
    ASSERT_NE(exec, std::string::npos);
    // Cuts out what follows "Exec=" up to the end of the line. For "Exec=a b\n" found at 0, the
    // newline is at 8, so 8 - 0 - 5 = 3 characters remain: "a b".
    const std::string line = service.substr(exec + 5, service.find('\n', exec) - exec - 5);
    QProcess shell;
    // printf repeats its format for each argument, so every word the shell sees ends in "|". A
    // path split at its space would give an extra "|", and an expanded $HOME would change the
    // text.
    shell.start("/bin/sh", {"-c", QString::fromStdString("printf '%s|' " + line)});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.readAllStandardOutput().toStdString(), odd + "|-Automation|");

    ASSERT_TRUE(UnregisterShellFileTypes(DesktopDatabaseUpdate::None, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(BusServicePath()));
}

// The desktop's own type detection on a private data folder: a spectrum written by the program
// is "Sorvane Spectrum" by its header, whatever its name; other .dat files keep their own type.
TEST(ShellRegistration, SpectrumTypeGoesByTheHeaderAndLeavesOtherDatFilesAlone)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    const QString update = QStandardPaths::findExecutable("update-mime-database");
    if (gio.isEmpty() || update.isEmpty()) GTEST_SKIP() << "gio or update-mime-database is not installed";
    CTestSandbox box;
    std::string error;
    ASSERT_TRUE(RegisterShellFileTypes(kProgram, DesktopDatabaseUpdate::None, error)) << error;
    QProcess updating;
    // Registration was told to update no database, so the package is compiled here; gio reads the
    // compiled data, not the package itself.
    updating.start(update, {QString::fromStdString(box.Dir() + "/data/mime")});
    ASSERT_TRUE(updating.waitForFinished(30000));
    ASSERT_EQ(updating.exitCode(), 0) << updating.readAllStandardError().toStdString();

    const auto writeBytes = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(box.Path(name), std::ios::binary) << bytes;
        return box.Path(name);
    };
    CIntFileHdr header; // the date and time of the clock, as every new file gets them
    const std::string spectrum(reinterpret_cast<const char*>(header.Bytes()), CIntFileHdr::kSize);
    std::string binary;
    // The values wrap around at 256: index 36 gives 252 and index 37 gives 259, stored as 3. The
    // result includes zeros and control bytes, so it does not pass for text.
    for (int i = 0; i < 600; ++i) binary += static_cast<char>(i * 7);
    struct Case { std::string path; std::string expected; bool ours; };
    // The first three files carry the program's header under different names, the first with 64 +
    // 32 = 96 zero bytes after it. table.dat begins with a date and time and must still be plain
    // text. For game.dat no exact type is expected, just that it is not one of the program's own.
    // results.rlt holds the same bytes as game.dat and is recognised by its extension.
    const Case cases[] = {
        {writeBytes("frames.dat", spectrum + std::string(64 + 8 * 4, '\0')), "application/x-sorvane-document", true},
        {writeBytes("FRAMES.DAT", spectrum), "application/x-sorvane-document", true},
        {writeBytes("named otherwise.spectrum", spectrum), "application/x-sorvane-document", true},
        {writeBytes("table.dat", "12/31/99 23:59:59 readings\n1 2 3\n"), "text/plain", false},
        {writeBytes("game.dat", binary), "", false},
        {writeBytes("results.rlt", binary), "application/x-sorvane-results", true},
    };
    for (const auto& c : cases) {
        QProcess info;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child process alone, so the system types come from one known folder. The
        // rest of the environment is passed on, including the sandbox's data folder.
        environment.insert("XDG_DATA_DIRS", "/usr/share");
        info.setProcessEnvironment(environment);
        info.start(gio, {"info", "-a", "standard::content-type", QString::fromStdString(c.path)});
        ASSERT_TRUE(info.waitForFinished(10000));
        const std::string out = info.readAllStandardOutput().toStdString();
        const size_t at = out.find("standard::content-type: ");
        ASSERT_NE(at, std::string::npos) << c.path << ": " << out;
        // The label "standard::content-type: " is 24 characters long; the type is what follows it
        // up to the end of the line.
        const std::string type = out.substr(at + 24, out.find('\n', at) - at - 24);
        if (!c.expected.empty()) {
            EXPECT_EQ(type, c.expected) << c.path;
        }
        // rfind with position 0 can match only at the very start, so this tests for the prefix. It
        // has to agree with the row in both directions.
        EXPECT_EQ(type.rfind("application/x-sorvane-", 0) == 0, c.ours) << c.path << ": " << type;
    }
}

// A moved tree names its icon by path, an installed one (or a tree without the icon) by name.
TEST(ShellRegistration, IconByPathOnlyOutsideTheSearchedDataFolders)
{
    CTestSandbox box;
    const std::string moved = box.Dir() + "/my tree";
    std::filesystem::create_directories(moved + "/bin");
    std::filesystem::create_directories(moved + "/share/icons/hicolor/scalable/apps");
    WriteTextFile(moved + "/share/icons/hicolor/scalable/apps/sorvane.svg", "<svg/>");
    const std::string icon = moved + "/share/icons/hicolor/scalable/apps/sorvane.svg";
    const char* saved = std::getenv("XDG_DATA_DIRS");
    // Copied, because the pointer from getenv may no longer be valid once the variable is changed.
    const std::string savedDirs = saved ? saved : "";
    // The tree is listed with a slash at its end, so a plain text comparison with the folder's
    // path would not be enough to recognise it. The string outlives the table, which keeps just a
    // pointer into it.
    const std::string searchedTree = "/usr/share:" + moved + "/share/";
    struct Case { std::string program; const char* dataDirs; std::string expected; };
    // The same tree gives the icon's path when its share folder is not among the searched ones,
    // also when the variable is unset, and the bare name when it is listed. The last row has no
    // icon file at all and falls back to the name.
    const Case cases[] = {
        {moved + "/bin/sorvane", "/usr/local/share:/usr/share", icon},
        {moved + "/bin/sorvane", nullptr, icon},
        {moved + "/bin/sorvane", searchedTree.c_str(), "sorvane"},
        {box.Dir() + "/no icon here/bin/sorvane", "/usr/share", "sorvane"},
    };
    for (const auto& c : cases) {
        if (c.dataDirs) ::setenv("XDG_DATA_DIRS", c.dataDirs, 1); else ::unsetenv("XDG_DATA_DIRS");
        EXPECT_EQ(DesktopIconFor(c.program), c.expected) << c.program << " with " << (c.dataDirs ? c.dataDirs : "(unset)");
    }
    if (saved) ::setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1); else ::unsetenv("XDG_DATA_DIRS");

    // Registered from the moved tree: the entry starts the program by its quoted path and shows
    // the icon by its path.
    ::setenv("XDG_DATA_DIRS", "/usr/share", 1);
    std::string error;
    ASSERT_TRUE(RegisterShellFileTypes(moved + "/bin/sorvane", DesktopDatabaseUpdate::None, error)) << error;
    if (saved) ::setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1); else ::unsetenv("XDG_DATA_DIRS");
    const std::string entry = ReadTextFile(DesktopEntryPath());
    EXPECT_NE(entry.find("\nIcon=" + icon + "\n"), std::string::npos) << entry;
    // "my tree" contains a space, so the program's path must be in quotes, with %f left outside
    // them as an argument of its own.
    EXPECT_NE(entry.find("\nExec=\"" + moved + "/bin/sorvane\" %f\n"), std::string::npos) << entry;
    ExpectValidDesktopFile(DesktopEntryPath());
}
