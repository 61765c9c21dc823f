#include "app/remote/remote_document_opener.h"

#include "app/remote/remote_access_definition_file.h"
#include "app/remote/remote_view_collection.h"
#include "tests/app/document/document_test_support.h"
#include "tests/app/remote/station_files.h"
#include "platform/long_work.h"
#include "tests/support/hanging_share.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The main frame as opening sees it: documents open by path, and what was asked.
class FakeHost : public IRemoteViewingHost {
public:
    bool IsDocumentOpen(const std::string& path) const override { return open.count(path) != 0; }
    bool OpenRemoteDocument(const std::string& path, const std::string& definitionPath) override
    {
        tried.push_back(path);
        if (refuse.count(path) != 0) return false;
        opened.push_back(path);
        definitions.push_back(definitionPath);
        open.insert(path);
        return true;
    }
    bool OpenClosedDocument(const std::string& path) override
    {
        openedClosed.push_back(path);
        open.insert(path);
        return true;
    }
    void ArrangeAllDocumentWindows() override { ++arranged; }
    void StartRemoteUpdateTimer() override { ++timerStarts; }
    void SetRemoteMachineName(const std::string& key) override { machine = key; }
    void SetBeamBlock(const std::string& path, int64_t start, float, float, const std::string&) override
    {
        blocks.push_back(path + "@" + std::to_string(start));
    }
    void RemoveBeamBlock(const std::string& path) override { removedBlocks.push_back(path); }
    SNetworkShares NetworkShares() const override { return shares; }

    // Which paths may hang (none unless a test puts a share there).
    SNetworkShares shares;
    std::set<std::string> open, refuse;
    std::vector<std::string> tried, opened, openedClosed, definitions, blocks, removedBlocks;
    std::string machine;
    int arranged = 0, timerStarts = 0;
};

class OpenerTest : public ::testing::Test {
protected:
    OpenerTest() : opener(stations, host) {}
    std::string Path(const std::string& name) const { return box.Path(name); }
    // A results file with n records, its writer alive (the run goes on) until Release.
    void Results(const std::string& name, int records)
    {
        writers.erase(name);
        auto file = std::make_unique<CStationResultsFile>();
        ASSERT_TRUE(file->Create(Path(name)));
        for (int k = 1; k <= records; ++k) ASSERT_TRUE(file->Append(k));
        writers[name] = std::move(file);
    }
    // The run's writer ends (its station died): no lock holds the file any more.
    void Release(const std::string& name) { writers.erase(name); }
    CTestSandbox box;
    CStatusLines log;
    std::map<std::string, std::unique_ptr<CStationResultsFile>> writers;
    CRemoteViewCollection stations;
    FakeHost host;
    CRemoteDocumentOpener opener;
};

} // namespace

TEST_F(OpenerTest, OtherExtensionsAreRefusedAndCapitalsAccepted)
{
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(Path("station.dat")), 0);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{Path("station.dat") + " is not a remote access definition file."});
    std::ofstream(Path("STATION.RAD")).close();
    box.recorder.Clear();
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(Path("STATION.RAD")), 0);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    EXPECT_EQ(box.recorder.StatusTexts().front(), "Looking for new remote documents");
}

TEST_F(OpenerTest, EmptyFileIsFollowedButNotAttached)
{
    std::ofstream(Path("active.rad")).close();
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(Path("active.rad")), 0);
    ASSERT_NE(stations.Lookup(Path("active.rad")), nullptr);
    EXPECT_FALSE(stations.Lookup(Path("active.rad"))->attached);
    EXPECT_EQ(box.recorder.LastStatus(), "No new remote documents found");
    EXPECT_EQ(host.timerStarts, 1);
}

