/*
 * Runs a query against a SQLite file and keeps its rows in memory. Open checks the file, adds a
 * named connection, checks the table and calls RunQuery, which Requery uses again. RunQuery builds
 * or takes the statement, copies the rows and ends in ExchangeCurrentRow, which gives the derived
 * class the row at m_position. Close drops the rows and the connection but leaves the bound
 * members as they were.
 */
#include "setup/chemical-database/recordset.h"

#include "core/util/data_sources.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <filesystem>

namespace {
int g_nextConnection = 0;

std::string DriverText(const QSqlError& error)
{
    std::string text = error.driverText().toStdString();
    const QString code = error.nativeErrorCode();
    if (!code.isEmpty()) text += " (native error " + code.toStdString() + ")";
    return text;
}

std::string ErrorText(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.toStdString();
}
} // namespace

CDBException::CDBException(std::string errorText, std::string driverText)
    : std::runtime_error(errorText), m_strError(std::move(errorText)), m_strStateNativeOrigin(std::move(driverText))
{
}

CDBException::CDBException(const QSqlError& error) : CDBException(ErrorText(error), DriverText(error)) {}

CRecordset::CRecordset() : m_connectionName("sorvane-recordset-" + std::to_string(++g_nextConnection)) {}

// Close calls no virtual method, which matters here because the derived part is already gone when
// this destructor runs.
CRecordset::~CRecordset() { Close(); }

bool CRecordset::Open(const std::string& sql)
{
    Close();
    const std::string path = GetDataSourcePath(GetDefaultConnect());
    // The error_code overload makes a file system error count as a missing file instead of
    // throwing.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(path, missing)) return false;

    const QString name = QString::fromStdString(m_connectionName);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QString::fromStdString(path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            // Qt wants no handle on a connection when it is removed, so this one is let go first;
            // the error was copied out before.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw CDBException(error);
        }
    }
    // Set before the checks below so that Close, on either failure path, removes the connection.
    m_open = true;
    try {
        QSqlQuery table(QSqlDatabase::database(name, false));
        table.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') AND "
                                     "name = ? COLLATE NOCASE"));
        table.addBindValue(QString::fromStdString(GetDefaultSQL()));
        if (!table.exec() || !table.next()) throw CDBException(table.lastError());
        if (table.value(0).toInt() == 0) {
            // The query also holds the connection, so it is emptied before Close removes it.
            table = QSqlQuery();
            Close();
            return false;
        }
        m_sql = sql;
        RunQuery();
    } catch (...) {
        Close();
        throw;
    }
    return true;
}

void CRecordset::Close()
{
    m_rows.clear();
    m_position = 0;
    if (!m_open) return;
    m_open = false;
    const QString name = QString::fromStdString(m_connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool CRecordset::Requery()
{
    if (!m_open) return false;
    try {
        RunQuery();
    } catch (const CDBException&) {
        // The connection stays open after a failed query, so a later Requery can succeed;
        // exchanging with no rows clears the bound members.
        m_rows.clear();
        m_position = 0;
        ExchangeCurrentRow();
        return false;
    }
    return true;
}

void CRecordset::MoveNext()
{
    if (!IsEOF()) ++m_position;
    ExchangeCurrentRow();
}

void CRecordset::RunQuery()
{
    m_rows.clear();
    m_position = 0;
    std::string sql = m_sql;
    if (sql.empty()) {
        sql = "SELECT ";
        const std::vector<std::string> columns = GetBoundColumns();
        // Without SQL from the caller the statement takes the form SELECT [CAS_NUM], [CPL_PROD],
        // ... FROM molvex WHERE Molecule = ?.
        for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", [" : "[") + columns[i] + "]";
        sql += " FROM " + GetDefaultSQL();
        if (!m_strFilter.empty()) sql += " WHERE " + m_strFilter;
    }
    QSqlQuery query(QSqlDatabase::database(QString::fromStdString(m_connectionName), false));
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromStdString(sql))) throw CDBException(query.lastError());
    // A caller's own SQL gets neither the filter nor its parameters.
    if (m_sql.empty() && !m_strFilter.empty())
        for (const QVariant& parameter : GetParameters()) query.addBindValue(parameter);
    if (!query.exec()) throw CDBException(query.lastError());
    while (query.next()) {
        std::vector<QVariant> row;
        const int count = query.record().count();
        for (int i = 0; i < count; ++i) row.push_back(query.value(i));
        m_rows.push_back(std::move(row));
    }
    // A query that stopped on an error (a damaged page) is an error, not a shorter answer.
    if (query.lastError().isValid()) throw CDBException(query.lastError());
    ExchangeCurrentRow();
}

void CRecordset::ExchangeCurrentRow()
{
    DoFieldExchange(IsEOF() ? nullptr : &m_rows[m_position]);
}
