// Books a live frame through the writer, as discarded when none came, and passes a period to the
// faults as milliseconds.
void FrameDone(CFrameWriter& writer, bool hasFrame) { if (hasFrame) writer.AccountFrame(); else writer.AccountDiscardedFrame(); }
void Period(const CRunFaults& faults, int64_t ms) { faults.MarkProgress(std::chrono::milliseconds(ms)); }
