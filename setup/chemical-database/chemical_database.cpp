/*
 * Opens two recordsets on the chemical database, one walking the chemical names and one holding a
 * single chemical's row, and reads the database version over a separate connection. The list and
 * look-up methods share these recordsets, reusing one that is open and opening one that is closed.
 * A look-up sets the filter, then the name parameter, then requeries, after which the row can be
 * copied into a plain record.
 */
#include "setup/chemical-database/chemical_database.h"

#include "core/util/data_sources.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/cls_setup/reference_library_path.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>

namespace {
constexpr unsigned kTextCannotOpen = 59396;
const CStringTableRegistration kTexts{
    {kTextCannotOpen, "Unable to open the Molvex database file.\nMake sure no other application has the file open "
                      "and the proper drivers are installed.\n"},
};

// Runs an open; a database error becomes DatabaseError with its texts.
template <class OpenFunction>
IChemicalDatabase::OpenResult Attempt(OpenFunction open, std::string& errorText, std::string& driverText)
{
    try {
        // A false return and a thrown CDBException stay distinct results; only the exception fills
        // the two texts, which otherwise keep the caller's values.
        return open() ? IChemicalDatabase::Opened : IChemicalDatabase::NotOpened;
    } catch (const CDBException& error) {
        errorText = error.m_strError;
        driverText = error.m_strStateNativeOrigin;
        return IChemicalDatabase::DatabaseError;
    }
}
} // namespace

CChemicalDatabase::~CChemicalDatabase() { Close(); }

IChemicalDatabase::OpenResult CChemicalDatabase::OpenAvailableChemicals(std::string& errorText, std::string& driverText)
{
    return Attempt([this] { return m_availMols.Open(CCLSAvailMols::kNameQuery); }, errorText, driverText);
}

IChemicalDatabase::OpenResult CChemicalDatabase::OpenChemicalRecord(std::string& errorText, std::string& driverText)
{
    m_molFormSet.m_strFilter = kMoleculeFilter;
    return Attempt([this] { return m_molFormSet.Open(); }, errorText, driverText);
}

void CChemicalDatabase::Close()
{
    m_availMols.Close();
    m_molFormSet.Close();
}

bool CChemicalDatabase::GetVersion(std::string& version)
{
    const std::string path = GetDataSourcePath(kChemicalDataSourceName);
    std::error_code missing;
    // The error_code overload reports failure as false instead of throwing, so a missing file ends
    // here with version unchanged.
    if (!std::filesystem::is_regular_file(path, missing)) return false;
    const QString connection = QStringLiteral("sorvane-chemical-database-properties");
    bool found = false;
    {
        // The inner block destroys query and db before removeDatabase runs, because Qt requires
        // that nothing still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QString::fromStdString(path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT value FROM %1 WHERE name = ?").arg(kPropertiesTable));
            query.addBindValue(QString::fromLatin1(kVersionProperty));
            // A missing row or a NULL value leaves found false, while an empty text still counts
            // as a version.
            if (query.exec() && query.next() && !query.value(0).isNull()) {
                version = query.value(0).toString().toStdString();
                found = true;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return found;
}

bool CChemicalDatabase::Open()
{
    std::string error, driver;
    // NotOpened and DatabaseError both become false here, and the texts are dropped.
    return OpenChemicalRecord(error, driver) == Opened;
}

bool CChemicalDatabase::Requery(const std::string& moleculeName, CChemicalRecord& record)
{
    // On failure record keeps its former contents; it is reset only after the look-up succeeds.
    if (!LookUpChemical(moleculeName)) return false;
    const CMolFormSet& row = m_molFormSet;
    record = CChemicalRecord();
    record.molecule = row.m_MOLECULE;
    record.referenceFile = row.m_REF_FILE;
    record.casNumber = row.m_CAS_NUM;
    record.family = row.m_FAMILY;
    record.cplProduct = row.m_CPL_PROD;
    record.molecularMass = row.m_MOL_MASS;
    for (int k = 0; k < CChemicalRecord::kRegionCount; ++k) {
        record.regionStart[k] = row.m_REGN_S[k];
        record.regionEnd[k] = row.m_REGN_E[k];
    }
    record.mValue = row.m_M_VALUE;
    record.nValue = row.m_N_VALUE;
    record.rejectionRatio = row.m_REJ_RATIO;
    record.triggerAlarm = row.m_TRIG_ALARM;
    record.warningAlarm = row.m_WARN_ALARM;
    return true;
}

bool CChemicalDatabase::ListChemicalNames(std::vector<std::string>& names)
{
    names.clear();
    try {
        if (m_availMols.IsOpen()) {
            if (!m_availMols.Requery()) return false;
        } else if (!m_availMols.Open(CCLSAvailMols::kNameQuery)) {
            return false;
        }
    } catch (const CDBException&) {
        return false;
    }
    // The query orders by name, so equal names are adjacent and comparing with the last one kept
    // is enough: A, A, B gives A, B.
    for (; !m_availMols.IsEOF(); m_availMols.MoveNext())
        if (names.empty() || names.back() != m_availMols.m_MOLECULE) names.push_back(m_availMols.m_MOLECULE);
    return true;
}

bool CChemicalDatabase::PrepareChemicalLookUp()
{
    m_molFormSet.m_strFilter = kMoleculeFilter;
    // An open recordset is not refreshed here; LookUpChemical requeries it afterwards.
    if (m_molFormSet.IsOpen()) return true;
    try {
        return m_molFormSet.Open();
    } catch (const CDBException&) {
        return false;
    }
}

bool CChemicalDatabase::LookUpChemical(const std::string& name)
{
    if (!PrepareChemicalLookUp()) return false;
    // The parameter supplies the filter's placeholder, so it must be set before Requery runs.
    m_molFormSet.m_MoleculeIDParam = name;
    return m_molFormSet.Requery();
}

void CChemicalDatabase::ShowOpenFailure() { ShowMessage(LoadStringResource(kTextCannotOpen)); }

std::string GetDatabaseReferencePath(const std::string& referenceFile)
{
    return GetDatabaseReferencePath(GetReferenceLibraryRoot(), referenceFile);
}