TEST_F(OpenerTest, OpensTheOpenDocumentsOnceAndLaterOnesAtATick)
{
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    Results("closed.rlt", 2);
    Results("a.rlt", 3);
    Results("b.rlt", 1);
    Results("fresh.rlt", 0);
    station.WriteRecord(Path("closed.rlt"), 0, -1, -1);
    const int a = station.WriteRecord(Path("a.rlt"), 0, -1, -1);
    station.WriteRecord(Path("b.rlt"), 2, -1, a); // continues a, whose follower is not open
    station.WriteRecord(Path("fresh.rlt"), 1, -1, -1);

    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad), 1);
    EXPECT_EQ(host.opened, std::vector<std::string>{Path("b.rlt")});
    EXPECT_EQ(host.definitions, std::vector<std::string>{rad});
    EXPECT_EQ(host.machine, CRemoteViewCollection::MakeKey(rad));
    EXPECT_TRUE(stations.Lookup(rad)->attached);
    EXPECT_EQ(host.arranged, 1);
    // The closed document's block goes from the window.
    EXPECT_NE(std::find(host.removedBlocks.begin(), host.removedBlocks.end(), Path("closed.rlt")), host.removedBlocks.end());

    // Opening again opens nothing; the fresh document opens once its first frame is there.
    host.machine.clear();
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad), 0);
    EXPECT_EQ(box.recorder.LastStatus(), "No new remote documents found");
    EXPECT_TRUE(host.machine.empty());
    Results("fresh.rlt", 1);
    opener.RefreshRemoteDocuments();
    EXPECT_EQ(host.opened.back(), Path("fresh.rlt"));
    EXPECT_EQ(host.opened.size(), 2u);
}

// A station that died left its records open: the station would close them at its next start,
// and a viewer that looks in meanwhile sees the writer's lock gone and opens such a record's
// file as a closed file instead of following a run that no longer writes.
TEST_F(OpenerTest, RecordsOfADeadRunOpenAsClosedFiles)
{
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    Results("live.rlt", 2);
    Results("dead.rlt", 2);
    Results("dead-continued.rlt", 1);
    station.WriteRecord(Path("live.rlt"), CRemoteAccessRecord::kOpen, -1, -1);
    const int dead = station.WriteRecord(Path("dead.rlt"), CRemoteAccessRecord::kClosed, -1, -1);
    station.WriteRecord(Path("dead-continued.rlt"), CRemoteAccessRecord::kContinues, -1, dead);
    Release("dead.rlt");
    Release("dead-continued.rlt");

    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad), 2);
    EXPECT_EQ(host.opened, std::vector<std::string>{Path("live.rlt")});
    EXPECT_EQ(host.openedClosed, std::vector<std::string>{Path("dead-continued.rlt")});

    // A record whose run dies later opens as a closed file at the next look.
    Results("later.rlt", 1);
    station.WriteRecord(Path("later.rlt"), CRemoteAccessRecord::kOpen, -1, -1);
    Release("later.rlt");
    opener.RefreshRemoteDocuments();
    EXPECT_EQ(host.openedClosed, (std::vector<std::string>{Path("dead-continued.rlt"), Path("later.rlt")}));
    EXPECT_EQ(host.opened, std::vector<std::string>{Path("live.rlt")});

    // The station's own check at its restart says the same of the same files.
    EXPECT_TRUE(CRemoteAccessDefinitionFile::HasLiveWriter(Path("live.rlt")));
    EXPECT_FALSE(CRemoteAccessDefinitionFile::HasLiveWriter(Path("later.rlt")));
    EXPECT_FALSE(CRemoteAccessDefinitionFile::HasLiveWriter(Path("never-written.rlt")));
}

TEST_F(OpenerTest, ContinuedRecordsAndBeamBlocks)
{
    CRemoteAccessDefinitionFile station(false);
    bool blocked = true;
    station.SetBeamBlockLookup([&](const std::string&, CBeamBlockData& block) {
        block = {1700000099, 0.1f, 0.2f};
        return blocked;
    });
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    Results("a.rlt", 2);
    Results("b.rlt", 2);
    Results("c.rlt", 2);
    const int a = station.WriteRecord(Path("a.rlt"), 0, -1, -1);
    station.WriteRecord(Path("b.rlt"), 2, -1, a);
    blocked = false;
    station.WriteRecord(Path("c.rlt"), 2, -1, 17); // continues a record that is not there
    host.open.insert(Path("a.rlt"));               // its follower changes to b itself

    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad), 1);
    EXPECT_EQ(host.opened, std::vector<std::string>{Path("c.rlt")});
    EXPECT_EQ(log.Count("Inconsistent remote access definition file"), 1);
    EXPECT_EQ(host.blocks, std::vector<std::string>{Path("b.rlt") + "@1700000099"});
}

