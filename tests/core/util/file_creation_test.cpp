// A file made whole: written under a temporary name beside its path and renamed into place,
// so that until then nothing (or the file it replaces) is at the path.

#include "core/util/file_creation.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr unsigned kCreate = CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite;

} // namespace

TEST(FileCreation, TheFileAppearsOnlyWhenCommittedAndAnAbandonLeavesNothing)
{
    CTestSandbox box;
    const std::string path = box.Path("run.rlt");
    const std::string temporary = box.Path(".run.rlt.creating");
    EXPECT_EQ(CreationPathOf(path), temporary);
    EXPECT_EQ(CreationPathOf("run.rlt"), ".run.rlt.creating");
    {
        CKavFile file;
        ASSERT_TRUE(OpenForCreation(file, path, kCreate));
        EXPECT_TRUE(IsBeingCreated(file));
        EXPECT_EQ(FinalPathOf(file), path);
        file.Write("header", 6);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(std::filesystem::exists(temporary));
        AbandonCreation(file);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(temporary));

    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, path, kCreate));
    file.Write("header", 6);
    ASSERT_TRUE(CommitCreation(file, kCreate));
    EXPECT_FALSE(IsBeingCreated(file));
    EXPECT_EQ(file.GetFilePath(), path);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    file.Write("+record", 7);  // goes on at its path, where it was
    file.Close();
    EXPECT_EQ(Content(path), "header+record");
    CKavFile plain;
    ASSERT_TRUE(plain.Open(path, CFile::modeRead));
    EXPECT_TRUE(CommitCreation(plain, CFile::modeRead)) << "nothing to commit";
    EXPECT_EQ(plain.GetFilePath(), path);
}

TEST(FileCreation, AReplacementKeepsTheOldFileUntilTheNewOneIsWhole)
{
    CTestSandbox box;
    const std::string path = box.Path("run.dat");
    std::ofstream(path) << "old";
    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, path, kCreate));
    file.Write("new!", 4);
    EXPECT_EQ(Content(path), "old");
    ASSERT_TRUE(CommitCreation(file, kCreate));
    EXPECT_EQ(Content(path), "new!");
}

TEST(FileCreation, AFolderThatCannotTakeTheFileIsReportedForThePath)
{
    CTestSandbox box;
    const std::string path = box.Path("no-such-folder/run.rlt");
    CKavFile file;
    CFileException error;
    EXPECT_FALSE(OpenForCreation(file, path, kCreate, &error));
    EXPECT_EQ(error.m_fileName, path);
    EXPECT_FALSE(IsBeingCreated(file));
}

TEST(FileCreation, OnlyAHiddenNameWithTheSuffixIsATemporaryFile)
{
    for (const auto& [path, is] : {std::pair<std::string, bool>{"/d/.a.rlt.creating", true},
                                   {".a.creating", true},
                                   {"/d/a.rlt.creating", false},
                                   {"/d/.creating", false},
                                   {"/d.x/a.rlt", false}})
        EXPECT_EQ(IsCreationPath(path), is) << path;
}
