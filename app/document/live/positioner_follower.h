#pragma once
// Follows a positioner move whose document closed, a step a second as the document did, until
// the positioner arrives or the move's time runs out, so that the positioner window and the
// progress display end where the positioner is.

#include "app/document/document_event_target.h"
#include "devices/site/device_clock.h"
#include "devices/site/positioner.h"

#include <memory>

class CLiveRunCoordinator;

class CPositionerFollower : public IDocumentEventSink, public IDeviceStepTimer {
public:
    CPositionerFollower(std::unique_ptr<IDocumentEventTarget> target, CLiveRunCoordinator& runs)
        : m_target(std::move(target)), m_runs(runs)
    {
        m_target->SetSink(this);
    }
    ~CPositionerFollower() override { m_target->SetSink(nullptr); }

    void Follow(CPositioner& positioner, float azimuth, float elevation)
    {
        m_positioner = &positioner;
        m_azimuth = azimuth;
        m_elevation = elevation;
        m_active = m_target->StartStepDelayTimer(1000);
        if (!m_active)
            positioner.LeaveMove();
    }
    void Stop()
    {
        if (!m_active)
            return;
        m_active = false;
        m_target->KillStepDelayTimer();
        m_positioner->LeaveMove();
    }
    bool IsActive() const { return m_active; }

    // IDeviceStepTimer
    void StartStepTimer(int milliseconds) override { m_target->StartStepDelayTimer(milliseconds); }
    // IDocumentEventSink: the step delay carries the move on.
    void OnDocumentTimer() override;
    void OnCollectionComplete() override {}
    bool StopDocumentTimer() override { return true; }
    bool IsBusy() const override { return m_active; }
    bool IsContinuingRun() const override { return false; }

private:
    std::unique_ptr<IDocumentEventTarget> m_target;
    CLiveRunCoordinator& m_runs;
    CPositioner* m_positioner = nullptr;
    float m_azimuth = 0.0f;
    float m_elevation = 0.0f;
    bool m_active = false;
};
