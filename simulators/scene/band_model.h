#pragma once
// Line-by-line absorbance of simple molecular bands: rigid-rotor P, R (and optionally Q)
// branches of a vibrational band, populations after Boltzmann at 296 K, Lorentz line shapes.
// Absorbance is decadic: transmission = 10^(-absorbance).

#include <vector>

struct CSpectralLine {
    double position = 0;   // cm-1
    double strength = 0;   // integrated absorbance per unit amount, cm-1
    double halfWidth = 0;  // Lorentz half width at half maximum, cm-1
};

struct CRigidRotorBand {
    double centre = 0;            // band origin, cm-1
    double rotationalConstant = 1; // B, cm-1
    double strength = 1;          // integrated absorbance of the whole band per unit amount, cm-1
    double halfWidth = 0.1;       // Lorentz HWHM of every line, cm-1
    bool qBranch = false;         // a Q branch at the origin (perpendicular bands)
    int highestJ = 40;
};

// The lines of a band at 296 K; their strengths add up to the band strength.
std::vector<CSpectralLine> BandLines(const CRigidRotorBand& band, double temperature = 296.0);

// Lorentz profile of unit area at distance d from the line centre.
double LorentzProfile(double distance, double halfWidth);

// Adds amount x the lines' absorbance on the grid first + k x step (k = 0 .. count - 1) into
// absorbance. Lines further than cutoff half widths from a point are left out there.
void AddLineAbsorbance(const std::vector<CSpectralLine>& lines, double amount, double first, double step,
                       std::vector<double>& absorbance, double cutoffHalfWidths = 2000.0);
