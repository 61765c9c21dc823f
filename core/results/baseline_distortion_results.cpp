/*
 * Gives each parameter object the same fixed regions and frequency widths; the class offers no
 * setters.
 */
#include "core/results/baseline_distortion_results.h"

CBaselineDistortionAlgorithmParameters::CBaselineDistortionAlgorithmParameters()
    : m_regions{{700.0f, 900.0f}, {900.0f, 1200.0f}, {2400.0f, 2800.0f}, {2800.0f, 3200.0f}},
      m_widths{{20, 200.0f}, {40, 400.0f}, {100, 600.0f}, {200, 1000.0f}, {600, 2000.0f}}
{
}
