/*
 * Holds the list of nominal line positions, which starts as a copy of a shared default table and
 * can be replaced or extended entry by entry.
 */
#include "processing/alignment/water_line_alignment_parameters.h"

CWaterLineAlignmentAlgorithmParameters::CWaterLineAlignmentAlgorithmParameters() : m_positions(GetDefaultPositions())
{
}

const std::vector<double>& CWaterLineAlignmentAlgorithmParameters::GetDefaultPositions()
{
    static const std::vector<double> kDefaults = {
        2576.6446, 2596.7339, 2600.8634, 2612.534,  2619.7526, 2628.4495, 2635.5833,
        2644.4686, 2649.3387, 2651.8171, 2655.4575, 2657.3294, 2663.2768, 2666.2863,
        2672.5914, 2689.7819, 2692.7405, 2764.5439, 2777.2969, 2779.9622,
    };
    return kDefaults;
}

void CWaterLineAlignmentAlgorithmParameters::SetPosition(int index, double wavenumber)
{
    if (index < 0) return;
    // With 20 entries, index 22 grows the list to 23 and leaves entries 20 and 21 at 0.0.
    if (index >= static_cast<int>(m_positions.size())) m_positions.resize(static_cast<std::size_t>(index) + 1, 0.0);
    m_positions[static_cast<std::size_t>(index)] = wavenumber;
}
