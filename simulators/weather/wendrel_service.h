#pragma once
// The Wendrel model on the bus: the methods of "Wendrel.Document" and the control methods of
// "Wendrel.Simulator": SetFault(s name, b on), SetParameter(s name, d value),
// SetIoStatus(n), GetCollectionsStarted() -> i.
// INI (wendrel.ini): [Wendrel] Temperature, Humidity, Pressure, WindSpeed, WindDirection,
// WindTurnRate, WindSigma, Value12, IoStatus, StationKinds (a list); [Faults] never-ready.

#include "simulators/weather/wendrel_model.h"

#include <QSettings>

class CSimulatorHost;

SWendrelParameters ReadWendrelParameters(QSettings& settings);
void BindWendrelModel(CSimulatorHost& host, CWendrelModel& model);
