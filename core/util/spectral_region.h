#pragma once
// A wavenumber region of single precision (CLS, noise, alignment and baseline regions),
// written to setup files as text.

#include <istream>
#include <ostream>

class CSpectralRegion {
public:
    CSpectralRegion() = default;
    CSpectralRegion(float start, float end) : m_start(start), m_end(end) {}
    virtual ~CSpectralRegion() = default;
    CSpectralRegion(const CSpectralRegion&) = default;
    CSpectralRegion& operator=(const CSpectralRegion&) = default;

    float GetStart() const { return m_start; }
    float GetEnd() const { return m_end; }
    // Stores x when 0 <= x <= 9998.99 (start) or 0 <= x <= 9999 (end); otherwise false and the
    // old value stays. Constructors, assignment and ReadText take any value.
    bool SetStart(float x);
    bool SetEnd(float x);

    // Inclusive: regions that touch overlap; exclusive: they must share more than a point.
    bool Overlaps(const CSpectralRegion& other, bool inclusive) const;
    bool operator==(const CSpectralRegion& other) const { return m_start == other.m_start && m_end == other.m_end; }

    // "%5.2f %5.2f\n"; true when the stream is still good.
    bool WriteText(std::ostream& out) const;
    // Two whitespace-separated numbers; true when the stream is good and not at its end.
    bool ReadText(std::istream& in);

protected:
    float m_start = 0.0f;
    float m_end = 0.0f;
};
