/*
 * Turns a band description into single lines and sums lines onto a wavenumber grid. BandLines
 * fixes positions and relative strengths, then scales them to the band's total; AddLineAbsorbance
 * spreads each line with LorentzProfile.
 */
#include "simulators/scene/band_model.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSecondRadiationConstant = 1.4387769;  // hc/k, cm K
constexpr double kPi = 3.14159265358979323846;
}

std::vector<CSpectralLine> BandLines(const CRigidRotorBand& band, double temperature)
{
    std::vector<CSpectralLine> lines;
    const double B = band.rotationalConstant;
    auto population = [&](int J) {
        // Degeneracy 2J + 1 times the Boltzmann factor of the energy BJ(J + 1); the missing common
        // factor cancels in the scaling below.
        return (2.0 * J + 1.0) * std::exp(-kSecondRadiationConstant * B * J * (J + 1.0) / temperature);
    };
    double total = 0;
    for (int J = 0; J <= band.highestJ; ++J) {
        const double p = population(J);
        // R(J): J -> J + 1 at origin + 2B(J + 1); P(J): J -> J - 1 at origin - 2BJ.
        lines.push_back({band.centre + 2.0 * B * (J + 1), p * (J + 1.0) / (2.0 * J + 1.0), band.halfWidth});
        // R and P share a level's population: J = 1 gives 2/3 to R and 1/3 to P, while J = 0 has
        // no P line.
        if (J >= 1) lines.push_back({band.centre - 2.0 * B * J, p * J / (2.0 * J + 1.0), band.halfWidth});
        if (band.qBranch && J >= 1) lines.push_back({band.centre, p, band.halfWidth});
    }
    for (const auto& l : lines) total += l.strength;
    for (auto& l : lines) l.strength *= band.strength / total;
    return lines;
}

double LorentzProfile(double distance, double halfWidth)
{
    return halfWidth / (kPi * (distance * distance + halfWidth * halfWidth));
}

void AddLineAbsorbance(const std::vector<CSpectralLine>& lines, double amount, double first, double step,
                       std::vector<double>& absorbance, double cutoffHalfWidths)
{
    const int count = static_cast<int>(absorbance.size());
    for (const auto& line : lines) {
        const double reach = cutoffHalfWidths * line.halfWidth;
        // With position 100, reach 2, first 0 and step 0.5, points 196 to 204 are filled. For a
        // line well off the grid lo exceeds hi and nothing is added.
        const int lo = std::max(0, static_cast<int>(std::floor((line.position - reach - first) / step)));
        const int hi = std::min(count - 1, static_cast<int>(std::ceil((line.position + reach - first) / step)));
        for (int k = lo; k <= hi; ++k)
            absorbance[k] += amount * line.strength * LorentzProfile(first + k * step - line.position, line.halfWidth);
    }
}