TEST_F(OpenerTest, RefreshKeepsFollowingThroughAnOutageAndSaysSoOnce)
{
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    ASSERT_EQ(opener.OpenRemoteAccessDefinitionFile(rad), 0);
    ASSERT_EQ(stations.Entries().size(), 1u);
    station.Abort();
    const std::string away = rad + ".away";
    ASSERT_EQ(std::rename(rad.c_str(), away.c_str()), 0);

    box.recorder.Clear();
    host.timerStarts = 0;
    for (int tick = 0; tick < 5; ++tick) opener.RefreshRemoteDocuments();
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    EXPECT_EQ(host.timerStarts >= 5, true);
    int outageLines = 0;
    for (const std::string& line : log.lines) outageLines += line.rfind("Error occurred opening file " + rad, 0) == 0;
    EXPECT_EQ(outageLines, 1);
    EXPECT_EQ(stations.Entries().size(), 1u);

    // The share is back: the station is read again.
    ASSERT_EQ(std::rename(away.c_str(), rad.c_str()), 0);
    Results("late.rlt", 1);
    {
        CRemoteAccessDefinitionFile again(false);
        ASSERT_TRUE(again.OpenActiveFile(box.Dir()));
        again.WriteRecord(Path("late.rlt"), 1, -1, -1);
    }
    opener.RefreshRemoteDocuments();
    EXPECT_EQ(host.opened, std::vector<std::string>{Path("late.rlt")});
    EXPECT_FALSE(stations.Lookup(rad)->unreachable);
}

TEST_F(OpenerTest, UnreadableHeaderDropsTheStation)
{
    std::ofstream(Path("other.rad")) << std::string(600, 'x');
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(Path("other.rad")), 0);
    EXPECT_EQ(stations.Lookup(Path("other.rad")), nullptr);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"This is not a valid remote access definition file."});
}

// A file cut short inside its header is not one being written: after a few passes that is said,
// once, and the file is still read at each pass, so a station that writes it whole is followed.
TEST_F(OpenerTest, ADefinitionFileShorterThanItsHeaderIsSaidOnceAfterAGracePeriod)
{
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    std::filesystem::resize_file(rad, CRemoteAccessDefinitionFileHeader::kSize - 1);
    const std::string said = "The remote access definition file " + rad +
                             " holds 519 bytes, fewer than its 520-byte header: it is damaged or was not written "
                             "whole. It is read again at each refresh.";
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad), 0);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    for (int pass = 2; pass < CRemoteDocumentOpener::kShortFileGracePasses; ++pass) opener.RefreshRemoteDocuments();
    EXPECT_EQ(log.Count(said), 0) << "within the grace period a station may be writing it";
    for (int pass = 0; pass < 5; ++pass) opener.RefreshRemoteDocuments();
    EXPECT_EQ(log.Count(said), 1);
    EXPECT_NE(stations.Lookup(rad), nullptr) << "the station is still followed";
    EXPECT_GT(host.timerStarts, 5);

    // Written whole again: followed, and a later cut is said again after its own grace period.
    station.WriteHeader();
    Results("a.rlt", 1);
    station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    opener.RefreshRemoteDocuments();
    EXPECT_EQ(host.opened, std::vector<std::string>{Path("a.rlt")});
    std::filesystem::resize_file(rad, 100);
    for (int pass = 0; pass < CRemoteDocumentOpener::kShortFileGracePasses; ++pass) opener.RefreshRemoteDocuments();
    EXPECT_EQ(log.Count("The remote access definition file " + rad +
                        " holds 100 bytes, fewer than its 520-byte header: it is damaged or was not written whole. It "
                        "is read again at each refresh."),
              1);
}

