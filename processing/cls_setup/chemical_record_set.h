#pragma once
// What the CLS setup needs of the chemical reference database: the record of one molecule,
// looked up by name through the filter "Molecule = ?". The program's database is handed down
// with the editors of the algorithms' setups (CUserEditors, found as IChemicalRecordSet), so a
// setup read by a document's set compares its chemicals with it; a read given none (tools,
// tests, a set nobody handed editors) makes no comparison.

#include <string>

class IUserQuestions;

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

    // Whether a database that cannot be opened is reported in a message box. A macro command
    // clears it while it reads a setup nobody watches, on the object the comparison consults.
    bool MessagesAllowed() const { return m_messagesAllowed; }
    void AllowMessages(bool allowed) { m_messagesAllowed = allowed; }

private:
    bool m_messagesAllowed = true;
};

// The chemical database that came with the questions' editors; null without questions, editors
// or database.
IChemicalRecordSet* ChemicalDatabaseOf(const IUserQuestions* questions);
