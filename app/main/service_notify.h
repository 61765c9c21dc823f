#pragma once
// The service manager's notification socket ($NOTIFY_SOCKET, a datagram socket; "@" starts an
// abstract name): a service of Type=notify says it is ready there.

#include <string>

// Sends the text ("READY=1\nSTATUS=...") to the socket the variable names, without waiting. False
// when there is none or the send fails, the listener's queue full among others (nothing else
// happens then).
bool NotifyServiceManager(const char* notifySocket, const std::string& text);
