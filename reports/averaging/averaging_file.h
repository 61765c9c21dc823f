#pragma once
// The texts of an averaging file (.avg): lines end in a line feed alone; texts are quoted.
// The file header names the site and the sensor's direction, each window header the source
// data file, the window's averaging and its chemicals, and each data line one closed period.

#include "reports/averaging/avg_setup.h"
#include "reports/averaging/mol_sums.h"

#include <string>
#include <vector>

class CProcessingSourceParameters;
class CUserReport;

// The five lines of the file header.
std::string FormatAveragingFileHeader(const CProcessingSourceParameters& source);
// The window header: source data file, averaging, chemical names and column titles.
std::string FormatAveragingWindowHeader(const CAvgSetup& setup, const std::string& sourceFileName,
                                        const std::vector<std::string>& chemicalNames);
// The line of a closed period of a window: the period end, then per chemical "<" when mostly
// below the detection limit, mean, mean 3 sigma and maximum (4 digits) and the time of the
// maximum; "No data" for a chemical without a valid frame in the period.
std::string FormatAveragesLine(const std::vector<CMolAvg>& averages, int chemicals, int window);

// The logged message of a line that could not go to its file.
void ReportLineNotWritten(const std::string& path, const CZonedTime& periodEnd, CUserReport& report);
