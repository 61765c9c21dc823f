#pragma once
// The setup sheet keeps each averaging window's setup in the per-user profile, sections
// "Averaging Window 1 Setup" and "Averaging Window 2 Setup": "Averaging Enabled", "Averaging
// Type", "Number of Intervals" and, for intervals 1 to 3, "Interval N Units", "Interval N
// Averaging Time", "Interval N Start Index" and "Interval N End Index" (missing values read 0).
// The engine is handed what was kept and says whether the new setup differs from it.

#include "reports/averaging/concentration_averager.h"

CStoredAveragingWindow ReadStoredAveragingWindow(int window);
void WriteStoredAveragingWindow(int window, const CStoredAveragingWindow& stored);

// A window's page of the sheet: the setup it shows (the kept one with the engine's file name
// and write flag), and what OK does with it (the engine takes it, measured against the kept
// one; then the on flag and the setup are kept). Returns the on flag.
CAvgSetup LoadAveragingWindowPage(const CConcentrationAverager& engine, int window);
bool StoreAveragingWindowPage(CConcentrationAverager& engine, int window, const CAvgSetup& setup);
