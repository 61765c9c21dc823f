// The neural-network database of the demo station, through Qt SQL's SQLite driver.
#include "data/pnn/pnn_demo_data.h"

#include "platform/atomic_file.h"
#include "platform/file_writer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

bool WriteNeuralNetDatabase(const std::string& folder, std::string& error)
{
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (!MakeDirectories(dir)) {
        error = "Cannot create " + dir;
        return false;
    }
    const std::string path = dir + "neuralnet_database32.sqlite";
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
    const SFileIdentity identity = GetFileIdentity(fd);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "pnn-demo-writer");
        db.setDatabaseName(QString::fromStdString(temporary));
        if (!db.open()) {
            error = "Cannot open " + temporary + ": " + db.lastError().text().toStdString();
        } else {
            QSqlQuery query(db);
            ok = query.exec("CREATE TABLE NN (MOLECULE TEXT(255), WEIGHT1 TEXT(255), WEIGHT2 TEXT(255), "
                            "WEIGHT3 TEXT(255))");
            std::vector<std::string> gases;
            for (const CPnnDemoBand& band : PnnDemoBands())
                if (gases.empty() || gases.back() != band.gas) gases.push_back(band.gas);
            for (const std::string& gas : gases) {
                if (!ok) break;
                const std::vector<std::string> files = PnnDemoWeightFiles(gas);
                query.prepare("INSERT INTO NN (MOLECULE, WEIGHT1, WEIGHT2, WEIGHT3) VALUES (?, ?, ?, ?)");
                query.addBindValue(QString::fromStdString(gas));
                for (std::size_t i = 0; i < 3; ++i)
                    query.addBindValue(i < files.size() ? QString::fromStdString(files[i]) : QString(""));
                ok = query.exec();
            }
            if (!ok) error = "Cannot fill " + temporary + ": " + query.lastError().text().toStdString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("pnn-demo-writer");
    if (ok && !WroteIntoOwnTemporary(fd, temporary)) {
        const bool removed = errno == kRemovedFileErrno;
        error = "The database was not written into " + temporary + ": " +
                (removed ? "it was removed" : "another file or a link was put at its name");
        ok = false;
    }
    if (ok && !RenameTemporary(temporary, path, identity, false)) {
        error = "Cannot rename " + temporary;
        ok = false;
    }
    if (!ok) RemoveOwnTemporary(temporary, identity);
    ::close(fd);
    return ok;
}
