/*
 * Checks the debug dump, which writes formatted lines to a file in a given folder, and the bounded
 * buffer for serial bytes. The dump tests open it in a sandbox folder, write, and then read the
 * file back, after Close where the text itself is examined. The buffer test needs no files and
 * follows ten bytes through a buffer of eight.
 */
#include "positioner-server/serial/debug_dump.h"
#include "positioner-server/serial/serial_buffer.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(DebugDumpTest, LinesCarryPrefixAndTextAndBytesGoInHex)
{
    CTestSandbox sandbox;
    CDebugDump dump;
    ASSERT_TRUE(dump.Open(sandbox.Path("state/tovadrex"), "SerialIO", "RCSERIAL:"));
    const std::string path = dump.GetPath();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(sandbox.Path("state/tovadrex")));
    EXPECT_EQ(fs::path(path).extension(), ".dmp");
    // rfind with position 0 matches only at the start, so this is a "starts with" test.
    EXPECT_EQ(fs::path(path).filename().string().rfind("SerialIO", 0), 0u);
    // The 0x00 would end a %s string early if the bytes were passed raw; HexBytes turns them into
    // printable text first.
    const unsigned char query[] = {0x02, 0x00, 0x31, 0xFF};
    dump.Write("RCSerial:Writing:{%s} len:{%d}", HexBytes(query, sizeof query).c_str(), 4);
    // The closing line is looked for below, so the dump has to be closed before the file is read.
    dump.Close();
    const std::string text = ReadTextFile(path);
    EXPECT_EQ(text.rfind("Starting log on computer: ", 0), 0u);
    EXPECT_NE(text.find(std::string(102, '-')), std::string::npos);
    EXPECT_NE(text.find("] RCSERIAL:     "), std::string::npos);
    EXPECT_NE(text.find("RCSerial:Writing:{02 00 31 FF} len:{4}\n"), std::string::npos);
    EXPECT_NE(text.find("Logging Ended :  at "), std::string::npos);
}

TEST(DebugDumpTest, RollsOverKeepingOneOldFile)
{
    CTestSandbox sandbox;
    CDebugDump dump;
    dump.SetRolloverBytes(2000);
    ASSERT_TRUE(dump.Open(sandbox.Path("state/tovadrex"), "SerialIO", "RCSERIAL:"));
    const std::string path = dump.GetPath();
    // The text alone comes to almost 20000 bytes, so the file rolls over several times and an
    // existing .old file has to be replaced, not joined by another.
    for (int i = 0; i < 500; ++i) dump.Write("line %d with some text to fill the file", i);
    EXPECT_TRUE(dump.IsOpen());
    // The 200 bytes above the limit leave room for a line that crosses it.
    EXPECT_LE(fs::file_size(path), 2200u);
    ASSERT_TRUE(fs::exists(path + ".old"));
    EXPECT_LE(fs::file_size(path + ".old"), 2200u);
    EXPECT_EQ(std::distance(fs::directory_iterator(sandbox.Path("state/tovadrex")), fs::directory_iterator{}), 2)
        << "one current file and one old one";
    dump.Close();
    EXPECT_NE(ReadTextFile(path).find("line 499 "), std::string::npos);
}

TEST(DebugDumpTest, WithoutAFolderNothingIsWritten)
{
    CTestSandbox sandbox;
    // A regular file in the place of the parent folder makes creating the folder fail whatever
    // rights the user has.
    ASSERT_TRUE(WriteTextFile(sandbox.Path("blocker"), "a file where the folder should be"));
    CDebugDump dump;
    EXPECT_FALSE(dump.Open(sandbox.Path("blocker/tovadrex"), "SerialIO", "RCSERIAL:"));
    dump.Write("dropped"); // no crash, nothing written
    EXPECT_FALSE(dump.IsOpen());
}

TEST(SerialBufferTest, KeepsTheNewestBytesWithinItsBound)
{
    CSerialBuffer buffer(8);
    EXPECT_EQ(buffer.AddData("abcdef", 6), 0u);
    // Returns how many old bytes were pushed out: 6 + 4 is 2 over the bound of 8, so a and b go
    // and cdefghij stays.
    EXPECT_EQ(buffer.AddData("ghij", 4), 2u);
    EXPECT_TRUE(buffer.Contains('j'));
    EXPECT_FALSE(buffer.Contains('a'));
    // The x that is already there shows that reading appends to the string and does not replace
    // it.
    std::string out = "x";
    EXPECT_TRUE(buffer.Read_Upto(out));
    EXPECT_EQ(out, "xcdefghij");
    EXPECT_EQ(buffer.Size(), 0u);
    std::string empty;
    EXPECT_FALSE(buffer.Read_Upto(empty));
}

} // namespace
