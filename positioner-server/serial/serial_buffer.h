#pragma once
// Bytes received from the port, shared by the worker (which appends) and the view's thread
// (which takes them all). Bounded: when nobody takes them, the oldest bytes give way.

#include <cstddef>
#include <mutex>
#include <string>

class CSerialBuffer {
public:
    static constexpr std::size_t kDefaultMaxBytes = 64 * 1024;

    explicit CSerialBuffer(std::size_t maxBytes = kDefaultMaxBytes) : m_maxBytes(maxBytes) {}
    virtual ~CSerialBuffer() = default;

    // The lock; the worker holds it for a whole drain pass.
    std::recursive_mutex& Mutex() { return m_mutex; }

    // Appends; returns how many old bytes were dropped to stay within the bound.
    std::size_t AddData(const char* bytes, std::size_t count);
    bool Contains(char byte);
    void Clear();
    // Appends everything held to out and empties the buffer; true when out is not empty.
    bool Read_Upto(std::string& out);
    std::size_t Size();

private:
    std::recursive_mutex m_mutex;
    std::string m_data;
    std::size_t m_maxBytes;
};
