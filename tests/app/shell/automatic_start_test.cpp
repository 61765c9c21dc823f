/*
 * Checks the desktop entry that starts the program automatically, first as text and then as a
 * file. The text tests build or parse an entry in memory. The file tests write, read, replace and
 * remove it inside a CTestSandbox, which is created first because the expected path lies in that
 * sandbox's config folder.
 */
#include "app/shell/automatic_start.h"

#include "tests/support/test_support.h"

#include <QProcess>
#include <QStandardPaths>

#include <filesystem>

#include <gtest/gtest.h>

TEST(AutomaticStart, EntriesRoundTrip)
{
    struct Case { std::string program, macro, directory; };
    // An empty macro or directory must come back empty, not shift another argument into its place.
    // The last row holds a dollar sign, double quotes and a backslash, which survive only if
    // building and parsing agree on the escaping.
    const Case cases[] = {
        {"/usr/bin/sorvane", "/m/start.mac", "/data"},
        {"/opt/my station/sorvane", "/home/op/My Macros/start up.mac", "/home/op/run dir"},
        {"/usr/bin/sorvane", "", "/data"},
        {"/usr/bin/sorvane", "/m/a.mac", ""},
        {"/usr/bin/sorvane", "/m/$HOME\"quoted\".mac", "/d/back\\slash"},
    };
    for (const auto& c : cases) {
        const CAutomaticStartEntry entry = ParseAutomaticStartEntry(BuildAutomaticStartEntry(c.program, c.macro, c.directory));
        EXPECT_TRUE(entry.found);
        EXPECT_TRUE(entry.readable);
        EXPECT_EQ(entry.programPath, c.program);
        EXPECT_EQ(entry.macroFile, c.macro);
        EXPECT_EQ(entry.workingDirectory, c.directory);
    }
}

TEST(AutomaticStart, ProgramPathWithBlankIsQuoted)
{
    const std::string text = BuildAutomaticStartEntry("/opt/my station/sorvane", "/m/a.mac", "/data");
    // Only the program path holds a blank, so only it is quoted. The newline pins the end of the
    // line: an extra argument would fail here.
    EXPECT_NE(text.find("Exec=\"/opt/my station/sorvane\" /m/a.mac -StartIn:/data\n"), std::string::npos) << text;
}

TEST(AutomaticStart, WrittenReadBackAndRemoved)
{
    CTestSandbox box;
    EXPECT_FALSE(ReadAutomaticStartEntry().found);
    std::string error;
    ASSERT_TRUE(WriteAutomaticStartEntry("/opt/my station/sorvane", "/m/start.mac", "/data", error)) << error;
    const std::string path = box.Dir() + "/config/autostart/sorvane.desktop";
    EXPECT_EQ(AutomaticStartEntryPath(), path);
    CAutomaticStartEntry entry = ReadAutomaticStartEntry();
    EXPECT_TRUE(entry.found);
    EXPECT_EQ(entry.macroFile, "/m/start.mac");
    EXPECT_EQ(entry.workingDirectory, "/data");

    // Replaced in place: no temporary file is left beside it.
    ASSERT_TRUE(WriteAutomaticStartEntry("/usr/bin/sorvane", "", "/other", error));
    EXPECT_EQ(ReadAutomaticStartEntry().workingDirectory, "/other");
    int files = 0;
    // Each regular file adds 1, so a leftover beside the entry would make 2.
    for (const auto& item : std::filesystem::directory_iterator(box.Dir() + "/config/autostart")) files += item.is_regular_file();
    EXPECT_EQ(files, 1);

    // Where the validator is not installed the path is empty and this check is skipped.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QProcess process;
        process.start(validator, {QString::fromStdString(path)});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
    }

    ASSERT_TRUE(RemoveAutomaticStartEntry(error));
    EXPECT_FALSE(ReadAutomaticStartEntry().found);
    EXPECT_TRUE(RemoveAutomaticStartEntry(error)); // nothing left to remove is fine
}

TEST(AutomaticStart, EntryWithoutExecIsUnreadable)
{
    const CAutomaticStartEntry entry = ParseAutomaticStartEntry("[Desktop Entry]\nName=Sorvane\n");
    EXPECT_TRUE(entry.found);
    EXPECT_FALSE(entry.readable);
}

TEST(AutomaticStart, WriteFailureNamesFile)
{
    CTestSandbox box;
    WriteTextFile(box.Dir() + "/config/autostart", "not a folder");
    std::string error;
    EXPECT_FALSE(WriteAutomaticStartEntry("/usr/bin/sorvane", "", "", error));
    // A backward search from position 0 can match only at the start, so this tests a prefix and
    // leaves the text after the blank line open.
    EXPECT_EQ(error.rfind("Error creating/opening " + box.Dir() + "/config/autostart/sorvane.desktop,\n\n", 0), 0u)
        << error;
}
