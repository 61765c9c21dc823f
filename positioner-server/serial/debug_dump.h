#pragma once
// The serial trace file: one line per event of the serial layer, from both threads. It lives in
// the Tovadrex state folder, named from a stem and the time of opening ("SerialIO<time>.dmp"),
// and rolls over at a set size: the full file becomes "<name>.old" (replacing the one before)
// and a new file starts, so it never grows past about twice the limit.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class CDebugDump {
public:
    static constexpr std::uint64_t kDefaultRolloverBytes = 10ull * 1024 * 1024;

    CDebugDump() = default;
    virtual ~CDebugDump();
    CDebugDump(const CDebugDump&) = delete;
    CDebugDump& operator=(const CDebugDump&) = delete;

    // Opens the file unless it is open already (creating the folder); false when it cannot be.
    bool Open(const std::string& folder, const std::string& stem, const std::string& prefix);
    bool IsOpen() const;
    std::string GetPath() const;
    void SetRolloverBytes(std::uint64_t bytes);

    // One line: "[thread] prefix     time     text". Dropped while the file is closed.
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteText(const std::string& text);
    void Close();

private:
    bool OpenFileLocked();
    void RollOverLocked();

    mutable std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_prefix;
    std::uint64_t m_size = 0;
    std::uint64_t m_rolloverBytes = kDefaultRolloverBytes;
};

// The program's one trace file.
CDebugDump& DebugDump();

// Bytes as two-digit hex separated by blanks ("02 00 31").
std::string HexBytes(const void* bytes, std::size_t count);
