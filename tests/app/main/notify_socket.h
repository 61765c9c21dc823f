#pragma once
// A datagram socket bound where the service manager's notification socket would be: what the
// program says there (READY=1, STATUS=...) as a service manager would hear it.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

class CNotifySocket {
public:
    explicit CNotifySocket(const std::string& path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~CNotifySocket()
    {
        if (m_fd >= 0) ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    bool IsBound() const { return m_bound; }
    // What was sent so far.
    std::string Received()
    {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0;) m_received.append(buffer, static_cast<size_t>(n));
        return m_received;
    }

private:
    std::string m_path, m_received;
    int m_fd = -1;
    bool m_bound = false;
};

