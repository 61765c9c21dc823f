#pragma once
// What the tests of a whole application object share: services that connect (so that start-up
// shows no box of its own) and an answerer of the program's message boxes.

#include "app/shell/service_seams.h"
#include "devices/dispatch/dispatch_factory.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"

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

// An FTIR server that is always there; no other server is.
class CConnectedFtir : public IDispatchFactory {
public:
    std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string&) override
    {
        return std::make_unique<CFakeFtirDeviceDispatch>();
    }
};

// The FTIR server that connects.
struct QuietFtir {
    CConnectedFtir factory;
};

// Services that connect, so that start-up shows no box of its own: the chemical database, and
// (for the rest of the test program) an FTIR server.
inline CServiceSeams QuietServices()
{
    static QuietFtir ftir;
    CServiceSeams seams;
    seams.dispatch = &ftir.factory;
    seams.chemicalDatabase = std::make_unique<CConnectedDatabase>();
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
