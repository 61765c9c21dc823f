#pragma once
// The liquid-nitrogen controller server "Colvey.Document" as the station calls it. Every call
// may throw CDispatchException. Levels are percent full, loss rates percent per hour.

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
};
