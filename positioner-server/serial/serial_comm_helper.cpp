/*
 * Opens and configures a serial line, then runs one worker thread that sleeps in poll on the port
 * and on an eventfd. Received bytes go through DrainPort into m_buffer, the notify target is told,
 * and ReadAvailable hands them to the caller; Write goes straight to the port on the calling
 * thread. The buffer's recursive lock also guards the target and the terminator flags, while
 * m_state decides whether bytes are kept. Init comes first, then Start; UnInit ends the worker
 * before it closes the descriptors.
 */
#include "positioner-server/serial/serial_comm_helper.h"

#include "platform/status_reporting.h"
#include "positioner-server/serial/debug_dump.h"
#include "platform/serial_port_names.h"
#include "positioner-server/serial/tovadrex_folders.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool BaudConstant(std::uint32_t baud, speed_t& out)
{
    switch (baud) {
    case 1200: out = B1200; return true;
    case 2400: out = B2400; return true;
    case 4800: out = B4800; return true;
    case 9600: out = B9600; return true;
    case 19200: out = B19200; return true;
    case 38400: out = B38400; return true;
    case 57600: out = B57600; return true;
    case 115200: out = B115200; return true;
    default: return false;
    }
}

tcflag_t DataBitsFlag(std::uint8_t bits)
{
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

} // namespace

CSerialCommHelper::CSerialCommHelper()
{
    DebugDump().Open(TovadrexStateFolder(), "SerialIO", "RCSERIAL:");
}

CSerialCommHelper::~CSerialCommHelper()
{
    UnInit();
}

SerialResult CSerialCommHelper::Init(const std::string& portName, std::uint32_t baudRate, std::uint8_t parity,
                                     std::uint8_t stopBits, std::uint8_t dataBits)
{
    // An Init that failed after opening leaves the port open with no worker, so either sign calls
    // for the clean-up.
    if (m_port >= 0 || m_worker.joinable()) UnInit(); // a second Init starts over
    m_portName = portName;
    m_devicePath = !portName.empty() && portName[0] == '/' ? portName : ResolveSerialPortPath(portName);
    if (m_devicePath.empty()) {
        DebugDump().Write("CSerialCommHelper : Failed to open COM Port Reason: no device for %s", portName.c_str());
        return E_FAIL;
    }
    // O_NONBLOCK lets the open return without waiting for a carrier and lets DrainPort read until
    // EAGAIN; O_NOCTTY keeps the port from becoming the controlling terminal.
    m_port = ::open(m_devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_port < 0) {
        const int e = errno;
        DebugDump().Write("CSerialCommHelper : Failed to open COM Port Reason: %d %s (%s)", e,
                          GetSystemErrorText(e).c_str(), m_devicePath.c_str());
        return E_FAIL;
    }
    // Held exclusively: another program (or another document) may not share the line.
    if (::flock(m_port, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        DebugDump().Write("CSerialCommHelper : Failed to open COM Port Reason: %d %s (%s is in use)", e,
                          GetSystemErrorText(e).c_str(), m_devicePath.c_str());
        return E_FAIL;
    }
    // flock stops only programs that ask for the same lock; TIOCEXCL has the terminal refuse
    // further opens by unprivileged ones. A failure is traced and the set-up goes on.
    if (::ioctl(m_port, TIOCEXCL) != 0)
        DebugDump().Write("CSerialCommHelper : TIOCEXCL failed: %d", errno);
    DebugDump().Write("CSerialCommHelper : COM port opened successfully (%s)", m_devicePath.c_str());

    termios tio{};
    if (::tcgetattr(m_port, &tio) != 0) {
        DebugDump().Write("CSerialCommHelper : Failed to Get Comm State Reason: %d", errno);
        return E_FAIL;
    }
    speed_t speed;
    if (!BaudConstant(baudRate, speed)) {
        DebugDump().Write("CSerialCommHelper : Failed to Set Comm State Reason: baud rate %u", baudRate);
        return E_FAIL;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= DataBitsFlag(dataBits) | CLOCAL | CREAD;
    // PARODD only picks the kind of parity; without PARENB it has no effect.
    if (parity == 1) tio.c_cflag |= PARENB | PARODD;
    if (parity == 2) tio.c_cflag |= PARENB;
    if (stopBits != 1) tio.c_cflag |= CSTOPB; // POSIX has no one and a half
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1; // with O_NONBLOCK: EAGAIN when empty; 0 only at a hang-up
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(m_port, TCSANOW, &tio) != 0) {
        DebugDump().Write("CSerialCommHelper : Failed to Set Comm State Reason: %d", errno);
        return E_FAIL;
    }
    DebugDump().Write("CSerialCommHelper : Current Settings, (Baud Rate %u; Parity %d; Byte Size %d; Stop Bits %d",
                      baudRate, parity, dataBits, stopBits == 1 ? 0 : 2);
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(m_port, TIOCMBIS, &lines) != 0) // a pseudo-terminal has no modem lines
        DebugDump().Write("CSerialCommHelper : DTR/RTS not set: %d %s", errno, GetSystemErrorText(errno).c_str());
    ::tcflush(m_port, TCIOFLUSH);

    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        DebugDump().Write("CSerialCommHelper : eventfd failed: %d", errno);
        return E_FAIL;
    }
    // Set before the thread starts: a worker that fails at once clears it, and setting it
    // afterwards would hide that.
    m_workerRunning = true;
    m_worker = std::thread(&CSerialCommHelper::ThreadFn, this);
    m_initialised = true;
    m_state = kInitialised;
    return S_OK;
}

