/*
 * Checks the station's remote access file at two levels: the byte layout of its header and
 * records, and the behaviour of the object that writes and reads it on disk. The layout tests
 * encode a header or record, look at raw offsets, then decode the same bytes. The disk tests open
 * a station on a sandbox folder, write through it, and look at the result with plain file reads, a
 * separate reader object or the status log. The sizes they rest on are a 520-byte header followed
 * by records of 288 bytes, so record i starts at 520 + i * 288. The last tests replace the disk
 * sync with one the test controls, to fix which header writes a given sync covers.
 */
#include "app/remote/remote_access_definition_file.h"

#include "core/util/byte_order.h"
#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "tests/app/document/document_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using byte_order::GetLE;
using byte_order::PutLE;

namespace {

// A file that cannot be opened gives an empty vector, not an exception, so a missing file shows up
// in the callers as a wrong size or wrong bytes.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Opening for output truncates what the name already refers to and follows links. The file keeps
// its inode, so this does not stand in for a replacement by another file; the replacement test
// renames for that.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One set of values shared by the encoding, the device and the sync tests. The float values are
// exact in binary (81.5, 40.25, -2.25), so they can be compared with EXPECT_EQ after a trip
// through the file.
CRemoteHardwareFields SampleFields()
{
    CRemoteHardwareFields f;
    f.ln2Connected = 1;
    f.ln2Probe2ReportedValid = 1;
    f.detectorLevel = 81.5f;
    f.detectorLossRate = 12.0f;
    f.supplyLevel = 40.25f;
    f.supplyLossRate = 3.5f;
    // Needs more than 32 bits, so both halves are non-zero: 0x23456789 in the low one and 0x1 in
    // the high one. A time cut to 32 bits, or with its halves swapped, fails the offset checks.
    f.readingsTime = 0x0000000123456789LL;
    f.readingsValid = 1;
    f.probe2Connected = 1;
    f.probe2WarningLevel = 5.0f;
    f.supplyEmptyLevel = 1.0f;
    f.ln2Status = 3;
    f.positionerConnected = 1;
    f.azimuth = 123.5f;
    f.elevation = -2.25f;
    f.positionTime = 1700000123;
    f.positionValid = 1;
    f.positionerStatus = 2;
    f.weatherConnected = 1;
    f.weatherStatus = 4;
    f.weatherIoStatus = 2;
    return f;
}

} // namespace

// The raw offsets are checked as well as the round trip, because two fields swapped in both Encode
// and Decode would still read back correctly while files already written became unreadable.
TEST(RemoteAccessDefinitionFileHeader, BytesAtTheirOffsetsBothWays)
{
    CRemoteAccessDefinitionFileHeader header;
    header.m_strProgramVersion = "1.2.3";
    const auto b = header.Encode(SampleFields());
    // The string built from the pointer ends at the first zero byte. The magic takes 24
    // characters, bytes 0 to 23, so the zeros from 24 to 31 both end it and fill the gap up to the
    // version number at 32.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Remote Access Definition");
    for (int i = 24; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(GetLE<int16_t>(&b[32]), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[34])), "1.2.3");
    EXPECT_EQ(GetLE<int16_t>(&b[50]), 1);
    EXPECT_EQ(GetLE<int16_t>(&b[52]), 1);
    EXPECT_EQ(GetLE<float>(&b[54]), 81.5f);
    EXPECT_EQ(GetLE<float>(&b[58]), 12.0f);
    EXPECT_EQ(GetLE<float>(&b[62]), 40.25f);
    EXPECT_EQ(GetLE<float>(&b[66]), 3.5f);
    // This 64-bit time starts at 70, which is not a multiple of 8 (nor of 4), so the fields are
    // packed without alignment padding and a plain struct laid over the bytes would not match.
    EXPECT_EQ(GetLE<uint32_t>(&b[70]), 0x23456789u); // low half first
    EXPECT_EQ(GetLE<uint32_t>(&b[74]), 0x1u);
    EXPECT_EQ(GetLE<int16_t>(&b[78]), 1);
    EXPECT_EQ(GetLE<int16_t>(&b[80]), 1);
    EXPECT_EQ(GetLE<float>(&b[82]), 5.0f);
    EXPECT_EQ(GetLE<float>(&b[86]), 1.0f);
    EXPECT_EQ(GetLE<int16_t>(&b[90]), 3);
    EXPECT_EQ(GetLE<int16_t>(&b[118]), 1);
    EXPECT_EQ(GetLE<float>(&b[120]), 123.5f);
    EXPECT_EQ(GetLE<float>(&b[124]), -2.25f);
    EXPECT_EQ(GetLE<int64_t>(&b[128]), 1700000123);
    EXPECT_EQ(GetLE<int16_t>(&b[136]), 1);
    EXPECT_EQ(GetLE<int16_t>(&b[138]), 2);
    EXPECT_EQ(GetLE<int16_t>(&b[154]), 1);
    EXPECT_EQ(GetLE<int16_t>(&b[156]), 4);
    EXPECT_EQ(GetLE<int16_t>(&b[158]), 2);
    // Reserved bytes stay zero.
    for (int i : {92, 100, 117, 140, 153, 160, 300, 519}) EXPECT_EQ(b[i], 0) << i;

    CRemoteAccessDefinitionFileHeader read;
    read.Decode(b);
    EXPECT_EQ(read.m_strMagic, "Remote Access Definition");
    EXPECT_EQ(read.m_nVersion, 2);
    EXPECT_EQ(read.m_strProgramVersion, "1.2.3");
    // Compares the complete field set in one go, so a field that Decode leaves at its default
    // fails here even when its bytes were right above.
    EXPECT_EQ(read.m_Fields, SampleFields());
}