// A station's file listing many open documents whose files are not there (a folder not mounted,
// files removed) is read through without trying each: the count is said once, and again only
// when it changes.
TEST_F(OpenerTest, RecordsNamingMissingFilesAreSaidOnceWithTheirCount)
{
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    const std::string fifo = Path("fifo.rlt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    station.SeekToEnd();
    constexpr int kMissing = 20000;
    for (int k = 0; k <= kMissing; ++k) {
        CRemoteAccessRecord record;
        record.m_strPath = k == kMissing ? fifo : Path("gone-" + std::to_string(k) + ".rlt");
        record.m_nState = CRemoteAccessRecord::kOpen;
        ASSERT_TRUE(record.Write(station));
    }
    station.Flush();
    const std::string said = std::to_string(kMissing + 1) + " documents of " + rad +
                             " cannot be opened: the file is missing or not a regular file (the first: " +
                             Path("gone-0.rlt") + ").";
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad, false), 0);
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(log.Count(said), 1);
    EXPECT_TRUE(box.recorder.BoxTexts().empty()) << "a refresh shows no box";
    opener.RefreshRemoteDocuments();
    EXPECT_EQ(log.Count(said), 1) << "the same count is not said again";
    box.recorder.Clear();
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad, true), 0);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{said}) << "the user's open shows it once";
}

TEST_F(OpenerTest, ARecordThatCannotBeOpenedIsSaidOnceAndLeftUntilItChanges)
{
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    Results("broken.rlt", 1);
    Results("a.rlt", 1);
    host.refuse.insert(Path("broken.rlt")); // its opening fails (and says why itself)
    station.WriteRecord(rad, 1, -1, -1);    // the definition file itself: no document
    station.WriteRecord(Path("broken.rlt"), 1, -1, -1);
    station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    const std::string notADocument = "The remote access definition file " + rad + " lists " + rad +
                                     " as an open document, but it is no data or results file (.rlt, .dat, .bgd, "
                                     ".spc): it is not opened.";
    const std::string notOpened = Path("broken.rlt") + " of " + rad +
                                  " could not be opened; the refreshes try it again when it changes or when " + rad +
                                  " is opened again.";
    const auto tries = [&](const std::string& path) { return std::count(host.tried.begin(), host.tried.end(), path); };

    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad, true), 1);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{notADocument}) << "the user's open says it once";
    EXPECT_EQ(tries(rad), 0);
    EXPECT_EQ(tries(Path("broken.rlt")), 1);
    for (int tick = 0; tick < 10; ++tick) opener.RefreshRemoteDocuments();
    EXPECT_EQ(tries(rad), 0);
    EXPECT_EQ(tries(Path("broken.rlt")), 1) << "not opened again into the same messages at every tick";
    EXPECT_EQ(log.Count(notADocument), 1);
    EXPECT_EQ(log.Count(notOpened), 1);
    EXPECT_EQ(box.recorder.BoxTexts().size(), 1u) << "a refresh shows no box";

    // The station writes to it: it is tried again, once.
    ASSERT_TRUE(writers["broken.rlt"]->Append(2));
    opener.RefreshRemoteDocuments();
    opener.RefreshRemoteDocuments();
    EXPECT_EQ(tries(Path("broken.rlt")), 2);
    // The user opens the station again: every record is tried again.
    host.refuse.clear();
    box.recorder.Clear();
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad, true), 1);
    EXPECT_EQ(host.opened.back(), Path("broken.rlt"));
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{notADocument});
    EXPECT_EQ(tries(rad), 0);
}

TEST_F(OpenerTest, ADefinitionFileThatIsNotARegularFileIsRefusedAtOnce)
{
    const std::string linked = Path("zero.rad");
    ASSERT_EQ(::symlink("/dev/zero", linked.c_str()), 0);
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(linked, true), 0);
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"Error occurred opening file: " + linked + " is not a regular file (it is a device)."});
    EXPECT_EQ(stations.Lookup(linked), nullptr);
}

