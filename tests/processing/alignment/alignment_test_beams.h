#pragma once
// Single beams with water lines where the alignment tests want them: a smooth sloped source
// with Lorentz dips at every position x (1 + shift), on an axis of the station's finest
// resolution (0.482 cm-1, points 0.241 cm-1 apart) or any other.

#include "core/interferogram/single_beam.h"
#include "core/util/double_vector.h"

#include <cmath>
#include <vector>

inline constexpr double kAlignmentClassZeroResolution = 15798.0 / 32768.0;

struct CBeamLines {
    std::vector<double> positions = DefaultWaterLinePositions();
    double shift = 0.0;        // relative: every line lies at position x (1 + shift)
    double depth = 0.3;
    double halfWidth = 0.3;    // cm-1
};

inline double BeamValue(double x, const CBeamLines& lines)
{
    double v = 1.0 + 1e-4 * (x - 2000.0);
    for (double p : lines.positions) {
        const double d = (x - p * (1.0 + lines.shift)) / lines.halfWidth;
        v *= 1.0 - lines.depth / (1.0 + d * d);
    }
    return v;
}

// count points from first.
inline CSingleBeam MakeBeam(double first, int count, const CBeamLines& lines = {},
                            double resolution = kAlignmentClassZeroResolution)
{
    CSingleBeam beam;
    beam.GetSourceParameters().Axis().SetFrequencyAxis(resolution, count, first, 2);
    beam.AllocateData(count);
    for (int i = 0; i < count; ++i)
        (*beam.GetData())[static_cast<uint32_t>(i)] = BeamValue(first + i * resolution / 2.0, lines);
    beam.SetComputed(1);
    return beam;
}

// The whole class-0 axis: 32768 points from 0 cm-1.
inline CSingleBeam MakeFullBeam(const CBeamLines& lines = {}) { return MakeBeam(0.0, 32768, lines); }

// One step of the line search: 1/64 of a point.
inline double StepOf(double resolution = kAlignmentClassZeroResolution) { return resolution / 2.0 / 64.0; }
