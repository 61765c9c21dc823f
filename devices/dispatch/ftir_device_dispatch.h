#pragma once
// The FTIR server "Brantis.Document" as the station calls it: one allocation per collecting
// document, its collections, the digitiser's constants and the server's fixed configuration.
// "alloc" is the short allocation identifier the calling document holds. What its user calls
// answers with a CDeviceAnswer: the value, or the failure (the server refused the call, did not
// answer in time or left the bus) as a value; no exception leaves the driver. The blocking calls
// that throw CDispatchException are the driver's own (each driver implements them), protected.
// The raw scans and the end of a collection come back to the window registered with
// SetNotifyWindow (ftir_events.h).

#include "devices/dispatch/device_answer.h"

#include <cstdint>
#include <functional>
#include <string>

class CUserReport;

// The FTIR server's error codes the station knows a text for.
enum EFtirError : int {
    kFtirOk = 0,
    kFtirAlreadyAllocated = -1,
    kFtirNotAllocated = -2,
    kFtirInvalidAllocationId = -3,
    kFtirAllocationFailed = -4,
    kFtirInvalidWindowHandle = -5,
    kFtirCollectionInProgress = -6,
    kFtirDmaBufferFailed = -7,
    kFtirDmaBufferTooSmall = -9,
    kFtirInvalidBufferKey = -11,
    kFtirTimeout = -12,
    kFtirAutoGainWithoutCalibration = -14,
    kFtirInvalidGain = -15,
    kFtirCollectionNotInProgress = -16,
    kFtirDeviceError = -17,
};

// The server's four time-out counters, read after error -12, in the order they are asked.
struct CFtirTimeoutCounters {
    int32_t calibrationLoops = 0;
    int32_t startScanLoops = 0;
    int32_t lastDelay = 0;
    int32_t lastMaximumDelay = 0;
};

// The server's version, and its revision when asked.
struct CFtirServerVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

class CFtirDeviceDispatch {
public:
    virtual ~CFtirDeviceDispatch() = default;

    // The fixed configuration, asked now and waited for (a dialog's reads): the version (major,
    // minor, then the revision when asked for), the laser wavenumber.
    CDeviceAnswer<CFtirServerVersion> ReadVersion(bool withRevision);
    CDeviceAnswer<double> ReadLaserWavenumber();

    // The calls of a frame without waiting for the server: the answer, or the failure the
    // call would have thrown, goes to done (on the bus through the event loop, even when the
    // driver was dropped meanwhile); a call never throws. The server takes the calls in the order
    // they were sent, waited for or not. Here they are the blocking calls below, answered at once.
    virtual void IsAllocatedLater(short alloc, DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this, alloc] { return IsAllocated(alloc); }, done);
    }
    virtual void AllocateLater(short alloc, DeviceAnswerHandler<short> done)
    {
        AnswerNow<short>([this, alloc] { return Allocate(alloc); }, done);
    }
    virtual void GetAllocationIdLater(DeviceAnswerHandler<short> done)
    {
        AnswerNow<short>([this] { return GetAllocationId(); }, done);
    }
    virtual void SetNotifyWindowLater(short alloc, int32_t windowHandle, DeviceAnswerHandler<short> done)
    {
        AnswerNow<short>([this, alloc, windowHandle] { return SetNotifyWindow(alloc, windowHandle); }, done);
    }
    virtual void StartCollectionLater(short alloc, bool calibrationScan, bool automaticGain, short gain,
                                      int32_t pointsPerRawScan, short scansToCoAdd, DeviceAnswerHandler<short> done)
    {
        AnswerNow<short>([=, this] { return StartCollection(alloc, calibrationScan, automaticGain, gain,
                                                            pointsPerRawScan, scansToCoAdd); },
                         done);
    }
    virtual void DeallocateLater(short alloc, DeviceAnswerHandler<short> done)
    {
        AnswerNow<short>([this, alloc] { return Deallocate(alloc); }, done);
    }
    virtual void StopCollectionLater(short alloc, DeviceAnswerHandler<short> done)
    {
        AnswerNow<short>([this, alloc] { return StopCollection(alloc); }, done);
    }
    // The digitiser's constants, read at a run's first frame.
    virtual void GetFullScaleCountLater(short alloc, DeviceAnswerHandler<int32_t> done)
    {
        AnswerNow<int32_t>([this, alloc] { return GetFullScaleCount(alloc); }, done);
    }
    virtual void GetFullScaleVoltageLater(short alloc, DeviceAnswerHandler<float> done)
    {
        AnswerNow<float>([this, alloc] { return GetFullScaleVoltage(alloc); }, done);
    }
    // The time-out counters, asked one after another; the first call that fails is the answer's
    // failure and the calls after it are not asked.
    virtual void GetTimeoutCountersLater(DeviceAnswerHandler<CFtirTimeoutCounters> done)
    {
        AnswerNow<CFtirTimeoutCounters>([this] { return GetTimeoutCounters(); }, done);
    }
    // A hardware gain setting's factor.
    virtual void GetHardwareGainLater(short gainSetting, DeviceAnswerHandler<double> done)
    {
        AnswerNow<double>([this, gainSetting] { return GetHardwareGain(gainSetting); }, done);
    }
    // Called (from the event loop, never inside a call of this driver) when the server leaves
    // the bus; a driver that cannot tell never calls it.
    virtual void SetServerLostHandler(std::function<void()> /*handler*/) {}

