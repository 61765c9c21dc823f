#pragma once
// One region of one chemical of a CLS setup: the region's range, its index in the setup's
// region list (-1 until it is given one) and the chemical's role there ("C" analyte, "I"
// interferent).

#include "core/util/spectral_region.h"

#include <string>

class CRegionInfo : public CSpectralRegion {
public:
    CRegionInfo() = default;
    CRegionInfo(float start, float end, int regionIndex, std::string role)
        : CSpectralRegion(start, end), m_regionIndex(regionIndex), m_role(std::move(role))
    {
    }

    int GetRegionIndex() const { return m_regionIndex; }
    void SetRegionIndex(int index) { m_regionIndex = index; }
    const std::string& GetRole() const { return m_role; }
    void SetRole(const std::string& role) { m_role = role; }
    bool IsAnalyte() const { return m_role == "C"; }
    bool IsInterferent() const { return m_role == "I"; }

private:
    int m_regionIndex = -1;
    std::string m_role;
};