// The version field is 16 bytes, 34 to 49. A longer version is cut to fit and leaves no room for a
// terminating zero, so Decode has to stop at the field's width instead of searching for a zero.
TEST(RemoteAccessDefinitionFileHeader, ProgramVersionOfSixteenCharactersIsNotTerminated)
{
    CRemoteAccessDefinitionFileHeader header;
    header.m_strProgramVersion = "0123456789abcdefXYZ";
    const auto b = header.Encode({});
    EXPECT_EQ(std::memcmp(&b[34], "0123456789abcdef", 16), 0);
    // The field right behind the version. With the 19 characters copied unchecked, the 'X' (index
    // 16) would land on byte 34 + 16 = 50 and make this non-zero.
    EXPECT_EQ(GetLE<int16_t>(&b[50]), 0);
    CRemoteAccessDefinitionFileHeader read;
    read.Decode(b);
    EXPECT_EQ(read.m_strProgramVersion, "0123456789abcdef");
}

// The path has bytes 0 to 259 and the fixed fields follow from 260. The last float starts at 284
// and ends at 288, which is the record size that the file size checks further down count in.
TEST(RemoteAccessRecord, BytesAtTheirOffsetsBothWays)
{
    CRemoteAccessRecord record;
    record.m_strPath = "/data/run/a.rlt";
    record.m_nState = 2;
    record.m_nNextIndex = -1;
    record.m_nPreviousIndex = 7;
    record.m_bBeamBlocked = 1;
    record.m_tBlockTime = 1700000500;
    record.m_fAmplitude = 0.125f;
    record.m_fThreshold = 0.5f;
    const auto b = record.Encode();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "/data/run/a.rlt");
    EXPECT_EQ(b[259], 0);
    EXPECT_EQ(GetLE<int16_t>(&b[260]), 2);
    EXPECT_EQ(GetLE<int32_t>(&b[262]), -1);
    EXPECT_EQ(GetLE<int32_t>(&b[266]), 7);
    EXPECT_EQ(GetLE<int16_t>(&b[270]), 1);
    EXPECT_EQ(GetLE<int64_t>(&b[272]), 1700000500);
    EXPECT_EQ(GetLE<float>(&b[280]), 0.125f);
    EXPECT_EQ(GetLE<float>(&b[284]), 0.5f);

    CRemoteAccessRecord read;
    read.Decode(b);
    EXPECT_EQ(read.m_strPath, record.m_strPath);
    EXPECT_EQ(read.m_nState, 2);
    EXPECT_EQ(read.m_nNextIndex, -1);
    EXPECT_EQ(read.m_nPreviousIndex, 7);
    EXPECT_EQ(read.m_bBeamBlocked, 1);
    EXPECT_EQ(read.m_tBlockTime, 1700000500);
    EXPECT_EQ(read.m_fAmplitude, 0.125f);
    EXPECT_EQ(read.m_fThreshold, 0.5f);
}

TEST(RemoteAccessRecord, NewRecordLinksNothingAndPathFillsItsWholeField)
{
    // "None" is -1 for both links: index 0 is a record like any other.
    CRemoteAccessRecord fresh;
    EXPECT_EQ(fresh.m_nNextIndex, -1);
    EXPECT_EQ(fresh.m_nPreviousIndex, -1);
    EXPECT_EQ(fresh.m_nState, 0);

    CRemoteAccessRecord record;
    // Longer than the field by 40 characters. Bytes 0 to 259 all hold 'p' and no zero follows, so
    // a read that ran on to a terminator would take the state at 260 into the path.
    record.m_strPath = std::string(300, 'p');
    const auto b = record.Encode();
    EXPECT_EQ(b[259], 'p');
    CRemoteAccessRecord read;
    read.Decode(b);
    EXPECT_EQ(read.m_strPath, std::string(260, 'p'));
}

// ApplyTo spreads the decoded fields over the separate device objects of a hardware state, and
// FromState gathers them again. Both directions have to agree on which device holds which field,
// or a follower would show values other than the station's.
TEST(RemoteAccessDefinitionFileHeader, DeviceValuesGoIntoAFollowedMachine)
{
    CTestSandbox box;
    CHardwareState state;
    SampleFields().ApplyTo(state);
    EXPECT_TRUE(state.GetDevice(kLiquidNitrogenController).IsConnected());
    const CLiquidNitrogenController& ln2 = *state.GetLiquidNitrogenController();
    EXPECT_TRUE(ln2.AreReadingsValid());
    EXPECT_FLOAT_EQ(ln2.GetDetectorLevel(), 81.5f);
    EXPECT_FLOAT_EQ(ln2.GetDetectorLossRatePerDay(), 12.0f);
    EXPECT_EQ(ln2.GetReadingsTime(), 0x0000000123456789LL);
    EXPECT_EQ(ln2.GetDeviceStatus(), 3);
    const CPositioner& positioner = *state.GetPositioner();
    EXPECT_TRUE(positioner.IsPositionKnown());
    EXPECT_FLOAT_EQ(positioner.GetCurrentAzimuth(), 123.5f);
    EXPECT_EQ(positioner.GetStatus(), 2);
    EXPECT_EQ(state.GetWeatherStation()->GetDeviceStatus(), 4);
    // And back: what a station writes of a machine is what it read.
    CRemoteHardwareFields back = CRemoteHardwareFields::FromState(state);
    EXPECT_EQ(back.detectorLevel, 81.5f);
    EXPECT_EQ(back.azimuth, 123.5f);
    EXPECT_EQ(back.positionerStatus, 2);
}

// --- reading a station's file ----------------------------------------------------------------------