// A results file named by a record that is a FIFO is not opened (the open would block).
TEST_F(OpenerTest, AResultsFifoIsNotReadyAndNotOpened)
{
    const std::string fifo = Path("pipe.rlt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(opener.IsEmptyResultsFile(fifo, false));
    EXPECT_EQ(log.Count("Error occurred opening file: " + fifo + " is not a regular file (it is a FIFO)."), 1);
}

// The user's open of a long definition file shows its progress; a Cancel keeps the documents
// opened so far, says so once, and the next refresh goes on with the rest.
TEST_F(OpenerTest, ACancelledOpenKeepsWhatItOpenedAndTheRefreshGoesOn)
{
    struct FakeBox : ILongWorkBox {
        bool cancelled = false;
        ELongWorkBox kind = ELongWorkBox::Modeless;
        std::string caption;
        void Open(const std::string& c, int, ELongWorkBox k) override
        {
            caption = c;
            kind = k;
        }
        void Show(int) override {}
        bool WasCancelled() const override { return cancelled; }
        void Close() override {}
    } progress;
    // The Cancel comes while the second document opens.
    struct CancellingHost : FakeHost {
        FakeBox* box = nullptr;
        SLongWorkDisplay LongWork() const override { return {box, {std::chrono::milliseconds(0), 1000}}; }
        bool OpenRemoteDocument(const std::string& path, const std::string& definition) override
        {
            FakeHost::OpenRemoteDocument(path, definition);
            if (opened.size() == 2) box->cancelled = true;
            return true;
        }
    } cancelling;
    cancelling.box = &progress;
    CRemoteDocumentOpener cancellable(stations, cancelling);
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    for (const char* name : {"a.rlt", "b.rlt", "c.rlt", "d.rlt", "e.rlt"}) {
        Results(name, 1);
        station.WriteRecord(Path(name), CRemoteAccessRecord::kOpen, -1, -1);
    }
    EXPECT_EQ(cancellable.OpenRemoteAccessDefinitionFile(rad), 2);
    EXPECT_EQ(progress.caption, "Opening " + rad);
    EXPECT_EQ(progress.kind, ELongWorkBox::Modal) << "a second request cannot come in while it runs";
    EXPECT_EQ(cancelling.opened, (std::vector<std::string>{Path("a.rlt"), Path("b.rlt")}));
    const std::string said = "Opening " + rad +
                             " was cancelled after 2 of 5 records: 2 documents opened; the next refresh goes on with the rest.";
    EXPECT_EQ(log.Count(said), 1);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    cancellable.RefreshRemoteDocuments();
    EXPECT_EQ(cancelling.opened.size(), 5u);
}

// A record naming a file on a share that does not answer holds the open no longer than the
// share's time: the pass says so and goes on at the next refresh.
TEST_F(OpenerTest, ARecordOnAShareThatDoesNotAnswerIsGivenUpAfterItsTime)
{
    CHangingShare share(Path("north"));
    host.shares = share.Shares();
    CRemoteAccessDefinitionFile station(false);
    ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
    const std::string rad = station.GetActivePath();
    station.WriteRecord(share.Path("run.rlt"), CRemoteAccessRecord::kOpen, -1, -1);
    // The share answers only once the test ends: the open returns because it gave up.
    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad), 0);
    const std::string said = "Error occurred opening file: " + share.Path("run.rlt") +
                             " did not answer within 0.3 s (a network share that does not respond).";
    EXPECT_EQ(log.Count(said), 1);
    EXPECT_TRUE(host.opened.empty());
    EXPECT_GE(host.timerStarts, 1);
}

// --- long and damaged definition files --------------------------------------------------------

