#include "data/library-sets/library_sets_model.h"

#include "core/spectra/spc_writer.h"
#include "core/util/double_vector.h"
#include "data/demo-library/demo_library.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace {
CRigidRotorBand Band(double centre, double b, double strength, int highestJ)
{
    CRigidRotorBand band;
    band.centre = centre;
    band.rotationalConstant = b;
    band.strength = strength;
    band.halfWidth = 0.07;
    band.qBranch = false;
    band.highestJ = highestJ;
    return band;
}

// The demo gases under the names the sets give them.
const std::map<std::string, std::string>& DemoSpellings()
{
    static const std::map<std::string, std::string> names{
        {"Carbon Monoxide", "Carbon monoxide"}, {"Nitrous Oxide", "Nitrous oxide"},
        {"Methane", "Methane"},                 {"Ammonia", "Ammonia"},
        {"Ethylene", "Ethylene"},               {"Sulfur Hexafluoride", "Sulfur hexafluoride"},
        {"Hydrogen Chloride", "Hydrogen chloride"}, {"Nitric Oxide", "Nitric oxide"},
        {"Water", "Water"}};
    return names;
}

struct SetList {
    int group;
    const char* folder;
    std::vector<const char*> analytes;
    std::vector<const char*> others;
};

// Each set's chemicals that the demo station knows, in the reference library's order.
const std::vector<SetList>& SetLists()
{
    static const std::vector<SetList> lists{
        {2, "Velmo596", {"Ammonia"}, {"Carbon Monoxide", "Methane", "Water"}},
        {2, "Velmo596", {"Carbon Monoxide"}, {"Methane", "Water"}},
        {2, "Velmo596", {"Dichloromethane"}, {"Methane", "Water"}},
        {2, "Velmo596", {"Formaldehyde"}, {"Methane", "Water"}},
        {2, "Velmo596", {"Hydrogen Chloride", "Methane"}, {"Carbon Monoxide", "Water"}},
        {2, "Velmo596", {"Nitric Oxide", "Nitrous Oxide"}, {"Carbon Monoxide", "Methane", "Water"}},
        {2, "Velmo596", {"Sulfur Dioxide"}, {"Carbon Monoxide", "Methane", "Water"}},
        {2, "Velmo596", {"Sulfur Hexafluoride"}, {"Methane", "Water"}},
        {2, "Morvelref", {"Hexafluoroethane (freon 116)"}, {"Methane", "Water"}},
        {0, "Velmo596", {"Benzene"}, {"Carbon Monoxide", "Nitrous Oxide", "Methane", "Water"}},
        {1, "Velmo596", {"Ethylene"}, {"Methane", "Water"}},
    };
    return lists;
}

// The lines of a gas's bands with their reach: the span of the lines holding at least 2 % of
// the band's strongest line.
std::vector<std::pair<double, double>> BandSpans(const CDemoGas& gas)
{
    std::vector<std::pair<double, double>> spans;
    for (const auto& band : gas.bands) {
        const auto lines = BandLines(band);
        double strongest = 0.0;
        for (const auto& l : lines) strongest = std::max(strongest, l.strength);
        double lo = band.centre, hi = band.centre;
        for (const auto& l : lines)
            if (l.strength >= 0.02 * strongest) {
                lo = std::min(lo, l.position);
                hi = std::max(hi, l.position);
            }
        spans.emplace_back(lo - 2.0, hi + 2.0);
    }
    return spans;
}

double Round2(double x)
{
    return std::round(x * 100.0) / 100.0;
}

std::string CasOf(const CDemoGas& gas)
{
    return gas.casNumber;
}
} // namespace

const std::vector<CDemoGas>& LibraryToyGases()
{
    static const std::vector<CDemoGas> gases{
        {"Dichloromethane", "75-09-2", 84.93f, {Band(2000.0, 0.5, 0.0040, 50)}},
        {"Formaldehyde", "50-00-0", 30.03f, {Band(2320.0, 0.6, 0.0040, 50)}},
        {"Sulfur Dioxide", "7446-09-5", 64.07f, {Band(2420.0, 0.5, 0.0040, 50)}},
        {"Hexafluoroethane (freon 116)", "76-16-4", 138.02f, {Band(2510.0, 0.3, 0.0040, 60)}},
        {"Benzene", "71-43-2", 78.11f, {Band(3220.0, 0.5, 0.0040, 50)}},
    };
    return gases;
}

const CDemoGas* FindLibraryGas(const std::string& setName)
{
    const auto demo = DemoSpellings().find(setName);
    if (demo != DemoSpellings().end()) return FindDemoGas(demo->second);
    for (const auto& gas : LibraryToyGases())
        if (gas.name == setName) return &gas;
    return nullptr;
}

std::string LibraryReferenceFileName(const std::string& setName)
{
    std::string name;
    for (char c : setName) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name + ".spc";
}

