#pragma once
// CCalibrationGasCell: the calibration gas measured in the gas cell with the data: whether one
// is defined, its name (at most 32 characters), concentration and units, and the cell's path
// length.

#include "core/spectra/fixed_text.h"

#include <string>

class CCalibrationGasCell {
public:
    int GetCalibrationGasDefined() const { return m_defined; }
    void SetCalibrationGasDefined(int flag) { m_defined = flag; }
    float GetCalibrationGasConcentration() const { return m_concentration; }
    void SetCalibrationGasConcentration(float c) { m_concentration = c; }
    float GetGasCellPathLength() const { return m_gasCellPathLength; }
    void SetGasCellPathLength(float m) { m_gasCellPathLength = m; }
    int GetCalibrationGasUnits() const { return m_units; }
    void SetCalibrationGasUnits(int units) { m_units = units; }
    void SetCalibrationGasName(const std::string& name) { m_name = CutToFieldWidth(name, 32); }
    // Read back only when the gas is defined.
    std::string GetCalibrationGasName() const { return m_defined ? m_name : std::string(); }
    const std::string& GetStoredCalibrationGasName() const { return m_name; }

private:
    int m_defined = 0;
    float m_concentration = 0.0f;
    float m_gasCellPathLength = 0.0f;
    int m_units = 0;
    std::string m_name;
};
