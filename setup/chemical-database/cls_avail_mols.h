#pragma once
// The names of the chemicals in the chemical reference database: one bound column, MOLECULE.
// Opened with kNameQuery; the caller walks the rows and drops a name equal to the one before.

#include "setup/chemical-database/recordset.h"

class CCLSAvailMols : public CRecordset {
public:
    static constexpr char kNameQuery[] = "Select Molecule From Molvex Order By Molecule";

    std::string GetDefaultConnect() const override;
    std::string GetDefaultSQL() const override;

    std::string m_MOLECULE;

protected:
    std::vector<std::string> GetBoundColumns() const override;
    void DoFieldExchange(const std::vector<QVariant>* row) override;
};