namespace {

// The main frame with its event loop: what opening posts runs when the test lets the loop go on.
// Work of a thousand records counts as long.
struct PostingHost : FakeHost {
    SLongWorkDisplay LongWork() const override { return {nullptr, {std::chrono::milliseconds(500), 1000}}; }
    bool PostLater(std::function<void()> next) override
    {
        posted.push_back(std::move(next));
        ++posts;
        return true;
    }
    // Lets the loop run what is posted (and what that posts) until nothing is left; false when
    // the bound came first.
    bool RunPosted(int most = 1000000)
    {
        while (!posted.empty() && most-- > 0) {
            std::function<void()> next = std::move(posted.front());
            posted.pop_front();
            next();
        }
        return posted.empty();
    }
    std::deque<std::function<void()>> posted;
    int posts = 0;
};

// A station's definition file of the given length, its records where given (index, path,
// state) and holes everywhere else (sparse: it takes almost no room on the disk), or empty
// records written out (dense).
struct SRecordAt {
    int index;
    std::string path;
    int state;
    int previous = -1;
};
void WriteDefinitionFile(const std::string& path, int64_t length, const std::vector<SRecordAt>& records,
                         bool dense = false)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    if (dense) {
        const std::string zeros(static_cast<size_t>(length), '\0');
        ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 0), static_cast<ssize_t>(zeros.size()));
    }
    const auto header = CRemoteAccessDefinitionFileHeader().Encode({});
    EXPECT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    for (const SRecordAt& at : records) {
        CRemoteAccessRecord record;
        record.m_strPath = at.path;
        record.m_nState = at.state;
        record.m_nPreviousIndex = at.previous;
        const auto bytes = record.Encode();
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), CRemoteAccessDefinitionFile::RecordOffsetFromIndex(at.index)),
                  static_cast<ssize_t>(bytes.size()));
    }
    EXPECT_EQ(::ftruncate(fd, length), 0);
    ::close(fd);
}

// Slices of 500 records: a file of 5000 records (1.4 MB) takes ten.
// What the file holds where anything was written (its header and the records given), with its
// length: a sparse file compared without reading its holes.
std::string WrittenParts(const std::string& path, const std::vector<SRecordAt>& records)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat status {};
    ::fstat(fd, &status);
    std::string parts = std::to_string(status.st_size) + ":";
    std::vector<int64_t> offsets{0};
    for (const SRecordAt& at : records) offsets.push_back(CRemoteAccessDefinitionFile::RecordOffsetFromIndex(at.index));
    for (const int64_t offset : offsets) {
        std::string bytes(offset == 0 ? CRemoteAccessDefinitionFileHeader::kSize : CRemoteAccessRecord::kSize, '\0');
        const ssize_t read = ::pread(fd, bytes.data(), bytes.size(), offset);
        parts += bytes.substr(0, read > 0 ? static_cast<size_t>(read) : 0) + "|";
    }
    ::close(fd);
    return parts;
}

class LongFileTest : public OpenerTest {
protected:
    LongFileTest() : sliced(stations, posting) { sliced.SetMostRecordsPerSlice(kSliceRecords); }
    static constexpr int kSliceRecords = 500;
    PostingHost posting;
    CRemoteDocumentOpener sliced;
};

constexpr int kDenseRecords = 5000;
const int64_t kDenseBytes = CRemoteAccessDefinitionFile::RecordOffsetFromIndex(kDenseRecords);
// 64 MB of holes.
constexpr int kLongFileRecords = 233000;

} // namespace