class DefinitionFileTest : public ::testing::Test {
protected:
    // The default name is the one OpenActiveFile gives the station's file inside the folder it
    // gets, so Rad() without an argument is the file under test.
    std::string Rad(const std::string& name = "active.rad") const { return box.Path(name); }
    // The header of a station with its default devices.
    std::vector<uint8_t> HeaderBytes()
    {
        // Default device fields are enough here, since the tests that use these bytes damage or
        // judge the magic, the version or the length. The program version is set because the
        // refusal of an unsupported file quotes it.
        CRemoteAccessDefinitionFileHeader header;
        header.m_strProgramVersion = "9.8.7";
        const auto b = header.Encode({});
        return std::vector<uint8_t>(b.begin(), b.end());
    }
    // Goes through a separate reader object, as a follower would, and opens with shareDenyNone so
    // that it can read while a station still has the file open. The hardware state is thrown away;
    // the result is just whether the header was accepted.
    bool ReadHeader(const std::string& path)
    {
        CRemoteAccessDefinitionFile file;
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns bool.
        EXPECT_TRUE(file.Open(path, CFile::modeRead | CFile::shareDenyNone));
        CHardwareState state;
        return file.ReadHeader(state);
    }
    // The test framework builds a new fixture for each test. As a member, the sandbox outlives the
    // station and reader objects in the test bodies, which close their files before it goes.
    CTestSandbox box;
};

// Each case starts from a good header, damages one thing and states both the answer and the
// message box. A file that is too short is refused silently, whereas a wrong magic or version is
// explained to the user.
TEST_F(DefinitionFileTest, HeaderReadRefusesWithTheRightWords)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool ok;
        std::string box;
    };
    // The "other magic" case shares its first 24 characters with the real one and adds an 's', so
    // a check of just those 24 bytes would accept it. Its 26 copied bytes include the terminating
    // zero and stay inside the 32 bytes before the version.
    const Case cases[] = {
        {"whole", [](std::vector<uint8_t>&) {}, true, ""},
        {"519 bytes", [](std::vector<uint8_t>& b) { b.resize(519); }, false, ""},
        {"other magic", [](std::vector<uint8_t>& b) { std::memcpy(b.data(), "Remote Access Definitions", 26); }, false,
         "This is not a valid remote access definition file."},
        {"magic in other case", [](std::vector<uint8_t>& b) { b[0] = 'r'; }, false,
         "This is not a valid remote access definition file."},
        {"version 3", [](std::vector<uint8_t>& b) { PutLE<int16_t>(&b[32], 3); }, false,
         "Remote access definition file version 3 is not supported. This version of Sorvane supports remote access "
         "definition file version 2.\n\nThis remote access definition file was created by Sorvane version 9.8.7."},
    };
    for (const Case& c : cases) {
        // The recorder collects boxes across the loop; without clearing it, a case that expects
        // silence would see the box of an earlier case.
        box.recorder.Clear();
        std::vector<uint8_t> bytes = HeaderBytes();
        c.damage(bytes);
        WriteBytes(Rad(), bytes);
        EXPECT_EQ(ReadHeader(Rad()), c.ok) << c.name;
        const auto boxes = box.recorder.BoxTexts();
        if (c.box.empty())
            EXPECT_TRUE(boxes.empty()) << c.name;
        else
            EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.name;
    }
}

