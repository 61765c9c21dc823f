#pragma once
// The liquid-nitrogen controller's driver and the device clock as a step that waits for each
// answer sees them: every question asked without waiting is asked waiting and answered at once,
// every pause taken blocking. One step runs the same code either way.

#include "devices/dispatch/ln2_controller_dispatch.h"
#include "devices/site/device_clock.h"
#include "devices/site/server_attachment.h"

// The calls go to the attachment's driver of the moment.
class CLn2AnswerNow final : public CLn2ControllerDispatch {
public:
    explicit CLn2AnswerNow(CServerAttachment<CLn2ControllerDispatch>& server) : m_server(server) {}

    bool IsProbe2Valid() override { return m_server->IsProbe2Valid(); }
    float GetDetectorLevel() override { return m_server->GetDetectorLevel(); }
    float GetDetectorLossRate() override { return m_server->GetDetectorLossRate(); }
    float GetSupplyLevel() override { return m_server->GetSupplyLevel(); }
    float GetSupplyLossRate() override { return m_server->GetSupplyLossRate(); }
    short GetFillStatus() override { return m_server->GetFillStatus(); }
    bool SetFillStatus(short request) override { return m_server->SetFillStatus(request); }
    bool Initialize(short commPortIndex) override { return m_server->Initialize(commPortIndex); }
    bool IsInitialized() override { return m_server->IsInitialized(); }
    bool AreStateValuesValid() override { return m_server->AreStateValuesValid(); }
    bool ReadStateValues() override { return m_server->ReadStateValues(); }
    bool IsCommandComplete() override { return m_server->IsCommandComplete(); }

private:
    CServerAttachment<CLn2ControllerDispatch>& m_server;
};

// Pauses that block (the base's PauseLater), on the time of the clock it stands for.
class CPauseNowClock final : public IDeviceClock {
public:
    explicit CPauseNowClock(IDeviceClock& clock) : m_clock(clock) {}
    int64_t NowMs() override { return m_clock.NowMs(); }
    void Pause(int milliseconds) override { m_clock.Pause(milliseconds); }

private:
    IDeviceClock& m_clock;
};
