/*
 * Holds received bytes in one string behind a recursive mutex, so a thread that already holds
 * Mutex() can still call these methods.
 */
#include "positioner-server/serial/serial_buffer.h"

std::size_t CSerialBuffer::AddData(const char* bytes, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    m_data.append(bytes, count);
    if (m_data.size() <= m_maxBytes) return 0;
    // With a bound of 65536, 65000 bytes held and 1000 added, the oldest 464 go.
    const std::size_t dropped = m_data.size() - m_maxBytes;
    m_data.erase(0, dropped);
    return dropped;
}

bool CSerialBuffer::Contains(char byte)
{
    std::lock_guard lock(m_mutex);
    return m_data.find(byte) != std::string::npos;
}

void CSerialBuffer::Clear()
{
    std::lock_guard lock(m_mutex);
    m_data.clear();
}

bool CSerialBuffer::Read_Upto(std::string& out)
{
    std::lock_guard lock(m_mutex);
    out += m_data;
    m_data.clear();
    return !out.empty();
}

std::size_t CSerialBuffer::Size()
{
    std::lock_guard lock(m_mutex);
    return m_data.size();
}
