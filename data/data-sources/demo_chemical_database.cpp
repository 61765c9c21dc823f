/*
 * Builds the rows of the demo chemical database from the demo setup and writes them to an SQLite
 * file through Qt. WriteDemoChemicalDatabase first makes all the rows, so an inconsistent setup
 * fails before any file is touched. It then fills a temporary file in a single transaction, checks
 * that SQLite wrote into that same file, and renames it over the final path. A failure after the
 * temporary file is made leads to its removal and leaves the error text with the caller.
 */
#include "data/data-sources/demo_chemical_database.h"

#include "data/demo-library/demo_library.h"
#include "platform/atomic_file.h"
#include "platform/file_writer.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/cls_setup/reference_library_path.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
constexpr int kRegionSlots = 6;
constexpr char kConnection[] = "demo-chemical-database-writer";

QString CreateTableStatement()
{
    QString columns = "MOLECULE TEXT(255), CAS_NUM TEXT(255), FAMILY TEXT(255), MOL_MASS DOUBLE, REF_FILE TEXT(255), "
                      "CPL_PROD DOUBLE";
    // arg replaces both %1 marks, so k = 1 adds REGN_1S and REGN_1E, the start and end of the
    // first region.
    for (int k = 1; k <= kRegionSlots; ++k) columns += QStringLiteral(", REGN_%1S DOUBLE, REGN_%1E DOUBLE").arg(k);
    columns += ", REJ_RATIO DOUBLE, TRIG_ALARM DOUBLE, WARN_ALARM DOUBLE, M_VALUE DOUBLE, N_VALUE DOUBLE";
    return "CREATE TABLE molvex (" + columns + ")";
}

// Binds by position: the order of the values below must follow the order of the names exactly.
// FAMILY is not among the names, so it stays NULL.
bool InsertRow(QSqlQuery& query, const CDemoChemicalRow& row)
{
    QString names = "MOLECULE, CAS_NUM, MOL_MASS, REF_FILE, CPL_PROD";
    for (int k = 1; k <= kRegionSlots; ++k) names += QStringLiteral(", REGN_%1S, REGN_%1E").arg(k);
    names += ", REJ_RATIO, TRIG_ALARM, WARN_ALARM, M_VALUE, N_VALUE";
    // One mark per column, counted from the commas: 5 + 12 + 5 names have 21 commas and give 22
    // marks. A column added to the names gets its mark by itself, but its value must still be
    // bound below.
    const int count = static_cast<int>(names.count(',')) + 1;
    QStringList marks;
    for (int i = 0; i < count; ++i) marks << "?";
    query.prepare("INSERT INTO molvex (" + names + ") VALUES (" + marks.join(", ") + ")");
    query.addBindValue(QString::fromStdString(row.molecule));
    query.addBindValue(QString::fromStdString(row.casNumber));
    query.addBindValue(row.molecularMass);
    query.addBindValue(QString::fromStdString(row.referenceFile));
    query.addBindValue(row.cplProduct);
    for (int k = 0; k < kRegionSlots; ++k) {
        // Slots past the last region are written as 0 to 0, not NULL.
        const bool used = k < static_cast<int>(row.regions.size());
        query.addBindValue(used ? row.regions[k].first : 0.0);
        query.addBindValue(used ? row.regions[k].second : 0.0);
    }
    for (double value : {row.rejectionRatio, row.triggerAlarm, row.warningAlarm, row.mValue, row.nValue})
        query.addBindValue(value);
    return query.exec();
}
} // namespace

