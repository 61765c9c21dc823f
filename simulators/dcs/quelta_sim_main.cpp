// quelta-sim: the analog output boards' server "Quelta.Document" on the session bus.
//   quelta-sim [--time-scale S] [--bus-activated] [--config FILE]
// Settings and faults: $XDG_CONFIG_HOME/sorvane-sim/quelta.ini (see quelta_service.h).

#include "simulators/bus/simulator_host.h"
#include "simulators/dcs/quelta_service.h"

int main(int argc, char** argv)
{
    CQueltaModel model;
    return RunSimulatorProgram(argc, argv, "Quelta", "quelta.ini",
                               [&](CSimulatorHost& host) { BindQueltaModel(host, model); });
}