void CSerialCommHelper::SetNotifyWindow(ISerialNotify* target)
{
    std::lock_guard lock(m_buffer.Mutex()); // after this returns no notice to the old target is under way
    m_notify = target;
}

void CSerialCommHelper::SetTerminator(std::uint8_t terminator)
{
    std::lock_guard lock(m_buffer.Mutex());
    m_terminator = terminator;
    m_terminatorSet = true;
}

SerialResult CSerialCommHelper::Start()
{
    std::lock_guard lock(m_buffer.Mutex());
    m_buffer.Clear(); // nothing received before the start reaches the reader
    m_terminatorNotified = false;
    // Cleared and switched under the lock of the drain pass, so a pass falls wholly before the
    // start, its bytes discarded, or wholly after it.
    m_state = kStarted;
    return S_OK;
}

SerialResult CSerialCommHelper::Stop()
{
    std::lock_guard lock(m_buffer.Mutex());
    // The worker goes on reading the port; from here DrainPort throws the bytes away.
    m_state = kStopped;
    m_buffer.Clear();
    return S_OK;
}

// Must not be called from a notice or with the buffer's lock held: it waits for the worker, which
// may need that lock to finish. A worker that ended by itself after a failure is still joinable
// and is joined here too.
SerialResult CSerialCommHelper::UnInit()
{
    m_initialised = false;
    if (m_worker.joinable()) {
        const std::uint64_t one = 1;
        // Makes the eventfd readable, which ends the worker's endless poll.
        if (::write(m_wakeFd, &one, sizeof one) != sizeof one)
            DebugDump().Write("CSerialCommHelper : wake-up failed: %d", errno);
        m_worker.join();
    }
    // Closed only after the join, as the worker polls both descriptors and their numbers may be
    // given out again.
    if (m_wakeFd >= 0) ::close(m_wakeFd);
    m_wakeFd = -1;
    if (m_port >= 0 && ::close(m_port) != 0)
        DebugDump().Write("CSerialCommHelper : Failed to Close Handle %d :Last Error: %d", m_port, errno);
    m_port = -1;
    m_state = kUninitialised;
    return S_OK;
}

SerialResult CSerialCommHelper::Write(const void* bytes, std::size_t count)
{
    if (CanProcess() != S_OK || m_port < 0) return E_FAIL;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // One limit for the whole request, not for each piece: with 250 ms and 240 used up, the next
    // poll waits at most 10.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeTimeoutMs);
    std::size_t done = 0;
    int error = 0;
    while (done < count) {
        const ssize_t n = ::write(m_port, p + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            error = errno;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = ETIMEDOUT;
            break;
        }
        // The result of poll is not needed, since the loop tries the write again and looks at the
        // clock itself.
        pollfd pfd{m_port, POLLOUT, 0};
        ::poll(&pfd, 1, static_cast<int>(left.count()));
    }
    if (done < count) {
        DebugDump().Write("RCSerial:Write failed after %zu of %zu bytes: {%s} %s", done, count,
                          HexBytes(p, count).c_str(), GetSystemErrorText(error).c_str());
        return E_FAIL;
    }
    DebugDump().Write("RCSerial:Writing:{%s} len:{%zu}", HexBytes(p, count).c_str(), count);
    return S_OK;
}

