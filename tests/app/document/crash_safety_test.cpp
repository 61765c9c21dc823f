// A run killed at a random moment (a child process, SIGKILL): every file it wrote reads back,
// each header claims no more frames than its file holds whole, at most the one frame in
// flight is left beyond it, and the results file opens as a document.

#include "tests/app/document/document_test_support.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using CrashSafety = CDemoStationTest;

TEST_F(CrashSafety, AChildKilledAtARandomMomentLeavesWholeFilesWhoseCountsMatch)
{
    const std::string run = Path("crash-run.dat");
    ASSERT_TRUE(WriteInterferogramFile(run, DemoRunAmounts(12), 30));
    std::random_device seed;
    std::mt19937 random(seed());
    // How long a whole run takes here: the kills fall anywhere within it.
    int64_t runMicroseconds = 0;
    {
        CDocumentRig rig;
        ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("timing.rlt"), Path("timinga.dat"), run));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(rig.doc->RunControl().OnStart());
        ASSERT_TRUE(rig.clock.RunUntilIdle());
        runMicroseconds =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    }
    // A record's length, from the whole run's header: a header that counts no record yet does not
    // know it (it is written after the first record), and that record may be on the disk already.
    int64_t recordSize = 0;
    {
        CKavFile timing;
        CResultHdr header;
        ASSERT_TRUE(timing.Open(Path("timing.rlt"), CFile::modeRead | CFile::shareDenyNone));
        ASSERT_TRUE(header.Read(timing));
        recordSize = header.GetRecordSize();
        ASSERT_GT(recordSize, 0);
    }
    for (int trial = 0; trial < 6; ++trial) {
        const std::string results = Path("crash" + std::to_string(trial) + ".rlt");
        const std::string absorbance = Path("crash" + std::to_string(trial) + "a.dat");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CDocumentRig rig;
            if (!SetUpFileProcessing(*rig.doc, Station(), results, absorbance, run))
                ::_exit(2);
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(3);
            EXPECT_TRUE(rig.doc->RunControl().OnStart());
            rig.clock.RunUntilIdle();
            ::pause();  // done: wait to be killed like the others
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child could not set up its run";
        ::close(ready[0]);
        ::close(ready[1]);
        const int delay = static_cast<int>(std::uniform_int_distribution<int64_t>(0, runMicroseconds)(random));
        ::usleep(static_cast<useconds_t>(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us");

        CKavFile file;
        CResultHdr header;
        ASSERT_TRUE(file.Open(results, CFile::modeRead | CFile::shareDenyNone));
        ASSERT_TRUE(header.Read(file));
        const int claimed = header.GetRecordCount();
        const int64_t body = static_cast<int64_t>(file.GetLength()) - header.GetSizeOnFile();
        if (claimed > 0) {
            ASSERT_GT(header.GetRecordSize(), 0);
            const int64_t whole = body / header.GetRecordSize();
            EXPECT_GE(whole, claimed);
            EXPECT_LE(body, static_cast<int64_t>(claimed + 1) * header.GetRecordSize());
            file.Seek(header.GetSizeOnFile(), CFile::begin);
            CResults record(file);
            for (int k = 1; k <= claimed; ++k) {
                CResults frame(&header, record.GetProbeArbitratedCount(), record.GetProbeClsChemicalCount(),
                               record.GetProbeClsRegionCount());
                EXPECT_TRUE(frame.ReadFrame(file, k)) << "record " << k;
                EXPECT_NE(frame.GetFrameTime(), 0u) << "record " << k;
            }
        } else {
            // At most the first record, in flight when the header still counted none.
            EXPECT_LE(body, recordSize);
        }
        file.Close();

        if (std::filesystem::exists(absorbance) && std::filesystem::file_size(absorbance) >= 512) {
            CAbsorbance spectrum;
            ASSERT_TRUE(spectrum.GetFile()->Open(absorbance, CFile::modeRead));
            ASSERT_TRUE(spectrum.ReadHeaderFromFile());
            const int frames = spectrum.GetSourceParameters().Acquisition().GetStopScan();
            const uint64_t frameBytes = 64 + 8 * static_cast<uint64_t>(spectrum.GetSourceParameters().Axis().GetPointCount());
            const uint64_t held = (std::filesystem::file_size(absorbance) - 512) / frameBytes;
            EXPECT_GE(held, static_cast<uint64_t>(frames));
            EXPECT_LE(std::filesystem::file_size(absorbance), 512 + (frames + 1) * frameBytes);
            for (int k = 1; k <= frames; ++k)
                EXPECT_TRUE(spectrum.ReadFrameFromFile(k)) << "absorbance " << k;
        }
        if (claimed > 0) {
            CDocumentRig viewer;
            EXPECT_TRUE(viewer.doc->Opening().OnOpenDocument(results));
            EXPECT_TRUE(viewer.doc->Opening().LocateSourceFiles());
        }
    }
}

} // namespace
