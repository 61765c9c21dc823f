#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

TEST(IniFile, ParsesAndSerialisesRoundTrip)
{
    CIniFile ini;
    ini.Parse("; comment\r\n[Options]\r\nA=1\r\n b = text with = sign \r\n[Line Graph]\nPath=C:\\\\x\\ny\n");
    EXPECT_EQ(ini.Get("options", "a"), "1");
    EXPECT_EQ(ini.Get("Options", "B"), " text with = sign ");
    EXPECT_EQ(ini.Get("Line Graph", "Path"), "C:\\x\ny");
    EXPECT_FALSE(ini.Get("Options", "missing").has_value());

    CIniFile again;
    again.Parse(ini.Serialise());
    EXPECT_EQ(again.Get("Line Graph", "Path"), "C:\\x\ny");
    EXPECT_EQ(again.Keys("OPTIONS"), (std::vector<std::string>{"A", "b"}));
}

TEST(SettingsStore, MigratesUserValueOnceIntoMachineStore)
{
    CTestSandbox box;
    ASSERT_TRUE(WriteProfileInt("LogFile", "LogFileNumber", 41));
    EXPECT_FALSE(MachineValueExists("LogFile", "LogFileNumber"));

    EXPECT_EQ(GetMigratedProfileInt("LogFile", "LogFileNumber", 0), 41);
    EXPECT_TRUE(MachineValueExists("LogFile", "LogFileNumber"));
    EXPECT_TRUE(UserValueExists("LogFile", "LogFileNumber")); // the per-user value stays

    // From now on the machine-wide value wins, whatever the profile says.
    ASSERT_TRUE(WriteProfileInt("LogFile", "LogFileNumber", 7));
    EXPECT_EQ(GetMigratedProfileInt("LogFile", "LogFileNumber", 0), 41);
}

TEST(SettingsStore, MissingEverywhereGivesDefaultAndWritesNothing)
{
    CTestSandbox box;
    EXPECT_EQ(GetMigratedProfileString("FileLocations", "ReferenceLibraryRootPath", "dflt"), "dflt");
    EXPECT_FALSE(MachineValueExists("FileLocations", "ReferenceLibraryRootPath"));
    EXPECT_FALSE(UserValueExists("FileLocations", "ReferenceLibraryRootPath"));
}

TEST(SettingsStore, TypedValuesAndSectionRemoval)
{
    CTestSandbox box;
    EXPECT_TRUE(WriteMachineProfileInt("FTIR_Data", "DiscardedScan", -5));
    EXPECT_TRUE(WriteMachineProfileString("FTIR_Data", "Name", "a b"));
    EXPECT_EQ(GetMachineProfileInt("FTIR_Data", "DiscardedScan", 0), -5);
    // An integer read as text gives its digits; text that is no number reads as the default.
    EXPECT_EQ(GetMachineProfileString("FTIR_Data", "DiscardedScan"), "-5");
    EXPECT_EQ(GetMachineProfileInt("FTIR_Data", "Name", 3), 3);
    // The full 32-bit range survives as its bit pattern.
    ASSERT_TRUE(WriteMachineProfileString("LogFile", "LogFileNumber", "4294967295"));
    EXPECT_EQ(static_cast<unsigned>(GetMachineProfileInt("LogFile", "LogFileNumber", 0)), 4294967295u);

    EXPECT_TRUE(WriteMachineProfileString("FTIR_Data", "", ""));
    EXPECT_FALSE(MachineValueExists("FTIR_Data", "DiscardedScan"));
    EXPECT_FALSE(MachineValueExists("FTIR_Data", "Name"));
}

TEST(SettingsStore, UnwritableStoreFailsQuietlyAndReadsDefaults)
{
    CTestSandbox box;
    ::setenv("SORVANE_MACHINE_CONFIG", "/proc/sorvane-cannot-exist", 1);
    ResetSettingsStores();
    EXPECT_FALSE(WriteMachineProfileInt("LogFile", "LogFileNumber", 3));
    EXPECT_EQ(GetMachineProfileInt("LogFile", "LogFileNumber", 9), 9);
}

TEST(SettingsStore, IntegersWithTrailingTextReadAsDefault)
{
    CTestSandbox box;
    ASSERT_TRUE(WriteMachineProfileString("LogFile", "LogFileNumber", "12abc"));
    EXPECT_EQ(GetMachineProfileInt("LogFile", "LogFileNumber", 5), 5);
    ASSERT_TRUE(WriteMachineProfileString("LogFile", "LogFileNumber", " 12 "));
    EXPECT_EQ(GetMachineProfileInt("LogFile", "LogFileNumber", 5), 12);
}

// A value written again unchanged (views store theirs at every frame) leaves the file as it is:
// the profile is replaced only when a setting changes.
TEST(SettingsStore, AnUnchangedValueDoesNotRewriteTheProfile)
{
    CTestSandbox box;
    ASSERT_TRUE(WriteProfileInt("Options", "AutoScale", 1));
    ASSERT_TRUE(WriteProfileString("Options", "Name", "a b"));
    struct stat before {};
    ASSERT_EQ(::stat(GetUserProfilePath().c_str(), &before), 0);
    EXPECT_TRUE(WriteProfileInt("Options", "AutoScale", 1));
    EXPECT_TRUE(WriteProfileString("Options", "Name", "a b"));
    struct stat same {};
    ASSERT_EQ(::stat(GetUserProfilePath().c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino) << "not replaced";

    EXPECT_TRUE(WriteProfileString("Options", "Name", "a  b"));
    struct stat changed {};
    ASSERT_EQ(::stat(GetUserProfilePath().c_str(), &changed), 0);
    EXPECT_NE(changed.st_ino, before.st_ino);
    EXPECT_EQ(GetProfileString("Options", "Name", ""), "a  b");
    EXPECT_EQ(GetProfileInt("Options", "AutoScale", 0), 1);
}

// Reads answer from the file as last parsed while it is unchanged; any change to it, by this
// process, by another one (through a rename, as every writer does), by hand in place or by its
// removal, is read at once.
TEST(SettingsStore, ReadsSeeEveryChangeOfTheFile)
{
    CTestSandbox box;
    const std::string path = box.Path("store.ini");
    CSettingsStore store(path);
    CSettingsStore other(path); // another process's view of the same file
    ASSERT_TRUE(store.WriteInt("Options", "A", 1));
    EXPECT_EQ(store.GetInt("Options", "A", 0), 1);
    EXPECT_EQ(store.GetInt("Options", "A", 0), 1);

    ASSERT_TRUE(other.WriteInt("Options", "A", 2));
    EXPECT_EQ(store.GetInt("Options", "A", 0), 2) << "a rename by another writer";

    {
        std::ofstream inPlace(path, std::ios::trunc);
        inPlace << "[Options]\nA=33\n";
    }
    EXPECT_EQ(store.GetInt("Options", "A", 0), 33) << "an edit in place";
    EXPECT_TRUE(store.ValueExists("Options", "A"));

    std::filesystem::remove(path);
    EXPECT_EQ(store.GetInt("Options", "A", 7), 7) << "a removed file reads as empty";
    EXPECT_FALSE(store.ValueExists("Options", "A"));
    ASSERT_TRUE(store.WriteString("Options", "B", "x"));
    EXPECT_EQ(other.GetString("Options", "B"), "x");
    EXPECT_EQ(other.GetInt("Options", "A", 7), 7);
}
