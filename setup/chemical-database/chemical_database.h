#pragma once
// The chemical reference database of the station: the data source "molvex2_database32"
// with its two recordsets, the chemical names and one chemical's row. One object serves the
// application shell (opening at start-up, the version in the About box), the CLS setup's
// comparison of a chemical with its row, and the chemical setup dialogs, which borrow the two
// recordsets. A recordset that could not be opened is opened again by its next user.

#include "processing/cls_setup/chemical_record_set.h"
#include "setup/chemical-database/chemical_database_interface.h"
#include "setup/chemical-database/cls_avail_mols.h"
#include "setup/chemical-database/mol_form_set.h"

#include <string>
#include <vector>

class CChemicalDatabase : public IChemicalDatabase, public IChemicalRecordSet {
public:
    // The table of the database's properties and its version row.
    static constexpr char kPropertiesTable[] = "database_properties";
    static constexpr char kVersionProperty[] = "Version";

    CChemicalDatabase() = default;
    ~CChemicalDatabase() override;

    // --- the shell ----------------------------------------------------------------------
    OpenResult OpenAvailableChemicals(std::string& errorText, std::string& driverText) override;
    OpenResult OpenChemicalRecord(std::string& errorText, std::string& driverText) override;
    void Close() override;
    bool GetVersion(std::string& version) override;

    // --- the CLS setup: the one-chemical recordset ------------------------------------------
    bool IsOpen() const override { return m_molFormSet.IsOpen(); }
    bool Open() override;
    bool Requery(const std::string& moleculeName, CChemicalRecord& record) override;

    // --- the dialogs --------------------------------------------------------------------
    CCLSAvailMols& GetAvailableChemicals() { return m_availMols; }
    CMolFormSet& GetMolFormSet() { return m_molFormSet; }
    // The names in the database, each once: the names recordset requeried when open, opened
    // when closed. False when it cannot be opened or queried (nothing is shown).
    bool ListChemicalNames(std::vector<std::string>& names);
    // Sets the one-chemical recordset's filter "Molecule = ?" and opens it when closed. False
    // when it cannot be opened (nothing is shown).
    bool PrepareChemicalLookUp();
    // Selects the chemical's row in the one-chemical recordset (filter "Molecule = ?", opened
    // when closed). False when the recordset cannot be opened or queried (nothing is shown);
    // with no row for the name its members are empty.
    bool LookUpChemical(const std::string& name);

    // The message box of a database that cannot be opened.
    static void ShowOpenFailure();

private:
    CCLSAvailMols m_availMols;
    CMolFormSet m_molFormSet;
};

// The full path of a database reference file: the reference library root followed by REF_FILE
// (one leading separator dropped).
std::string GetDatabaseReferencePath(const std::string& referenceFile);
