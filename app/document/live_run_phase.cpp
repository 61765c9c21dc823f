/*
 * Holds the rules of a live run's phases as a table: each row gives a move, the phases it may
 * start from and the phase it leads to. Target reads the row and adds two exceptions, for a start
 * and for device moves made while stopping.
 */
#include "app/document/live_run_phase.h"

namespace {

using enum ELiveRunPhase;

constexpr unsigned kAnyLivePhase =
    LiveRunPhases({kIdle, kWaiting, kPositioning, kFilling, kCollecting, kProcessing, kStopping});

// Collecting does not list stopping, so a stopped step cannot go on to collect; only ending the
// step leads out of stopping.
const CLiveRunMoveRule kLiveRunMoves[] = {
    {ELiveRunMove::kStart, "start", LiveRunPhases({kIdle, kWaiting}), kIdle},
    {ELiveRunMove::kWaitForFtir, "wait for the FTIR", LiveRunPhases({kIdle, kWaiting}), kWaiting},
    {ELiveRunMove::kFill, "fill", LiveRunPhases({kIdle, kWaiting, kFilling, kStopping}), kFilling},
    {ELiveRunMove::kPosition, "position", LiveRunPhases({kIdle, kWaiting, kFilling, kPositioning, kStopping}),
     kPositioning},
    {ELiveRunMove::kCollect, "collect", LiveRunPhases({kIdle, kWaiting, kFilling, kPositioning}), kCollecting},
    {ELiveRunMove::kEndCollection, "end the collection", LiveRunPhases({kCollecting}), kProcessing},
    {ELiveRunMove::kEndStep, "end the step", kAnyLivePhase, kIdle},
    {ELiveRunMove::kStopDeviceStep, "stop", LiveRunPhases({kFilling, kPositioning}), kStopping},
};

} // namespace

const char* LiveRunPhaseName(ELiveRunPhase phase)
{
    switch (phase) {
    case kIdle: return "idle";
    case kWaiting: return "waiting";
    case kPositioning: return "positioning";
    case kFilling: return "filling";
    case kCollecting: return "collecting";
    case kProcessing: return "processing";
    case kStopping: return "stopping";
    }
    return "unknown";
}

std::span<const CLiveRunMoveRule> CLiveRunMoves::Table() { return kLiveRunMoves; }

// Null when the move has no row; Target then refuses it.
const CLiveRunMoveRule* CLiveRunMoves::Rule(ELiveRunMove move)
{
    for (const CLiveRunMoveRule& rule : kLiveRunMoves)
        if (rule.move == move)
            return &rule;
    return nullptr;
}

std::optional<ELiveRunPhase> CLiveRunMoves::Target(ELiveRunMove move, ELiveRunPhase from)
{
    const CLiveRunMoveRule* rule = Rule(move);
    if (!rule || !rule->Allows(from))
        return std::nullopt;
    // The row's own target is not used: a waiting document that is started stays waiting, an idle
    // one stays idle.
    if (move == ELiveRunMove::kStart)
        return from;
    // A fill asked while stopping is allowed but yields stopping, so the pending stop is not
    // overwritten.
    if (from == kStopping && (move == ELiveRunMove::kFill || move == ELiveRunMove::kPosition))
        return kStopping;
    return rule->to;
}
