#pragma once
// Where every new FTIR setup takes its laser wavenumber: the station's configured laser in the
// machine-wide store (the Advanced System Configuration writes it). The program makes one in
// app/main over its store and hands it to the places that set up an FTIR collection: the FTIR
// setup dialog, the macro's SetupFtir and the standard test runs. A test makes one over a store
// of its own.

#include "core/interferogram/interferogram.h"

class CSettingsStore;

class CLaserWaveNumberSource {
public:
    explicit CLaserWaveNumberSource(const CSettingsStore& machine) : m_machine(machine) {}

    // Read at each call: the configuration may change it while the program runs.
    double Configured() const;

private:
    const CSettingsStore& m_machine;
};

// A new FTIR setup (the defaults of CFtirSetup) on the configured laser wavenumber.
CFtirSetup NewFtirSetup(const CLaserWaveNumberSource& laser);
