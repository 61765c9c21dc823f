#pragma once
// The nominal wavenumbers (cm-1) of the water lines the alignment looks for; twenty by default.

#include <vector>

class CWaterLineAlignmentAlgorithmParameters {
public:
    // The default positions.
    CWaterLineAlignmentAlgorithmParameters();

    static const std::vector<double>& GetDefaultPositions();
    const std::vector<double>& GetPositions() const { return m_positions; }
    int GetPositionCount() const { return static_cast<int>(m_positions.size()); }
    // Sets the position at the index, growing the list (new entries 0.0) when the index is not
    // below its size. Negative indices are ignored.
    void SetPosition(int index, double wavenumber);
    void SetPositions(std::vector<double> positions) { m_positions = std::move(positions); }

private:
    std::vector<double> m_positions;
};
