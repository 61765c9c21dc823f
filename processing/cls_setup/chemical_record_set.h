#pragma once
// What the CLS setup needs of the chemical reference database: the record of one molecule,
// looked up by name through the filter "Molecule = ?". The application installs the record set
// over its database; tests install a fake. With none installed no comparison is made.

#include <string>

struct CChemicalRecord {
    static constexpr int kRegionCount = 6;
    std::string molecule;       // MOLECULE; differs from the name asked for when there is none
    std::string referenceFile;  // REF_FILE, relative to the reference library root
    std::string casNumber;      // CAS_NUM
    std::string family;         // FAMILY
    double cplProduct = 0.0;    // CPL_PROD
    double molecularMass = 0.0; // MOL_MASS
    double regionStart[kRegionCount] = {};  // REGN_1S .. REGN_6S
    double regionEnd[kRegionCount] = {};    // REGN_1E .. REGN_6E
    double mValue = 0.0;        // M_VALUE
    double nValue = 0.0;        // N_VALUE
    double rejectionRatio = 0.0;  // REJ_RATIO
    double triggerAlarm = 0.0;  // TRIG_ALARM
    double warningAlarm = 0.0;  // WARN_ALARM
};

class IChemicalRecordSet {
public:
    virtual ~IChemicalRecordSet() = default;
    virtual bool IsOpen() const = 0;
    // Opens the set as a read-only snapshot; false when the database cannot be opened.
    virtual bool Open() = 0;
    // Runs the query for the molecule and fills the record (an empty molecule when no record
    // matches); false when the query fails.
    virtual bool Requery(const std::string& moleculeName, CChemicalRecord& record) = 0;
};

// The record set of the main frame; null when none is installed.
IChemicalRecordSet* GetChemicalRecordSet();
void SetChemicalRecordSet(IChemicalRecordSet* recordSet);
// Whether a database that cannot be opened is reported in a message box (cleared while a macro
// command runs).
bool GetDatabaseMessagesAllowed();
void SetDatabaseMessagesAllowed(bool allowed);
