/*
 * Returns the driver's version, or the exception's own text if asking throws.
 */
#include "devices/dispatch/dispatch_exception.h"

std::string ServerVersion(CDriver& driver)
{
    try {
        return driver.Version();
    } catch (const CDispatchException& error) {
        return error.what();
    }
}
