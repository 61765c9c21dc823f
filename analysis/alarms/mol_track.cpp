/*
 * Turns the concentrations of successive frames into an alarm level by counting levels in a
 * sliding window per chemical. Setup comes first: it sizes the rings and copies thresholds and
 * counts from the chemical definitions. UpdateAlarmLevel then takes each frame's results, passes
 * every usable concentration through AddValue, AddLevel and Classify, and stores the highest
 * state. The rings carry over between frames, so the level depends on earlier frames too.
 */
#include "analysis/alarms/mol_track.h"

#include "core/results/results.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/statistics/results_statistics_results.h"

#include <algorithm>

int CMolSingleTrack::AddValue(double concentration)
{
    // Trigger is tested first, so a concentration that reaches both thresholds counts as 2. A NaN
    // fails both comparisons and counts as 0.
    int level = 0;
    if (concentration >= triggerThreshold)
        level = 2;
    else if (concentration >= warningThreshold)
        level = 1;
    return AddLevel(level);
}

int CMolSingleTrack::AddLevel(int level)
{
    // With a window of 0 there is no slot to write, and the modulo below would divide by zero.
    if (m_ring.empty() || m_next < 0 || m_next >= m_windowSize) return 0;
    m_ring[static_cast<size_t>(m_next)] = static_cast<uint16_t>(level);
    m_filled = std::min(m_filled + 1, m_windowSize);
    // Wraps to slot 0 after the last one, so a full ring loses its oldest level: a window of 3 is
    // written at 0, 1, 2, 0.
    m_next = (m_next + 1) % m_windowSize;
    return Classify();
}

int CMolSingleTrack::Classify()
{
    int t = 0, w = 0;
    for (int i = 0; i < m_filled && i < static_cast<int>(m_ring.size()); ++i) {
        if (m_ring[static_cast<size_t>(i)] == 2) ++t;
        if (m_ring[static_cast<size_t>(i)] == 1) ++w;
    }
    // A track whose required count was never set still has 0 here, and t >= 0 would raise state 3
    // with no level at trigger.
    const int m = std::max(m_required, 1);
    // The highest state is tested first. With 3 required, levels 2, 2, 1 give state 2 (t = 2, w =
    // 1), while 1, 1, 1 give state 1.
    if (t >= m)
        m_state = 3;
    else if (t > 0 && t + w >= m)
        m_state = 2;
    else if (w >= m)
        m_state = 1;
    else
        m_state = 0;
    return m_state;
}

void CMolSingleTrack::SetWindowSize(int n)
{
    m_windowSize = std::max(n, 0);
    m_ring.assign(static_cast<size_t>(m_windowSize), 0);
    m_filled = 0;
    m_next = 0;
    m_state = 0;
}

void CMolTrack::Setup(const CChemicalDefinitions& definitions)
{
    if (definitions.GetCount() == 0) return;
    if (definitions.GetCount() != GetTrackCount()) m_tracks.assign(static_cast<size_t>(definitions.GetCount()), {});
    int position = definitions.GetFirstPosition();
    size_t i = 0;
    while (position != 0 && i < m_tracks.size()) {
        std::string name;
        const CChemicalDefinition* definition = nullptr;
        definitions.GetNextDefinition(position, name, definition);
        if (!definition) continue;
        CMolSingleTrack& track = m_tracks[i++];
        track.name = name;
        // Empties the ring even when the track count is unchanged, so a new Setup restarts the
        // counting.
        track.SetWindowSize(definition->n);
        track.SetRequiredCount(definition->m);
        track.triggerThreshold = definition->triggerLevel;
        track.warningThreshold = definition->warningLevel;
        track.tracked = definition->analyte;
    }
}

const CMolSingleTrack* CMolTrack::GetTrack(int i) const
{
    if (i < 0 || i >= GetTrackCount()) return nullptr;
    return &m_tracks[static_cast<size_t>(i)];
}

void CMolTrack::UpdateAlarmLevel(CResults* results)
{
    if (!results) return;
    const auto* statistics = results->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics);
    const bool anomalous = statistics && results->IsBlockFlagged(EResultsRecordBlock::ResultsStatistics) &&
                           statistics->output.anomaly;
    if (anomalous || m_tracks.empty() || !results->GetValid() || results->GetArbitratedResults().empty()) {
        // The results object is reused from frame to frame: a skipped frame must not keep the
        // level of the frame before.
        results->SetAlarmLevel(0);
        return;
    }
    int level = 0;
    for (CMolSingleTrack& track : m_tracks) {
        if (!track.tracked) continue;
        const int index = results->FindArbitratedChemical(track.name);
        // A chemical without a usable result is passed over, not counted as level 0: its ring
        // keeps its levels, and its earlier state does not enter this frame's level.
        if (index < 0) continue;
        const CArbitratedResult& result = results->GetArbitratedResults()[static_cast<size_t>(index)];
        if (result.belowDetectionLimit != 0 || result.invalid != 0) continue;
        level = std::max(level, track.AddValue(result.concentration));
    }
    results->SetAlarmLevel(level);
}
