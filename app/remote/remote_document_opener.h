#pragma once
// Opening a station's remote access definition file for viewing: the station gets an entry in
// the collection of followed stations with the device states of the file's header, and every
// document the file lists as open (and not open here yet) opens as a follower. The refresh
// timer re-reads every followed file the same way, so that documents the station opens later
// appear too; the open followers refresh themselves.
//
// A refresh tick that cannot read a file now (the share is away, the station holds the bytes)
// logs that once per outage and tries again at the next tick; the timer is armed again after
// every pass while a station is followed. The user's own Open shows its boxes.
//
// A pass reads the file in slices, as a follower takes in a station's records: a slice reads at
// most so many records and for so long, each under its own read lock, and the next slice runs
// from the event loop after the events waiting (the host posts it). So a long or damaged file
// (a sparse gigabyte, millions of records) never holds the window, its bus or the station's
// locks; the holes of a sparse file (records never written) are passed over unread. The user's
// open shows its progress and may be cancelled. One pass runs at a time: an
// open asked for meanwhile waits for it, a refresh tick is put off to the next tick. A host with
// no event loop to post to (a tool, a fuzz target) runs each pass to its end at once.

#include "app/remote/remote_access_definition_file.h"
#include "platform/long_work.h"
#include "platform/regular_file.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class CRemoteViewCollection;
class CRemoteViewInformation;

// What opening needs of the main frame.
class IRemoteViewingHost {
public:
    virtual ~IRemoteViewingHost() = default;
    // The document of that path is open here.
    virtual bool IsDocumentOpen(const std::string& path) const = 0;
    // Opens the path as a document that follows the definition file; false when it did not open
    // (the opening reports why).
    virtual bool OpenRemoteDocument(const std::string& path, const std::string& definitionPath) = 0;
    // Opens the path as an ordinary document that follows nothing: a record the station left
    // open when it died (no writer holds its file) is a closed file. False when it did not open.
    virtual bool OpenClosedDocument(const std::string& /*path*/) { return false; }
    // Arranges the windows of all documents (32893).
    virtual void ArrangeAllDocumentWindows() {}
    // Arms the refresh timer (65) with the remote update interval.
    virtual void StartRemoteUpdateTimer() {}
    // The station becomes the machine whose devices the status bar shows.
    virtual void SetRemoteMachineName(const std::string& /*key*/) {}
    // The hardware states window shows the followed stations anew.
    virtual void UpdateHardwareStates() {}
    // The beam-block window: a followed document's block (start time, amplitude and threshold
    // in volts, the definition file as its node) and its removal.
    virtual void SetBeamBlock(const std::string& /*path*/, int64_t /*startTime*/, float /*amplitude*/,
                              float /*threshold*/, const std::string& /*node*/)
    {
    }
    virtual void RemoveBeamBlock(const std::string& /*path*/) {}
    // How the user's open of a long definition file is shown (none: no box, one log line).
    virtual SLongWorkDisplay LongWork() const { return {}; }
    // Which paths may hang (network shares) when a record's file is looked at; none: no path may.
    virtual SNetworkShares NetworkShares() const { return {}; }
    // Runs next from the event loop once the events waiting now have been handled (and not
    // at all if the opener has gone by then); false when there is no event loop to post to,
    // and next is not kept.
    virtual bool PostLater(std::function<void()> /*next*/) { return false; }
};

class CRemoteDocumentOpener {
public:
    // The passes that may find a definition file shorter than its header (a station writing
    // it) before that is said.
    static constexpr int kShortFileGracePasses = 3;

    // What one slice of a pass reads at most; the rest comes in the next slices.
    static constexpr int kMostRecordsPerSlice = 20000;
    static constexpr std::chrono::milliseconds kLongestSlice{50};

    CRemoteDocumentOpener(CRemoteViewCollection& stations, IRemoteViewingHost& host);
    ~CRemoteDocumentOpener();
    CRemoteDocumentOpener(const CRemoteDocumentOpener&) = delete;
    CRemoteDocumentOpener& operator=(const CRemoteDocumentOpener&) = delete;
    // How long its reads wait for the station's locks (a fuzz target takes none).
    void SetReaderLockWait(int milliseconds) { m_readerLockWait = milliseconds; }
    // How many records a slice reads at most (tests make slices of a short file).
    void SetMostRecordsPerSlice(int records) { m_mostRecordsPerSlice = records; }

    // Opens the file for viewing; the number of documents opened by the time it returns (all of
    // them when the pass ended in its first slice). userOpen: the user asked (boxes for a file
    // that cannot be opened); a refresh tick only logs. Asked while a pass runs, the user's open
    // waits for it (0).
    int OpenRemoteAccessDefinitionFile(const std::string& path, bool userOpen = true);
    // One pass over every followed station (the refresh timer's tick), then the timer again
    // while any station is followed.
    void RefreshRemoteDocuments();
    // A pass is running or waiting (its next slice posted).
    bool IsOpening() const { return m_pass != nullptr || !m_waiting.empty(); }
    // The path names a results file (.rlt) whose header reads and whose records are not there
    // yet (none counted, or the first not yet on the file).
    bool IsEmptyResultsFile(const std::string& path, bool userOpen);
    // A station measures with results (.rlt), data (.dat, .bgd) and SPC files only.
    static bool IsFollowedDocumentPath(const std::string& path);

private:
    struct SPass;
    int m_readerLockWait = CRemoteAccessDefinitionFile::kLockWaitMs;
    int m_mostRecordsPerSlice = kMostRecordsPerSlice;
    // Opens the file and reads its header; true when its records are to be read (the pass is
    // then the running one), false when the pass ended there (said, the timer armed).
    bool StartPass(const std::string& path, bool userOpen);
    // Reads the next slice of the running pass; true when the pass has read all it will.
    bool ReadSlice();
    // Says what the running pass found and ends it.
    void EndPass();
    // Goes on with the running pass: the next slice now, or posted; then the passes waiting.
    void GoOn();
    // Runs the next waiting pass (a refresh's next station, an open asked meanwhile).
    void StartWaitingPass();
    // Logged once per outage of the station (the user's Open shows a box instead).
    void ReportOutage(CRemoteViewInformation* entry, const std::string& key, const std::string& text, bool userOpen);
    // Says once (and again only when the number changes, or at an open by the user) how many open
    // records of the definition file name no regular file.
    // A record whose document is not opened (the text says why): said once, then left alone
    // by the refreshes while its file keeps the size (-1: any size), until the user opens the
    // definition file again.
    void Refuse(CRemoteViewInformation& entry, const std::string& documentPath, int64_t size, const std::string& text,
                bool userOpen);
    void ReportMissingDocuments(CRemoteViewInformation& entry, const std::string& path, int missing,
                                const std::string& firstMissing, bool userOpen);

    CRemoteViewCollection& m_stations;
    IRemoteViewingHost& m_host;
    // The pass running: the events between its slices (and those its progress box lets
    // through) may bring a refresh tick, which waits for the next tick instead of changing the
    // stations under the pass, or the user's open of another file, which waits for it.
    std::unique_ptr<SPass> m_pass;
    // The passes to run after it: the files and whether the user asked.
    std::deque<std::pair<std::string, bool>> m_waiting;
    // A refresh's passes run: once they have all ended, the timer is armed again.
    bool m_refreshing = false;
    // A slice runs now (a posted continuation arriving inside it waits for its end).
    bool m_inSlice = false;
    // Posted continuations hold it weakly: they do nothing once the opener has gone.
    std::shared_ptr<CRemoteDocumentOpener*> m_self = std::make_shared<CRemoteDocumentOpener*>(this);
};
