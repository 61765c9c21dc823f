#pragma once
// The plume model's value at a receptor is a point concentration in g/m³ (for a release rate in
// g/s), not a path-integrated one: this turns it into the concentration unit a view or a
// conversion shows. Unit codes as everywhere (0 ppm*m, 1 ppb*m, 2 ppm, 3 ppb, 4 µg/m³,
// 5 mg/m³, 6 µg, 7 mg); the path-integrated and mass codes (0, 1, 6, 7) have no meaning at a
// point and show µg/m³.

// The code the receptor values are shown in for a view's unit code: 4 for 0, 1, 6, 7 (and any
// unknown code), else the code itself.
int GetReceptorConcentrationUnits(int unitsCode);

// g/m³ in the receptor unit of the code: µg/m³ x 1e6, mg/m³ x 1e3, ppm = µg/m³ / (41.171 x
// molecular mass), ppb = 1000 x ppm. False (value 0) for ppm and ppb without a molecular mass.
bool ConvertReceptorConcentration(double gramsPerCubicMetre, int unitsCode, float molecularMass, double& value);
