/* Starting a step timer marks progress for the timer's length in milliseconds. */
struct CState { void StartStepTimer(const CRunFaults& faults, int ms) { faults.MarkProgress(std::chrono::milliseconds(ms)); } };
