/*
 * Binds the recordset to the chemical data source and table and copies its single column into a
 * member.
 */
#include "setup/chemical-database/cls_avail_mols.h"

#include "setup/chemical-database/mol_form_set.h"

std::string CCLSAvailMols::GetDefaultConnect() const { return kChemicalDataSourceName; }
std::string CCLSAvailMols::GetDefaultSQL() const { return kChemicalTableName; }
std::vector<std::string> CCLSAvailMols::GetBoundColumns() const { return {"MOLECULE"}; }

void CCLSAvailMols::DoFieldExchange(const std::vector<QVariant>* row)
{
    // A null or empty row clears the name.
    m_MOLECULE = row && !row->empty() ? row->front().toString().toStdString() : std::string();
}
