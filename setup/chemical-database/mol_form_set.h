#pragma once
// One chemical's row of the chemical reference database (table "molvex"), selected by the
// filter "Molecule = ?" with the name in m_MoleculeIDParam. Numeric columns that are NULL take
// the replacements below; a query that finds no row leaves every member empty (MOLECULE then
// differs from the name asked for), nothing of an earlier row stays.

#include "setup/chemical-database/recordset.h"

#include <array>

inline constexpr char kChemicalDataSourceName[] = "molvex2_database32";
inline constexpr char kChemicalTableName[] = "molvex";
inline constexpr char kMoleculeFilter[] = "Molecule = ?";

// The bound columns, in binding order.
struct CMolFormRow {
    static constexpr int kRegionCount = 6;
    std::string m_CAS_NUM;
    double m_CPL_PROD = 0.0;
    std::string m_FAMILY;
    double m_M_VALUE = 0.0;
    double m_MOL_MASS = 0.0;
    std::string m_MOLECULE;
    double m_N_VALUE = 0.0;
    std::string m_REF_FILE;
    std::array<double, kRegionCount> m_REGN_E{};  // REGN_1E .. REGN_6E
    std::array<double, kRegionCount> m_REGN_S{};  // REGN_1S .. REGN_6S
    double m_REJ_RATIO = 0.0;
    double m_TRIG_ALARM = 0.0;
    double m_WARN_ALARM = 0.0;
};

class CMolFormSet : public CRecordset, public CMolFormRow {
public:
    // Values of NULL columns.
    static constexpr double kNullCplProduct = 100.0;
    static constexpr double kNullRatioOrMass = 1.0;  // M_VALUE, MOL_MASS, N_VALUE
    static constexpr double kNullRejectionRatio = 6.0;

    std::string GetDefaultConnect() const override;
    std::string GetDefaultSQL() const override;

    // The parameter of the filter: a chemical name of up to 30 characters.
    std::string m_MoleculeIDParam;

    // Default region k (0-5) is used when both its bounds are non-zero.
    bool IsRegionUsed(int k) const { return m_REGN_S[k] != 0.0 && m_REGN_E[k] != 0.0; }

protected:
    std::vector<std::string> GetBoundColumns() const override;
    std::vector<QVariant> GetParameters() const override;
    void DoFieldExchange(const std::vector<QVariant>* row) override;
};