// Covers a first start and a restart. The inner scope ends the first station so that the second
// can open the file; what must survive are the records and their indexes, because records link to
// each other by index.
TEST_F(DefinitionFileTest, StationFileIsCreatedWithItsHeaderAndKeepsEarlierRuns)
{
    {
        // The tests pass false for an object that acts as the station and writes, and use the
        // default constructor for one that reads.
        CRemoteAccessDefinitionFile station(false);
        ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
        EXPECT_EQ(station.GetActivePath(), Rad());
        EXPECT_EQ(ReadBytes(Rad()).size(), 520u);
        EXPECT_EQ(station.WriteRecord("/d/a.rlt", 1, -1, -1), 0);
        EXPECT_EQ(station.WriteRecord("/d/b.rlt", 1, -1, -1), 1);
    }
    CRemoteAccessDefinitionFile restarted(false);
    // The same folder with a trailing slash must lead to the same file. A different file would
    // hold no records, and the size check on Rad() together with the lookup of b at index 1 rules
    // that out.
    ASSERT_TRUE(restarted.OpenActiveFile(box.Dir() + "/"));
    EXPECT_EQ(ReadBytes(Rad()).size(), 520u + 2 * 288u);
    int index = -1;
    EXPECT_TRUE(restarted.FindRecordIndex("/d/b.rlt", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(ReadHeader(Rad()));
}

// What stands at the station file's name before the station makes it or goes on with it: a link
// or a hard link is neither followed nor written through (what it names stays as it was, and a
// file of the station's own takes the name), a file that does not begin as a definition file is
// not written into, and a file of another kind that bears the name is kept. The station says
// which file and why.
TEST_F(DefinitionFileTest, TheStationFileIsNeverWrittenThroughALinkOrOverAnotherFile)
{
    // Larger than a header and a record together (2048 against 808 bytes) and filled with one
    // value, so a header or record written into it, or a truncation, changes the comparison.
    const std::vector<uint8_t> victim(2048, 0x5a);
    const std::vector<uint8_t> results = ReadBytes(SourceDir() + "/tests/data/results/three_frames_v1_17.rlt");
    ASSERT_FALSE(results.empty());
    std::vector<uint8_t> earlierRad = HeaderBytes();
    // A header plus one zeroed record. By its content this passes for a station file, so in its
    // case the second name of the file is the one thing that tells the station not to go on with
    // it.
    earlierRad.resize(520 + 288, 0);
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool opens;       // the station file is made (a regular file of its own, with its header)
        std::string kept; // the file that must stay byte for byte (empty: none)
        std::vector<uint8_t> keptBytes;
        std::string absent; // a path that must not come into being
    };
    // The two ways to deal with a foreign file show in the last two cases: one with arbitrary
    // bytes loses the name to a new station file, while a results file is kept and the open fails,
    // so that measured data is not lost to a name clash.
    const Case cases[] = {
        {"a link to another file", [&] { WriteBytes(Rad("victim.dat"), victim); ASSERT_EQ(::symlink(Rad("victim.dat").c_str(), Rad().c_str()), 0); },
         true, Rad("victim.dat"), victim, ""},
        {"a link to nothing", [&] { ASSERT_EQ(::symlink(Rad("elsewhere.rad").c_str(), Rad().c_str()), 0); }, true, "", {},
         Rad("elsewhere.rad")},
        {"a hard link to another file", [&] { WriteBytes(Rad("victim.dat"), victim); ASSERT_EQ(::link(Rad("victim.dat").c_str(), Rad().c_str()), 0); },
         true, Rad("victim.dat"), victim, ""},
        {"a hard link to an earlier station file", [&] { WriteBytes(Rad("victim.dat"), earlierRad); ASSERT_EQ(::link(Rad("victim.dat").c_str(), Rad().c_str()), 0); },
         true, Rad("victim.dat"), earlierRad, ""},
        {"a text file of that name", [&] { WriteBytes(Rad(), victim); }, true, "", {}, ""},
        {"a results file of that name", [&] { WriteBytes(Rad(), results); }, false, Rad(), results, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a name removes the link itself and not what it points to, so the target's own
        // name has to be cleared as well before the next case plants its files.
        for (const char* name : {"active.rad", "victim.dat", "elsewhere.rad"}) std::remove(Rad(name).c_str());
        c.plant();
        CStatusLines log;
        {
            CRemoteAccessDefinitionFile station(false);
            EXPECT_EQ(station.OpenActiveFile(box.Dir()), c.opens);
            // Index 0 also shows that a new file was begun: the earlier station file in the hard
            // link case already has one record, and going on with it would have given index 1.
            if (c.opens) { EXPECT_EQ(station.WriteRecord("/d/a.rlt", 1, -1, -1), 0); }
        }
        if (!c.kept.empty()) { EXPECT_TRUE(ReadBytes(c.kept) == c.keptBytes) << c.kept << " changed"; }
        if (!c.absent.empty()) { EXPECT_NE(::access(c.absent.c_str(), F_OK), 0) << c.absent << " was made through the link"; }
        if (c.opens) {
            struct stat st {};
            // lstat looks at the name itself, so a symbolic link still standing there fails
            // S_ISREG where stat would have followed it. A link count of 1 shows that no other
            // name shares the new file.
            EXPECT_TRUE(::lstat(Rad().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) << "a file of its own";
            EXPECT_EQ(ReadBytes(Rad()).size(), 520u + 288u);
            EXPECT_TRUE(ReadHeader(Rad()));
        }
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                                [&](const std::string& line) { return line.find(Rad()) != std::string::npos; }))
            << "the station says which file it did not go on with";
    }
}

// The station file replaced while the station runs: the next write says so at once, writes
// nothing into what stands there, and a new file of the station's own (the records it had, at
// their indexes) takes the name. A FIFO at the name holds neither the write nor the sync nor the
// close; no file can be put in its place, which is said too.
TEST_F(DefinitionFileTest, AStationFileReplacedWhileTheStationRunsIsSaidAndMadeAgain)
{
    const std::vector<uint8_t> victim(1000, 0x5a);
    // The planted state differs per case, but the expected log line differs just in the words
    // about what stands at the name now. The records are counted in that line, which is why each
    // case writes exactly two first.
    struct Case {
        const char* name;
        std::function<void()> replace;
        const char* said;  // what the line says stands there now
        bool madeAgain;    // a new station file takes the name
    };
    const std::string victimPath = Rad("victim.dat");
    // Put at the name by a rename, as another writer's replacement is.
    const auto renamedIn = [&](const std::vector<uint8_t>& bytes) {
        // The bytes go to a side file and are renamed over the name, which gives the name another
        // inode in one step. Writing to the name directly would change the station's own open file
        // and replace nothing.
        WriteBytes(Rad("swap.tmp"), bytes);
        ASSERT_EQ(::rename(Rad("swap.tmp").c_str(), Rad().c_str()), 0);
    };
    const Case cases[] = {
        {"a link to another file", [&] { ASSERT_EQ(::unlink(Rad().c_str()), 0); ASSERT_EQ(::symlink(victimPath.c_str(), Rad().c_str()), 0); },
         "a symbolic link stands at its name", true},
        {"a hard link to another file", [&] { ASSERT_EQ(::unlink(Rad().c_str()), 0); ASSERT_EQ(::link(victimPath.c_str(), Rad().c_str()), 0); },
         "another file with other names (hard links) stands at its name", true},
        // A copy of the station's own file: it looks like one, but the station did not make it.
        {"a copy renamed over it", [&] { renamedIn(ReadBytes(Rad())); }, "another file stands at its name", true},
        {"another file renamed over it", [&] { renamedIn(victim); }, "another file stands at its name", true},
        {"removed", [&] { ASSERT_EQ(::unlink(Rad().c_str()), 0); }, "it is gone", true},
        {"a FIFO", [&] { ASSERT_EQ(::unlink(Rad().c_str()), 0); ASSERT_EQ(::mkfifo(Rad().c_str(), 0600), 0); },
         "a FIFO stands at its name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"active.rad", "victim.dat"}) std::remove(Rad(name).c_str());
        // Written before the station starts because two of the replacements link to it. It is
        // compared in the cases that do not touch it too.
        WriteBytes(victimPath, victim);
        CStatusLines log;
        {
            CRemoteAccessDefinitionFile station(false);
            ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
            ASSERT_EQ(station.WriteRecord("/d/a.rlt", 1, -1, -1), 0);
            ASSERT_EQ(station.WriteRecord("/d/b.rlt", 1, -1, -1), 1);
            // Opening the file starts a header sync. Waiting for it here leaves none outstanding,
            // so it is the WriteHeader below that meets the replacement.
            station.WaitForHeaderSync();
            c.replace();
            struct stat planted {};
            // Nothing stands at the name in the "removed" case, so there is no inode to compare
            // there. In the others the inode of what was planted is kept to be told apart from the
            // new file's.
            const bool somethingPlanted = ::lstat(Rad().c_str(), &planted) == 0;
            EXPECT_EQ(station.WriteHeader(), c.madeAgain);
            const std::string said = "The remote access definition file " + Rad() + " was replaced while the station ran: " +
                                     c.said + ". It is not written into; a new file of this station's own takes its name, "
                                     "with its 2 records.";
            EXPECT_EQ(log.Count(said), 1) << ::testing::PrintToString(log.lines);
            if (c.madeAgain) {
                struct stat now {};
                ASSERT_EQ(::lstat(Rad().c_str(), &now), 0);
                EXPECT_TRUE(S_ISREG(now.st_mode) && now.st_nlink == 1) << "a file of the station's own";
                // The renamed copy is byte for byte what the station wrote, so neither its content
                // nor its type gives it away. The inode number does.
                if (somethingPlanted) { EXPECT_NE(now.st_ino, planted.st_ino) << "not what was put there"; }
                // The records stay at their indexes, and the writes go on into the new file.
                int index = -1;
                EXPECT_TRUE(station.FindRecordIndex("/d/b.rlt", index));
                EXPECT_EQ(index, 1);
                // The new file was filled with the two old records, so the next free index is 2
                // and the size becomes 520 + 3 * 288 = 1384. An empty new file would have given
                // index 0 and broken the links between records.
                EXPECT_EQ(station.WriteRecord("/d/c.rlt", 1, -1, -1), 2);
                EXPECT_EQ(ReadBytes(Rad()).size(), 520u + 3 * 288u);
                EXPECT_TRUE(ReadHeader(Rad()));
                EXPECT_EQ(log.Count(said), 1) << "said once";
            } else {
                // With a FIFO at the name no new file can be made, so the station ends up closed
                // and WriteHeader has answered false. The wait further down has to return even in
                // this state.
                EXPECT_FALSE(station.IsOpen());
                EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
                    return line.rfind("Error " + std::to_string(ENODEV) + " opening RAD file", 0) == 0;
                })) << ::testing::PrintToString(log.lines);
                station.WaitForHeaderSync();
            }
        }
        // Checked after the station is gone, so that writes made while it closes would be noticed
        // too.
        EXPECT_TRUE(ReadBytes(victimPath) == victim) << "the file that was put there is not written";
    }
}