std::vector<CLibrarySet> MakeLibrarySets()
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    std::vector<CLibrarySet> sets;
    for (const SetList& list : SetLists()) {
        CLibrarySet set;
        set.group = list.group;
        set.folder = list.folder;
        for (int pass = 0; pass < 2; ++pass)
            for (const char* name : pass == 0 ? list.analytes : list.others) {
                CLibrarySetChemical c;
                c.name = name;
                c.gas = FindLibraryGas(name);
                c.analyte = pass == 0;
                c.referenceAmount = c.name == "Methane" ? 81.0 : 100.0;
                set.chemicals.push_back(c);
            }
        // A region per band of each analyte.
        std::vector<int> owner;
        for (std::size_t i = 0; i < set.chemicals.size(); ++i) {
            if (!set.chemicals[i].analyte) continue;
            for (const auto& span : BandSpans(*set.chemicals[i].gas)) {
                set.regions.emplace_back(Round2(std::max(span.first, axis.first + 1.0)),
                                         Round2(std::min(span.second, axis.Wavenumber(axis.count - 1) - 1.0)));
                owner.push_back(static_cast<int>(i));
            }
        }
        // Roles: the analyte in its own regions; any other chemical an interferent where its
        // absorbance reaches 2 % of its own peak.
        for (std::size_t i = 0; i < set.chemicals.size(); ++i) {
            const auto a = DemoGasAbsorbance(*set.chemicals[i].gas, 100.0, axis);
            const double peak = *std::max_element(a.begin(), a.end());
            std::string analyte, interferent;
            for (std::size_t r = 0; r < set.regions.size(); ++r) {
                if (owner[r] == static_cast<int>(i)) {
                    analyte += '1';
                    interferent += '0';
                    continue;
                }
                double inside = 0.0;
                for (int k = 0; k < axis.count; ++k) {
                    const double x = axis.Wavenumber(k);
                    if (x >= set.regions[r].first && x <= set.regions[r].second) inside = std::max(inside, a[k]);
                }
                analyte += '0';
                interferent += inside >= 0.02 * peak ? '1' : '0';
            }
            set.analyteRows.push_back(analyte);
            set.interferentRows.push_back(interferent);
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

std::string LibrarySetText(const CLibrarySet& set)
{
    std::ostringstream out;
    char line[256];
    out << "Script(Version_2.0)\n[GENERAL_PARAMETERS]\n1\n0\n[WATER_LINE_ALIGNMENT_PARAMETERS]\n1\n";
    out << "[CLS_SETUP_PARAMETERS]\n" << set.chemicals.size() << "\n\n";
    for (const auto& c : set.chemicals) {
        const bool water = c.name == "Water";
        out << c.name << "\n" << CasOf(*c.gas) << "\n";
        std::snprintf(line, sizeof line, "%.2f\n", c.gas->molecularMass);
        out << line;
        out << "<ReferenceLibraryRoot>/reffile/halfwave/" << set.folder << "/" << LibraryReferenceFileName(c.name)
            << "\n";
        std::snprintf(line, sizeof line, "%.2f %.2f\n", c.referenceAmount, 6.0);
        out << line;
        out << (water ? "50000000.00 100000000.00 1 1\n" : "100.00 500.00 1 1\n") << "\n";
    }
    out << set.regions.size() << "\n\n";
    for (const auto& r : set.regions) {
        std::snprintf(line, sizeof line, "%.2f %.2f\n", r.first, r.second);
        out << line;
    }
    out << "\n";
    for (const auto& row : set.analyteRows) out << row << "\n";
    out << "\n";
    for (const auto& row : set.interferentRows) out << row << "\n";
    out << "\n296\n760\n[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]\n100\n101\n0\n";
    return out.str();
}

std::string LibrarySetTextsSource()
{
    std::ostringstream out;
    out << "// Made by data/library-sets (make_library_sets --texts); do not edit by hand.\n"
           "// The built-in chemical sets of the spectral library search, one setup-file text each.\n\n"
           "#include \"analysis/library-search/built_in_chemical_sets.h\"\n\n"
           "const std::vector<std::string>& BuiltInChemicalSetTexts()\n{\n"
           "    static const std::vector<std::string> texts{\n";
    for (const auto& set : MakeLibrarySets()) out << "        R\"set(" << LibrarySetText(set) << ")set\",\n";
    out << "    };\n    return texts;\n}\n";
    return out.str();
}

bool WriteLibraryReferences(const std::string& root, std::string& error)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    for (const auto& set : MakeLibrarySets()) {
        const std::string folder = root + "reffile/halfwave/" + set.folder + "/";
        if (!MakeDirectories(folder)) {
            error = "Cannot create " + folder;
            return false;
        }
        for (const auto& c : set.chemicals) {
            const std::string path = folder + LibraryReferenceFileName(c.name);
            const auto values = DemoGasAbsorbance(*c.gas, c.referenceAmount, axis);
            CDoubleVector data(static_cast<uint32_t>(values.size()));
            for (std::size_t i = 0; i < values.size(); ++i) data[static_cast<uint32_t>(i)] = values[i];
            if (!CSpcWriter::WriteSingleArray(data, path, axis.first, axis.Wavenumber(axis.count - 1), 0, 1,
                                              c.name + " reference", 2, CSpcWriter::kLittleEndian)) {
                error = "Cannot write " + path;
                return false;
            }
        }
    }
    return true;
}
