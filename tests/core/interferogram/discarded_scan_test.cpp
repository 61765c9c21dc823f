#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/system_utils.h"
#include "platform/settings_store.h"
#include "tests/core/interferogram/raw_scan_test_fixture.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CCalibrationBlock FarCalibration()
{
    CCalibrationBlock c;
    c.zpdIndex = 2950;
    c.centreBurstSign = 1;
    c.valid = 1;
    return c;
}

const char kShiftText[] = "Scan discarded, ZPD moved too far: Cal ZPD (2950) - New ZPD (3000) > 20";

class DiscardedScans : public RawScanFixture {
protected:
    void SetUp() override
    {
        RawScanFixture::SetUp();
        environment.saveDiscarded = true;
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 9;
        t.tm_hour = 14;
        t.tm_min = 30;
        t.tm_sec = 11;
        t.tm_isdst = -1;
        environment.now = static_cast<int64_t>(std::mktime(&t));
        ifg.GetScanHeader().SetZpdPosition(256);
        ifg.PrepareForCollection();
    }

    std::string Folder() const { return sandbox.Dir() + "/"; }
    int Counter() const { return GetMachineProfileInt("FTIR_Data", "DiscardedScan", -1); }
};

}  // namespace

// The scan file is a one-frame IDA file in volts whose header describes the raw scan; the
// reason goes to the day's file; the counter names the next file.
TEST_F(DiscardedScans, SavedAsAOneFrameDataFileWithItsReason)
{
    auto scan = Scan(3000, 30000, 0);
    Add(scan, FarCalibration());
    const std::string path = Folder() + "d00001.dat";
    ASSERT_TRUE(std::filesystem::exists(path)) << sandbox.recorder.LastStatus();
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(ReadTextFile(Folder() + "drsn1209.txt"),
              std::string("Wed Dec  9 14:30:11 2026, file ") + path + ": " + kShiftText + "\r\n");

    // The frame's own values are back in memory.
    EXPECT_EQ(ifg.GetSourceParameters().Axis().GetPointCount(), 2048);
    EXPECT_EQ(ifg.GetScanHeader().GetZpdPosition(), 256);

    CInterferogram reader;
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    ASSERT_TRUE(reader.ReadSourceHeader(file, path));
    EXPECT_EQ(reader.GetSourceParameters().Axis().GetPointCount(), 6144);
    EXPECT_EQ(reader.GetSourceParameters().Acquisition().Instrument().GetIntegerType(), 3);
    EXPECT_EQ(reader.GetSourceParameters().Acquisition().GetStopScan(), 1);
    const auto memo = reader.GetSourceParameters().Acquisition().GetMemoLine4Bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memo.data()), 64), std::string(kShiftText).substr(0, 64));
    ASSERT_TRUE(reader.ReadFrame(file, path, 1));
    EXPECT_EQ(reader.GetScanHeader().GetScansDiscarded(), 1);
    // The file's ZPD field is the raw scan's centre burst (UpdateZpdInformation on reading
    // finds the same sample).
    EXPECT_EQ(reader.GetScanHeader().GetZpdPosition(), 3000);
    for (int i : {0, 2999, 3000, 6143}) EXPECT_FLOAT_EQ(reader.GetCollectionBuffer()[i], scan[i] * V()) << i;

    // The next discarded scan takes the next number and appends its reason.
    Add(scan, FarCalibration());
    EXPECT_TRUE(std::filesystem::exists(Folder() + "d00002.dat"));
    EXPECT_EQ(Counter(), 2);
}

TEST_F(DiscardedScans, CounterWrapsAfter65535)
{
    WriteMachineProfileInt("FTIR_Data", "DiscardedScan", 65535);
    auto scan = Scan(3000);
    Add(scan, FarCalibration());
    EXPECT_TRUE(std::filesystem::exists(Folder() + "d00000.dat"));
    EXPECT_EQ(Counter(), 0);
}

TEST_F(DiscardedScans, NothingWithoutDiskSpace)
{
    environment.diskSpace = [](const std::string&, uint64_t& freeBytes, uint64_t& total) {
        freeBytes = 999999;
        total = 1u << 30;
        return true;
    };
    auto scan = Scan(3000);
    Add(scan, FarCalibration());
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Insufficient disk space to save discarded scan");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "d00001.dat"));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "drsn1209.txt"));
    EXPECT_EQ(Counter(), -1);
}

// A save that fails leaves the counter where it was: the next save uses the same number.
TEST_F(DiscardedScans, CounterAdvancesOnlyWhenSaved)
{
    environment.folder = sandbox.Dir() + "/missing/";
    auto scan = Scan(3000);
    Add(scan, FarCalibration());
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Error opening reason file");
    EXPECT_EQ(Counter(), -1);

    environment.folder = Folder();
    ASSERT_EQ(::mkfifo((Folder() + "d00001.dat").c_str(), 0600), 0);  // the file cannot be created
    Add(scan, FarCalibration());
    EXPECT_EQ(sandbox.recorder.LastStatus().rfind("Error opening discarded scan file " + Folder() + "d00001.dat\n\n I/O error: ", 0), 0u)
        << sandbox.recorder.LastStatus();
    EXPECT_EQ(Counter(), -1);
    EXPECT_EQ(ifg.GetScanHeader().GetZpdPosition(), 256) << "restored after a failed save too";
    EXPECT_NE(ReadTextFile(Folder() + "drsn1209.txt").find(kShiftText), std::string::npos);
    std::filesystem::remove(Folder() + "d00001.dat");

    Add(scan, FarCalibration());
    EXPECT_TRUE(std::filesystem::exists(Folder() + "d00001.dat"));
    EXPECT_EQ(Counter(), 1);
}

