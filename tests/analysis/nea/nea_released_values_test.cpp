// The values of the frames a run's NEA results let go of, kept beyond a short tail in memory in
// a scratch file: the export reads the same whether the file could be made or not, failed in the
// middle of the run or came back, and what the object holds in memory stays bounded.

#include "analysis/nea/nea_noise_results.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kNeaKept = CNeaNoiseResults::kFrameOutputsKept;
constexpr int kNeaTail = CNeaReleasedValues::kFramesInMemory;

// The temporary folder the scratch file goes to, for a scope.
class CScopedNeaScratchFolder {
public:
    explicit CScopedNeaScratchFolder(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR")) m_old = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~CScopedNeaScratchFolder()
    {
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    CScopedNeaScratchFolder(const CScopedNeaScratchFolder&) = delete;
    CScopedNeaScratchFolder& operator=(const CScopedNeaScratchFolder&) = delete;

private:
    std::optional<std::string> m_old;
};

// A file size limit for the process (writes beyond it fail with EFBIG, as on a full disk), for a
// scope.
class CScopedNeaFileSizeLimit {
public:
    explicit CScopedNeaFileSizeLimit(off_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CScopedNeaFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    bool IsSet() const { return m_set; }
    CScopedNeaFileSizeLimit(const CScopedNeaFileSizeLimit&) = delete;
    CScopedNeaFileSizeLimit& operator=(const CScopedNeaFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = SIG_DFL;
    bool m_set = false;
};

// The process's descriptors of unnamed or removed files made in the folder, with their sizes.
std::vector<off_t> NeaScratchFilesIn(const std::string& folder)
{
    std::vector<off_t> sizes;
    const std::string where = fs::weakly_canonical(folder).string();
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (error || target.rfind(where + "/", 0) != 0 || target.find(" (deleted)") == std::string::npos) continue;
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0) sizes.push_back(st.st_size);
    }
    return sizes;
}

// A header with the default (three) regions and a results object bound to it.
struct CNeaScratchRun {
    CNeaScratchRun()
    {
        RegisterNeaNoiseResultsParts();
        SetNeaNoiseParameters(header, CNeaNoiseAlgorithmParameters());
        record = std::make_unique<CResults>(&header, 0, 0, 0);
        nea = GetNeaNoiseResults(*record);
    }
    // Frames next .. last of a run, each with values of its own; every 97th has no output and
    // every 61st lacks its last region.
    void To(int last, bool update = true)
    {
        for (; next <= last; ++next) {
            if (next % 97 == 0) continue;
            CNeaNoiseOutput output;
            output.SetScanCount(32);
            const int regions = next % 61 == 0 ? 2 : 3;
            for (int r = 0; r < regions; ++r)
                output.SetRegionOutput(r, {1.0 + 0.37 * next + r, 0.5 * next - r, -0.125 * next + 0.001 * r});
            nea->SetFrameOutput(next, output, update);
            mostInMemory = std::max(mostInMemory, nea->GetFramesInMemory());
        }
    }
    std::string Export(const std::string& path) const
    {
        CUserReport report;
        EXPECT_TRUE(nea->ExportToDelimitedAscii(path, report));
        EXPECT_TRUE(report.IsEmpty());
        return ReadTextFile(path);
    }

    CResultHdr header;
    std::unique_ptr<CResults> record;
    CNeaNoiseResults* nea = nullptr;
    int next = 1;
    int mostInMemory = 0;
};

// The frame rows of an export: from the fourth line to the one before "Min".
std::string NeaFrameRows(const std::string& text)
{
    size_t begin = 0;
    for (int line = 0; line < 3; ++line) begin = text.find("\r\n", begin) + 2;
    return text.substr(begin, text.find("\"Min\"") - begin);
}

// Empty when the texts are the same, else the first line where they differ.
std::string NeaFirstDifference(const std::string& a, const std::string& b)
{
    if (a == b) return {};
    const size_t at = std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin();
    const size_t begin = at == 0 ? 0 : a.rfind('\n', at - 1) + 1;
    const auto line = [&](const std::string& text) { return text.substr(begin, text.find('\r', begin) - begin); };
    return "at byte " + std::to_string(at) + ": \"" + line(a) + "\" against \"" + line(b) + "\"";
}

// What a run's object may hold in memory at most while its scratch file can be written: the
// window of whole outputs, the current entry and the tail of values let go.
constexpr int kNeaMostInMemory = kNeaKept + 1 + kNeaTail;

} // namespace

// The export of a run is the same, byte for byte, with the scratch file and without one, and its
// frame rows are those of the same frames held whole; with the file the object's memory holds
// no more than the window and the tail.
TEST(NeaReleasedValues, TheExportIsTheSameWithAndWithoutTheScratchFile)
{
    const struct {
        const char* name;
        int frames;
    } cases[] = {
        {"nothing let go", kNeaKept},
        {"a tail short of full", kNeaKept + kNeaTail - 1},
        {"exactly a tail", kNeaKept + kNeaTail},
        {"beyond the tail", kNeaKept + 5 * kNeaTail + 17},
        {"a long run", kNeaKept + 40 * kNeaTail + 3},
    };
    CTestSandbox box;
    const std::string scratch = box.Path("scratch");
    fs::create_directory(scratch);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int released = std::max(0, c.frames - kNeaKept);

        CNeaScratchRun inMemory;
        {
            CScopedNeaScratchFolder none(box.Path("no such folder"));
            inMemory.To(c.frames);
        }
        EXPECT_GE(inMemory.nea->GetFramesInMemory(), released) << "no scratch file: everything stays in memory";
        EXPECT_TRUE(NeaScratchFilesIn(box.Path("no such folder")).empty());

        CNeaScratchRun whole;
        whole.To(c.frames, false);

        std::string withFile;
        {
            CScopedNeaScratchFolder folder(scratch);
            CNeaScratchRun run;
            run.To(c.frames);
            EXPECT_EQ(NeaScratchFilesIn(scratch).size(), released >= kNeaTail ? 1u : 0u) << "the scratch file is made once a tail is full";
            EXPECT_TRUE(fs::is_empty(scratch)) << "the scratch file has no name";
            EXPECT_LE(run.mostInMemory, kNeaMostInMemory);
            EXPECT_EQ(run.nea->GetCurrentFrame(), c.frames - (c.frames % 97 == 0 ? 1 : 0));
            withFile = run.Export(box.Path("with.txt"));
            EXPECT_EQ(NeaFirstDifference(run.nea->FormatDelimitedAscii(), withFile), "");
        }
        EXPECT_TRUE(NeaScratchFilesIn(scratch).empty()) << "the scratch file goes with its object";

        const std::string withoutFile = inMemory.Export(box.Path("without.txt"));
        EXPECT_EQ(NeaFirstDifference(withFile, withoutFile), "");
        EXPECT_EQ(NeaFirstDifference(NeaFrameRows(withFile), NeaFrameRows(whole.nea->FormatDelimitedAscii())), "");
        EXPECT_NE(withFile.find("\r\n97,\r\n"), std::string::npos) << "a frame without output has its number alone";
    }
}

