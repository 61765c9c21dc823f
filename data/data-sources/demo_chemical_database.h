#pragma once
// The demo station's chemical reference database (molvex2_database32.sqlite), made from the
// demo library's setup: one row of table "molvex" per library gas and for water, with the
// name, CAS number and molecular mass of the demo gas, its reference file below the library
// root ("RefFile/<file>.dat") of 100 ppm*m, the regions in which demo.spi quantifies it as
// default regions, and the acceptance criterion, alarm levels and M out of N of demo.spi; and
// the database's "Version" property. With the reference library root at the demo library,
// every chemical of demo.spi compares equal to its row.

#include <string>
#include <vector>

inline constexpr char kDemoChemicalDatabaseVersion[] = "1.0 (demo)";

// One row of table "molvex".
struct CDemoChemicalRow {
    std::string molecule;
    std::string casNumber;
    double molecularMass = 0.0;
    std::string referenceFile;
    double cplProduct = 0.0;
    std::vector<std::pair<double, double>> regions;  // start, end; at most six
    double rejectionRatio = 0.0;
    double triggerAlarm = 0.0;
    double warningAlarm = 0.0;
    double mValue = 0.0;
    double nValue = 0.0;
};

// The rows, in the order of the demo setup's chemicals. False when the demo setup cannot be
// made or a gas has more regions than a row holds.
bool MakeDemoChemicalRows(std::vector<CDemoChemicalRow>& rows, std::string& error);
// Writes the database into the folder (created when missing) through a temporary file that is
// renamed over the old one; false with a text.
bool WriteDemoChemicalDatabase(const std::string& folder, std::string& error);
