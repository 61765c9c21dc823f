#include "app/document/live_run_phase.h"

const char* LiveRunPhaseName(ELiveRunPhase phase)
{
    switch (phase) {
    case ELiveRunPhase::kIdle: return "idle";
    case ELiveRunPhase::kWaiting: return "waiting";
    case ELiveRunPhase::kPositioning: return "positioning";
    case ELiveRunPhase::kFilling: return "filling";
    case ELiveRunPhase::kCollecting: return "collecting";
    case ELiveRunPhase::kProcessing: return "processing";
    case ELiveRunPhase::kStopping: return "stopping";
    }
    return "unknown";
}
