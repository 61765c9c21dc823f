#pragma once
// The Colvey model on the bus: the methods of "Colvey.Document" and the control methods of
// "Colvey.Simulator": SetLevels(d detector, d supply), GetLevels() -> (d detector, d supply)
// (the dewars now), SetFault(s name, b on), SetParameter(s name, d value),
// GetFillRequests() -> i.
// INI (colvey.ini): [Colvey] DetectorLevel, SupplyLevel, DetectorLossRate, SupplyLossRate,
// FillRate, SupplyPerDetector, CommandDelayMs, Probe2Valid; [Faults] read-failure,
// invalid-values, never-complete, no-fill (true or false).

#include "simulators/ln2/colvey_model.h"

#include <QSettings>

class CSimulatorHost;

SColveyParameters ReadColveyParameters(QSettings& settings);
// The INI's faults, then the methods on the host's bus.
void BindColveyModel(CSimulatorHost& host, CColveyModel& model);
