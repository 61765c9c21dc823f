/*
 * Puts the laser wavenumber configured at the moment of the call into an otherwise default FTIR
 * setup.
 */
#include "core/interferogram/laser_wave_number_source.h"

#include "core/util/application_constants.h"

double CLaserWaveNumberSource::Configured() const { return GetApplicationLaserWaveNumber(m_machine); }

CFtirSetup NewFtirSetup(const CLaserWaveNumberSource& laser)
{
    CFtirSetup setup;
    setup.laserWaveNumber = laser.Configured();
    return setup;
}
