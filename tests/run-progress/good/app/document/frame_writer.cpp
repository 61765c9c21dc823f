// Books each frame with the run faults as stored, not stored with its reason, or discarded.
void CFrameWriter::AccountFrame() { if (skipped) faults.MarkFrameNotStored(why); else faults.MarkFrameStored(); }
void CFrameWriter::AccountDiscardedFrame() { faults.MarkFrameDiscarded(); }