// A long file is read a slice at a time, the events handled between two slices: the open
// returns at once; a refresh tick that comes meanwhile waits for the next tick; the documents of
// the first and the last record open all the same.
TEST_F(LongFileTest, ALongFileIsReadInSlicesBetweenEventsAndLosesNothing)
{
    Results("first.rlt", 1);
    Results("last.rlt", 1);
    const std::string rad = Path("long.rad");
    WriteDefinitionFile(rad, kDenseBytes,
                        {{0, Path("first.rlt"), CRemoteAccessRecord::kOpen},
                         {kDenseRecords - 1, Path("last.rlt"), CRemoteAccessRecord::kOpen}},
                        true);

    EXPECT_EQ(sliced.OpenRemoteAccessDefinitionFile(rad), 1) << "the first slice opens the first document";
    EXPECT_TRUE(sliced.IsOpening());
    ASSERT_EQ(posting.posted.size(), 1u) << "the rest waits for the event loop";
    EXPECT_EQ(log.Count("Opening " + rad + ": " + std::to_string(kDenseRecords) + " records"), 1);

    const int timerStarts = posting.timerStarts;
    sliced.RefreshRemoteDocuments();
    EXPECT_EQ(posting.timerStarts, timerStarts + 1) << "the tick is put off to the next";
    EXPECT_EQ(posting.posted.size(), 1u) << "and reads nothing meanwhile";

    ASSERT_TRUE(posting.RunPosted());
    EXPECT_FALSE(sliced.IsOpening());
    EXPECT_GE(posting.posts, kDenseRecords / kSliceRecords - 1);
    EXPECT_EQ(posting.opened, (std::vector<std::string>{Path("first.rlt"), Path("last.rlt")}));
    EXPECT_EQ(log.Count("Opening " + rad + " ended after " + std::to_string(kDenseRecords) + " of " +
                        std::to_string(kDenseRecords) + " records: 2 documents opened."),
              1);
    EXPECT_EQ(posting.arranged, 1);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

// The user's open of another file while a long one is read waits for it, and then runs.
TEST_F(LongFileTest, AnOpenAskedWhileALongOneRunsWaitsForIt)
{
    Results("late.rlt", 1);
    const std::string rad = Path("long.rad");
    WriteDefinitionFile(rad, kDenseBytes, {}, true);
    const std::string other = Path("other.rad");
    WriteDefinitionFile(other, CRemoteAccessDefinitionFile::RecordOffsetFromIndex(1),
                              {{0, Path("late.rlt"), CRemoteAccessRecord::kOpen}});

    EXPECT_EQ(sliced.OpenRemoteAccessDefinitionFile(rad), 0);
    ASSERT_TRUE(sliced.IsOpening());
    EXPECT_EQ(sliced.OpenRemoteAccessDefinitionFile(other), 0);
    EXPECT_EQ(log.Count("Opening " + other + " waits for the open of " + rad + " to end"), 1);
    EXPECT_TRUE(posting.opened.empty());

    ASSERT_TRUE(posting.RunPosted());
    EXPECT_EQ(posting.opened, std::vector<std::string>{Path("late.rlt")});
    EXPECT_NE(stations.Lookup(other), nullptr);
    EXPECT_FALSE(sliced.IsOpening());
}

// A Cancel pressed between two slices ends the open there, keeping what it opened and saying so.
TEST_F(LongFileTest, ACancelBetweenSlicesEndsTheOpen)
{
    struct CancelBox : ILongWorkBox {
        bool cancelled = false;
        int opens = 0, closes = 0;
        void Open(const std::string&, int, ELongWorkBox) override { ++opens; }
        void Show(int) override {}
        bool WasCancelled() const override { return cancelled; }
        void Close() override { ++closes; }
    } progress;
    struct BoxHost : PostingHost {
        CancelBox* box = nullptr;
        SLongWorkDisplay LongWork() const override { return {box, {std::chrono::milliseconds(500), 1000}}; }
    } boxed;
    boxed.box = &progress;
    CRemoteDocumentOpener opener(stations, boxed);
    opener.SetMostRecordsPerSlice(kSliceRecords);
    Results("last.rlt", 1);
    const std::string rad = Path("long.rad");
    WriteDefinitionFile(rad, kDenseBytes, {{kDenseRecords - 1, Path("last.rlt"), CRemoteAccessRecord::kOpen}}, true);

    EXPECT_EQ(opener.OpenRemoteAccessDefinitionFile(rad), 0);
    EXPECT_EQ(progress.opens, 1);
    boxed.RunPosted(1);
    ASSERT_FALSE(boxed.posted.empty()) << "the open goes on after a slice";
    progress.cancelled = true;
    ASSERT_TRUE(boxed.RunPosted());

    EXPECT_FALSE(opener.IsOpening());
    EXPECT_TRUE(boxed.opened.empty());
    EXPECT_EQ(progress.closes, 1);
    bool said = false;
    for (const std::string& line : log.lines)
        said = said || (line.rfind("Opening " + rad + " was cancelled after ", 0) == 0 &&
                        line.find(" of " + std::to_string(kDenseRecords) +
                                  " records: 0 documents opened; the next refresh goes on with the rest.") != std::string::npos);
    EXPECT_TRUE(said);
}

// Damaged or hostile files: each open ends, says what it found, opens what it can and leaves
// the file as it was.
struct SDamagedCase {
    const char* name;
    int64_t length;  // after the header, in bytes
    std::vector<SRecordAt> records;  // F stands for the definition file, R for the results file
    const char* said;
    std::vector<std::string> opened;
};

class DamagedFileTest : public LongFileTest, public ::testing::WithParamInterface<SDamagedCase> {};

TEST_P(DamagedFileTest, TheOpenEndsSaysWhatItFoundAndKeepsTheFile)
{
    const SDamagedCase& c = GetParam();
    Results("run.rlt", 1);
    const std::string rad = Path("station.rad");
    auto expand = [&](std::string text) {
        for (const auto& [mark, with] : {std::pair<std::string, std::string>{"F", rad}, {"R", Path("run.rlt")}})
            for (size_t at = text.find(mark + "|"); at != std::string::npos; at = text.find(mark + "|"))
                text.replace(at, mark.size() + 1, with);
        return text;
    };
    std::vector<SRecordAt> records;
    for (const SRecordAt& at : c.records) records.push_back({at.index, expand(at.path), at.state});
    WriteDefinitionFile(rad, CRemoteAccessDefinitionFile::RecordOffsetFromIndex(0) + c.length, records);
    const std::string before = WrittenParts(rad, records);

    sliced.OpenRemoteAccessDefinitionFile(rad);
    ASSERT_TRUE(posting.RunPosted());

    EXPECT_FALSE(sliced.IsOpening());
    EXPECT_EQ(log.Count(expand(c.said)), 1) << testing::PrintToString(log.lines);
    std::vector<std::string> opened;
    for (const std::string& path : c.opened) opened.push_back(expand(path));
    EXPECT_EQ(posting.opened, opened);
    EXPECT_TRUE(WrittenParts(rad, records) == before) << "the file stays as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Opener, DamagedFileTest,
    testing::Values(
        SDamagedCase{"CutInsideARecord",
                     2 * CRemoteAccessRecord::kSize + 100,
                     {{1, "R|", CRemoteAccessRecord::kOpen}},
                     "The remote access definition file F| ends inside its record 3 (1196 bytes): it is damaged or "
                     "was not written whole. The records before it are read.",
                     {"R|"}},
        SDamagedCase{"ALongFileCutInsideARecord",
                     int64_t(kLongFileRecords) * CRemoteAccessRecord::kSize + 100,
                     {{0, "R|", CRemoteAccessRecord::kOpen}},
                     "The remote access definition file F| ends inside its record 233001 (67104620 bytes): it is "
                     "damaged or was not written whole. The records before it are read.",
                     {"R|"}},
        SDamagedCase{"ARecordNamingTheFileItself",
                     int64_t(kLongFileRecords) * CRemoteAccessRecord::kSize,
                     {{0, "F|", CRemoteAccessRecord::kOpen},
                      {1, "R|", CRemoteAccessRecord::kOpen},
                      {kLongFileRecords - 1, "F|", CRemoteAccessRecord::kOpen}},
                     "The remote access definition file F| lists F| as an open document, but it is no data or "
                     "results file (.rlt, .dat, .bgd, .spc): it is not opened.",
                     {"R|"}},
        SDamagedCase{"ARecordContinuingItself",
                     int64_t(kLongFileRecords) * CRemoteAccessRecord::kSize,
                     {{116500, "R|", CRemoteAccessRecord::kContinues, 116500}},
                     "Opening F| ended after 233000 of 233000 records: 1 document opened.",
                     {"R|"}}),
    [](const testing::TestParamInfo<SDamagedCase>& info) { return std::string(info.param.name); });