// A station restarting on its folder closes the records its dead runs left open (a crash, a
// kill), so that a follower does not open them as live; a run whose writer still holds its
// file (another program on the folder) keeps its record.
TEST_F(DefinitionFileTest, ARestartClosesTheRecordsOfRunsWithoutAWriter)
{
    CStatusLines log;
    const std::string live = box.Path("live.rlt"), dead = box.Path("dead.rlt"), gone = box.Path("gone.rlt"),
                      moved = box.Path("moved.rlt"), done = box.Path("done.rlt");
    // Four files for five names: gone.rlt is left out on purpose, so one open record names a file
    // that no longer exists.
    for (const std::string& path : {live, dead, moved, done}) WriteBytes(path, {1, 2, 3});
    // Stays open until the end of the test, across the station's restart. This is what sets
    // live.rlt apart from dead.rlt, whose record and content are otherwise the same.
    CKavFile writer;
    ASSERT_TRUE(writer.Open(live, CFile::modeReadWrite | CFile::shareDenyWrite));
    {
        CRemoteAccessDefinitionFile station(false);
        ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
        // The five records get the indexes 0 to 4 in this order, and the expectations below are
        // looked up by index. The one at 3 has a link to 1, to show that closing a record changes
        // its state and leaves its links.
        station.WriteRecord(live, CRemoteAccessRecord::kOpen, -1, -1);
        station.WriteRecord(dead, CRemoteAccessRecord::kOpen, -1, -1);
        station.WriteRecord(gone, CRemoteAccessRecord::kOpen, -1, -1);
        station.WriteRecord(moved, CRemoteAccessRecord::kContinues, -1, 1);
        station.WriteRecord(done, CRemoteAccessRecord::kClosed, -1, -1);
    }
    CRemoteAccessDefinitionFile restarted(false);
    ASSERT_TRUE(restarted.OpenActiveFile(box.Dir()));
    const std::pair<std::string, int> expected[] = {{live, CRemoteAccessRecord::kOpen},
                                                    {dead, CRemoteAccessRecord::kClosed},
                                                    {gone, CRemoteAccessRecord::kClosed},
                                                    {moved, CRemoteAccessRecord::kClosed},
                                                    {done, CRemoteAccessRecord::kClosed}};
    for (int index = 0; index < 5; ++index) {
        CRemoteAccessRecord record;
        ASSERT_TRUE(restarted.ReadRecord(index, record));
        EXPECT_EQ(record.m_strPath, expected[index].first);
        EXPECT_EQ(record.m_nState, expected[index].second) << record.m_strPath;
    }
    CRemoteAccessRecord continued;
    ASSERT_TRUE(restarted.ReadRecord(3, continued));
    EXPECT_EQ(continued.m_nPreviousIndex, 1) << "its links stay";
    // Three and not four: dead, gone and moved were open or continuing without a writer, done was
    // closed already, and live still has its writer.
    EXPECT_EQ(log.Count("3 records of " + Rad() + " left open by runs that ended without closing them marked closed"), 1);
}

TEST_F(DefinitionFileTest, OnlyOneProgramWritesTheStationFile)
{
    CStatusLines log;
    // Two objects in one process stand for two programs on the same folder. The first keeps the
    // file open during the second one's attempt.
    CRemoteAccessDefinitionFile first(false), second(false);
    ASSERT_TRUE(first.OpenActiveFile(box.Dir()));
    EXPECT_FALSE(second.OpenActiveFile(box.Dir()));
    // Exactly one line in total, so the first, successful open said nothing and the refused one
    // reported once. The error number is not pinned, just the text around it.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Error ", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find(" opening RAD file " + Rad() + ". "), std::string::npos) << log.lines[0];
}

