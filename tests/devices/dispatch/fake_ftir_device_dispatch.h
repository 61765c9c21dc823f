/*
 * Apart from SetServerLostHandler, the driver methods here begin with Hit, directly or through
 * Answer, so a call is logged, handed to the hook and possibly failed before anything else
 * happens. A call that throws therefore shows up in the log but records no arguments and leaves
 * the allocation as it was. Allocate, Deallocate, IsAllocated and GetAllocationId share one
 * holder, which stands for a device only one client can have at a time. Tests set the public
 * fields before a call and read them back after it.
 */
#pragma once
// An in-process FTIR server for unit tests: keeps every call with its arguments in order,
// answers from what the test set, and throws the bus error on the method it is told to fail.

#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/ftir_device_dispatch.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class CFakeFtirDeviceDispatch : public CFtirDeviceDispatch {
public:
    struct StartArguments {
        short alloc;
        bool calibrationScan;
        bool automaticGain;
        short gain;
        int32_t points;
        short scans;
    };

    bool IsAllocated(short alloc) override
    {
        Hit("IsAllocated");
        // With nothing allocated the holder is 0, so the first test keeps an alloc of 0 from
        // passing as the owner of a free device.
        return holder != 0 && holder == alloc;
    }
    short Allocate(short alloc) override
    {
        Hit("Allocate");
        allocateArguments.push_back(alloc);
        // A forced answer wins over the real state and does not change the holder, but the
        // argument has already been recorded.
        if (allocateResult != 0) return allocateResult;
        if (holder != 0) return -1;
        // The id is not advanced: allocating, releasing and allocating again gives 7 both times
        // unless the test changes it. The caller gets 0 for success and learns the id from
        // GetAllocationId.
        holder = nextAllocationId;
        return 0;
    }
    short Deallocate(short alloc) override
    {
        Hit("Deallocate");
        // Releasing with another id leaves the holder in place and still answers 0.
        if (alloc == holder) holder = 0;
        return 0;
    }
    short StartCollection(short alloc, bool calibrationScan, bool automaticGain, short gain, int32_t points,
                          short scans) override
    {
        Hit("StartCollection");
        // Recorded before the answer, so a start refused through startResult is listed too. The
        // alloc is not compared with the holder.
        starts.push_back({alloc, calibrationScan, automaticGain, gain, points, scans});
        return startResult;
    }
    short StopCollection(short) override
    {
        Hit("StopCollection");
        return 0;
    }
    short SetNotifyWindow(short, int32_t handle) override
    {
        Hit("SetNotifyWindow");
        // Kept even when notifyResult makes the call answer an error.
        notifyHandle = handle;
        return notifyResult;
    }
    short GetAllocationId() override
    {
        Hit("GetAllocationId");
        // An answer of 0 also counts as forced, so a test can report no allocation while the
        // holder is set.
        return allocationIdAnswer >= 0 ? allocationIdAnswer : holder;
    }
    int32_t GetFullScaleCount(short) override
    {
        Hit("GetFullScaleCount");
        return 262144;
    }
    float GetFullScaleVoltage(short) override
    {
        Hit("GetFullScaleVoltage");
        return 10.0f;
    }
    double GetLaserWavenumber() override
    {
        Hit("GetLaserWavenumber");
        return 15798.0;
    }
    short GetVersionMajor() override { return Answer("GetVersionMajor", 2); }
    short GetVersionMinor() override { return Answer("GetVersionMinor", 5); }
    short GetVersionRevision() override { return Answer("GetVersionRevision", 11); }
    // This getter and the next three answer 25 to 28, each its own number, so a report that mixed
    // them up would show it.
    int32_t GetTimeoutCalibrationLoopCount() override { return Answer("GetTimeoutCalibrationLoopCount", 25); }
    int32_t GetTimeoutStartScanLoopCount() override { return Answer("GetTimeoutStartScanLoopCount", 26); }
    int32_t GetLastTimeoutDelayCount() override { return Answer("GetLastTimeoutDelayCount", 27); }
    int32_t GetLastTimeoutMaximumDelayCount() override { return Answer("GetLastTimeoutMaximumDelayCount", 28); }
    double GetHardwareGain(short gain) override
    {
        Hit("GetHardwareGain");
        return gain * 2.0;
    }

    // Does not go through Hit: it is missing from the calls and failOn cannot reach it.
    void SetServerLostHandler(std::function<void()> handler) override { serverLost = std::move(handler); }

    int Count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }
    // The calls without the queries the document makes on its way (IsAllocated).
    std::vector<std::string> CallsWithout(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const auto& call : calls)
            if (call != name) out.push_back(call);
        return out;
    }

    std::vector<std::string> calls;
    std::vector<short> allocateArguments;
    std::vector<StartArguments> starts;
    std::string failOn;
    short holder = 0;             // the allocation that holds the FTIR (0: free)
    short nextAllocationId = 7;
    short allocateResult = 0;     // non-zero: Allocate answers it
    short allocationIdAnswer = -1; // -1: the holder
    short notifyResult = 0;
    short startResult = 0;
    int32_t notifyHandle = 0;
    // Runs inside the call, before the fake reads its state, so a hook that changes holder or
    // startResult already affects the answer of that same call.
    std::function<void(const std::string&)> onCall;
    // What the driver's user asked to hear when the server leaves the bus.
    std::function<void()> serverLost;

private:
    void Hit(const std::string& name)
    {
        calls.push_back(name);
        if (onCall) onCall(name);
        // Compared after the hook has run, so the hook can still choose whether this very call
        // fails.
        if (name == failOn) throw CDispatchException("org.freedesktop.DBus.Error.NoReply", name + " got no reply");
    }
    template <typename T>
    T Answer(const std::string& name, T value)
    {
        Hit(name);
        return value;
    }
};
