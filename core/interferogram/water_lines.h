#pragma once
// The water lines the single beam is aligned on by default; the scene synthesiser places its
// water at the same positions.

#include <vector>

// The default water-line positions of the alignment, cm-1.
const std::vector<double>& DefaultWaterLinePositions();
