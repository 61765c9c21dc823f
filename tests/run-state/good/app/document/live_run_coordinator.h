/*
 * Hands out the queue by reference and tracks a run phase per document; the result of BeginRun
 * must not be dropped.
 */
#pragma once
class CLiveRunCoordinator {
public:
    CFtirQueue& Queue() { return m_queue; }
    ELiveRunPhase Phase(const CKavDoc& document) const;
    [[nodiscard]] bool BeginRun(const CKavDoc& document);
};
