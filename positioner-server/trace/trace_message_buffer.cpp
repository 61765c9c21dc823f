/*
 * Keeps recent messages in a vector that grows to kCapacity and is then overwritten in place,
 * m_first and m_last marking the oldest and newest slots.
 */
#include "positioner-server/trace/trace_message_buffer.h"

CTraceMessageBuffer::CTraceMessageBuffer(std::string logFolder, tovadrex::CStatusMessageLog::Clock clock,
                                         tovadrex::CStatusMessageLog::FailureReporting reportLogFailures)
    : m_log(std::move(logFolder), std::move(clock), std::move(reportLogFailures))
{
    m_messages.reserve(kCapacity);
    // A failed open is not fatal: Write tries again.
    m_log.Open();
}

void CTraceMessageBuffer::AddMessage(const std::string& message, bool log)
{
    if (GetCount() < kCapacity) {
        m_messages.push_back(message);
        m_last = GetCount() - 1;
    } else {
        // When full with first 0 and last 99, the next message replaces slot 0, giving last 0 and
        // first 1.
        m_last = (m_last + 1) % kCapacity;
        m_first = (m_first + 1) % kCapacity;
        m_messages[static_cast<std::size_t>(m_last)] = message;
    }
    if (log) m_log.Write(message);
}

void CTraceMessageBuffer::Clear()
{
    m_messages.clear();
    m_first = 0;
    m_last = 0;
}

std::vector<std::string> CTraceMessageBuffer::Messages() const
{
    std::vector<std::string> out;
    out.reserve(m_messages.size());
    // Until the ring wraps, m_first is 0 and this is array order.
    for (int i = 0, index = m_first; i < GetCount(); ++i, index = (index + 1) % kCapacity)
        out.push_back(m_messages[static_cast<std::size_t>(index)]);
    return out;
}