// A scan whose file is written but cannot take its name (a folder holds it) is reported as a
// file that cannot be created, its reason line is still written, no temporary file stays and
// the next scan tries the name again.
TEST_F(DiscardedScans, AScanThatCannotTakeItsNameIsReported)
{
    const std::string path = Folder() + "d00001.dat";
    std::filesystem::create_directory(path);
    auto scan = Scan(3000, 30000, 0);
    Add(scan, FarCalibration());
    EXPECT_EQ(sandbox.recorder.LastStatus().rfind("Error opening discarded scan file " + path + "\n\n I/O error: ", 0), 0u)
        << sandbox.recorder.LastStatus();
    EXPECT_GT(sandbox.recorder.LastStatus().size(), ("Error opening discarded scan file " + path + "\n\n I/O error: ").size());
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".creating")) << "no temporary file stays: " << entry.path();
    EXPECT_EQ(Counter(), -1);
    const std::string line = std::string("Wed Dec  9 14:30:11 2026, file ") + path + ": " + kShiftText + "\r\n";
    EXPECT_EQ(ReadTextFile(Folder() + "drsn1209.txt"), line);

    std::filesystem::remove(path);
    Add(scan, FarCalibration());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(ReadTextFile(Folder() + "drsn1209.txt"), line + line);
}

TEST_F(DiscardedScans, BeamBlockedScansAreSavedToo)
{
    auto scan = Scan(3000, 1500);
    Add(scan);
    EXPECT_TRUE(std::filesystem::exists(Folder() + "d00001.dat"));
    environment.saveDiscarded = false;
    Add(scan);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "d00002.dat"));
}

// The day's reason file kept from earlier is appended to only when it is the station's kind of
// file: a link, a hard link to another file or a file that does not begin as a reason file
// does is left as it is, the reason goes to the next name, and the station says which and why.
TEST_F(DiscardedScans, AReasonFileThatIsNotTheStationsIsLeftAndTheNextNameTaken)
{
    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case& c : {Case{"symlink", "it is a symbolic link"}, Case{"hardlink", "it has other names (hard links)"},
                          Case{"foreign", "it does not begin as a reason file does"}}) {
        const std::string reasons = Folder() + "drsn1209.txt";
        const std::string outside = sandbox.Dir() + "/outside-" + c.name + ".txt";
        const std::string forty = "forty bytes of somebody else's own text.";
        std::filesystem::remove(reasons);
        std::filesystem::remove(Folder() + "drsn1209-2.txt");
        ASSERT_TRUE(WriteTextFile(outside, forty));
        const std::string kind = c.name;
        if (kind == "symlink") { ASSERT_EQ(::symlink(outside.c_str(), reasons.c_str()), 0); }
        if (kind == "hardlink") { ASSERT_EQ(::link(outside.c_str(), reasons.c_str()), 0); }
        if (kind == "foreign") { ASSERT_TRUE(WriteTextFile(reasons, forty)); }

        auto scan = Scan(3000, 30000, 0);
        Add(scan, FarCalibration());

        EXPECT_EQ(ReadTextFile(outside), forty) << c.name;
        EXPECT_EQ(ReadTextFile(reasons), forty) << c.name;
        EXPECT_NE(ReadTextFile(Folder() + "drsn1209-2.txt").find(kShiftText), std::string::npos) << c.name;
        const std::vector<std::string> said = sandbox.recorder.StatusTexts();
        const std::string expected = "The reason file " + reasons + " is not the station's (" + c.why +
                                     "): the reasons of dropped scans go to " + Folder() + "drsn1209-2.txt.";
        EXPECT_NE(std::find(said.begin(), said.end(), expected), said.end()) << c.name << ": " << sandbox.recorder.LastStatus();
    }
}

// A reason file of the station's kept from earlier in the day is appended to.
TEST_F(DiscardedScans, TheDaysReasonFileFromAnEarlierStartIsAppendedTo)
{
    const std::string earlier = "Wed Dec  9 09:00:00 2026, file /x/d00007.dat: Scan discarded, beam blocked\r\n";
    ASSERT_TRUE(WriteTextFile(Folder() + "drsn1209.txt", earlier));
    auto scan = Scan(3000, 30000, 0);
    Add(scan, FarCalibration());
    const std::string text = ReadTextFile(Folder() + "drsn1209.txt");
    EXPECT_EQ(text.rfind(earlier, 0), 0u);
    EXPECT_NE(text.find(kShiftText, earlier.size()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "drsn1209-2.txt"));
}
