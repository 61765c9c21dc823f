/*
 * Carries a followed move one step per timer tick, then logs how it ended and reports the station
 * idle if no open document is still running.
 */
#include "app/document/live/positioner_follower.h"

#include "app/document/kav_doc.h"
#include "app/document/live_run_coordinator.h"
#include "core/util/string_printf.h"
#include "devices/site/positioner.h"
#include "platform/status_reporting.h"

void CPositionerFollower::OnDocumentTimer()
{
    if (!m_active)
        return;
    const int move = m_positioner->MoveToPositionStep(m_azimuth, m_elevation, false, *this);
    // The next tick can only come through the step timer passed as *this; nothing here restarts
    // it.
    if (move == CPositioner::kMoveInProgress)
        return;
    m_active = false;
    WriteStatusLog(move == CPositioner::kMoveArrived
                       ? StringPrintf("Positioner arrived at %.3f az, %.3f el", m_azimuth, m_elevation)
                       : StringPrintf("Positioner did not reach %.3f az, %.3f el", m_azimuth, m_elevation));
    // One document still busy, not stopped or with its timer running withholds the message; with
    // none open it is shown.
    for (const CKavDoc* document : m_runs.Queue().GetOpenDocuments()) {
        const CDocumentRunState& run = document->State().run;
        if (run.IsBusy() || run.RunMode() != kRunStopped || !run.IsTimerStopped())
            return;
    }
    ShowStatusMessage("All operations stopped", true);
}
