#pragma once
// The station's application constants in the machine-wide store ("ApplicationConstants"). One
// laser wavenumber for the whole program: the Advanced System Configuration writes it; every
// new FTIR setup starts from it, and the chemical setups and everything that needs the spectral
// point spacing read it.

class CSettingsStore;

// What a store without "LaserWaveNumber" gives. The constant is kept as "%g" text (six
// significant digits), so the initial 15031.53 reads back as 15031.5.
inline constexpr double kDefaultLaserWaveNumber = 15031.5;

// "LaserWaveNumber" of the store, read with "%lg"; kDefaultLaserWaveNumber when none is stored
// or the stored text is not a positive number (a zero laser would give a zero resolution).
double GetApplicationLaserWaveNumber(const CSettingsStore& machine);
// Stores it as "%g"; returns the previous value.
double SetApplicationLaserWaveNumber(CSettingsStore& machine, double laserWaveNumber);

// The same on the process's machine-wide store.
double GetApplicationLaserWaveNumber();
double SetApplicationLaserWaveNumber(double laserWaveNumber);
