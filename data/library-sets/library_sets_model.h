#pragma once
// The built-in chemical sets of the spectral library search, made from what the demo station
// can measure: each set keeps its group, its chemicals' names and order (analytes first) as the
// reference library lists them, limited to the demo gases, with one made-up analyte in the
// sets that would otherwise have none. Regions and roles follow from the band model: a region
// per band of each analyte, and every other chemical of the set an interferent where its
// bands reach. The references are absorbance SPC files under
// <root>/reffile/halfwave/Velmo596/ (Morvelref/ for set 9).

#include "simulators/scene/demo_gases.h"

#include <string>
#include <vector>

struct CLibrarySetChemical {
    const CDemoGas* gas = nullptr;  // the gas whose bands it has
    std::string name;               // the name in the set
    bool analyte = false;
    double referenceAmount = 100.0;  // ppm*m of its reference
};

struct CLibrarySet {
    int group = 2;         // 0 Aromatics, 1 Hydrocarbons, 2 Other Chemicals
    std::string folder;    // "Velmo596" or "Morvelref"
    std::vector<CLibrarySetChemical> chemicals;
    std::vector<std::pair<double, double>> regions;
    std::vector<std::string> analyteRows, interferentRows;
};

// The made-up analytes (one per set that holds no demo analyte).
const std::vector<CDemoGas>& LibraryToyGases();
// A demo or made-up gas by its name in the sets ("Carbon Monoxide", "Benzene"); null if none.
const CDemoGas* FindLibraryGas(const std::string& setName);
// The eleven sets in text order (texts 1 to 9 "Other Chemicals", 10 "Aromatics", 11
// "Hydrocarbons").
std::vector<CLibrarySet> MakeLibrarySets();
// The file name of a chemical's reference ("carbon_monoxide.spc").
std::string LibraryReferenceFileName(const std::string& setName);
// One set as a setup-file text (version 2.0 layout).
std::string LibrarySetText(const CLibrarySet& set);
// The C++ source that compiles the eleven texts in.
std::string LibrarySetTextsSource();
// Writes every reference of every set under root (a folder ending in '/'); false with a text.
bool WriteLibraryReferences(const std::string& root, std::string& error);
