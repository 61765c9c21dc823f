/*
 * Turns FTIR error codes into user texts and reports, and wraps the blocking configuration reads
 * so that a failure comes back as a value. Both report functions build their boxes through
 * AddFtirErrorBoxes, so the wording is the same whether the time-out counters were waited for or
 * not. Counters are asked only for a time-out with a driver at hand, and failing to get them costs
 * the second box, not the report.
 */
#include "devices/dispatch/ftir_device_dispatch.h"

#include "devices/dispatch/dispatch_exception.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <cstdio>

// Codes without a case end in the default, and that includes kFtirOk: 0 gives "Unknown FTIR error:
// 0" and -8 gives "Unknown FTIR error: -8". Callers should therefore ask only for codes that are
// errors.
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

// AnswerNow runs the reads and calls the second lambda before it returns, which is why that lambda
// may capture the local answer by reference. If one read throws, the version is never returned
// from the first lambda, so a major number already read is dropped with it.
CDeviceAnswer<CFtirServerVersion> CFtirDeviceDispatch::ReadVersion(bool withRevision)
{
    CDeviceAnswer<CFtirServerVersion> answer;
    AnswerNow<CFtirServerVersion>([this, withRevision] {
        CFtirServerVersion version;
        version.major = GetVersionMajor();
        version.minor = GetVersionMinor();
        // When the revision is not asked for it stays 0, which looks the same as a server that
        // answers 0.
        if (withRevision)
            version.revision = GetVersionRevision();
        return version;
    }, [&answer](const CDeviceAnswer<CFtirServerVersion>& read) { answer = read; });
    return answer;
}

CDeviceAnswer<double> CFtirDeviceDispatch::ReadLaserWavenumber()
{
    CDeviceAnswer<double> answer;
    AnswerNow<double>([this] { return GetLaserWavenumber(); },
                      [&answer](const CDeviceAnswer<double>& read) { answer = read; });
    return answer;
}

namespace {
// The boxes of an FTIR error, the counters' box when they were read.
void AddFtirErrorBoxes(const std::string& context, int code, const CFtirTimeoutCounters* counters, CUserReport& report)
{
    report.Box(context + " FTIR device error:\n\n" + GetFtirErrorText(code), MessageIcon::None);
    if (!counters)
        return;
    // The fixed text takes about 180 characters and each of the four numbers at most 11, so 400
    // leaves room. snprintf would cut a longer text rather than overrun the buffer.
    char text[400];
    std::snprintf(text, sizeof text,
                  "Additional information for FTIR timeout:\n  Timeout calibration loop count = %d\n  Timeout start "
                  "scan loop count = %d\n  Last timeout delay count = %d\n  Last timeout maximum delay count = %d",
                  counters->calibrationLoops, counters->startScanLoops, counters->lastDelay, counters->lastMaximumDelay);
    report.Box(text, MessageIcon::None);
}

void LogCountersFailure(const CDispatchException& e)
{
    WriteStatusLog(std::string("FTIR time-out counters not available: ") + e.what());
}
} // namespace

// Blocks while the server answers the counters. It is a friend of the driver class because
// GetTimeoutCounters is protected.
void ReportFtirError(const std::string& context, int code, CFtirDeviceDispatch* driver, CUserReport& report)
{
    // The counters are read now: the driver may be dropped while the caller shows the boxes.
    CFtirTimeoutCounters counters;
    bool countsRead = false;
    if (code == kFtirTimeout && driver) {
        try {
            // Assigned only when all four reads succeed. A throw at the third read leaves
            // countsRead false, and the first two values are not shown.
            counters = driver->GetTimeoutCounters();
            countsRead = true;
        } catch (const CDispatchException& e) {
            LogCountersFailure(e);
        }
    }
    AddFtirErrorBoxes(context, code, countsRead ? &counters : nullptr, report);
}

void ReportFtirErrorLater(const std::string& context, int code, CFtirDeviceDispatch* driver,
                          std::function<void(const CUserReport&)> done)
{
    // With nothing to ask, done runs before this function returns, so the caller must be ready for
    // that.
    if (code != kFtirTimeout || !driver) {
        CUserReport report;
        AddFtirErrorBoxes(context, code, nullptr, report);
        done(report);
        return;
    }
    // Everything is captured by value: the answer may come after this function has returned and
    // the caller's context string has gone. The driver is not captured, so it may be dropped in
    // the meantime.
    auto answer = [context, code, done](const CDeviceAnswer<CFtirTimeoutCounters>& counters) {
        if (counters.Failed())
            LogCountersFailure(*counters.failure);
        CUserReport report;
        // The pointer to the counters is used only during this call, while the answer is still
        // alive.
        AddFtirErrorBoxes(context, code, counters.Failed() ? nullptr : &counters.value, report);
        done(report);
    };
    // A driver using the base class version answers inside this call, while the bus driver answers
    // later from the event loop.
    driver->GetTimeoutCountersLater(answer);
}
