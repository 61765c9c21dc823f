#include "simulators/positioner/pty_positioner.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

CPtyPositioner::~CPtyPositioner()
{
    Stop();
    if (m_master >= 0) ::close(m_master);
    if (!m_linkPath.empty()) ::unlink(m_linkPath.c_str());
}

bool CPtyPositioner::Open(const std::string& linkPath, std::string* error)
{
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) return fail("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return fail("grantpt/unlockpt");
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0) return fail("ptsname");
    m_slavePath = name;
    // Raw from the start, so that nothing is echoed or translated before the program sets the
    // line up itself.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return fail("open slave");
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::close(slave);
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        if (::symlink(name, linkPath.c_str()) != 0) return fail("symlink");
        m_linkPath = linkPath;
    }
    std::lock_guard lock(m_mutex);
    m_model.SetPosition(0.0, 0.0, Now());
    return true;
}

double CPtyPositioner::Now() const
{
    return SteadySeconds();
}

void CPtyPositioner::Event(const std::string& text)
{
    if (onEvent) onEvent(text);
}

void CPtyPositioner::Start()
{
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void CPtyPositioner::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void CPtyPositioner::HangUp()
{
    std::lock_guard lock(m_mutex);
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
}

void CPtyPositioner::Run()
{
    bool open = false;
    while (!m_stop) {
        int master;
        {
            std::lock_guard lock(m_mutex);
            master = m_master;
        }
        if (master < 0) break;
        pollfd pfd{master, POLLIN, 0};
        if (::poll(&pfd, 1, 20) < 0 && errno != EINTR) break;
        if (pfd.revents & POLLHUP) { // nobody holds the slave side
            if (open) Event("line closed");
            open = false;
            ::usleep(20000);
            continue;
        }
        if (!open) Event("line opened");
        open = true;
        if (!(pfd.revents & POLLIN)) continue;
        std::uint8_t buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) continue;
        CPositionerModel::Result result;
        {
            std::lock_guard lock(m_mutex);
            result = m_model.Feed(buf, static_cast<std::size_t>(n), Now());
        }
        for (const auto& e : result.events) Event(e);
        for (const auto& out : result.outputs) {
            if (out.delayMsBefore > 0) ::usleep(static_cast<useconds_t>(out.delayMsBefore) * 1000);
            Inject(out.bytes);
        }
        if (result.hangUp) {
            HangUp();
            Event("line dropped");
            break;
        }
    }
}

bool CPtyPositioner::Inject(const ByteVector& bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_master < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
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
