/*
 * Runs a simulated positioner behind a pseudo-terminal. OpenPty makes the line and its link, and
 * Run polls the master, feeds incoming bytes to the model, then reports the model's events and
 * writes its answers back with their delays. One mutex covers the model and the descriptor, and
 * since it is not recursive, Run calls Inject, HangUp and Event only with the lock released. Open
 * comes before Start; HangUp and Reopen may follow while the thread runs, which then idles until a
 * new master appears.
 */
#include "simulators/positioner/pty_positioner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Steady time never steps back when the wall clock is set; its origin is arbitrary, so only
// differences between two values mean anything.
double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

CPtyPositioner::~CPtyPositioner()
{
    // The thread has to end first, as Run would otherwise go on polling a descriptor closed below.
    Stop();
    if (m_master >= 0) ::close(m_master);
    if (!m_linkPath.empty()) ::unlink(m_linkPath.c_str());
}

bool CPtyPositioner::Open(const std::string& linkPath, std::string* error)
{
    m_linkPath = linkPath;
    if (!OpenPty(error)) return false;
    // Locked only now, because OpenPty takes the same mutex itself.
    std::lock_guard lock(m_mutex);
    m_model.SetPosition(0.0, 0.0, Now());
    return true;
}

bool CPtyPositioner::Reopen(std::string* error)
{
    // OpenPty overwrites m_master without closing it, so the old master has to be closed before.
    HangUp();
    return OpenPty(error);
}

bool CPtyPositioner::OpenPty(std::string* error)
{
    int master = -1;
    auto fail = [&](const char* what) {
        // The message is built before close, which could change errno.
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        if (master >= 0) ::close(master);
        return false;
    };
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return fail("posix_openpt");
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) return fail("grantpt/unlockpt");
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) return fail("ptsname");
    // Raw from the start, so that nothing is echoed or translated before the program sets the
    // line up itself.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return fail("open slave");
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::close(slave);
    // Relinking comes after the slave is raw, so whoever follows the link finds a prepared line.
    if (!m_linkPath.empty()) {
        // A new link beside the old one, renamed over it: the path never goes missing.
        const std::string temporary = m_linkPath + ".new";
        ::unlink(temporary.c_str());
        if (::symlink(name, temporary.c_str()) != 0) return fail("symlink");
        if (::rename(temporary.c_str(), m_linkPath.c_str()) != 0) return fail("rename link");
    }
    // Published last: Run, which sees -1 after a HangUp, picks up the new master only when the
    // line and its link are complete.
    std::lock_guard lock(m_mutex);
    m_master = master;
    m_slavePath = name;
    return true;
}

std::string CPtyPositioner::SlavePath() const
{
    std::lock_guard lock(m_mutex);
    return m_slavePath;
}

int CPtyPositioner::MasterFd() const
{
    std::lock_guard lock(m_mutex);
    return m_master;
}

bool CPtyPositioner::IsLineOpen() const
{
    return MasterFd() >= 0;
}

double CPtyPositioner::Now() const
{
    return SteadySeconds();
}

void CPtyPositioner::Event(const std::string& text)
{
    // No caller holds the mutex here, so a handler may itself call Position or Inject without a
    // deadlock.
    if (onEvent) onEvent(text);
}