// Follows two documents through their life in one file. The steps build on each other: each acts
// on the file as the previous one left it, so their order cannot be changed.
TEST_F(DefinitionFileTest, RecordsFollowTheDocumentsOccasions)
{
    CRemoteAccessDefinitionFile station(false);
    bool blocked = false;
    // The station asks this by path whenever it writes a record. Answering false means no block,
    // and the record then gets flag 0, zero amplitude and threshold, and the time of writing in
    // place of the block's time.
    station.SetBeamBlockLookup([&](const std::string& path, CBeamBlockData& block) {
        if (!blocked || path != "/d/a.rlt") return false;
        block = {1700000077, 0.25f, 0.75f};
        return true;
    });
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const auto read = [&](int index) {
        CRemoteAccessRecord record;
        EXPECT_TRUE(station.ReadRecord(index, record));
        return record;
    };
    // A step names the record to look at and what it must hold afterwards. The action and the
    // record checked may differ, so one action can be followed by a second step that does nothing
    // but check another record.
    struct Step {
        const char* occasion;
        std::function<void()> act;
        int index;
        std::string path;
        int state, next, previous, blockedFlag;
        float amplitude;
    };
    int a = -1, b = -1;
    const Step steps[] = {
        {"first frame", [&] { a = station.WriteRecord("/d/a.rlt", 1, -1, -1); }, 0, "/d/a.rlt", 1, -1, -1, 0, 0.0f},
        {"rewritten in place", [&] { station.WriteRecord("/d/a.rlt", 1, -1, -1); }, 0, "/d/a.rlt", 1, -1, -1, 0, 0.0f},
        {"block", [&] { blocked = true; station.UpdateRecord("/d/a.rlt"); }, 0, "/d/a.rlt", 1, -1, -1, 1, 0.25f},
        {"clear", [&] { blocked = false; station.UpdateRecord("/d/a.rlt"); }, 0, "/d/a.rlt", 1, -1, -1, 0, 0.0f},
        {"rollover: B appended",
         [&] {
             // The order matters. B is appended first with a link back to A's index 0, because its
             // own index, 1, is known only from that write; then A is rewritten as closed with its
             // next link set to 1. Reversed, A would have no index to point to.
             int old = -1;
             station.FindRecordIndex("/d/a.rlt", old);
             b = station.WriteRecord("/d/b.rlt", 2, -1, old);
             station.WriteRecord("/d/a.rlt", 0, b, -1);
         },
         1, "/d/b.rlt", 2, -1, 0, 0, 0.0f},
        {"rollover: A closed, next B", [] {}, 0, "/d/a.rlt", 0, 1, -1, 0, 0.0f},
        {"close", [&] { station.WriteRecord("/d/b.rlt", 0, -1, -1); }, 1, "/d/b.rlt", 0, -1, -1, 0, 0.0f},
    };
    for (const Step& step : steps) {
        step.act();
        const CRemoteAccessRecord record = read(step.index);
        EXPECT_EQ(record.m_strPath, step.path) << step.occasion;
        EXPECT_EQ(record.m_nState, step.state) << step.occasion;
        EXPECT_EQ(record.m_nNextIndex, step.next) << step.occasion;
        EXPECT_EQ(record.m_nPreviousIndex, step.previous) << step.occasion;
        EXPECT_EQ(record.m_bBeamBlocked, step.blockedFlag) << step.occasion;
        EXPECT_EQ(record.m_fAmplitude, step.amplitude) << step.occasion;
        // A blocked record carries the values from the lookup. Otherwise the time comes from the
        // running clock, so it can be checked only against a lower bound.
        if (step.blockedFlag) {
            EXPECT_EQ(record.m_tBlockTime, 1700000077) << step.occasion;
            EXPECT_EQ(record.m_fThreshold, 0.75f) << step.occasion;
        } else {
            EXPECT_GT(record.m_tBlockTime, 1700000000) << step.occasion; // the time it was written
            EXPECT_EQ(record.m_fThreshold, 0.0f) << step.occasion;
        }
    }
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ReadBytes(Rad()).size(), 520u + 2 * 288u);
}

TEST_F(DefinitionFileTest, StationFindsItsOwnRecordsAsWrittenWhereverTheyLie)
{
    // A document on another file system than active.rad: the station finds its record again
    // and rewrites it instead of appending one at every write.
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    // Nothing exists at this path, so the station cannot rely on resolving it on disk; the record
    // has to be found by the path as it was written. Index 0 from both writes and a file with one
    // record show that it was.
    const std::string elsewhere = "/proc/elsewhere/run.rlt";
    EXPECT_EQ(station.WriteRecord(elsewhere, 1, -1, -1), 0);
    EXPECT_EQ(station.WriteRecord(elsewhere, 0, -1, -1), 0);
    EXPECT_TRUE(station.UpdateRecord(elsewhere));
    EXPECT_EQ(ReadBytes(Rad()).size(), 520u + 288u);
}

TEST_F(DefinitionFileTest, RecordCutShortByACrashIsWrittenOver)
{
    {
        CRemoteAccessDefinitionFile station(false);
        ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
        station.WriteRecord("/d/a.rlt", 1, -1, -1);
    }
    std::vector<uint8_t> bytes = ReadBytes(Rad());
    // The file holds 520 + 288 = 808 bytes, and 100 more make a tail too short for a record. The
    // next write must start at 808 and end at 1096; appending at the old end would give 908 + 288
    // = 1196 and shift each later record off its offset.
    bytes.resize(bytes.size() + 100, 0x55);
    WriteBytes(Rad(), bytes);
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    EXPECT_EQ(station.WriteRecord("/d/b.rlt", 1, -1, -1), 1);
    EXPECT_EQ(ReadBytes(Rad()).size(), 520u + 2 * 288u);
}

