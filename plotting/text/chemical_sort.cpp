#include "plotting/text/chemical_sort.h"

#include "core/util/system_utils.h"

#include <cmath>

bool ConcentrationRule(const CChemicalSortValues& p, const CChemicalSortValues& q)
{
    return q.convertedConcentration > p.convertedConcentration;
}

bool AlarmClassRule(const CChemicalSortValues& p, const CChemicalSortValues& q)
{
    const double a = p.concentration, b = q.concentration;
    const double c = p.trigger, d = q.trigger;
    const double e = p.warning, f = q.warning;
    const int g = p.belowDetectionLimit, h = q.belowDetectionLimit;
    if (b <= 0) return false;
    if (b >= d && a < c) return true;
    if ((b >= f && a < e) || (h == 0 && g != 0)) return true;
    if (b >= d && a >= c && ((d <= 0 && 0 < c) || (d > 0 && c > 0 && a / c < b / d))) return true;
    const bool sameDetection = (g == 0 && h == 0) || (g != 0 && h != 0);
    if (((b >= f && a >= e) || sameDetection) && ((f <= 0 && 0 < e) || (f > 0 && e > 0 && a / e < b / f)))
        return true;
    return false;
}

bool PercentOfTriggerRule(const CChemicalSortValues& p, const CChemicalSortValues& q)
{
    const double a = p.concentration, b = q.concentration;
    const double c = p.trigger, d = q.trigger;
    if (b > 0 && d <= 0 && c > 0 && q.belowDetectionLimit == 0) return true;
    return d > 0 && c > 0 && a / c < b / d;
}

bool ConcentrationGofRule(const CChemicalSortValues& p, const CChemicalSortValues& q)
{
    const double B = std::fabs(p.convertedConcentration), F = std::fabs(q.convertedConcentration);
    const double D = std::fabs(p.convertedUncertainty), H = std::fabs(q.convertedUncertainty);
    // Equal ratios: the later name comes first when the earlier one sorts before it.
    const auto byName = [&] { return CompareNoCaseLess(p.name, q.name); };
    if (D != 0 && H != 0) {
        const double pr = B / D, qr = F / H;
        if (pr < qr) return true;
        if (pr == qr) return byName();
        return false;
    }
    if (D == 0 && H != 0) return B == 0;
    if (D != 0 && H == 0) return F != 0;
    return byName();
}

void SortWithRule(std::vector<CChemicalSortValues>& chemicals, const ChemicalSortRule& rule)
{
    // The names are moved as their indices in the list given, so that a name is known again
    // after it moved (two entries may carry the same name).
    const size_t n = chemicals.size();
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    std::vector<size_t> takenAt(n, n); // the position a name was last taken to
    for (size_t i = 0; i + 1 < n; ++i) {
        takenAt[order[i]] = i;
        size_t j = i + 1;
        while (j < n) {
            const size_t candidate = order[j];
            if (takenAt[candidate] != i && rule(chemicals[order[i]], chemicals[candidate])) {
                takenAt[candidate] = i;
                order.erase(order.begin() + static_cast<std::ptrdiff_t>(j));
                order.insert(order.begin() + static_cast<std::ptrdiff_t>(i), candidate);
                continue; // the same j now holds the name that was before it
            }
            ++j;
        }
    }
    std::vector<CChemicalSortValues> sorted;
    sorted.reserve(n);
    for (size_t k : order) sorted.push_back(std::move(chemicals[k]));
    chemicals = std::move(sorted);
}
