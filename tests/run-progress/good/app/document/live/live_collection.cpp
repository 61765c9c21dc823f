void FrameDone(const CRunFaults& faults) { faults.MarkProgress(); }
