// Each library entry point that opens a file by name to write it, once, and uses that open
// nothing.
void Planted(const char* path, QSqlDatabase& db, QPrinter& printer, sqlite3** handle)
{
    sqlite3_open(path, handle);
    sqlite3_open_v2(path, handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.setDatabaseName(QString::fromUtf8(path));
    QPdfWriter writer(QString::fromUtf8(path));
    printer.setOutputFileName(QString::fromUtf8(path));
    printer.outputFileName();
    db.databaseName();
}
