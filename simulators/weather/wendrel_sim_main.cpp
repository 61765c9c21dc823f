// wendrel-sim: the weather station server "Wendrel.Document" on the session bus.
//   wendrel-sim [--time-scale S] [--bus-activated] [--config FILE]
// Settings and faults: $XDG_CONFIG_HOME/sorvane-sim/wendrel.ini (see wendrel_service.h).

#include "simulators/bus/simulator_host.h"
#include "simulators/weather/wendrel_service.h"

#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<CWendrelModel> model;
    return RunSimulatorProgram(argc, argv, "Wendrel", "wendrel.ini", [&](CSimulatorHost& host) {
        model = std::make_unique<CWendrelModel>(host.Clock(), ReadWendrelParameters(host.Settings()));
        BindWendrelModel(host, *model);
    });
}
