/*
 * Reads molecule names and their weight files from an SQLite file through Qt's named database
 * connections. Each object makes up its own connection name when constructed, opens the connection
 * on Open and removes it on Close or destruction. CNNAvailMols copies all names at Open, whereas
 * CNNMolSet runs a query per Requery and so must be opened first.
 */
#include "analysis/pnn/ui/neural_network_database.h"

#include "core/util/data_sources.h"
#include "processing/cls_setup/reference_library_path.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>

namespace {
// Qt finds connections by name, so two objects sharing one would close each other's. The counter
// serves both kinds: "neuralnet_database32-molecules-1" may be followed by
// "neuralnet_database32-molecule-2".
std::string NewConnectionName(const char* kind)
{
    static std::atomic<int> counter{0};
    return std::string(kNeuralNetworkDataSource) + "-" + kind + "-" + std::to_string(++counter);
}

// Opens the data source read-only under the connection name; a missing file is not created.
bool OpenConnection(const std::string& name)
{
    const QString path = QString::fromStdString(GetDataSourcePath(kNeuralNetworkDataSource));
    if (!QFileInfo(path).isFile()) return false;
    // A name Qt already knows is reused, because adding it a second time would replace the
    // connection. The false asks for the handle without opening it.
    QSqlDatabase db = QSqlDatabase::contains(QString::fromStdString(name))
                          ? QSqlDatabase::database(QString::fromStdString(name), false)
                          : QSqlDatabase::addDatabase("QSQLITE", QString::fromStdString(name));
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    return db.isOpen() || db.open();
}

void CloseConnection(const std::string& name)
{
    const QString connection = QString::fromStdString(name);
    if (!QSqlDatabase::contains(connection)) return;
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase object left on a
        // connection when it is removed.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
} // namespace

CNNAvailMols::CNNAvailMols() : m_connection(NewConnectionName("molecules")) {}
CNNAvailMols::~CNNAvailMols() { Close(); }

bool CNNAvailMols::Open()
{
    // Cleared before opening, so a failed Open leaves an empty list instead of the former names.
    m_molecules.clear();
    m_open = OpenConnection(m_connection);
    if (!m_open) return false;
    QSqlQuery query(QSqlDatabase::database(QString::fromStdString(m_connection)));
    if (!query.exec("Select Molecule From NN Order By Molecule")) {
        m_open = false;
        return false;
    }
    while (query.next()) m_molecules.push_back(query.value(0).toString().toStdString());
    return true;
}

void CNNAvailMols::Close()
{
    CloseConnection(m_connection);
    m_open = false;
}

CNNMolSet::CNNMolSet() : m_connection(NewConnectionName("molecule")) {}
CNNMolSet::~CNNMolSet() { Close(); }

bool CNNMolSet::Open()
{
    m_open = OpenConnection(m_connection);
    return m_open;
}

void CNNMolSet::Close()
{
    CloseConnection(m_connection);
    m_open = false;
}

bool CNNMolSet::Requery(const std::string& molecule)
{
    // Cut to 30 bytes, not characters; a longer name is looked up by its beginning.
    m_MoleculeIDParam = molecule.substr(0, kParameterSize);
    // The old row goes first, so neither a failure nor a missing molecule leaves another
    // molecule's files behind.
    m_MOLECULE.clear();
    m_WEIGHT1.clear();
    m_WEIGHT2.clear();
    m_WEIGHT3.clear();
    if (!m_open) return false;
    QSqlQuery query(QSqlDatabase::database(QString::fromStdString(m_connection)));
    if (!query.prepare("SELECT MOLECULE, WEIGHT1, WEIGHT2, WEIGHT3 FROM NN WHERE Molecule = ?")) return false;
    query.addBindValue(QString::fromStdString(m_MoleculeIDParam));
    if (!query.exec()) return false;
    // Only the first matching row counts. Finding none is still a success.
    if (query.next()) {
        m_MOLECULE = query.value(0).toString().toStdString();
        m_WEIGHT1 = query.value(1).toString().toStdString();
        m_WEIGHT2 = query.value(2).toString().toStdString();
        m_WEIGHT3 = query.value(3).toString().toStdString();
    }
    return true;
}

std::vector<std::string> CNNMolSet::GetWeightPaths(const std::string& referenceLibraryRoot) const
{
    // Empty columns leave no gap: with WEIGHT2 empty, the paths of WEIGHT1 and WEIGHT3 come out as
    // two entries.
    std::vector<std::string> paths;
    for (const std::string* weight : {&m_WEIGHT1, &m_WEIGHT2, &m_WEIGHT3})
        if (!weight->empty()) paths.push_back(GetDatabaseReferencePath(referenceLibraryRoot, *weight));
    return paths;
}
