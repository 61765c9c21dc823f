#include "app/document/document_run_state.h"

#include "app/document/document_texts.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"

#include <limits>
#include <string>

namespace {

using enum EDocumentRunPhase;

constexpr unsigned kAnyPhase = DocumentRunPhases({kStopped, kRunning, kFastForward, kRewind});

// Where each move is really made from:
//  - reset: a document is made or opened before anything runs;
//  - start: Start of a document played back is offered in every phase (it plays on at the
//    normal pace), and a live or processing one starts from stopped;
//  - stop: any run stops;
//  - end a single frame: a frame moved to (a view's choice) is played from any phase;
//  - follow: a follower of another station refreshes after a Stop, and after a frame moved to
//    from any phase;
//  - fast forward, rewind: a follower of another station is running again right after the Stop
//    they begin with, so they come from running as well as from stopped.
const CDocumentRunMoveRule kRunMoves[] = {
    {EDocumentRunMove::kReset, "reset", DocumentRunPhases({kStopped}), kStopped},
    {EDocumentRunMove::kStart, "start", kAnyPhase, kRunning},
    {EDocumentRunMove::kStop, "stop", kAnyPhase, kStopped},
    {EDocumentRunMove::kEndSingleFrame, "end a single frame", kAnyPhase, kStopped},
    {EDocumentRunMove::kFollowRemote, "follow the remote station", kAnyPhase, kRunning},
    {EDocumentRunMove::kFastForward, "fast forward", DocumentRunPhases({kStopped, kRunning}), kFastForward},
    {EDocumentRunMove::kRewind, "rewind", DocumentRunPhases({kStopped, kRunning}), kRewind},
};

const CDocumentRunMoveRule* FindRule(EDocumentRunMove move)
{
    for (const CDocumentRunMoveRule& rule : kRunMoves)
        if (rule.move == move)
            return &rule;
    return nullptr;
}

} // namespace

const char* DocumentRunPhaseName(EDocumentRunPhase phase)
{
    switch (phase) {
    case kStopped: return "stopped";
    case kRunning: return "running";
    case kFastForward: return "fast forward";
    case kRewind: return "rewind";
    }
    return "unknown";
}

std::span<const CDocumentRunMoveRule> CDocumentRunState::MoveTable() { return kRunMoves; }

bool CDocumentRunState::IsAllowed(EDocumentRunMove move, EDocumentRunPhase from)
{
    const CDocumentRunMoveRule* rule = FindRule(move);
    return rule && rule->Allows(from);
}

bool CDocumentRunState::Move(EDocumentRunMove move, ELiveRunPhase live)
{
    const CDocumentRunMoveRule* rule = FindRule(move);
    if (!rule || !rule->Allows(m_phase)) {
        WriteStatusLog(std::string("Run of the document: ") + (rule ? rule->name : "an unknown move") + " refused while " +
                       DocumentRunPhaseName(m_phase));
        return false;
    }
    if (!LiveWithinDocument(live, rule->to)) {
        WriteStatusLog(std::string("Run of the document: ") + rule->name + " refused while its live step is " +
                       LiveRunPhaseName(live));
        return false;
    }
    m_phase = rule->to;
    return true;
}

bool CDocumentRunState::Reset()
{
    if (!Move(EDocumentRunMove::kReset))
        return false;
    m_runStarted = false;
    return true;
}

bool CDocumentRunState::Arm(bool continuous)
{
    if (!Move(continuous ? EDocumentRunMove::kStart : EDocumentRunMove::kStop))
        return false;
    m_runStarted = true;
    m_continueRun = continuous;
    return true;
}

bool CDocumentRunState::Stop()
{
    if (!Move(EDocumentRunMove::kStop))
        return false;
    m_continueRun = false;
    return true;
}

bool CDocumentRunState::EndSingleFrame()
{
    if (!Move(EDocumentRunMove::kEndSingleFrame))
        return false;
    m_runStarted = true;
    return true;
}

bool CDocumentRunState::FollowRemote()
{
    if (!Move(EDocumentRunMove::kFollowRemote))
        return false;
    m_runStarted = true;
    m_continueRun = true;
    m_playbackDirection = 2;
    return true;
}

