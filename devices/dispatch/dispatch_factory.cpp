#include "devices/dispatch/dispatch_factory.h"

#include "devices/dispatch/bus_dispatch_drivers.h"
#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/ftir_bus_dispatch.h"

namespace {
template <typename Driver, typename Interface>
std::unique_ptr<Interface> Make(int timeoutMs, std::string& error)
{
    try {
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

void CBusDispatchFactory::CreateLn2ControllerDispatchLater(Ln2ControllerMade done)
{
    const int timeoutMs = m_timeoutMs;
    CBusDocumentClient::AskForDocument(
        CBusLn2ControllerDispatch::kServer, timeoutMs, [timeoutMs, done = std::move(done)](const QDBusMessage& created) {
            std::string error;
            std::unique_ptr<CLn2ControllerDispatch> driver;
            try {
                driver = std::make_unique<CBusLn2ControllerDispatch>(created, timeoutMs);
            } catch (const CDispatchException& e) {
                error = e.what();
            }
            done(std::move(driver), error);
        });
}

std::unique_ptr<CDcsDispatch> CBusDispatchFactory::CreateDcsDispatch(std::string& error)
{
    return Make<CBusDcsDispatch, CDcsDispatch>(m_timeoutMs, error);
}

std::unique_ptr<CFtirDeviceDispatch> CBusDispatchFactory::CreateFtirDeviceDispatch(std::string& error)
{
    return Make<CBusFtirDeviceDispatch, CFtirDeviceDispatch>(m_timeoutMs, error);
}
