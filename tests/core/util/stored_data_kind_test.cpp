// What an existing file holds, known by its first bytes: each kind's real header against text,
// an empty file and headers cut short, whatever the file's name says.

#include "core/spectra/data_kind.h"
#include "core/spectra/ida_file_header.h"
#include "core/util/stored_data_kind.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string here, not an error, so the test checks its
// sample files before it relies on them.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A data file's header as the station writes it (the header class's own defaults), of a kind,
// followed by the given number of bytes of frames.
std::string DataFile(int kind, size_t frameBytes)
{
    CIntFileHdr header;
    // Only the kind byte is changed. The rest of the header keeps the class's defaults, so two
    // files built here with the same frame size differ in that byte alone.
    header.Bytes()[CIntFileHdr::kDataKindCode] = DataKindToHeaderByte(kind);
    return std::string(reinterpret_cast<const char*>(header.Bytes()), CIntFileHdr::kSize) + std::string(frameBytes, '\x01');
}

// A remote access definition file's header: its magic in a 32-byte field, version 2.
std::string RemoteAccessFile()
{
    // The zero fill pads the magic out to the end of its field, bytes 0 to 31, so the version at
    // index 32 comes directly after it.
    std::string bytes(520, '\0');
    const std::string magic = "Remote Access Definition";
    bytes.replace(0, magic.size(), magic);
    bytes[32] = 2;
    return bytes;
}

} // namespace

TEST(StoredDataKind, EachKindIsKnownByItsHeaderAndNothingElseIs)
{
    CTestSandbox box;
    const std::string results = Bytes(SourceDir() + "/tests/data/results/three_frames_v1_17.rlt");
    const std::string setup = Bytes(SourceDir() + "/tests/data/processing/version20.spi");
    const std::string macro = Bytes(SourceDir() + "/tests/data/macro/procedures.mac");
    // An unread sample would be empty, and the case that cuts the results magic to 20 bytes would
    // then pass merely as an empty file.
    ASSERT_GT(results.size(), 1000u);
    ASSERT_FALSE(setup.empty());
    ASSERT_FALSE(macro.empty());
    const std::string absorbance = DataFile(kKindAbsorbance, 64 + 8 * 16);
    struct SCase {
        const char* name;
        std::string file;   // its name: never what decides
        std::string bytes;
        SStoredData expected;
    };
    // An expected value of {} is a default SStoredData, meaning nothing was recognised. For data
    // files the second member is the kind: 0 interferogram, 1 single beam, 2 absorbance. Most
    // names carry an extension that contradicts the content, so a check that went by the name
    // would fail.
    const SCase cases[] = {
        {"a results file", "a.txt", results, {EStoredData::kResults}},
        {"a results file's magic cut short", "a.rlt", results.substr(0, 20), {}},
        {"an absorbance data file", "a.txt", absorbance, {EStoredData::kData, 2}},
        {"an interferogram data file with its header only", "a.bgd", DataFile(kKindInterferogram, 0), {EStoredData::kData, 0}},
        {"a single beam background", "a.mac", DataFile(kKindSingleBeam, 512), {EStoredData::kData, 1}},
        {"a data file's header cut short", "a.dat", absorbance.substr(0, 300), {}},
        {"512 zero bytes", "a.dat", std::string(512, '\0'), {}},
        {"a setup file", "a.log", setup, {EStoredData::kSetup}},
        {"a macro", "a.txt", macro, {EStoredData::kMacro}},
        {"a macro after comments and blank lines", "a.log",
         "// the night's run\r\n\r\n   // folder\n\tNewCollectWithoutProcessing (\"x.dat\", 0);\n", {EStoredData::kMacro}},
        {"a remote access definition file", "a.txt", RemoteAccessFile(), {EStoredData::kRemoteAccess}},
        {"a remote access magic cut short", "a.rad", RemoteAccessFile().substr(0, 20), {}},
        {"a conversion's text", "a.mac", "\"Results File: a.rlt\",\"Created: today\"\r\n\"Frame\",\"Time\"\r\n1,2\r\n", {}},
        {"a status log", "a.mac", "12/15/26 02:30:00, Macro started (case.mac)\r\n", {}},
        {"prose with a bracket", "a.mac", "Hello world (and more)\n", {}},
        {"a comment alone", "a.mac", "// nothing else\n", {}},
        {"an empty file", "a.rlt", "", {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = box.Path(c.file);
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before it is read back. Names such as a.txt recur in the table, and truncating
        // keeps an earlier case's tail out of a shorter one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(StoredDataOf(path), c.expected);
        EXPECT_EQ(StoredDataOf(c.file, box.Dir()), c.expected) << "relative to the folder";
        // A description must be empty exactly when the expected value is not a kept kind.
        EXPECT_EQ(DescribeStoredData(StoredDataOf(path)).empty(), !c.expected.IsKept());
    }
    // A missing path and a directory named like a results file both give the default value, the
    // same answer as for unrecognised content.
    EXPECT_EQ(StoredDataOf(box.Path("missing.rlt")), SStoredData{});
    fs::create_directories(box.Path("folder.rlt"));
    EXPECT_EQ(StoredDataOf(box.Path("folder.rlt")), SStoredData{});
    std::ofstream(box.Path("r.rlt"), std::ios::binary) << results;
    fs::create_symlink(box.Path("r.rlt"), box.Path("link.txt"));
    EXPECT_EQ(StoredDataOf(box.Path("link.txt")), SStoredData{EStoredData::kResults}) << "a link is followed";
    EXPECT_EQ(DescribeStoredData({EStoredData::kData, 2}), "an absorbance data file");
    EXPECT_EQ(DescribeStoredData({EStoredData::kResults}), "a results file");
}
