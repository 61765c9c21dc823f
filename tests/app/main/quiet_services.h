#pragma once
// What the tests of a whole application object share: services that connect (so that start-up
// shows no box of its own) and an answerer of the program's message boxes.

#include "app/shell/service_seams.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class CConnectedDatabase : public IChemicalDatabase {
public:
    OpenResult OpenAvailableChemicals(std::string&, std::string&) override { return Opened; }
    OpenResult OpenChemicalRecord(std::string&, std::string&) override { return Opened; }
    void Close() override {}
    bool GetVersion(std::string&) override { return false; }
};

class CConnectedFtir : public IFtirServerDispatch {
public:
    bool CreateDispatch(const std::string&) override { return true; }
    bool IsAttached() const override { return true; }
    bool GetVersion(int&, int&) override { return false; }
};

inline CServiceSeams QuietServices()
{
    CServiceSeams seams;
    seams.chemicalDatabase = std::make_unique<CConnectedDatabase>();
    seams.ftirServer = std::make_unique<CConnectedFtir>();
    return seams;
}

// Answers the next message boxes with OK, keeping their texts.
struct BoxAnswerer {
    std::vector<std::string> texts;
    QTimer timer;
    BoxAnswerer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                box->accept();
            }
        });
        timer.start(5);
    }
};
