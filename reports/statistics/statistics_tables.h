#pragma once
// The nested tables of a summary: the chemicals of one beam path (CStatisticalArray) and the
// beam paths of one interval with the interval's weather (CBeamPathArray). Each level owns its
// entries and walks them in the order their keys were first inserted.

#include "reports/statistics/chemical_statistics.h"
#include "reports/statistics/weather_statistics.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// A walk over an insertion-ordered table: position 1 names the first key, 0 the end.
template <typename T>
class COrderedTable {
public:
    COrderedTable() = default;
    COrderedTable(const COrderedTable&) = delete;
    COrderedTable& operator=(const COrderedTable&) = delete;
    ~COrderedTable() { RemoveAll(); }

    // 1 when there are entries, else 0.
    int GetFirstPosition() const { return m_names.empty() ? 0 : 1; }
    // name = the key at position - 1, value = its entry (null when absent); the position moves
    // on and is 0 after the last key. A position outside the list throws std::invalid_argument.
    void GetNext(int& position, std::string& name, T*& value) const;
    void RemoveAll()
    {
        m_names.clear();
        m_map.clear();
    }
    T* Lookup(const std::string& name) const
    {
        const auto found = m_map.find(name);
        return found == m_map.end() ? nullptr : found->second.get();
    }
    int GetCount() const { return static_cast<int>(m_names.size()); }
    const std::vector<std::string>& GetNames() const { return m_names; }

protected:
    // Stores the entry under a new key (appended) or replaces the entry of a present key.
    T* Store(const std::string& name, std::unique_ptr<T> value);

private:
    std::unordered_map<std::string, std::unique_ptr<T>> m_map;
    std::vector<std::string> m_names;
};

class CStatisticalArray : public COrderedTable<CChemicalStatistics> {
public:
    // A present name takes the statistics; a new one gets a copy, its name appended.
    void SetAt(const std::string& name, const CChemicalStatistics& statistics);
    // SetAt with an empty entry carrying the name. Always true.
    bool AddChemical(const std::string& name);
};

class CBeamPathArray : public COrderedTable<CStatisticalArray> {
public:
    // Appends the name with a new empty chemical table.
    void AddBeamPath(const std::string& name);
    // The interval's weather, shared by every beam path of the interval.
    CWeatherStatistics& GetWeatherStatistics() { return m_weather; }
    const CWeatherStatistics& GetWeatherStatistics() const { return m_weather; }

private:
    CWeatherStatistics m_weather;
};

template <typename T>
void COrderedTable<T>::GetNext(int& position, std::string& name, T*& value) const
{
    if (position < 1 || position > static_cast<int>(m_names.size()))
        throw std::invalid_argument("table position out of range");
    name = m_names[static_cast<size_t>(position - 1)];
    value = Lookup(name);
    position = position == static_cast<int>(m_names.size()) ? 0 : position + 1;
}

template <typename T>
T* COrderedTable<T>::Store(const std::string& name, std::unique_ptr<T> value)
{
    auto& slot = m_map[name];
    if (!slot) m_names.push_back(name);
    slot = std::move(value);
    return slot.get();
}
