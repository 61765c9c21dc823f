#pragma once
// The positioner server "Tovadrex.Document" as the station calls it. Every call may throw
// CDispatchException. Angles are degrees.

class CPositionerDispatch {
public:
    virtual ~CPositionerDispatch() = default;

    virtual bool InitializePositioner(short commPortIndex) = 0;
    // Starts a move; false when it did not start.
    virtual bool MoveToPosition(float azimuth, float elevation, bool flag) = 0;
    virtual bool ReadPosition() = 0;
    virtual float GetCurrentAzimuth() = 0;
    virtual float GetCurrentElevation() = 0;
    virtual bool IsPositionerAtSpecifiedPosition() = 0;
    virtual bool IsPositionerInitialized() = 0;
    virtual bool IsPositionerCommandComplete() = 0;
};
