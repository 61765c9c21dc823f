// The transitions of the run state, made by the run control alone: whatever else moves a run
// (live collection, remote following, opening, the output files) calls these.

#include "app/document/kav_doc.h"

#include "app/document/document_host.h"
#include "app/document/first_frame_number.h"
#include "app/document/live_run_coordinator.h"

#include "core/results/automatic_file_names.h"

#include <algorithm>

CDocumentRunControl::CDocumentRunControl(CKavDoc& doc, const SDocumentLinks& links)
    : CDocumentLinks(links), m_doc(doc), m_runState(links.state.m_run)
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

void CDocumentRunControl::BeginStep() { m_runState.BeginStep(); }

void CDocumentRunControl::EndStep()
{
    m_runState.EndStep();
    m_windows.RunStateChanged();
    if (!m_startAfterStep || m_runState.IsBusy())
        return;
    // A cancelled close's run starts again now that its stopped step is over: armed here, its
    // first step queued behind the step that is ending.
    m_startAfterStep = false;
    IDocumentEventTarget* target = m_runState.EventTarget();
    if (!IsLiveRun() || !target || !m_station.LiveRuns().BeginRun(m_doc))
        return;
    if (ArmRun(true))
        target->RunNow();
}

void CDocumentRunControl::BeginFrameCollection()
{
    m_runState.SetCurrentFrame(m_runState.CurrentFrame() == 0 ? FirstFrameNumber() : m_runState.CurrentFrame() + 1);
}

void CDocumentRunControl::DropFrameCollection()
{
    m_runState.SetCurrentFrame(std::max(0, m_runState.CurrentFrame() - 1));
}

bool CDocumentRunControl::IsCollectingFrame() const { return m_station.LiveRuns().IsCollecting(m_doc); }

void CDocumentRunControl::RestartFrameCount() { m_runState.SetCurrentFrame(0); }

void CDocumentRunControl::SetPlaybackPosition(int frame) { m_runState.SetCurrentFrame(frame); }

void CDocumentRunControl::FollowToLastFrame(int count) { m_runState.SetCurrentFrame(std::max(1, count)); }

bool CDocumentRunControl::StartStepTimer()
{
    return m_runState.StartDocumentTimer(m_runState.TimerInterval(), m_runState.TicksPerStep());
}

void CDocumentRunControl::OnTimerStarted(unsigned handle) { m_runState.OnTimerStarted(handle); }

CDocumentRunControl::ERollover CDocumentRunControl::RollOverOutputFiles()
{
    COutputFiles& files = m_doc.OutputFiles();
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