bool CDocumentRunState::FastForward(ELiveRunPhase live)
{
    if (!Move(EDocumentRunMove::kFastForward, live))
        return false;
    m_playbackDirection = 0;
    m_continueRun = true;
    m_runStarted = true;
    return true;
}

bool CDocumentRunState::Rewind(ELiveRunPhase live)
{
    if (!Move(EDocumentRunMove::kRewind, live))
        return false;
    m_playbackDirection = 1;
    m_continueRun = true;
    return true;
}

bool CDocumentRunState::BeginArming()
{
    if (m_busy) {
        WriteStatusLog("Run of the document: arm a run refused while a step is under way");
        return false;
    }
    m_busy = true;
    m_arming = true;
    return true;
}

bool CDocumentRunState::BeginStep(bool join)
{
    // Two steps at once would each end the other's: a begin that is neither the armed run's
    // first step nor one joining the step under way waits for that step's end.
    if (m_busy && !m_arming && !join) {
        WriteStatusLog("Run of the document: begin a step refused while a step is under way");
        return false;
    }
    m_busy = true;
    m_arming = false;
    return true;
}

bool CDocumentRunState::EndStep()
{
    if (!m_busy) {
        WriteStatusLog("Run of the document: end the step refused while no step is under way");
        return false;
    }
    m_busy = false;
    m_arming = false;
    return true;
}

bool CDocumentRunState::AdvanceFrame(int count)
{
    if (m_currentFrame >= count) {
        WriteStatusLog("Run of the document: the next frame refused at frame " + std::to_string(m_currentFrame) + " of " +
                       std::to_string(count));
        return false;
    }
    ++m_currentFrame;
    return true;
}

bool CDocumentRunState::AddCollectedFrame(int first)
{
    if (m_currentFrame == std::numeric_limits<int>::max() || first < 1) {
        WriteStatusLog("Run of the document: a new frame refused at frame " + std::to_string(m_currentFrame));
        return false;
    }
    m_currentFrame = m_currentFrame == 0 ? first : m_currentFrame + 1;
    return true;
}

bool CDocumentRunState::StepBackFrame()
{
    if (m_currentFrame <= 0) {
        WriteStatusLog("Run of the document: the frame before refused at no frame");
        return false;
    }
    --m_currentFrame;
    return true;
}

bool CDocumentRunState::GoToFrame(int frame, int count)
{
    if (frame < 0 || frame > count) {
        WriteStatusLog("Run of the document: a move to frame " + std::to_string(frame) + " refused in " +
                       std::to_string(count) + " frames");
        return false;
    }
    m_currentFrame = frame;
    return true;
}

void CDocumentRunState::RestartFrames() { m_currentFrame = 0; }

CProcessingScope CDocumentRunState::EnterProcessing()
{
    ++m_frameProcessingDepth;
    return CProcessingScope(*this);
}

CProcessingScope::~CProcessingScope()
{
    if (m_run)
        --m_run->m_frameProcessingDepth;
}

void CDocumentRunState::PlayOneFrame(int direction)
{
    m_playbackDirection = direction;
    m_continueRun = false;
}

void CDocumentRunState::SetPacing(int intervalMs, int ticks)
{
    m_timerInterval = intervalMs;
    m_ticksPerStep = ticks;
}

bool CDocumentRunState::StartDocumentTimer(int periodMs, int ticks)
{
    m_timerId = IDocumentEventTarget::kTickTimer;
    if (!m_eventTarget) {
        ShowMessage(LoadStringResource(kTextNoTimerWindow));
        return false;
    }
    const unsigned handle = m_eventTarget->StartTickTimer(m_timerId, periodMs, ticks);
    if (handle == 0) {
        ShowMessage(LoadStringResource(kTextNoTimerAllocated));
        return false;
    }
    m_timerHandle = handle;
    m_timerInterval = periodMs;
    m_ticksPerStep = ticks;
    m_timerStopped = false;
    return true;
}

bool CDocumentRunState::StopDocumentTimer()
{
    if (m_timerStopped)
        return true;
    if (!m_eventTarget || !m_eventTarget->KillTickTimer(m_timerHandle)) {
        ShowMessage(LoadStringResource(kTextTimerKillFailed));
        return false;
    }
    m_timerStopped = true;
    return true;
}

void CDocumentRunState::OnTimerStarted(unsigned handle)
{
    m_timerHandle = handle;
    m_timerStopped = false;
}
