#pragma once
// The frames a data file opened as a document holds whole behind its header. A header that
// counts more (a file cut short by a copy, a full disk or another program) is said once at
// opening, as for a results file, and the document goes by the frames the file holds.

#include <string>

class CSpectrum;
class CUserReport;

// For an IDA data file (.dat, .bgd) whose header was read into the spectrum: the frames held
// whole; the spectrum's frame count is lowered to them when its header counts more (said in
// one log line and one box). Other files: the count as read.
int TakeStoredFrames(CSpectrum& spectrum, const std::string& path);
// The same, the line and the box put into the report for the caller to show.
int TakeStoredFrames(CSpectrum& spectrum, const std::string& path, CUserReport& report);
