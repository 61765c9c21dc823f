#include "devices/dispatch/ftir_device_dispatch.h"

#include "devices/dispatch/dispatch_exception.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <cstdio>

std::string GetFtirErrorText(int code)
{
    switch (code) {
    case kFtirAlreadyAllocated:
        return "The FTIR device is already allocated.\n\nIf a collection was performed for another Sorvane "
               "document, that document must be closed before a new collection can be performed. ";
    case kFtirNotAllocated:
        return "The FTIR device has not been allocated.";
    case kFtirInvalidAllocationId:
        return "An FTIR operation has been called with an invalid allocation identifier.";
    case kFtirAllocationFailed:
        return "FTIR device allocation failed.";
    case kFtirInvalidWindowHandle:
        return "An FTIR operation has been called with an invalid window handle.";
    case kFtirCollectionInProgress:
        return "Attempted to start a FTIR collection while a collection is in progress.";
    case kFtirDmaBufferFailed:
        return "Unable to allocate a DMA buffer for FTIR data collection.";
    case kFtirDmaBufferTooSmall:
        return "The size of the DMA buffer is too small for the requested number of points for the FTIR data "
               "collection.";
    case kFtirInvalidBufferKey:
        return "An FTIR operation has been called with an invalid buffer key.";
    case kFtirTimeout:
        return "An FTIR I/O operation has timed out.\n\nMake sure the FTIR device is powered on and the connection "
               "between the computer and the FTIR is secure at both ends.";
    case kFtirAutoGainWithoutCalibration:
        return "An FTIR collection was requested with automatic gain setting requested and a calibration scan was "
               "not requested. To perform automatic gain setting a calibration scan must be requested.";
    case kFtirInvalidGain:
        return "An FTIR collection has been requested with an invalid gain.";
    case kFtirCollectionNotInProgress:
        return "An FTIR collection is not in progress.";
    case kFtirDeviceError:
        return "FTIR device error occurred.";
    default:
        return "Unknown FTIR error: " + std::to_string(code);
    }
}

void ReportFtirError(const std::string& context, int code, CFtirDeviceDispatch* driver, CUserReport& report)
{
    // The counters are read now: the driver may be dropped while the caller shows the boxes.
    int32_t counts[4];
    bool countsRead = false;
    if (code == kFtirTimeout && driver) {
        try {
            counts[0] = driver->GetTimeoutCalibrationLoopCount();
            counts[1] = driver->GetTimeoutStartScanLoopCount();
            counts[2] = driver->GetLastTimeoutDelayCount();
            counts[3] = driver->GetLastTimeoutMaximumDelayCount();
            countsRead = true;
        } catch (const CDispatchException& e) {
            WriteStatusLog(std::string("FTIR time-out counters not available: ") + e.what());
        }
    }
    report.Box(context + " FTIR device error:\n\n" + GetFtirErrorText(code), MessageIcon::None);
    if (!countsRead)
        return;
    char text[400];
    std::snprintf(text, sizeof text,
                  "Additional information for FTIR timeout:\n  Timeout calibration loop count = %d\n  Timeout start "
                  "scan loop count = %d\n  Last timeout delay count = %d\n  Last timeout maximum delay count = %d",
                  counts[0], counts[1], counts[2], counts[3]);
    report.Box(text, MessageIcon::None);
}
