#pragma once
// The station's application constants in the machine-wide store ("ApplicationConstants"). One
// laser wavenumber for the whole program: the Advanced System Configuration writes it, and the
// chemical setups and everything that needs the spectral point spacing read it.

// "LaserWaveNumber" ("%g"); 15031.53 when none is stored or the stored text is not a number.
double GetApplicationLaserWaveNumber();
// Stores it; returns the previous value.
double SetApplicationLaserWaveNumber(double laserWaveNumber);
