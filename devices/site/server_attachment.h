#pragma once
// A device's hold on the driver of its server: attaching it (a failure shown in a box and logged
// with the bus error), dropping it when the server has failed, and attaching and connecting
// again at the next use after such a failure (a failure to do so logged, not shown: a run is not
// held up by a box).

#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <functional>
#include <memory>
#include <string>

template <typename Driver>
class CServerAttachment {
public:
    using Maker = std::unique_ptr<Driver> (IDispatchFactory::*)(std::string&);

    // attachFailed: the box's text ("Attaching to the ... server failed."); failedPrefix begins
    // the log line of a server failure ("Positioner server failed: ").
    CServerAttachment(Maker maker, const char* attachFailed, const char* failedPrefix)
        : m_maker(maker), m_attachFailed(attachFailed), m_failedPrefix(failedPrefix)
    {
    }

    Driver* Get() const { return m_driver.get(); }
    Driver* operator->() const { return m_driver.get(); }
    bool IsAttached() const { return m_driver != nullptr; }

    // TRUE when attached already; else makes the driver (the server starts). A driver made
    // after a failure is still connected again at the next Reattach.
    bool Attach()
    {
        if (m_driver) return true;
        if (Make()) return true;
        ShowMessage(m_attachFailed, MessageIcon::Exclamation);
        return false;
    }

    // The server refused a call or left the bus: logged with the bus error, the driver dropped.
    void Drop(const CDispatchException& error)
    {
        WriteStatusLog(m_failedPrefix + error.what());
        m_driver.reset();
        m_bLost = true;
    }

    // True with a driver that has not failed. After a failure the driver is made again and
    // connected (connect); true once both have worked.
    bool Reattach(const std::function<bool()>& connect)
    {
        if (!m_bLost) return m_driver != nullptr;
        if (!m_driver && !Make()) return false;
        if (!connect()) return false;
        m_bLost = false;
        return true;
    }

private:
    bool Make()
    {
        std::string error;
        m_driver = (DispatchFactory().*m_maker)(error);
        if (!m_driver) WriteStatusLog(m_attachFailed + " " + error);
        return m_driver != nullptr;
    }

    Maker m_maker;
    std::string m_attachFailed;
    std::string m_failedPrefix;
    std::unique_ptr<Driver> m_driver;
    bool m_bLost = false;
};
