#pragma once
// Where the devices get their server drivers: the program gives its station the session bus's
// factory (app/main), tests give a factory of in-process fakes; each device is given the
// factory it makes its driver with. A driver that cannot be made comes back empty, with the
// reason (the bus error) in error.

#include "devices/dispatch/dcs_dispatch.h"
#include "devices/dispatch/ftir_device_dispatch.h"
#include "devices/dispatch/ln2_controller_dispatch.h"
#include "devices/dispatch/positioner_dispatch.h"
#include "devices/dispatch/weather_station_dispatch.h"

#include <functional>
#include <memory>
#include <string>

class IDispatchFactory {
public:
    virtual ~IDispatchFactory() = default;
    virtual std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string& error) = 0;
    using WeatherStationMade = std::function<void(std::unique_ptr<CWeatherStationDispatch>, const std::string&)>;
    virtual void CreateWeatherStationDispatchLater(WeatherStationMade done)
    {
        std::string error;
        std::unique_ptr<CWeatherStationDispatch> driver = CreateWeatherStationDispatch(error);
        done(std::move(driver), error);
    }
    virtual std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string& error) = 0;
    virtual std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string& error) = 0;
    // The driver made without waiting for its server, handed to done with the error (empty when
    // made); here made at once.
    using Ln2ControllerMade = std::function<void(std::unique_ptr<CLn2ControllerDispatch>, const std::string&)>;
    virtual void CreateLn2ControllerDispatchLater(Ln2ControllerMade done)
    {
        std::string error;
        std::unique_ptr<CLn2ControllerDispatch> driver = CreateLn2ControllerDispatch(error);
        done(std::move(driver), error);
    }
    virtual std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string& error) = 0;
    // The FTIR server; a factory that has none says so.
    virtual std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string& error)
    {
        error = "The FTIR server is not available";
        return nullptr;
    }
    // The FTIR server's driver made without waiting for its server, as the others; here at once.
    using FtirMade = std::function<void(std::unique_ptr<CFtirDeviceDispatch>, const std::string&)>;
    virtual void CreateFtirDeviceDispatchLater(FtirMade done)
    {
        std::string error;
        std::unique_ptr<CFtirDeviceDispatch> driver = CreateFtirDeviceDispatch(error);
        done(std::move(driver), error);
    }
};

// Drivers on the session bus, each call limited to timeoutMs.
class CBusDispatchFactory : public IDispatchFactory {
public:
    explicit CBusDispatchFactory(int timeoutMs = 5000) : m_timeoutMs(timeoutMs) {}
    std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string& error) override;
    void CreateWeatherStationDispatchLater(WeatherStationMade done) override;
    std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string& error) override;
    std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string& error) override;
    // The document asked for through the event loop.
    void CreateLn2ControllerDispatchLater(Ln2ControllerMade done) override;
    std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string& error) override;
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string& error) override;
    // The document asked for through the event loop (the server started by the bus meanwhile).
    void CreateFtirDeviceDispatchLater(FtirMade done) override;

private:
    int m_timeoutMs;
};