// Values let go read back one frame at a time as they do in the export.
TEST(NeaReleasedValues, FramesLetGoReadBackFromTheScratchFile)
{
    CTestSandbox box;
    CScopedNeaScratchFolder folder(box.Dir());
    CNeaScratchRun run;
    CNeaScratchRun whole;
    const int last = kNeaKept + 3 * kNeaTail + 5;
    run.To(last);
    whole.To(last, false);
    ASSERT_FALSE(NeaScratchFilesIn(box.Dir()).empty());
    for (int k = 1; k <= last - kNeaKept; ++k) {
        ASSERT_EQ(run.nea->GetFrameOutput(k), nullptr) << "frame " << k << " was let go";
        EXPECT_EQ(run.nea->HasFrameValues(k), whole.nea->HasFrameValues(k)) << "frame " << k;
        for (int i = 0; i < 3; ++i) {
            CNeaNoiseRegionOutput value, expected;
            EXPECT_EQ(run.nea->GetFrameValues(k, i, value), whole.nea->GetFrameValues(k, i, expected)) << "frame " << k;
            EXPECT_EQ(value, expected) << "frame " << k << ", region " << i;
        }
    }
}

// A scratch file that stops taking writes in the middle of a run (a full disk, here a file size
// limit that cuts a block short) keeps the values in memory; once it takes them again they move
// there. Nothing of the export changes.
TEST(NeaReleasedValues, AScratchFileFailingInTheRunLosesNothing)
{
    CTestSandbox box;
    CScopedNeaScratchFolder folder(box.Dir());
    CNeaScratchRun run;
    CNeaScratchRun reference;
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        CScopedNeaScratchFolder none(box.Path("no such folder"));
        reference.To(run.next - 1);
        EXPECT_EQ(NeaFirstDifference(run.Export(box.Path("run.txt")), reference.Export(box.Path("reference.txt"))), "");
    };

    run.To(kNeaKept + 2 * kNeaTail);
    const std::vector<off_t> sizes = NeaScratchFilesIn(box.Dir());
    ASSERT_EQ(sizes.size(), 1u);
    ASSERT_GT(sizes[0], 0);
    EXPECT_LT(run.nea->GetFramesInMemory(), kNeaMostInMemory);
    {
        CScopedNeaFileSizeLimit full(sizes[0] + 100);
        ASSERT_TRUE(full.IsSet());
        run.To(kNeaKept + 6 * kNeaTail);
    }
    EXPECT_GE(run.nea->GetFramesInMemory(), kNeaKept + 4 * kNeaTail) << "the values the file did not take stay in memory";
    same("while the file failed");

    run.To(kNeaKept + 8 * kNeaTail);
    EXPECT_LT(run.nea->GetFramesInMemory(), kNeaMostInMemory) << "the values move to the file again";
    same("after the file took them again");
}

// A temporary folder that is missing (or is not a folder) when the first tail is full keeps the
// values in memory; when it is there later the file is made then.
TEST(NeaReleasedValues, AScratchFileThatCannotBeMadeIsTriedAgain)
{
    CTestSandbox box;
    const std::string later = box.Path("later");
    CScopedNeaScratchFolder folder(later);
    ASSERT_TRUE(WriteTextFile(later, "not a folder"));
    CNeaScratchRun run;
    run.To(kNeaKept + 3 * kNeaTail);
    EXPECT_GE(run.nea->GetFramesInMemory(), kNeaKept + 3 * kNeaTail);
    EXPECT_TRUE(NeaScratchFilesIn(later).empty());

    fs::remove(later);
    fs::create_directory(later);
    run.To(kNeaKept + 5 * kNeaTail);
    EXPECT_EQ(NeaScratchFilesIn(later).size(), 1u);
    EXPECT_LT(run.nea->GetFramesInMemory(), kNeaMostInMemory);

    CNeaScratchRun reference;
    {
        CScopedNeaScratchFolder none(box.Path("no such folder"));
        reference.To(kNeaKept + 5 * kNeaTail);
    }
    EXPECT_EQ(NeaFirstDifference(run.nea->FormatDelimitedAscii(), reference.nea->FormatDelimitedAscii()), "");
}
