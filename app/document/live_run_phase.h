#pragma once
// Where a live document's run stands, from the Start that asks for a frame to the end of that
// frame's work, and the named moves between those phases. The run coordinator
// (live_run_coordinator.h) holds one per live document and changes it by these moves alone: a
// move from a phase its row does not list is refused (logged, nothing changes) and the caller is
// told.
//
// The live phase lives inside the document's run phase: the relation is written and checked
// beside the document's phases (LiveWithinDocument, document_run_state.h).

#include <initializer_list>
#include <optional>
#include <span>

enum class ELiveRunPhase {
    // No step of the document is under way (the run may still go on: its timer waits).
    kIdle,
    // The FTIR was taken by another document: this one is queued for it.
    kWaiting,
    // Its step waits for the positioner to arrive.
    kPositioning,
    // Its step runs a liquid-nitrogen fill cycle.
    kFilling,
    // The FTIR collects its frame.
    kCollecting,
    // The collection has ended: the frame is processed and saved, the FTIR released.
    kProcessing,
    // A Stop came while its step waited for a device; the step ends when it is next entered.
    kStopping,
};

const char* LiveRunPhaseName(ELiveRunPhase phase);

enum class ELiveRunMove {
    // A Start or Step of the document (the phase stays: a queued document stays queued).
    kStart,
    // The FTIR is taken by another document: queued for it.
    kWaitForFtir,
    // A step of a liquid-nitrogen fill cycle, of a positioner move.
    kFill,
    kPosition,
    // The FTIR starts collecting the frame; the collection ended.
    kCollect,
    kEndCollection,
    // The step is over, whatever it came to (a failure ends it where it stands).
    kEndStep,
    // A Stop found the step waiting for a device.
    kStopDeviceStep,
};

// A set of live phases (one bit per phase).
constexpr unsigned LiveRunPhases(std::initializer_list<ELiveRunPhase> phases)
{
    unsigned set = 0;
    for (ELiveRunPhase phase : phases)
        set |= 1u << static_cast<int>(phase);
    return set;
}

struct CLiveRunMoveRule {
    ELiveRunMove move;
    const char* name;
    // The phases it may be made from (LiveRunPhases).
    unsigned from;
    ELiveRunPhase to;

    bool Allows(ELiveRunPhase phase) const { return (from >> static_cast<int>(phase)) & 1u; }
};

class CLiveRunMoves {
public:
    static std::span<const CLiveRunMoveRule> Table();
    static const CLiveRunMoveRule* Rule(ELiveRunMove move);
    // The phase the move leads to from that phase; none when the table refuses it. Start keeps
    // the phase; a device step that goes on after a Stop keeps the run stopping.
    [[nodiscard]] static std::optional<ELiveRunPhase> Target(ELiveRunMove move, ELiveRunPhase from);
};
