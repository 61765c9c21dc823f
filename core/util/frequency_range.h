#pragma once
// A wavenumber range of double precision, used to find the common range of spectra and to
// cut spectra to a range.

class CFrequencyRange {
public:
    CFrequencyRange() = default;
    CFrequencyRange(double start, double end) : m_start(start), m_end(end) {}
    virtual ~CFrequencyRange() = default;
    CFrequencyRange(const CFrequencyRange&) = default;
    CFrequencyRange& operator=(const CFrequencyRange&) = default;

    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    void SetStart(double start) { m_start = start; }
    void SetEnd(double end) { m_end = end; }

    bool Overlaps(const CFrequencyRange& other, bool inclusive) const;
    bool operator==(const CFrequencyRange& other) const { return m_start == other.m_start && m_end == other.m_end; }
    // True when the start or the end differs from the full range's by more than 10 cm-1. The
    // full range is that of the instrument's current point spacing (first wavenumber 0).
    bool DiffersFromFullRange(const CFrequencyRange& fullRange) const;

private:
    double m_start = 0.0;
    double m_end = 0.0;
};