protected:
    // The blocking calls; each throws CDispatchException when the server fails it.
    virtual bool IsAllocated(short alloc) = 0;
    // The identifier the document holds (0 before its first allocation); 0 or an FTIR error.
    virtual short Allocate(short alloc) = 0;
    virtual short Deallocate(short alloc) = 0;
    virtual short StartCollection(short alloc, bool calibrationScan, bool automaticGain, short gain,
                                  int32_t pointsPerRawScan, short scansToCoAdd) = 0;
    virtual short StopCollection(short alloc) = 0;
    virtual short SetNotifyWindow(short alloc, int32_t windowHandle) = 0;
    virtual short GetAllocationId() = 0;
    virtual int32_t GetFullScaleCount(short alloc) = 0;
    virtual float GetFullScaleVoltage(short alloc) = 0;
    virtual double GetLaserWavenumber() = 0;
    virtual short GetVersionMajor() = 0;
    virtual short GetVersionMinor() = 0;
    virtual short GetVersionRevision() = 0;
    // Time-out diagnostics, asked after error -12.
    virtual int32_t GetTimeoutCalibrationLoopCount() = 0;
    virtual int32_t GetTimeoutStartScanLoopCount() = 0;
    virtual int32_t GetLastTimeoutDelayCount() = 0;
    virtual int32_t GetLastTimeoutMaximumDelayCount() = 0;
    virtual double GetHardwareGain(short gainSetting) = 0;
    // The four counters, asked one after another; the first call that fails throws.
    CFtirTimeoutCounters GetTimeoutCounters()
    {
        CFtirTimeoutCounters counters;
        counters.calibrationLoops = GetTimeoutCalibrationLoopCount();
        counters.startScanLoops = GetTimeoutStartScanLoopCount();
        counters.lastDelay = GetLastTimeoutDelayCount();
        counters.lastMaximumDelay = GetLastTimeoutMaximumDelayCount();
        return counters;
    }

    friend void ReportFtirError(const std::string& context, int code, CFtirDeviceDispatch* driver, CUserReport& report);
};

// The answer of a call that finds no driver: the one in use was dropped when its server left the
// bus (or failed a call) and none was made since.
template <typename T>
CDeviceAnswer<T> FtirDroppedAnswer()
{
    CDeviceAnswer<T> answer;
    answer.failure = CDispatchException("Sorvane.Dispatch.ServerLost", "the FTIR server left the bus");
    return answer;
}

// The text of an FTIR error code ("Unknown FTIR error: %d" for a code without one).
std::string GetFtirErrorText(int code);
// Leaves one OK box in the report: context + " FTIR device error:\n\n" + the code's text. For a
// time-out (-12) with a driver, a second box gives the server's time-out counters; a driver that
// cannot answer them is logged and the second box is left out.
void ReportFtirError(const std::string& context, int code, CFtirDeviceDispatch* driver, CUserReport& report);
// The same report, the counters asked without waiting: done gets the report once they are in (at
// once when none are asked or the driver answers at once). The driver must outlive the answer's
// coming only as a bus driver does (its answers come after it is dropped).
void ReportFtirErrorLater(const std::string& context, int code, CFtirDeviceDispatch* driver,
                          std::function<void(const CUserReport&)> done);
