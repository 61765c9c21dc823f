void FileFrameDone(const CRunFaults& faults) { faults.MarkProgress(); }