bool MakeDemoChemicalRows(std::vector<CDemoChemicalRow>& rows, std::string& error)
{
    rows.clear();
    // The setup as demo.spi holds it, with the reference paths below an empty root.
    CClsInput input;
    // With the empty root a reference path starts at "RefFile/", as the database wants it.
    if (!MakeDemoClsInput("", input)) {
        error = "The demo setup is inconsistent";
        return false;
    }
    for (int c = 0; c < input.GetChemicalCount(); ++c) {
        const CMolSetup& chemical = *input.GetChemical(c);
        CDemoChemicalRow row;
        row.molecule = chemical.GetName();
        row.casNumber = chemical.GetCasNumber();
        row.molecularMass = chemical.GetMolecularMass();
        row.referenceFile = chemical.GetReferenceFile();
        row.cplProduct = chemical.GetReferenceCpl();
        // Only the regions where the gas is an analyte count, packed from the first slot on:
        // methane, with the roles "--CCI--", fills slots 1 and 2 with 1240-1360 and 2980-3100.
        // Water is an interferent only and gets none.
        for (int r = 0; r < input.GetRegionCount(); ++r)
            if (input.IsAnalyteIn(c, r))
                row.regions.emplace_back(input.GetRegion(r)->GetStart(), input.GetRegion(r)->GetEnd());
        // InsertRow would silently drop a seventh region, so it is refused here. The rows made so
        // far stay in the vector, which is of use only after a true result.
        if (row.regions.size() > static_cast<std::size_t>(kRegionSlots)) {
            error = "The demo setup quantifies " + row.molecule + " in more regions than a database row holds";
            return false;
        }
        row.rejectionRatio = chemical.GetDetectionLimitFactor();
        row.triggerAlarm = chemical.GetTriggerLevel();
        row.warningAlarm = chemical.GetWarningLevel();
        row.mValue = chemical.GetMValue();
        row.nValue = chemical.GetNValue();
        rows.push_back(std::move(row));
    }
    return true;
}

bool WriteDemoChemicalDatabase(const std::string& folder, std::string& error)
{
    std::vector<CDemoChemicalRow> rows;
    if (!MakeDemoChemicalRows(rows, error)) return false;
    // An empty folder stays empty and so means the current directory; adding the slash would turn
    // it into the root.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (!MakeDirectories(dir)) {
        error = "Cannot create " + dir;
        return false;
    }
    const std::string path = dir + "molvex2_database32.sqlite";
    // The database is filled under a temporary name of the writer's own (nothing planted at a
    // name it would choose is followed) and renamed over the path once whole. SQLite takes the
    // empty file the writer made as a new database.
    // Its descriptor stays open until the rename, so that what SQLite wrote by the name can be
    // checked to be in this very file.
    std::string temporary;
    const int fd = CreateTemporaryFor(path, true, 0666, temporary);
    if (fd < 0) {
        error = "Cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // Taken from the descriptor, not the name, so that the rename and the removal below can be
    // tied to the file made here.
    const SFileIdentity identity = GetFileIdentity(fd);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
        db.setDatabaseName(QString::fromStdString(temporary));
        if (!db.open()) {
            error = "Cannot open " + temporary + ": " + db.lastError().text().toStdString();
        } else {
            QSqlQuery query(db);
            // The tables and rows share one transaction, which takes effect only with the commit
            // below.
            ok = db.transaction() && query.exec(CreateTableStatement()) &&
                 query.exec("CREATE TABLE database_properties (name TEXT(255), value TEXT(255))");
            if (ok) {
                query.prepare("INSERT INTO database_properties (name, value) VALUES ('Version', ?)");
                query.addBindValue(QString::fromLatin1(kDemoChemicalDatabaseVersion));
                ok = query.exec();
            }
            for (const CDemoChemicalRow& row : rows)
                if (ok) ok = InsertRow(query, row);
            if (ok) ok = db.commit();
            if (!ok) error = "Cannot fill " + temporary + ": " + query.lastError().text().toStdString();
            // Qt requires that no query or database object still uses a connection when it is
            // removed: the query lets go of its statement here, and db ends with this block,
            // before removeDatabase.
            query = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kConnection);
    if (ok && !WroteIntoOwnTemporary(fd, temporary)) {
        // errno is read at once, before the string building below can change it.
        const bool removed = errno == kRemovedFileErrno;
        error = "The database was not written into " + temporary + ": " +
                (removed ? "it was removed" : "another file or a link was put at its name");
        ok = false;
    }
    if (ok && !RenameTemporary(temporary, path, identity, false)) {
        error = "Cannot rename " + temporary;
        ok = false;
    }
    // Reached by each failure since the temporary file was made, a failed rename included; the
    // descriptor is still open here.
    if (!ok) RemoveOwnTemporary(temporary, identity);
    ::close(fd);
    return ok;
}
