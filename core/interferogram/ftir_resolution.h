#pragma once
// CFtirResolution: the instrument resolution as a power-of-two class t (nominal 0.5, 1, 2, 4,
// 8, 16, 32 cm-1 for t = 0 .. 6) and its exact value, laser wavenumber x 2^t / 32768.

class CUserReport;

class CFtirResolution {
public:
    CFtirResolution() = default;
    explicit CFtirResolution(double exactResolution) { SetExactResolution(exactResolution); }

    // Stores x; the class is log2 of the power of two found from the integer part of 2x.
    void SetExactResolution(double x);
    void SetFromLaserWaveNumber(int resolutionClass, double laserWaveNumber);
    // Changes the class keeping the implied laser wavenumber; refused (false, the box's text in
    // the report) while the exact resolution is 0.
    bool SetRoundedResolution(int resolutionClass, CUserReport& report);
    double GetLaserWaveNumber() const;

    int GetResolutionClass() const { return m_class; }
    double GetExactResolution() const { return m_exact; }

private:
    int m_class = 0;
    double m_exact = 0.0;
};