// Each of the three writing calls fails in its own way of answering (false, -1, false) and logs
// one line, so a caller that ignores the result still leaves a trace.
TEST_F(DefinitionFileTest, WritesWithoutAnOpenFileSayTheFileIsNotOpen)
{
    CStatusLines log;
    CRemoteAccessDefinitionFile station(false);
    EXPECT_FALSE(station.WriteHeader());
    EXPECT_EQ(station.WriteRecord("/d/a.rlt", 1, -1, -1), -1);
    EXPECT_FALSE(station.UpdateRecord("/d/a.rlt"));
    EXPECT_EQ(log.Count("RAD file not open!"), 3);
}

// A reader takes a record only whole: while the station holds the record half rewritten the
// reader hears "not now"; without the locks it would take in the mix.
TEST_F(DefinitionFileTest, ReaderNeverTakesAHalfRewrittenRecord)
{
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    ASSERT_EQ(station.WriteRecord("/d/a.rlt", 1, -1, -1), 0);
    ASSERT_EQ(station.WriteRecord("/d/b.rlt", 2, -1, 0), 1);

    for (bool locks : {true, false}) {
        station.SetRangeLocksEnabled(locks);
        // Puts record 0 back to open with no next link. The first pass leaves it closed with next
        // 1, and the half-written state could then not be told from the finished one.
        station.WriteRecord("/d/a.rlt", 1, -1, -1);
        CRemoteAccessRecord during;
        bool readDuring = false, busyDuring = false;
        // The hook runs in the middle of the record's write, after the state has gone out and
        // before the next link has. The branch without locks below shows this point: new state 0
        // beside old link -1.
        station.SetRecordWriteHook([&] {
            CRemoteAccessDefinitionFile reader;
            // The write cannot finish until the hook returns, so a reader that waited for the lock
            // without limit would never come back. The short wait lets it give up and report
            // itself busy.
            reader.SetReaderLockWait(50);
            ASSERT_TRUE(reader.Open(Rad(), CFile::modeRead | CFile::shareDenyNone));
            readDuring = reader.ReadRecord(0, during);
            busyDuring = reader.IsBusy();
        });
        station.WriteRecord("/d/a.rlt", 0, 1, -1); // the rollover's rewrite of A
        // The hook refers to variables of this pass, so it is taken out before they go, and before
        // the next pass makes its own first write.
        station.SetRecordWriteHook({});
        if (locks) {
            EXPECT_FALSE(readDuring);
            EXPECT_TRUE(busyDuring);
        } else {
            // State already 0, next still -1: a follower would take the document as closed.
            EXPECT_TRUE(readDuring);
            EXPECT_EQ(during.m_nState, 0);
            EXPECT_EQ(during.m_nNextIndex, -1);
        }
        // With the write finished, a new reader gets both new values in either mode, so "busy" was
        // a passing answer and not a lasting refusal.
        CRemoteAccessDefinitionFile reader;
        ASSERT_TRUE(reader.Open(Rad(), CFile::modeRead | CFile::shareDenyNone));
        CRemoteAccessRecord after;
        ASSERT_TRUE(reader.ReadRecord(0, after));
        EXPECT_EQ(after.m_nState, 0);
        EXPECT_EQ(after.m_nNextIndex, 1);
    }
}

// --- the header's sync, off the writing thread ------------------------------------------------------

namespace {

// A sync the test lets go when it chooses, and that answers what the test says.
struct CHeldSync {
    // Guards open, answer and calls, which the test and the thread doing the sync both touch. One
    // condition variable serves both directions, so the notifications go to all waiters; waking a
    // single one could pick the wrong side.
    std::mutex mutex;
    std::condition_variable changed;
    // Starts open, so the syncs made while a station opens its file pass at once unless the test
    // called Hold before.
    bool open = true;
    int answer = 0;
    int calls = 0;
    void Hold() { std::lock_guard lock(mutex); open = false; }
    void Release()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    // The call is counted before it waits, so WaitForCalls can tell that a sync has begun while it
    // is still held. The answer is read after the wait, so the value set by then is the one
    // returned.
    int operator()(const std::string&)
    {
        std::unique_lock lock(mutex);
        ++calls;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        return answer;
    }
    void WaitForCalls(int n)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return calls >= n; });
    }
};

// Reads the file raw and takes no lock, to see what is really there at this moment. A file shorter
// than a header gives -1 with whole false; otherwise whole says whether magic and version are
// intact.
float HeaderAzimuth(const std::string& path, bool& whole)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    whole = bytes.size() >= 520u;
    if (!whole) return -1.0f;
    std::array<uint8_t, 520> header{};
    std::copy_n(bytes.begin(), 520, header.begin());
    CRemoteAccessDefinitionFileHeader read;
    read.Decode(header);
    whole = read.m_strMagic == CRemoteAccessDefinitionFileHeader::kMagic &&
            read.m_nVersion == CRemoteAccessDefinitionFileHeader::kVersion;
    return read.m_Fields.azimuth;
}

// Azimuth is the one value that varies, so it works as a serial number for the header: reading it
// back tells which write reached the file.
void PlaceAt(CHardwareState& devices, float azimuth)
{
    CRemoteHardwareFields fields = SampleFields();
    fields.azimuth = azimuth;
    fields.ApplyTo(devices);
}

} // namespace

// The writer goes on while the disk is still busy with the sync: the header is already in the
// file for a reader, and the sync catches up afterwards.
TEST_F(DefinitionFileTest, HeaderWriteDoesNotWaitForTheDisk)
{
    // Shared between the test and the callback stored in the station, so the gate exists for as
    // long as either can still use it.
    auto sync = std::make_shared<CHeldSync>();
    // Declared before the station because the source hands out its address; locals go in reverse
    // order, so the devices outlive the station that reads them.
    CHardwareState devices;
    CRemoteAccessDefinitionFile station(false);
    station.SetHardwareStateSource([&devices] { return &devices; });
    station.SetHeaderDiskSync([sync](const std::string& path) { return (*sync)(path); });
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    // Lets the sync made by the open finish as call 1 before the gate closes. The first header in
    // the loop is then call 2.
    station.WaitForHeaderSync();
    sync->Hold();
    for (float azimuth : {10.0f, 20.0f, 30.0f}) {
        PlaceAt(devices, azimuth);
        ASSERT_TRUE(station.WriteHeader()) << azimuth;
        // Without this wait the thread could start late and cover all three headers with one sync,
        // giving two calls in total. Now the sync for 10 is surely under way, and 20 and 30 arrive
        // while it is held and share the next one.
        if (azimuth == 10.0f) sync->WaitForCalls(2);  // the thread now waits on the disk
        bool whole = false;
        EXPECT_EQ(HeaderAzimuth(Rad(), whole), azimuth);
        EXPECT_TRUE(whole);
    }
    sync->Release();
    station.WaitForHeaderSync();
    // The open's sync, the one held, and one for the two headers that came while it was held.
    EXPECT_EQ(sync->calls, 3);
}

