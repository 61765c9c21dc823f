// Marks progress for a macro delay with a fixed span of 300 seconds.
void Delay(const CRunFaults& faults) { faults.MarkProgress(std::chrono::seconds(300)); }
