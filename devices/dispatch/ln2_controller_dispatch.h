#pragma once
// The liquid-nitrogen controller server "Colvey.Document" as the station calls it. Every call
// may throw CDispatchException. Levels are percent full, loss rates percent per hour.

#include "devices/dispatch/device_answer.h"

// The state values a fill-cycle step reads once the controller has read them.
struct CLn2StateValues {
    // AreStateValuesValid; the values are read only when true.
    bool valid = false;
    bool probe2Valid = false;
    float detectorLevel = 0.0f;
    float detectorLossRate = 0.0f;
    float supplyLevel = 0.0f;
    float supplyLossRate = 0.0f;
};

class CLn2ControllerDispatch {
public:
    virtual ~CLn2ControllerDispatch() = default;

    // The supply-dewar probe's values are valid.
    virtual bool IsProbe2Valid() = 0;
    virtual float GetDetectorLevel() = 0;
    virtual float GetDetectorLossRate() = 0;
    virtual float GetSupplyLevel() = 0;
    virtual float GetSupplyLossRate() = 0;
    // 1 while filling; 0 or 3 when not.
    virtual short GetFillStatus() = 0;
    // 1 starts a fill, 3 stops it; true when the request was accepted.
    virtual bool SetFillStatus(short request) = 0;
    virtual bool Initialize(short commPortIndex) = 0;
    virtual bool IsInitialized() = 0;
    // The last reading of the state values succeeded.
    virtual bool AreStateValuesValid() = 0;
    // Asks the controller to read its state values.
    virtual bool ReadStateValues() = 0;
    virtual bool IsCommandComplete() = 0;

    // AreStateValuesValid and, when they are, the values in the order the station has always
    // read them (supply loss rate and level, detector loss rate and level, probe 2).
    CLn2StateValues GetStateValues()
    {
        CLn2StateValues state;
        state.valid = AreStateValuesValid();
        if (!state.valid) return state;
        state.supplyLossRate = GetSupplyLossRate();
        state.supplyLevel = GetSupplyLevel();
        state.detectorLossRate = GetDetectorLossRate();
        state.detectorLevel = GetDetectorLevel();
        state.probe2Valid = IsProbe2Valid();
        return state;
    }

    // The calls of a fill-cycle step without waiting for the server; here answered at once.
    virtual void ReadStateValuesLater(DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this] { return ReadStateValues(); }, done);
    }
    virtual void IsCommandCompleteLater(DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this] { return IsCommandComplete(); }, done);
    }
    virtual void GetStateValuesLater(DeviceAnswerHandler<CLn2StateValues> done)
    {
        AnswerNow<CLn2StateValues>([this] { return GetStateValues(); }, done);
    }
    virtual void GetFillStatusLater(DeviceAnswerHandler<short> done)
    {
        AnswerNow<short>([this] { return GetFillStatus(); }, done);
    }
    // The fill commands and the reattach's calls without waiting; here answered at once.
    virtual void SetFillStatusLater(short request, DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this, request] { return SetFillStatus(request); }, done);
    }
    virtual void IsInitializedLater(DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this] { return IsInitialized(); }, done);
    }
    virtual void InitializeLater(short commPortIndex, DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this, commPortIndex] { return Initialize(commPortIndex); }, done);
    }
};