// A sync that failed is not a success: the next header says so, once, and answers false.
TEST_F(DefinitionFileTest, FailedHeaderSyncIsReportedByTheNextWrite)
{
    CStatusLines log;
    auto sync = std::make_shared<CHeldSync>();
    CRemoteAccessDefinitionFile station(false);
    station.SetHeaderDiskSync([sync](const std::string& path) { return (*sync)(path); });
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    station.WaitForHeaderSync();
    struct Step {
        int syncAnswer;  // what the sync of this header answers
        bool written;    // what this write answers
    };
    // Reading in pairs: the EIO belongs to the first header, whose write still answers true, and
    // the second write reports it. That second header's own sync succeeds, so the third is true
    // again. ENOSPC then repeats the pattern, which gives two failures in five writes.
    const Step steps[] = {{EIO, true}, {0, false}, {0, true}, {ENOSPC, true}, {0, false}};
    const std::string failure = "Error flushing the remote access definition file, ";
    int reported = 0;
    for (const Step& step : steps) {
        {
            // Set before the write, since the write is what starts the sync that returns it. The
            // lock is needed because that sync runs on another thread.
            std::lock_guard lock(sync->mutex);
            sync->answer = step.syncAnswer;
        }
        EXPECT_EQ(station.WriteHeader(), step.written) << &step - steps;
        // The outcome of this header's sync must be known before the next write, or the failure
        // could be reported a step later than the table says.
        station.WaitForHeaderSync();
        if (!step.written) ++reported;
        EXPECT_EQ(log.Count(failure + GetFileExceptionText(FileExceptionCauseFromErrno(EIO))) +
                      log.Count(failure + GetFileExceptionText(FileExceptionCauseFromErrno(ENOSPC))),
                  reported)
            << &step - steps;
    }
    // The two texts together were counted twice in all, so one ENOSPC line here leaves one for
    // EIO: each failure was reported with its own cause.
    EXPECT_EQ(log.Count(failure + GetFileExceptionText(FileExceptionCauseFromErrno(ENOSPC))), 1);
}

// A station killed at any moment, its syncs never done: the header on the file is whole and is
// one the station wrote, never older than the last write it finished.
TEST_F(DefinitionFileTest, AKilledStationLeavesAWholeHeaderWhateverItsSyncs)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int trial = 0; trial < 5; ++trial) {
        // Carries the number of each finished header from the child to the parent, which thereby
        // knows a lower bound for what must be in the file at the kill.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The disk never catches up: every sync waits until the kill.
            auto sync = std::make_shared<CHeldSync>();
            // Held before the file is opened, so not even the sync of the open completes in the
            // child. Whatever the parent finds afterwards owes nothing to a finished sync.
            sync->Hold();
            CHardwareState devices;
            CRemoteAccessDefinitionFile station(false);
            station.SetHardwareStateSource([&devices] { return &devices; });
            station.SetHeaderDiskSync([sync](const std::string& path) { return (*sync)(path); });
            // The child leaves by _exit, so it runs neither destructors nor the parent's remaining
            // tests. The codes 2, 3 and 4 tell a failed open, header write and pipe write apart in
            // the status that the parent prints.
            if (!station.OpenActiveFile(box.Dir())) ::_exit(2);
            // Header k carries azimuth k. Floats hold whole numbers exactly up to 16777216, far
            // beyond what a trial reaches, so the azimuth can be compared with the counter.
            for (int k = 1;; ++k) {
                PlaceAt(devices, static_cast<float>(k));
                if (!station.WriteHeader()) ::_exit(3);
                // The parent hears of each header finished.
                const int32_t done = k;
                if (::write(ready[1], &done, sizeof done) != sizeof done) ::_exit(4);
            }
        }
        ::close(ready[1]);
        int32_t finished = 0;
        // Let it write a little (a random number of headers), then kill it mid-flight.
        const int headers = std::uniform_int_distribution<int>(1, 400)(random);
        // Reads the numbers in order, so finished ends equal to headers. The parent has closed its
        // own write end, so a child that died early makes read return 0 and fails the check
        // instead of blocking the test.
        for (int k = 0; k < headers; ++k) ASSERT_EQ(::read(ready[0], &finished, sizeof finished), 4);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        bool whole = false;
        const float azimuth = HeaderAzimuth(Rad(), whole);
        EXPECT_TRUE(whole) << "trial " << trial;
        // At least and not equal, because the child runs ahead of the parent. With 37 numbers
        // read, the child may have written header 41 before the kill, and 41 is right; 36 would
        // mean that a finished write was lost.
        EXPECT_GE(azimuth, static_cast<float>(finished)) << "trial " << trial;
        // The station wrote whole numbers, so a fraction would mean that the bytes of the float do
        // not come from one single header.
        EXPECT_EQ(azimuth, std::floor(azimuth)) << "trial " << trial;
        // A reader through the station's own code takes it too.
        EXPECT_TRUE(ReadHeader(Rad())) << "trial " << trial;
        // The next trial starts without a file, so an old header with a higher azimuth cannot
        // satisfy its check.
        std::remove(Rad().c_str());
    }
}
