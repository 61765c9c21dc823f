/*
 * Fills the nested tables: SetAt overwrites a present entry in place, so pointers to it stay
 * valid, whereas AddBeamPath replaces a present path's table with a new one.
 */
#include "reports/statistics/statistics_tables.h"

void CStatisticalArray::SetAt(const std::string& name, const CChemicalStatistics& statistics)
{
    if (CChemicalStatistics* present = Lookup(name)) {
        *present = statistics;
        return;
    }
    Store(name, std::make_unique<CChemicalStatistics>(statistics));
}

bool CStatisticalArray::AddChemical(const std::string& name)
{
    CChemicalStatistics empty;
    empty.SetName(name);
    SetAt(name, empty);
    return true;
}

void CBeamPathArray::AddBeamPath(const std::string& name)
{
    Store(name, std::make_unique<CStatisticalArray>());
}