void CPtyPositioner::Start()
{
    // Cleared so that a start after Stop works. Stop must come between two starts: assigning to a
    // thread that is still joinable terminates the program.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void CPtyPositioner::Stop()
{
    m_stop = true;
    // Joinable is false if Start was never called or Stop already ran, so repeated calls do no
    // harm. A handler on the runner's thread must not call this, as a thread cannot join itself.
    if (m_thread.joinable()) m_thread.join();
}

void CPtyPositioner::HangUp()
{
    // The link first points at nothing: once the master is closed the kernel may give its
    // pseudo-terminal number to another program (another test's simulator, say), and a reopen
    // through the old link would then talk to that one.
    if (!m_linkPath.empty()) {
        const std::string temporary = m_linkPath + ".new";
        ::unlink(temporary.c_str());
        // The target is a name beside the link that is not expected to exist, so opening the link
        // fails instead of reaching another terminal.
        if (::symlink((m_linkPath + ".unplugged").c_str(), temporary.c_str()) == 0)
            ::rename(temporary.c_str(), m_linkPath.c_str());
    }
    std::lock_guard lock(m_mutex);
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
}

void CPtyPositioner::Run()
{
    using Clock = std::chrono::steady_clock;
    bool open = false;
    auto nextNoise = Clock::now();
    while (!m_stop) {
        int master;
        {
            // The lock covers just the copy; holding it through poll would block every other
            // method for up to 20 ms.
            std::lock_guard lock(m_mutex);
            master = m_master;
        }
        if (master < 0) { // closed until Reopen
            open = false;
            ::usleep(20000);
            continue;
        }
        const int noiseMs = m_noiseIntervalMs;
        // The longest wait also bounds how late a Stop or a HangUp from another thread is noticed.
        int waitMs = 20;
        if (noiseMs > 0 && open) {
            const auto now = Clock::now();
            if (now >= nextNoise) {
                // Only a byte that was really written is counted.
                if (Inject({positioner::kEtx})) ++m_noiseBytes;
                nextNoise = now + std::chrono::milliseconds(noiseMs);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextNoise - Clock::now());
            // The wait shrinks to the time left before the next noise byte: 5 ms left gives 5, 50
            // ms left stays at 20, and an overdue byte gives 0.
            waitMs = std::clamp(static_cast<int>(left.count()), 0, waitMs);
        }
        pollfd pfd{master, POLLIN, 0};
        if (::poll(&pfd, 1, waitMs) < 0 && errno != EINTR) break;
        // With the slave closed poll returns at once with POLLHUP, so the sleep below keeps the
        // loop from spinning.
        if (pfd.revents & POLLHUP) { // nobody holds the slave side
            if (open) Event("line closed");
            open = false;
            ::usleep(20000);
            continue;
        }
        // A poll without POLLHUP means that somebody holds the slave, so an opening is noticed
        // even before any byte arrives.
        if (!open) {
            Event("line opened");
            nextNoise = Clock::now() + std::chrono::milliseconds(noiseMs);
        }
        open = true;
        if (!(pfd.revents & POLLIN)) continue;
        CPositionerModel::Result result;
        {
            // Read under the lock: a HangUp meanwhile must not leave us reading a closed (or
            // reused) descriptor.
            std::lock_guard lock(m_mutex);
            if (m_master != master) continue;
            std::uint8_t buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) continue;
            result = m_model.Feed(buf, static_cast<std::size_t>(n), Now());
        }
        for (const auto& e : result.events) Event(e);
        for (const auto& out : result.outputs) {
            // Slept without the lock, so settings and queries from other threads go on; reading
            // the line waits until all outputs are sent.
            if (out.delayMsBefore > 0) ::usleep(static_cast<useconds_t>(out.delayMsBefore) * 1000);
            Inject(out.bytes);
        }
        // Done after the outputs, so a last answer still goes out before the line drops.
        if (result.hangUp) {
            HangUp();
            Event("line dropped");
        }
    }
}

bool CPtyPositioner::Inject(const ByteVector& bytes)
{
    // Held for the whole loop, so bytes from two callers never mix and the master cannot be closed
    // between partial writes.
    std::lock_guard lock(m_mutex);
    if (m_master < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Part of the bytes may already be on the line when this returns false.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void CPtyPositioner::SetFault(SimFault fault)
{
    std::lock_guard lock(m_mutex);
    m_model.SetFault(fault);
}

void CPtyPositioner::SetSpeed(double degreesPerSecond)
{
    std::lock_guard lock(m_mutex);
    m_model.SetSpeed(degreesPerSecond);
}

void CPtyPositioner::SetPosition(double azimuth, double elevation)
{
    std::lock_guard lock(m_mutex);
    m_model.SetPosition(azimuth, elevation, Now());
}

void CPtyPositioner::Position(double& azimuth, double& elevation, bool& moving)
{
    std::lock_guard lock(m_mutex);
    // The time is read under the lock, as for Feed and SetPosition, so the model never receives a
    // time earlier than the last one.
    m_model.PositionAt(Now(), azimuth, elevation, moving);
}

int CPtyPositioner::Moves()
{
    std::lock_guard lock(m_mutex);
    return m_model.Moves();
}

int CPtyPositioner::Queries()
{
    std::lock_guard lock(m_mutex);
    return m_model.Queries();
}