SerialResult CSerialCommHelper::ReadAvailable(std::string& out)
{
    if (CanProcess() != S_OK) return E_FAIL;
    std::string taken;
    {
        std::lock_guard lock(m_buffer.Mutex());
        m_buffer.Read_Upto(taken);
        // Reset under the same lock as the taking: a terminator stored between the two would
        // otherwise find the flag set and go unannounced until more bytes came.
        m_terminatorNotified = false; // the next terminator is announced again
    }
    DebugDump().Write("CSerialBuffer : Read_Available returned (data:%s)", HexBytes(taken.data(), taken.size()).c_str());
    out += taken;
    return S_OK;
}

bool CSerialCommHelper::DrainPort(int& errorOut, bool& hungUp, std::size_t& count)
{
    char chunk[512];
    count = 0;
    bool ok = true;
    std::string received;
    {
        // Held through reading, the state test and the notices, so Start, Stop and SetNotifyWindow
        // cannot cut into a pass.
        std::lock_guard lock(m_buffer.Mutex());
        for (;;) {
            const ssize_t n = ::read(m_port, chunk, sizeof chunk);
            if (n > 0) {
                if (const std::size_t dropped = m_buffer.AddData(chunk, static_cast<std::size_t>(n)))
                    DebugDump().Write("CSerialBuffer : %zu unread bytes dropped", dropped);
                received.append(chunk, static_cast<std::size_t>(n));
                count += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            // Anything else ends the reading: an error keeps its errno, while 0 bytes means end of
            // file and is reported as a hang-up.
            ok = false;
            errorOut = n < 0 ? errno : 0;
            hungUp = n == 0;
            break;
        }
        // Reached after a failed read as well, so in the started state bytes that came before the
        // failure are still kept and announced.
        if (m_state != kStarted) {
            m_buffer.Clear(); // received while not started: never reaches the reader
        } else if (count > 0 && m_notify) {
            m_notify->OnSerialData();
            // One notice covers all replies held: after a pass that stores two terminators the
            // target hears once, and again only after ReadAvailable or Start has cleared the flag.
            if (m_terminatorSet && !m_terminatorNotified && m_buffer.Contains(static_cast<char>(m_terminator))) {
                m_terminatorNotified = true;
                m_notify->OnSerialTerminator();
            }
        }
    }
    // Traced from the local copy after the lock is released, as the reader may have emptied the
    // buffer by then.
    if (count > 0)
        DebugDump().Write("CSerialCommHelper(worker thread):  received len:{%zu} data:{%s}", count,
                          HexBytes(received.data(), received.size()).c_str());
    return ok;
}

void CSerialCommHelper::ThreadFn()
{
    std::string failure;
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_port, POLLIN, 0}};
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            failure = "Waiting on " + m_portName + " failed: " + GetSystemErrorText(errno);
            break;
        }
        // Looked at before the port, so a request to end wins over waiting data; failure stays
        // empty and no notice is sent.
        if (fds[0].revents) break; // asked to end
        if (!fds[1].revents) continue;
        int error = 0;
        bool hungUp = false;
        std::size_t count = 0;
        if (DrainPort(error, hungUp, count)) {
            // A hang-up with nothing left to read would wake the poll again at once, for ever.
            if (count > 0 || !(fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) continue;
            hungUp = true;
        }
        if (hungUp) {
            // End of file says nothing of why; the line's own state does (a dead line answers
            // with an error, such as EIO for an unplugged adapter or a closed pseudo-terminal).
            termios state{};
            error = ::tcgetattr(m_port, &state) != 0 ? errno : 0;
        }
        // Error 0 is left when the terminal still answers, so there is no system text to give.
        const std::string reason = error != 0 ? GetSystemErrorText(error) : std::string("the line was hung up");
        failure = "Reading from " + m_portName + " failed: " + reason;
        break;
    }
    if (failure.empty()) {
        m_workerRunning = false;
        return;
    }
    DebugDump().Write("CSerialCommHelper(worker thread): %s; worker ends", failure.c_str());
    // Keeps SetNotifyWindow from changing the target between the test and the call.
    std::lock_guard lock(m_buffer.Mutex());
    // Cleared before the notice, so that whoever receives it finds the worker ended.
    m_workerRunning = false;
    if (m_notify) m_notify->OnSerialFailure(failure);
}
