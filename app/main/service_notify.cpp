/*
 * Sends one datagram to a Unix socket, given by path or abstract name, through a descriptor opened
 * and closed within the call.
 */
#include "app/main/service_notify.h"

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

bool NotifyServiceManager(const char* notifySocket, const std::string& text)
{
    if (!notifySocket || (notifySocket[0] != '/' && notifySocket[0] != '@')) return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const size_t length = std::strlen(notifySocket);
    // An equal length is refused too, so a path keeps its terminating null.
    if (length >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, notifySocket, length);
    if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Counts the name's bytes without a terminator, since trailing nulls would belong to an
    // abstract name: "@abc" adds 4 to the offset.
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    // Never waits: a listener that does not read (its queue full) must not hold the station.
    const bool sent = ::sendto(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&address), size) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return sent;
}
