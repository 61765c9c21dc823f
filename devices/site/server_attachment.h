#pragma once
// A device's hold on the driver of its server: attaching it (a failure left as a box in the
// report, for the caller facing the user to show, and logged with the bus error), dropping it when the server has failed, and attaching and connecting
// again at the next use after such a failure (a failure to do so logged, not shown: a run is not
// held up by a box). An outage is logged once however many uses try again meanwhile, and its
// end once.

#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <functional>
#include <memory>
#include <string>

template <typename Driver>
class CServerAttachment {
public:
    using Maker = std::unique_ptr<Driver> (IDispatchFactory::*)(std::string&);
    using MadeLater = std::function<void(std::unique_ptr<Driver>, const std::string&)>;
    using MakerLater = void (IDispatchFactory::*)(MadeLater);

    // factory: where the driver is made (none: the server is not there). attachFailed: the
    // box's text ("Attaching to the ... server failed."); serverName begins the log lines of a
    // server failure ("Positioner server failed: ...") and of its return ("Positioner server
    // is back.").
    CServerAttachment(IDispatchFactory* factory, Maker maker, const char* attachFailed, const char* serverName)
        : m_factory(factory), m_maker(maker), m_attachFailed(attachFailed), m_serverName(serverName)
    {
    }
    ~CServerAttachment() { *m_alive = false; }
    CServerAttachment(const CServerAttachment&) = delete;
    CServerAttachment& operator=(const CServerAttachment&) = delete;

    Driver* Get() const { return m_driver.get(); }
    Driver* operator->() const { return m_driver.get(); }
    bool IsAttached() const { return m_driver != nullptr; }
    // The server failed and has not been attached and connected again since.
    bool IsLost() const { return m_bLost; }

    // TRUE when attached already; else makes the driver (the server starts). A driver made
    // after a failure is still connected again at the next Reattach.
    bool Attach()
    {
        if (m_driver) return true;
        if (Make()) return true;
        m_report.Box(m_attachFailed);
        return false;
    }

    // Attach without waiting for the server: done gets what Attach returns, the box of a failure
    // in the report (at once when attached already or without a factory). Nothing comes after
    // the attachment's end; a driver made while another was attached meanwhile is let go.
    void AttachLater(MakerLater makeLater, std::function<void(bool)> done)
    {
        if (m_driver || !m_factory) return done(Attach());
        (m_factory->*makeLater)([this, alive = m_alive, done](std::unique_ptr<Driver> driver, const std::string& error) {
            if (!*alive) return;
            if (m_driver) return done(true);
            if (Made(std::move(driver), error)) return done(true);
            m_report.Box(m_attachFailed);
            done(false);
        });
    }

    // The box of a failed Attach, until the caller shows it (ShowAndClearUserReport).
    CUserReport& Report() { return m_report; }

    // The server refused a call or left the bus: logged with the bus error, the driver dropped.
    void Drop(const CDispatchException& error)
    {
        WriteStatusLog(m_serverName + " failed: " + error.what());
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
        Back();
        return true;
    }

    // Reattach without waiting: the driver made by makeLater, then connected by connectLater,
    // which tells its done whether that worked; done gets what Reattach returns. Whatever comes
    // after the attachment's end is dropped (a driver made then goes with it); a driver made
    // while one was attached meanwhile is let go.
    void ReattachLater(MakerLater makeLater, std::function<void(std::function<void(bool)>)> connectLater,
                       std::function<void(bool)> done)
    {
        if (!m_bLost) return done(m_driver != nullptr);
        auto connect = [this, alive = m_alive, connectLater, done] {
            connectLater([this, alive, done](bool connected) {
                if (!*alive) return;
                if (connected && m_driver && m_bLost) Back();
                done(connected && m_driver);
            });
        };
        if (m_driver) return connect();
        if (!m_factory) return done(Make());
        (m_factory->*makeLater)([this, alive = m_alive, connect, done](std::unique_ptr<Driver> driver, const std::string& error) {
            if (!*alive) return;
            if (!m_driver && !Made(std::move(driver), error)) return done(false);
            connect();
        });
    }

private:
    // After a failure, attached and connected again.
    void Back()
    {
        m_bLost = false;
        m_bMakeFailureLogged = false;
        WriteStatusLog(m_serverName + " is back.");
    }

    bool Make()
    {
        std::string error;
        std::unique_ptr<Driver> driver;
        if (m_factory)
            driver = (m_factory->*m_maker)(error);
        else
            error = "no server is available";
        return Made(std::move(driver), error);
    }

    // The driver made, or the failure to make it logged.
    bool Made(std::unique_ptr<Driver> driver, const std::string& error)
    {
        m_driver = std::move(driver);
        if (m_driver) return true;
        // While the server stays away, every use tries again: the first failure says it.
        if (!m_bLost || !m_bMakeFailureLogged) WriteStatusLog(m_attachFailed + " " + error);
        m_bMakeFailureLogged = m_bLost;
        return false;
    }

    IDispatchFactory* m_factory;
    Maker m_maker;
    std::string m_attachFailed;
    std::string m_serverName;
    std::unique_ptr<Driver> m_driver;
    bool m_bLost = false;
    bool m_bMakeFailureLogged = false;
    CUserReport m_report;
    // Answers still on their way find the attachment gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
