#pragma once
// The status message log: one text file per program start (and per automatic file change of
// a document), "kav0001.log" ... "kav9999.log", "kav0000.log", in the folder for session logs
// and discarded scans. The number comes from the counter "LogFile"/"LogFileNumber" of the
// machine-wide store. Each line is "mm/dd/yy HH:MM:SS, " + the text + CR LF, flushed to disk.
//
// Writing never throws to the code that was logging: a failure shows on the status bar and
// the file is reopened at the next line. A new number is taken only when a file that was
// created can no longer be opened, not for every line that cannot be written.

#include "core/util/file.h"
#include "platform/status_reporting.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

class CStatusMessageLog : public IStatusLogSink {
public:
    using FolderSource = std::function<std::string()>;
    using Clock = std::function<std::time_t()>;

    // folder gives the log folder, ending in '/' (default: the file locations' entry 2, read
    // when a file is started); clock gives the time (default: the system clock).
    explicit CStatusMessageLog(FolderSource folder = {}, Clock clock = {});
    ~CStatusMessageLog() override;
    CStatusMessageLog(const CStatusMessageLog&) = delete;
    CStatusMessageLog& operator=(const CStatusMessageLog&) = delete;

    // Starts a new numbered file (the counter is advanced and stored first); true when it is
    // open.
    bool Open(uint16_t scanNumber);
    // Appends one stamped line.
    void Write(const std::string& text) override;

    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& GetFileName() const { return m_fileName; }
    int64_t GetOpeningTime() const { return m_openingTime; }
    uint16_t GetOpeningScanNumber() const { return m_openingScanNumber; }

    // "kav%04d.log" of the counter value.
    static std::string MakeFileName(uint32_t counter);

private:
    bool CreateRememberedFile();
    bool ReopenRememberedFile();

    // Lines may come from more than one thread; each goes in whole.
    std::recursive_mutex m_mutex;
    FolderSource m_folder;
    Clock m_clock;
    std::string m_fileName;
    CFile m_file;
    int64_t m_openingTime = 0;
    uint16_t m_openingScanNumber = 0;
    // The remembered file was never created: retrying takes no new number.
    bool m_createFailed = false;
};
