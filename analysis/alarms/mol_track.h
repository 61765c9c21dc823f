#pragma once
// Alarm tracking of a document: one CMolSingleTrack per chemical of its chemical definitions.
// Each frame a tracked chemical's concentration becomes a level (0 below the warning threshold,
// 1 at or above it, 2 at or above the trigger threshold) in a ring of its last N levels, and the
// chemical's state follows from the counts in the ring: 3 when M levels are at trigger, 2 when
// at least one is and M reach warning or trigger, 1 when M are at warning, else 0. The frame's
// alarm level is the highest state of the chemicals that had a result in it.

#include <cstdint>
#include <string>
#include <vector>

class CChemicalDefinitions;
class CResults;

class CMolSingleTrack {
public:
    // Level of a concentration against the thresholds, added to the ring; the new state.
    int AddValue(double concentration);
    // 0 without change when the ring is empty; otherwise stores the level and classifies.
    int AddLevel(int level);
    int Classify();
    // Resizes the ring to n levels (none for n < 1) and empties it.
    void SetWindowSize(int n);
    // M below 1 counts as 1 (an alarm needs at least one frame above a threshold).
    void SetRequiredCount(int m) { m_required = m < 1 ? 1 : m; }

    std::string name;
    float triggerThreshold = 0.0f;
    float warningThreshold = 0.0f;
    bool tracked = false;

    int GetState() const { return m_state; }
    int GetWindowSize() const { return m_windowSize; }
    int GetRequiredCount() const { return m_required; }
    int GetFilled() const { return m_filled; }
    int GetNext() const { return m_next; }
    const std::vector<uint16_t>& GetRing() const { return m_ring; }

private:
    int m_state = 0;
    int m_windowSize = 0;
    int m_required = 0;
    int m_filled = 0;
    int m_next = 0;
    std::vector<uint16_t> m_ring;
};

class CMolTrack {
public:
    // One track per definition, in the definitions' order; nothing happens without definitions.
    void Setup(const CChemicalDefinitions& definitions);
    // Classifies the frame and stores its level in the results. A frame that is not tracked (no
    // results, flagged by the results statistics, no arbitrated results, no tracks) gets level
    // 0 and leaves every ring as it was.
    void UpdateAlarmLevel(CResults* results);

    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }
    const CMolSingleTrack* GetTrack(int i) const;

private:
    std::vector<CMolSingleTrack> m_tracks;
};
