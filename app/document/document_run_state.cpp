#include "app/document/document_run_state.h"

#include "app/document/document_texts.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"

bool CDocumentRunState::StartDocumentTimer(int periodMs, int ticks)
{
    timerId = IDocumentEventTarget::kTickTimer;
    if (!eventTarget) {
        ShowMessage(LoadStringResource(kTextNoTimerWindow));
        return false;
    }
    const unsigned handle = eventTarget->StartTickTimer(timerId, periodMs, ticks);
    if (handle == 0) {
        ShowMessage(LoadStringResource(kTextNoTimerAllocated));
        return false;
    }
    timerHandle = handle;
    timerInterval = periodMs;
    ticksPerStep = ticks;
    timerStopped = false;
    return true;
}

bool CDocumentRunState::StopDocumentTimer()
{
    if (timerStopped)
        return true;
    if (!eventTarget || !eventTarget->KillTickTimer(timerHandle)) {
        ShowMessage(LoadStringResource(kTextTimerKillFailed));
        return false;
    }
    timerStopped = true;
    return true;
}

void CDocumentRunState::OnTimerStarted(unsigned handle)
{
    timerHandle = handle;
    timerStopped = false;
}
