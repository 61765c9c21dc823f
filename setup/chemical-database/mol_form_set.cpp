/*
 * Reads one chemical from the chemical table into typed members. The recordset asks
 * GetBoundColumns for the names that make up its SELECT and GetParameters for the value behind the
 * filter's '?', then hands the current row, by position alone, to DoFieldExchange. So the column
 * list, the Column enum and the exchange must keep one order; names are not compared.
 */
#include "setup/chemical-database/mol_form_set.h"

namespace {
enum Column {
    kCasNum, kCplProd, kFamily, kMValue, kMolMass, kMolecule, kNValue, kRefFile,
    kRegion1E, kRegion1S, // then 2E, 2S ... 6E, 6S
    // With six regions the pairs take positions 8 to 19, so kRejRatio is 8 + 2 * 6 = 20 and
    // kColumnCount is 23, the length of the list GetBoundColumns returns.
    kRejRatio = kRegion1E + 2 * CMolFormSet::kRegionCount, kTrigAlarm, kWarnAlarm, kColumnCount
};

std::string Text(const std::vector<QVariant>& row, int column)
{
    return row[column].isNull() ? std::string() : row[column].toString().toStdString();
}

double Number(const std::vector<QVariant>& row, int column, double whenNull)
{
    return row[column].isNull() ? whenNull : row[column].toDouble();
}
} // namespace

std::string CMolFormSet::GetDefaultConnect() const { return kChemicalDataSourceName; }
std::string CMolFormSet::GetDefaultSQL() const { return kChemicalTableName; }

std::vector<std::string> CMolFormSet::GetBoundColumns() const
{
    std::vector<std::string> columns = {"CAS_NUM", "CPL_PROD", "FAMILY", "M_VALUE", "MOL_MASS",
                                        "MOLECULE", "N_VALUE", "REF_FILE"};
    for (int k = 1; k <= kRegionCount; ++k) {
        columns.push_back("REGN_" + std::to_string(k) + "E");
        columns.push_back("REGN_" + std::to_string(k) + "S");
    }
    columns.insert(columns.end(), {"REJ_RATIO", "TRIG_ALARM", "WARN_ALARM"});
    return columns;
}

std::vector<QVariant> CMolFormSet::GetParameters() const
{
    return {QVariant(QString::fromStdString(m_MoleculeIDParam))};
}

void CMolFormSet::DoFieldExchange(const std::vector<QVariant>* row)
{
    if (row == nullptr || row->size() < kColumnCount) {
        // Assigning to the CMolFormRow base resets the bound values but leaves m_MoleculeIDParam
        // and the filter as they are, so a later Requery can still use them.
        static_cast<CMolFormRow&>(*this) = CMolFormRow{};
        return;
    }
    const auto& r = *row;
    m_CAS_NUM = Text(r, kCasNum);
    m_CPL_PROD = Number(r, kCplProd, kNullCplProduct);
    m_FAMILY = Text(r, kFamily);
    m_M_VALUE = Number(r, kMValue, kNullRatioOrMass);
    m_MOL_MASS = Number(r, kMolMass, kNullRatioOrMass);
    m_MOLECULE = Text(r, kMolecule);
    m_N_VALUE = Number(r, kNValue, kNullRatioOrMass);
    m_REF_FILE = Text(r, kRefFile);
    for (int k = 0; k < kRegionCount; ++k) {
        m_REGN_E[k] = Number(r, kRegion1E + 2 * k, 0.0);
        m_REGN_S[k] = Number(r, kRegion1S + 2 * k, 0.0);
    }
    m_REJ_RATIO = Number(r, kRejRatio, kNullRejectionRatio);
    m_TRIG_ALARM = Number(r, kTrigAlarm, 0.0);
    m_WARN_ALARM = Number(r, kWarnAlarm, 0.0);
}
