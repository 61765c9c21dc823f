#include "devices/dispatch/dispatch_exception.h"

// The device catches its driver's failure itself: allowed here.
bool Connect(CDriver& driver)
{
    try {
        return driver.Initialize();
    } catch (const CDispatchException& error) {
        return false;
    }
}
