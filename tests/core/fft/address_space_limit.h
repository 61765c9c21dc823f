#pragma once
// Holds the process's address space a little above what it maps now, so that a large
// allocation fails as it does on a machine out of memory; the old limit comes back at the end.
// A process that maps far more than it uses (a sanitizer's shadow memory) cannot be held so:
// Active() is false there and the test skips, as it does when Refuses() finds memory freed
// earlier still mapped.

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <new>

class CAddressSpaceLimit {
public:
    explicit CAddressSpaceLimit(std::size_t headroomBytes)
    {
        if (getrlimit(RLIMIT_AS, &m_old) != 0) return;
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const std::size_t mapped = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        if (mapped == 0 || mapped > (std::size_t(8) << 30)) return;
        rlimit held = m_old;
        held.rlim_cur = mapped + headroomBytes;
        m_active = setrlimit(RLIMIT_AS, &held) == 0;
    }
    ~CAddressSpaceLimit()
    {
        if (m_active) setrlimit(RLIMIT_AS, &m_old);
    }
    CAddressSpaceLimit(const CAddressSpaceLimit&) = delete;
    CAddressSpaceLimit& operator=(const CAddressSpaceLimit&) = delete;

    bool Active() const { return m_active; }
    // True when a block of that size cannot be had now. Memory an earlier test freed can stay
    // mapped in the process and serve the block under the limit all the same.
    static bool Refuses(std::size_t bytes)
    {
        std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]);
        return block == nullptr;
    }

private:
    rlimit m_old{};
    bool m_active = false;
};
