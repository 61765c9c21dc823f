#pragma once
// CCollectionSite: who measured where: operator, location, town, state or province, country,
// the retroreflector's location and the round-trip path length of the beam (metres).
// Texts keep at most 9, 19, 16, 2, 3 and 19 characters, as their header fields.

#include "core/spectra/fixed_text.h"

#include <string>

class CCollectionSite {
public:
    const std::string& GetOperator() const { return m_operator; }
    void SetOperator(const std::string& s) { m_operator = CutToFieldWidth(s, 9); }
    const std::string& GetLocation() const { return m_location; }
    void SetLocation(const std::string& s) { m_location = CutToFieldWidth(s, 19); }
    const std::string& GetTown() const { return m_town; }
    void SetTown(const std::string& s) { m_town = CutToFieldWidth(s, 16); }
    const std::string& GetStateOrProvince() const { return m_stateOrProvince; }
    void SetStateOrProvince(const std::string& s) { m_stateOrProvince = CutToFieldWidth(s, 2); }
    const std::string& GetCountry() const { return m_country; }
    void SetCountry(const std::string& s) { m_country = CutToFieldWidth(s, 3); }
    const std::string& GetRetroLocationName() const { return m_retroLocationName; }
    void SetRetroLocationName(const std::string& s) { m_retroLocationName = CutToFieldWidth(s, 19); }
    int GetRoundTripPathLength() const { return m_roundTripPathLength; }
    void SetRoundTripPathLength(int metres) { m_roundTripPathLength = metres; }

private:
    std::string m_operator;
    std::string m_location;
    std::string m_town;
    std::string m_stateOrProvince;
    std::string m_country;
    std::string m_retroLocationName;
    int m_roundTripPathLength = 0;
};
