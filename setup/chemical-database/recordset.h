#pragma once
// A read-only snapshot of a query on a data source (core/util/data_sources.h), the way the
// chemical database is read: the rows are fetched whole when the recordset is opened or
// requeried, and the bound members of a derived recordset take the current row. Each
// recordset has a connection of its own, opened read-only, so the file is never written and
// a missing file is never made.

#include <QVariant>

#include <stdexcept>
#include <string>
#include <vector>

class QSqlError;

// An error the database reported: its text and the driver's text with its native code.
class CDBException : public std::runtime_error {
public:
    CDBException(std::string errorText, std::string driverText);
    explicit CDBException(const QSqlError& error);
    const std::string m_strError;
    const std::string m_strStateNativeOrigin;
};

class CRecordset {
public:
    CRecordset();
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // Opens the snapshot of the query, or with none of the default table with the bound
    // columns and the filter. False when the data source's file is missing or holds no table
    // of the default SQL's name; throws CDBException when the database reports an error.
    // An open recordset is closed first.
    bool Open(const std::string& sql = {});
    bool IsOpen() const { return m_open; }
    void Close();
    // Runs the query of Open again, with the filter and parameters as they are now; false when
    // the recordset is closed or the query fails (then it holds no row).
    virtual bool Requery();

    bool IsEOF() const { return m_position >= m_rows.size(); }
    void MoveNext();
    std::size_t GetRecordCount() const { return m_rows.size(); }

    // Selects the rows of the default SQL ("Molecule = ?"); '?' takes the parameters in order.
    std::string m_strFilter;

    // The data source's name ("molvex2_database32").
    virtual std::string GetDefaultConnect() const = 0;
    // The table.
    virtual std::string GetDefaultSQL() const = 0;

protected:
    // The bound output columns, in binding order.
    virtual std::vector<std::string> GetBoundColumns() const = 0;
    // The values of the filter's parameters, in order.
    virtual std::vector<QVariant> GetParameters() const { return {}; }
    // Moves the current row into the bound members; null: no current row, members cleared.
    virtual void DoFieldExchange(const std::vector<QVariant>* row) = 0;

private:
    void RunQuery();
    void ExchangeCurrentRow();

    std::string m_connectionName;
    std::string m_sql;
    bool m_open = false;
    std::vector<std::vector<QVariant>> m_rows;
    std::size_t m_position = 0;
};
