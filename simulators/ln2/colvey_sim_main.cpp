// colvey-sim: the liquid-nitrogen controller server "Colvey.Document" on the session bus.
//   colvey-sim [--time-scale S] [--bus-activated] [--config FILE]
// Settings and faults: $XDG_CONFIG_HOME/sorvane-sim/colvey.ini (see colvey_service.h).

#include "simulators/bus/simulator_host.h"
#include "simulators/ln2/colvey_service.h"

#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<CColveyModel> model;
    return RunSimulatorProgram(argc, argv, "Colvey", "colvey.ini", [&](CSimulatorHost& host) {
        model = std::make_unique<CColveyModel>(host.Clock(), ReadColveyParameters(host.Settings()));
        BindColveyModel(host, *model);
    });
}
