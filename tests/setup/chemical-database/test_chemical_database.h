#pragma once
// Small chemical databases made by the tests: table "molvex" with the columns in an order of
// their own (the recordsets bind by name), rows given column by column (a column left out is
// NULL), and the data-source folder of the settings pointed at them.

#include "core/util/data_sources.h"
#include "platform/settings_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using TestChemicalRow = std::map<std::string, QVariant>;

inline const std::vector<std::string>& TestChemicalColumns()
{
    static const std::vector<std::string> columns = {
        "WARN_ALARM", "MOLECULE", "REF_FILE", "CAS_NUM", "FAMILY", "MOL_MASS", "CPL_PROD", "REGN_1S", "REGN_1E",
        "REGN_2S", "REGN_2E", "REGN_3S", "REGN_3E", "REGN_4S", "REGN_4E", "REGN_5S", "REGN_5E", "REGN_6S",
        "REGN_6E", "REJ_RATIO", "TRIG_ALARM", "M_VALUE", "N_VALUE"};
    return columns;
}

// Writes the database file; an empty version leaves the properties table out. False with the
// database's text in error.
inline bool WriteTestChemicalDatabase(const std::string& path, const std::vector<TestChemicalRow>& rows,
                                      const std::string& version, std::string& error, bool withMolvex = true)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-chemical-database-writer");
        db.setDatabaseName(QString::fromStdString(path));
        ok = db.open();
        QSqlQuery query(db);
        if (ok && withMolvex) {
            QString columns;
            for (const std::string& column : TestChemicalColumns()) {
                if (!columns.isEmpty()) columns += ", ";
                const bool text = column == "MOLECULE" || column == "REF_FILE" || column == "CAS_NUM" ||
                                  column == "FAMILY";
                columns += QString::fromStdString(column) + (text ? " TEXT(255)" : " DOUBLE");
            }
            ok = query.exec("CREATE TABLE molvex (" + columns + ")");
        }
        for (const TestChemicalRow& row : rows) {
            if (!ok || !withMolvex) break;
            QStringList names, marks;
            for (const auto& [column, value] : row) {
                names << QString::fromStdString(column);
                marks << "?";
            }
            query.prepare("INSERT INTO molvex (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")");
            for (const auto& [column, value] : row) query.addBindValue(value);
            ok = query.exec();
        }
        if (ok && !withMolvex) ok = query.exec("CREATE TABLE other (MOLECULE TEXT(255))");
        if (ok && !version.empty()) {
            ok = query.exec("CREATE TABLE database_properties (name TEXT(255), value TEXT(255))");
            query.prepare("INSERT INTO database_properties (name, value) VALUES ('Version', ?)");
            query.addBindValue(QString::fromStdString(version));
            ok = ok && query.exec();
        }
        if (!ok) error = (db.isOpen() ? query.lastError() : db.lastError()).text().toStdString();
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("test-chemical-database-writer");
    return ok;
}

// Points the data sources at the folder.
inline void UseDataSourceFolder(const std::string& folder)
{
    WriteMachineProfileString(kDataSourcesSection, kDataSourcesFolderEntry, folder);
}

// A chemical with every column set: six default regions of which the given number are used.
inline TestChemicalRow FullTestChemical(const std::string& name, const std::string& referenceFile, int regions = 2)
{
    TestChemicalRow row = {{"MOLECULE", QString::fromStdString(name)},
                           {"REF_FILE", QString::fromStdString(referenceFile)},
                           {"CAS_NUM", "71-43-2"},
                           {"FAMILY", "Aromatic"},
                           {"MOL_MASS", 78.114},
                           {"CPL_PROD", 250.0},
                           {"REJ_RATIO", 4.5},
                           {"TRIG_ALARM", 40.0},
                           {"WARN_ALARM", 20.0},
                           {"M_VALUE", 2.0},
                           {"N_VALUE", 3.0}};
    for (int k = 1; k <= 6; ++k) {
        row["REGN_" + std::to_string(k) + "S"] = k <= regions ? 1000.0 * k : 0.0;
        row["REGN_" + std::to_string(k) + "E"] = k <= regions ? 1000.0 * k + 50.0 : 0.0;
    }
    return row;
}
