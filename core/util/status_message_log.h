#pragma once
// The status message log: one text file per program start (and per automatic file change of
// a document), "kav0001.log" ... "kav9999.log", "kav0000.log", in the folder for session logs
// and discarded scans. The number comes from the counter "LogFile"/"LogFileNumber" of the
// machine-wide store. Each line is "mm/dd/yy HH:MM:SS, " + the text + CR LF, written through
// to the file at once (a crash of the program loses none). The file is synced to the disk by a
// thread of its own, at most once per sync interval (100 ms, a frame of the fastest collection),
// and without waiting for the interval after a line that tells of an error or a failure; the
// thread that wrote the line never waits for the disk. The log syncs when it closes.
//
// Writing never throws to the code that was logging. A missing log folder is created. A log that
// cannot be written (a full disk, a folder that cannot be made, a FIFO in its place) says so at
// once on the status bar and on standard error (the journal of a service), once per outage; the
// lines that follow are tried again, silently, and the first one that can be written again is
// preceded by a line counting those that were lost, and the log says once more, in both places,
// that it is written again. A new number is taken only when a file that was created can no
// longer be opened, not for every line that cannot be written.

#include "core/util/file.h"
#include "platform/held_files.h"
#include "platform/status_reporting.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CStatusMessageLog : public IStatusLogSink {
public:
    using FolderSource = std::function<std::string()>;
    using Clock = std::function<std::time_t()>;
    using Outside = std::function<void(const std::string&)>;
    // Syncs the file at the path to the disk; 0 or the errno of the failure.
    using DiskSync = std::function<int(const std::string&)>;
    using StatusBar = std::function<void(const std::string&)>;

    // folder gives the log folder, ending in '/' (default: the file locations' entry 2, read
    // when a file is started); clock gives the time (default: the system clock); outside takes
    // what is said of the log itself where someone sees it without the log (default: a line on
    // standard error); diskSync syncs for the syncing thread (default: SyncNamedFile, through a
    // descriptor of its own, on this run's log file only); statusBar puts the same on the
    // window's status bar (default: none, for a log without a window).
    explicit CStatusMessageLog(FolderSource folder = {}, Clock clock = {}, Outside outside = {},
                               DiskSync diskSync = {}, StatusBar statusBar = {});
    ~CStatusMessageLog() override;
    CStatusMessageLog(const CStatusMessageLog&) = delete;
    CStatusMessageLog& operator=(const CStatusMessageLog&) = delete;

    // Starts a new numbered file (the counter is advanced and stored first); true when it is
    // open.
    bool Open(uint16_t scanNumber);
    // Appends one stamped line.
    void Write(const std::string& text) override;
    // Syncs what was written to the disk now.
    void Sync();

    static constexpr std::chrono::milliseconds kSyncInterval{100};
    // How often the syncing thread has woken up so far (its sleeps that ended).
    unsigned SyncThreadWakes()
    {
        std::lock_guard lock(m_mutex);
        return m_syncerWakes;
    }
    // Whether a line tells of an error or a failure (synced at once).
    static bool IsErrorLine(const std::string& text);

    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& GetFileName() const { return m_fileName; }
    int64_t GetOpeningTime() const { return m_openingTime; }
    uint16_t GetOpeningScanNumber() const { return m_openingScanNumber; }

    // "kav%04d.log" of the counter value.
    static std::string MakeFileName(uint32_t counter);

private:
    bool OpenNextNumber(uint16_t scanNumber);
    bool CreateRememberedFile();
    bool ReopenRememberedFile();
    bool WriteLine(const std::string& line);
    void SyncLocked();
    void SyncLoop();
    // Puts the text on the status bar when there is one.
    void ShowOnStatusBar(const std::string& text) const;
    // Shows a failure on the status bar and outside when it starts an outage; later ones of it
    // stay quiet.
    void ShowFailure(const std::string& text);
    // The log is written again after an outage: said once in both places.
    void ShowResumed(int lostLines);

    // Lines may come from more than one thread; each goes in whole.
    std::recursive_mutex m_mutex;
    FolderSource m_folder;
    StatusBar m_statusBar;
    Clock m_clock;
    Outside m_outside;
    DiskSync m_diskSync;
    std::string m_fileName;
    CFile m_file;
    // Who the log file made is: it is opened again only as itself, never by its name alone.
    SFileIdentity m_identity;
    // The log file, held from its creation on: no output of the station is written over it.
    CHeldFile m_held;
    int64_t m_openingTime = 0;
    uint16_t m_openingScanNumber = 0;
    // The remembered file was never created: retrying takes no new number.
    bool m_createFailed = false;
    // Lines not written since the log last failed (an outage: nothing more is shown).
    bool m_outage = false;
    int m_lostLines = 0;

    // Lines written and not yet synced; the syncing thread (started with the first such line).
    bool m_unsynced = false;
    // A line of an error is waiting: the thread syncs without waiting for the interval.
    bool m_syncSoon = false;
    unsigned m_syncFailure = 0;  // a failed sync of the syncing thread, shown by the next line
    bool m_stopping = false;
    // The thread sleeps without a time (nothing was written for an interval): a line wakes it.
    bool m_syncerIdle = false;
    unsigned m_syncerWakes = 0;
    std::chrono::steady_clock::time_point m_lastSync{};
    std::condition_variable_any m_wake;
    std::thread m_syncer;
};
