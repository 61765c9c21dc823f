#pragma once
// The daily status log of the positioner server: "p%m%d%y.log" in the Tovadrex state folder,
// named for the day it was opened, one line per message stamped "%m/%d/%y %H:%M:%S, " and
// ended by CR LF. Every document of every run of the day appends to the same file: each line
// goes out in one append-mode write, so lines from different writers never mix.

#include "platform/file_writer.h"

#include <ctime>
#include <functional>
#include <string>

// The positioner server has a main frame and a status log of its own, as the station does: the
// namespace keeps the two programs' classes of the same name apart.
namespace tovadrex {

class CStatusMessageLog {
public:
    using Clock = std::function<std::time_t()>;
    // Whether a failure to open may be shown now; none: always (a hidden program started by the
    // bus says no).
    using FailureReporting = std::function<bool()>;

    // folder empty: the Tovadrex state folder.
    explicit CStatusMessageLog(std::string folder = {}, Clock clock = {}, FailureReporting reportFailures = {});
    virtual ~CStatusMessageLog();
    CStatusMessageLog(const CStatusMessageLog&) = delete;
    CStatusMessageLog& operator=(const CStatusMessageLog&) = delete;

    // Opens (creating) the file named for the current date; on failure says so unless reporting
    // is switched off (a hidden program started by the bus), and returns false.
    bool Open();
    // Writes one line; reopens the recorded file, or opens today's, when it is closed.
    void Write(const std::string& message);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_path; }
    std::time_t GetOpeningTime() const { return m_openingTime; }

private:
    std::time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }

    std::string m_folder;
    Clock m_clock;
    FailureReporting m_reportFailures;
    std::string m_path;
    int m_fd = -1;
    // Who the log opened is: it is opened again only as itself.
    SFileIdentity m_identity;
    std::time_t m_openingTime = 0;
};

} // namespace tovadrex
