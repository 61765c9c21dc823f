/*
 * Makes the session-bus drivers behind the device interfaces, either blocking or through the event
 * loop. The blocking creators use Make, which constructs the driver from the time limit alone; the
 * others use MakeLater, which asks for the document first and constructs the driver from the
 * reply. In both, a CDispatchException becomes an empty pointer with its text as the error.
 */
#include "devices/dispatch/dispatch_factory.h"

#include "devices/dispatch/bus_dispatch_drivers.h"
#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/ftir_bus_dispatch.h"

namespace {
template <typename Driver, typename Interface>
std::unique_ptr<Interface> Make(int timeoutMs, std::string& error)
{
    try {
        // Cleared first, so that text left from an earlier attempt is not taken for a failure of
        // this one.
        error.clear();
        return std::make_unique<Driver>(timeoutMs);
    } catch (const CDispatchException& e) {
        error = e.what();
        return nullptr;
    }
}
} // namespace

std::unique_ptr<CWeatherStationDispatch> CBusDispatchFactory::CreateWeatherStationDispatch(std::string& error)
{
    return Make<CBusWeatherStationDispatch, CWeatherStationDispatch>(m_timeoutMs, error);
}

std::unique_ptr<CPositionerDispatch> CBusDispatchFactory::CreatePositionerDispatch(std::string& error)
{
    return Make<CBusPositionerDispatch, CPositionerDispatch>(m_timeoutMs, error);
}

std::unique_ptr<CLn2ControllerDispatch> CBusDispatchFactory::CreateLn2ControllerDispatch(std::string& error)
{
    return Make<CBusLn2ControllerDispatch, CLn2ControllerDispatch>(m_timeoutMs, error);
}

namespace {
// The document asked for through the event loop; the driver made on CreateDocument's reply.
template <typename Driver, typename Interface>
void MakeLater(int timeoutMs, std::function<void(std::unique_ptr<Interface>, const std::string&)> done)
{
    // The handler captures the time limit and done by value and not the factory, which may
    // therefore be gone when the reply arrives.
    CBusDocumentClient::AskForDocument(
        Driver::kServer, timeoutMs, [timeoutMs, done = std::move(done)](const QDBusMessage& created) {
            std::string error;
            std::unique_ptr<Interface> driver;
            try {
                driver = std::make_unique<Driver>(created, timeoutMs);
            } catch (const CDispatchException& e) {
                error = e.what();
            }
            // Called outside the try block, so an exception thrown by done is not mistaken for a
            // failed construction, and done runs once for a reply, with a driver or with an error.
            done(std::move(driver), error);
        });
}
} // namespace

void CBusDispatchFactory::CreateLn2ControllerDispatchLater(Ln2ControllerMade done)
{
    MakeLater<CBusLn2ControllerDispatch, CLn2ControllerDispatch>(m_timeoutMs, std::move(done));
}

void CBusDispatchFactory::CreateWeatherStationDispatchLater(WeatherStationMade done)
{
    MakeLater<CBusWeatherStationDispatch, CWeatherStationDispatch>(m_timeoutMs, std::move(done));
}

// This driver has neither the kServer name nor the constructor from a reply that MakeLater needs,
// so it is made by the blocking way.
std::unique_ptr<CDcsDispatch> CBusDispatchFactory::CreateDcsDispatch(std::string& error)
{
    return Make<CBusDcsDispatch, CDcsDispatch>(m_timeoutMs, error);
}

std::unique_ptr<CFtirDeviceDispatch> CBusDispatchFactory::CreateFtirDeviceDispatch(std::string& error)
{
    return Make<CBusFtirDeviceDispatch, CFtirDeviceDispatch>(m_timeoutMs, error);
}

void CBusDispatchFactory::CreateFtirDeviceDispatchLater(FtirMade done)
{
    MakeLater<CBusFtirDeviceDispatch, CFtirDeviceDispatch>(m_timeoutMs, std::move(done));
}
