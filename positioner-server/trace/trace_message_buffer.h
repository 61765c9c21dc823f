#pragma once
// The last 100 trace messages of a positioner document, as a ring, and its status log: a
// message added with logging also goes to the daily log.

#include "positioner-server/trace/status_message_log.h"

#include <string>
#include <vector>

class CTraceMessageBuffer {
public:
    static constexpr int kCapacity = 100;

    // Opens the status log (folder empty: the Tovadrex state folder).
    explicit CTraceMessageBuffer(std::string logFolder = {}, tovadrex::CStatusMessageLog::Clock clock = {},
                                 tovadrex::CStatusMessageLog::FailureReporting reportLogFailures = {});

    void AddMessage(const std::string& message, bool log);
    void Clear();
    // The message at an array index (0 to count - 1).
    const std::string& GetMessage(int index) const { return m_messages.at(static_cast<std::size_t>(index)); }
    int GetCount() const { return static_cast<int>(m_messages.size()); }
    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }
    // The held messages from the oldest to the newest.
    std::vector<std::string> Messages() const;

    tovadrex::CStatusMessageLog& StatusLog() { return m_log; }

private:
    std::vector<std::string> m_messages;
    int m_first = 0;
    int m_last = 0;
    tovadrex::CStatusMessageLog m_log;
};
