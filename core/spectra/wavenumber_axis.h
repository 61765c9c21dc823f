#pragma once
// CWavenumberAxis: the evenly spaced wavenumber axis of a spectrum's data: N points from the
// first wavenumber, half the resolution apart, up to the last; and the highest wavenumber the
// instrument measures.

class CFrequencyRange;

class CWavenumberAxis {
public:
    // Stores resolution, N and first; last = first + resolution / 2 x (M - 1), M = N, or for an
    // interferogram (kind 1) the smallest power of two not below N. N below 1 counts as 1.
    void SetFrequencyAxis(double resolution, int n, double first, int kind);
    // Stores r; for r > 0 also first 0, N = PointsFromResolution(r), last from the FFT size.
    void SetResolution(double resolution);
    // Nearest grid point, halves up; all bits set (as unsigned) outside [first, last] or when
    // the axis has no spacing.
    unsigned FrequencyToIndex(double x) const;
    double IndexToFrequency(unsigned i) const;
    static int PointsFromResolution(double resolution);
    static int FftSizeFromResolution(double resolution);
    CFrequencyRange GetFrequencyRange() const;

    int GetPointCount() const { return m_pointCount; }
    double GetResolution() const { return m_resolution; }
    double GetFirstWavenumber() const { return m_first; }
    double GetLastWavenumber() const { return m_last; }
    void SetLastWavenumber(double x) { m_last = x; }
    double GetMaximumWavenumber() const { return m_maximumWavenumber; }
    void SetMaximumWavenumber(double x) { m_maximumWavenumber = x; }

private:
    int m_pointCount = 0;
    double m_resolution = 0.0;
    double m_first = 0.0;
    double m_last = 0.0;
    double m_maximumWavenumber = 0.0;
};
