// brantis-sim: the FTIR server "Brantis.Document" on the session bus.
//   brantis-sim [--time-scale S] [--bus-activated] [--config FILE]
// Settings and faults: $XDG_CONFIG_HOME/sorvane-sim/brantis.ini (see brantis_server.h).

#include "simulators/bus/simulator_host.h"
#include "simulators/ftir/brantis_server.h"

#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<CBrantisServer> server;
    return RunSimulatorProgram(argc, argv, "Brantis", "brantis.ini", [&](CSimulatorHost& host) {
        server = std::make_unique<CBrantisServer>(host);
    });
}
