#pragma once
// The Quelta model on the bus: the methods of "Quelta.Document" and the control methods of
// "Quelta.Simulator": GetLevel(n board, n channel) -> d, GetWriteCount() -> i,
// SetChannelCount(n board, n channels), SetFault(s name, b on).
// INI (quelta.ini): [Quelta] Boards, Channels (per board), Board<n>Channels (board n from 1);
// [Faults] no-hardware.

#include "simulators/dcs/quelta_model.h"

#include <QSettings>

class CSimulatorHost;

// The boards of the INI.
void ConfigureQueltaModel(QSettings& settings, CQueltaModel& model);
void BindQueltaModel(CSimulatorHost& host, CQueltaModel& model);
