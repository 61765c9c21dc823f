// The transitions of the run state, made by the run control alone: whatever else moves a run
// (live collection, remote following, opening, the output files) calls these.

#include "app/document/document_run_control.h"

#include "app/document/document_host.h"
#include "app/document/document_state.h"
#include "app/document/document_view_reads.h"
#include "app/document/live_runs.h"
#include "app/document/output_files.h"

#include "core/results/automatic_file_names.h"

#include <algorithm>

CDocumentRunControl::CDocumentRunControl(CKavDoc& doc, const SParts& parts, const SDocumentLinks& links)
    : CDocumentLinks(links), m_doc(doc), m_parts(parts), m_runState(links.state.m_run)
{
}

void CDocumentRunControl::AttachEventTarget(IDocumentEventTarget* target)
{
    if (m_runState.EventTarget() && m_runState.EventTarget() != target)
        m_runState.EventTarget()->SetSink(nullptr);
    m_runState.SetEventTarget(target);
    if (target)
        target->SetSink(this);
}

void CDocumentRunControl::SetPlaybackMode(bool playback) { m_runState.SetPlayback(playback); }

bool CDocumentRunControl::ResetRun() { return m_runState.Reset(); }

bool CDocumentRunControl::BeginStep() { return m_runState.BeginStep(); }

bool CDocumentRunControl::EndStep()
{
    // A refused end (no step under way) changes nothing of the run; the windows are still told,
    // as a live step's end has moved its live phase before it comes here.
    const bool ended = m_runState.EndStep();
    m_windows.RunStateChanged();
    if (!ended)
        return false;
    if (!m_startAfterStep)
        return true;
    // A cancelled close's run starts again now that its stopped step is over: armed here, its
    // first step queued behind the step that is ending.
    m_startAfterStep = false;
    IDocumentEventTarget* target = m_runState.EventTarget();
    if (IsLiveRun() && target && ArmLiveRun(m_station.LiveRuns(), true))
        target->RunNow();
    return true;
}

bool CDocumentRunControl::BeginFrameCollection()
{
    const IDocumentEventTarget* target = m_runState.EventTarget();
    return m_runState.AddCollectedFrame(target ? target->FirstFrameNumber() : 1);
}

bool CDocumentRunControl::DropFrameCollection() { return m_runState.StepBackFrame(); }

bool CDocumentRunControl::IsCollectingFrame() const { return m_station.LiveRuns().IsCollecting(m_doc); }

void CDocumentRunControl::RestartFrameCount() { m_runState.RestartFrames(); }

bool CDocumentRunControl::SetPlaybackPosition(int frame) { return m_runState.GoToFrame(frame, m_reads.GetFrameCount()); }

bool CDocumentRunControl::FollowToLastFrame(int count)
{
    // A station that holds no frame yet is followed at none; the step after sees nothing to show.
    return m_runState.GoToFrame(count > 0 ? count : 0, count);
}

bool CDocumentRunControl::StartStepTimer()
{
    return m_runState.StartDocumentTimer(m_runState.TimerInterval(), m_runState.TicksPerStep());
}

void CDocumentRunControl::OnTimerStarted(unsigned handle) { m_runState.OnTimerStarted(handle); }

CDocumentRunControl::ERollover CDocumentRunControl::RollOverOutputFiles()
{
    COutputFiles& files = m_parts.outputFiles;
    if (!files.IsRolloverDue(m_runState.CurrentFrame()))
        return ERollover::kNotDue;
    const bool atWrap = m_runState.CurrentFrame() >= kFrameCountWrap;
    if (atWrap && !m_Scheduler.IsEnabled()) {
        m_Scheduler.SetEnabled(true);
        m_Scheduler.SetMode(0);
        m_Scheduler.SetInterval(CAutomaticFileNameScheduler::kWrapInterval);
        m_Scheduler.SetFileLetter(CAutomaticFileNameScheduler::kDefaultFileLetter);
    }
    switch (files.ChangeFiles()) {
    case COutputFiles::EFileChange::kChanged:
        return ERollover::kChanged;
    case COutputFiles::EFileChange::kUnchanged:
        return ERollover::kKept;
    case COutputFiles::EFileChange::kFailed:
        break;
    }
    if (!atWrap)
        return ERollover::kKept;
    // One more frame would wrap the 16-bit frame count in the file's header.
    StopProcessing("Stop since the output files hold as many frames as they can and new ones could not be made", true);
    return ERollover::kStopped;
}
