#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>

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

// A settings file that is not a regular file is refused as every other open refuses one: no
// wait for a writer that never comes (a FIFO held the start before its first frame), the
// defaults read, nothing written over it, and said once on standard error and the status line.
// A missing folder is no fault: the first write makes it.
namespace {
struct StoreCase {
    const char* name;
    // Puts something at the store's path (in a folder that exists unless said otherwise).
    std::function<void(const std::string& path)> make;
    bool readable;   // reads and writes work
    const char* kind; // what is said it is, for one that is refused
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class SettingsStoreKinds : public ::testing::TestWithParam<StoreCase> {};

// Runs the call on a thread of its own and gives up after a few seconds, so that an open that
// blocks fails the test instead of holding it.
template <typename Call>
bool EndsSoon(Call call)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([call, done] {
        call();
        done->set_value();
    }).detach();
    return ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}
} // namespace

TEST_P(SettingsStoreKinds, AStoreThatIsNotARegularFileIsRefusedWithoutBlocking)
{
    const StoreCase& c = GetParam();
    CTestSandbox box;
    const std::string folder = box.Path("machine");
    ::setenv("SORVANE_MACHINE_CONFIG", folder.c_str(), 1);
    ResetSettingsStores();
    const std::string path = folder + "/Sorvane.ini";
    c.make(path);

    ::testing::internal::CaptureStderr();
    int read = 0;
    bool written = false;
    ASSERT_TRUE(EndsSoon([&] {
        read = GetMachineProfileInt("LogFile", "LogFileNumber", 9);
        written = WriteMachineProfileInt("LogFile", "LogFileNumber", 3);
        for (int i = 0; i < 3; ++i) GetMachineProfileInt("LogFile", "LogFileNumber", 9);
    })) << "the store's open blocked";
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(read, 9);
    EXPECT_EQ(written, c.readable);
    if (c.readable) {
        EXPECT_EQ(GetMachineProfileInt("LogFile", "LogFileNumber", 9), 3);
        EXPECT_TRUE(said.empty()) << said;
        EXPECT_TRUE(box.recorder.StatusTexts().empty());
        return;
    }
    const std::string why =
        "A settings file is not read: " + path + " is not a regular file (it is " + c.kind + ").";
    EXPECT_EQ(said, "sorvane: " + why + " Its settings take their defaults and are not stored.\n");
    EXPECT_EQ(box.recorder.StatusTexts(),
              std::vector<std::string>{why + " Its settings take their defaults and are not stored."})
        << "said once, not at every read";
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "nothing was written over it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreKinds,
    ::testing::Values(
        StoreCase{"MissingFolder", [](const std::string&) {}, true, ""},
        StoreCase{"Fifo",
                  [](const std::string& path) {
                      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                  },
                  false, "a FIFO"},
        StoreCase{"Device",
                  [](const std::string& path) {
                      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
                  },
                  false, "a device"},
        StoreCase{"Folder", [](const std::string& path) { std::filesystem::create_directories(path); }, false,
                  "a folder"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });
