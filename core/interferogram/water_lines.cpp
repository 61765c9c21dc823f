/*
 * Hands out one fixed, ascending list of 20 positions, built on the first call and shared by
 * reference afterwards.
 */
#include "core/interferogram/water_lines.h"

const std::vector<double>& DefaultWaterLinePositions()
{
    static const std::vector<double> positions{
        2576.6446, 2596.7339, 2600.8634, 2612.534, 2619.7526, 2628.4495, 2635.5833,
        2644.4686, 2649.3387, 2651.8171, 2655.4575, 2657.3294, 2663.2768, 2666.2863,
        2672.5914, 2689.7819, 2692.7405, 2764.5439, 2777.2969, 2779.9622};
    return positions;
}
