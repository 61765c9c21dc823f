/*
 * Checks a file class that remembers its path and a checkpoint, made of a saved position and a
 * saved frame count. The tests take it through opening and reopening, cutting a file back to the
 * checkpoint, copying whole files, sharing one path between several opens, and copying a file
 * known by its identity. A failure comes back as false with the cause in a CFileException, and it
 * is left to the caller to show it. The sharing test opens one path through several objects of the
 * same process, so the refusals must hold there too, not just between processes.
 */
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(KavFile, OpenRemembersPathAndResetsCheckpointOnlyWhenCreating)
{
    CTestSandbox box;
    const std::string path = box.Path("a.rlt");
    CKavFile f;
    EXPECT_EQ(f.GetFileName(), "");
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(f.GetFileName(), path);
    f.SetSavedPosition(12);
    f.SetSavedFrameCount(3);
    // Without modeCreate the content stays, so the checkpoint must survive for work to go on from
    // it. With modeCreate the file is emptied, and a kept position of 12 would point past its end.
    ASSERT_TRUE(f.Open(path, CFile::modeReadWrite));  // reopening closes the first open
    EXPECT_EQ(f.GetSavedPosition(), 12);
    EXPECT_EQ(f.GetSavedFrameCount(), 3);
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(f.GetSavedPosition(), 0);
    EXPECT_EQ(f.GetSavedFrameCount(), 0);

    CFileException error;
    EXPECT_FALSE(f.Open(box.Path("missing/x.rlt"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, static_cast<unsigned>(kFileNotFound));
    // The path is remembered even though the open failed, so a message can still name the file.
    EXPECT_EQ(f.GetFileName(), box.Path("missing/x.rlt"));
    EXPECT_FALSE(f.IsOpen());
    // A file to be made in a folder that is not there: the path is wrong, and the text says
    // which folder is missing.
    EXPECT_FALSE(f.Open(box.Path("missing/x.rlt"), CFile::modeCreate | CFile::modeReadWrite, &error));
    EXPECT_EQ(error.m_cause, static_cast<unsigned>(kFileBadPath));
    EXPECT_EQ(GetFileExceptionText(error.m_cause, box.Path("missing/x.rlt")),
              "All or part of the path is invalid. The folder " + box.Path("missing") + " does not exist.");
}

TEST(KavFile, TruncatesToTheCheckpoint)
{
    CTestSandbox box;
    CKavFile f;
    int64_t length = -1;
    CFileException error;
    // With no file open the call must fail by its result, before there is any checkpoint to cut
    // to.
    EXPECT_FALSE(f.TruncateToSavedPosition(length, &error));
    ASSERT_TRUE(f.Open(box.Path("d.dat"), CFile::modeCreate | CFile::modeReadWrite));
    f.Write("header", 6);
    // The checkpoint is taken at 6, after "header". The 13 bytes that follow bring the file to 19,
    // and the truncation takes it back to 6, as after a frame that was not finished.
    f.SetSavedPosition(f.GetPosition());
    f.SetSavedFrameCount(1);
    f.Write("partial frame", 13);
    EXPECT_TRUE(f.IsAtEndOfFile());
    ASSERT_TRUE(f.TruncateToSavedPosition(length, &error));
    EXPECT_EQ(length, 6);
    EXPECT_EQ(f.GetLength(), 6u);
    f.SeekToBegin();
    EXPECT_FALSE(f.IsAtEndOfFile());
    f.Close();
    EXPECT_EQ(ReadTextFile(box.Path("d.dat")), "header");

    CKavFile readOnly;
    ASSERT_TRUE(readOnly.Open(box.Path("d.dat"), CFile::modeRead));
    EXPECT_FALSE(readOnly.TruncateToSavedPosition(length, &error));
    EXPECT_NE(error.m_cause, 0u);
    // Neither refused truncation may put anything before the user; the cause in error is the whole
    // report.
    EXPECT_TRUE(box.recorder.events.empty());
}

TEST(KavFile, CopiesWholeFilesOfEverySize)
{
    CTestSandbox box;
    // The sizes lie on and just past multiples of 65000: 130001 is twice 65000 plus 1, so a copy
    // made in blocks of that size would end with a block of a single byte.
    for (size_t size : {size_t{0}, size_t{1}, size_t{65000}, size_t{65001}, size_t{130001}}) {
        std::string content(size, '\0');
        // i * 7 alone repeats every 256 bytes once cut to a char. Adding i / 251 shifts the
        // pattern, so byte 0 is 0 but byte 256 is 1, and a repeated or misplaced block shows up.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 251);
        ASSERT_TRUE(WriteTextFile(box.Path("src"), content));
        // The destination already holds text, so at sizes 0 and 1 any bytes left over from it
        // would show.
        ASSERT_TRUE(WriteTextFile(box.Path("dst"), "old content that is longer than the smallest"));
        CKavFile f;
        CFileException error;
        CUserReport report;
        ASSERT_TRUE(f.CopyWholeFile(box.Path("src"), box.Path("dst"), &error, report)) << size;
        EXPECT_TRUE(report.IsEmpty()) << size;
        EXPECT_EQ(ReadTextFile(box.Path("dst")), content) << size;
    }
}

TEST(KavFile, CopyFailuresGiveTheCause)
{
    CTestSandbox box;
    CKavFile f;
    CFileException error;
    CUserReport report;
    EXPECT_FALSE(f.CopyWholeFile(box.Path("none"), box.Path("dst"), &error, report));
    EXPECT_EQ(error.m_cause, static_cast<unsigned>(kFileNotFound));
    struct stat st {};
    // The source has to be opened before the destination is made, or a missing source would leave
    // an empty file behind.
    EXPECT_NE(::stat(box.Path("dst").c_str(), &st), 0);

    ASSERT_TRUE(WriteTextFile(box.Path("src"), "abc"));
    EXPECT_FALSE(f.CopyWholeFile(box.Path("src"), box.Path("no/such/folder/dst"), &error, report));
    // The cause is the same as for a missing source, so by itself it does not tell the caller
    // which end failed.
    EXPECT_EQ(error.m_cause, static_cast<unsigned>(kFileNotFound));
    EXPECT_TRUE(report.IsEmpty()) << "the cause is the caller's to show";
}

// Sharing: a second writer that denies writing to others is refused without touching the file
// (not even a create's truncation); readers get in beside writers; an exclusive open is refused
// while anyone has the file open, and refuses everyone while it holds it.
TEST(KavFile, WritersThatDenyWritingShutEachOtherOutButNotReaders)
{
    CTestSandbox box;
    const std::string path = box.Path("shared.dat");
    const unsigned deny = CFile::modeReadWrite | CFile::shareDenyWrite;
    CKavFile writer;
    ASSERT_TRUE(writer.Open(path, CFile::modeCreate | deny));
    writer.Write("abcd", 4);

    struct Case {
        const char* name;
        unsigned flags;
        bool opens;
    };
    // shareDenyWrite shuts out a writer that asks for shareDenyWrite or shareExclusive itself; one
    // that asks for shareDenyNone still gets in. The protection therefore rests on the station's
    // writers using the same flags.
    for (const Case& c : {Case{"second writer", deny, false},
                          Case{"second writer creating", CFile::modeCreate | deny, false},
                          Case{"exclusive", CFile::modeReadWrite | CFile::shareExclusive, false},
                          Case{"reader", CFile::modeRead | CFile::shareDenyNone, true},
                          Case{"protected reader", CFile::modeRead | CFile::shareDenyWrite, true},
                          Case{"writer that shares", CFile::modeReadWrite | CFile::shareDenyNone, true}}) {
        CKavFile other;
        CFileException error;
        EXPECT_EQ(other.Open(path, c.flags, &error), c.opens) << c.name;
        if (!c.opens) {
            EXPECT_EQ(error.m_cause, static_cast<unsigned>(kFileSharingViolation)) << c.name;
        }
    }
    // The sharing check has to come before the truncation: in the other order the refused "second
    // writer creating" would leave 0 bytes here, not 4.
    EXPECT_EQ(writer.GetLength(), 4u) << "a refused create empties nothing";

    writer.Close();
    {
        // The inner scope closes this reader at its end. Were it still open, the exclusive open
        // that must succeed next would be refused as well.
        CKavFile reader;
        ASSERT_TRUE(reader.Open(path, CFile::modeRead | CFile::shareDenyNone));
        CKavFile exclusive;
        EXPECT_FALSE(exclusive.Open(path, CFile::modeReadWrite | CFile::shareExclusive)) << "a reader is there";
    }
    CKavFile exclusive;
    ASSERT_TRUE(exclusive.Open(path, CFile::modeReadWrite | CFile::shareExclusive));
    CKavFile late;
    EXPECT_FALSE(late.Open(path, deny));
    EXPECT_FALSE(late.Open(path, CFile::modeRead | CFile::shareDenyNone));
    exclusive.Close();
    // The same object opens after two refusals, so a refused open leaves nothing behind that
    // blocks a later try.
    EXPECT_TRUE(late.Open(path, deny));
}

// A copy of the run's own file copies that file: a link or another file put at its name since
// is not copied, and the destination keeps what it had. The copy is then known as made here.
TEST(KavFile, ACopyOfAnIdentifiedFileCopiesOnlyThatFile)
{
    CTestSandbox box;
    const std::string source = box.Path("r.rlt");
    const std::string copy = box.Path("copy.rlt");
    ASSERT_TRUE(WriteTextFile(source, "the run's records"));
    ASSERT_TRUE(WriteTextFile(box.Path("outside.txt"), "somebody else's text"));
    CKavFile run;
    ASSERT_TRUE(run.Open(source, CFile::modeRead));
    // Passed to CopyWholeFile, this ties the copy to the file itself and not to whatever its name
    // leads to later.
    const SFileIdentity own = run.GetIdentity();
    CKavFile f;
    CFileException error;
    CUserReport report;
    ASSERT_TRUE(f.CopyWholeFile(source, copy, &error, report, own));
    EXPECT_EQ(ReadTextFile(copy), "the run's records");
    EXPECT_TRUE(IdentityOfMadeFile(copy).IsKnown());
    ASSERT_TRUE(f.OpenMade(copy, CFile::modeReadWrite));
    EXPECT_EQ(f.GetFileName(), copy);
    f.Close();

    ASSERT_TRUE(WriteTextFile(copy, "kept"));
    ASSERT_EQ(::rename(source.c_str(), box.Path("aside").c_str()), 0);
    // The run's file now lies under another name, and its old name leads to outside.txt. A copy
    // that went by name alone would pick up "somebody else's text"; the identity does not match,
    // so the cause is kFileReplaced.
    ASSERT_EQ(::symlink(box.Path("outside.txt").c_str(), source.c_str()), 0);
    EXPECT_FALSE(f.CopyWholeFile(source, copy, &error, report, own));
    EXPECT_EQ(error.m_cause, static_cast<unsigned>(kFileReplaced));
    // The source's identity must be checked before the destination is touched, or "kept" would
    // already be lost when the copy is refused.
    EXPECT_EQ(ReadTextFile(copy), "kept");
}
