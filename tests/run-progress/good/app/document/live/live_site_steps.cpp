// Marks progress for the weather wait with a fixed span of 15 seconds.
void WeatherWait(const CRunFaults& faults) { faults.MarkProgress(std::chrono::seconds(15)); }
