/*
 * Keeps a copy of a CLS setup in which chemicals are found by name and regions by index.
 * SetFromClsInput fills it through SetChemicalParameters and SetRegionParameters, and assignment
 * reuses the first of these. The map owns the parameters in sorted order, while m_names holds the
 * order of first insertion, so both must change together. The quantified count is renewed on each
 * chemical change; the role count is cached and computed on demand.
 */
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include "processing/cls_setup/cls_input.h"

#include <algorithm>
#include <cctype>

void CClsChemicalAlgorithmParameters::UpdateAnalyteFlag()
{
    anyAnalyte = std::find(roles.begin(), roles.end(), kRoleAnalyte) != roles.end();
}

// Regions past the end of the row count as not fitted, so a short or empty role list is valid.
unsigned CClsChemicalAlgorithmParameters::GetRole(int region) const
{
    if (region < 0 || region >= static_cast<int>(roles.size())) return kRoleNotFitted;
    return roles[static_cast<std::size_t>(region)];
}

CClsAlgorithmParameters::CClsAlgorithmParameters(const CClsAlgorithmParameters& other)
{
    *this = other;
}

CClsAlgorithmParameters& CClsAlgorithmParameters::operator=(const CClsAlgorithmParameters& other)
{
    // Without this test RemoveAll would empty the source as well.
    if (this == &other) return *this;
    RemoveAll();
    m_to16 = other.m_to16;
    // Walking the names rather than the map keeps the chemical order. Each call makes a deep copy,
    // since the map owns its entries through unique_ptr, and also rebuilds the quantified count.
    for (const std::string& name : other.m_names) SetChemicalParameters(name, *other.m_chemicals.at(name));
    m_regions = other.m_regions;
    m_roleCountValid = false;
    return *this;
}

// Leaves m_to16 as it is; both callers here set it themselves afterwards.
void CClsAlgorithmParameters::RemoveAll()
{
    m_chemicals.clear();
    m_names.clear();
    m_regions.clear();
    m_quantifiedCount = 0;
    m_roleCountValid = false;
}

bool CClsAlgorithmParameters::SetFromClsInput(const CClsInput* input)
{
    if (input == nullptr || !input->HasMatrices()) return false;
    RemoveAll();
    m_to16 = input->GetTo16();
    for (int c = 0; c < input->GetChemicalCount(); ++c) {
        const CMolSetup& chemical = *input->GetChemical(c);
        CClsChemicalAlgorithmParameters parameters;
        parameters.referenceFile = chemical.GetReferenceFile();
        parameters.referenceCpl = chemical.GetReferenceCpl();
        parameters.detectionLimitFactor = chemical.GetDetectionLimitFactor();
        parameters.to16DetectionLimit = chemical.GetTo16DetectionLimit();
        for (int r = 0; r < input->GetRegionCount(); ++r)
            parameters.roles.push_back(input->IsAnalyteIn(c, r)       ? kRoleAnalyte
                                       : input->IsInterferentIn(c, r) ? kRoleInterferent
                                                                      : kRoleNotFitted);
        // Must come before the parameters are stored, because the quantified count reads
        // anyAnalyte and not the roles.
        parameters.UpdateAnalyteFlag();
        SetChemicalParameters(chemical.GetName(), parameters);
    }
    for (int r = 0; r < input->GetRegionCount(); ++r) {
        const CSpectralRegion& region = *input->GetRegion(r);
        SetRegionParameters(r, CClsRegionAlgorithmParameters(region.GetStart(), region.GetEnd()));
    }
    return true;
}

void CClsAlgorithmParameters::SetChemicalParameters(const std::string& name,
                                                    const CClsChemicalAlgorithmParameters& parameters)
{
    // The name must match exactly, case included. A known name is overwritten in place, so it
    // keeps its position and pointers from LookupChemical stay valid.
    auto found = m_chemicals.find(name);
    if (found != m_chemicals.end()) {
        *found->second = parameters;
    } else {
        m_chemicals.emplace(name, std::make_unique<CClsChemicalAlgorithmParameters>(parameters));
        m_names.push_back(name);
    }
    // Recounted from scratch because a replacement can take away a chemical's analyte role as well
    // as add one.
    m_quantifiedCount = 0;
    for (const std::string& n : m_names)
        if (m_chemicals.at(n)->anyAnalyte) ++m_quantifiedCount;
    m_roleCountValid = false;
}

void CClsAlgorithmParameters::SetRegionParameters(int index, const CClsRegionAlgorithmParameters& parameters)
{
    if (index < 0) return;
    // Skipped indices get default regions: setting index 3 in a list of one also creates 1 and 2
    // with the range 0 to 0. Growing can invalidate pointers from GetRegionParameters.
    if (index >= static_cast<int>(m_regions.size())) m_regions.resize(static_cast<std::size_t>(index) + 1);
    m_regions[static_cast<std::size_t>(index)] = parameters;
    m_roleCountValid = false;
}

const CClsChemicalAlgorithmParameters* CClsAlgorithmParameters::LookupChemical(const std::string& name) const
{
    auto found = m_chemicals.find(name);
    return found == m_chemicals.end() ? nullptr : found->second.get();
}

const CClsRegionAlgorithmParameters* CClsAlgorithmParameters::GetRegionParameters(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_regions.size())) return nullptr;
    return &m_regions[static_cast<std::size_t>(index)];
}

std::vector<CFrequencyRange> CClsAlgorithmParameters::GetRegionRanges() const
{
    std::vector<CFrequencyRange> ranges;
    ranges.reserve(m_regions.size());
    for (const CClsRegionAlgorithmParameters& region : m_regions) ranges.emplace_back(region.start, region.end);
    return ranges;
}

int CClsAlgorithmParameters::FindChemicalIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        const std::string& candidate = m_names[i];
        // Lengths are compared first because this form of std::equal does not check the end of the
        // second range.
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return static_cast<int>(i);
    }
    return -1;
}

// With two chemicals the position goes 1, 2, 0. A position out of range gives an empty name, null
// parameters and 0, so a loop ends on position 0. The parameters remain owned by this object.
void CClsAlgorithmParameters::GetNextChemical(int& position, std::string& name,
                                              const CClsChemicalAlgorithmParameters*& parameters) const
{
    if (position < 1 || position > static_cast<int>(m_names.size())) {
        position = 0;
        name.clear();
        parameters = nullptr;
        return;
    }
    name = m_names[static_cast<std::size_t>(position - 1)];
    parameters = m_chemicals.at(name).get();
    position = position < static_cast<int>(m_names.size()) ? position + 1 : 0;
}

int CClsAlgorithmParameters::GetRegionRoleCount() const
{
    // The count is cached until a chemical or region changes. Roles {1, 0, 2} and {0, 1, 0} give
    // 3. Although const, the method writes the cache.
    if (!m_roleCountValid) {
        m_roleCount = 0;
        for (const auto& [name, parameters] : m_chemicals)
            for (unsigned role : parameters->roles)
                if (role == kRoleAnalyte || role == kRoleInterferent) ++m_roleCount;
        m_roleCountValid = true;
    }
    return m_roleCount;
}
