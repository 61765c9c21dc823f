#pragma once
// The weather of one stored results frame, for the history graph's weather tip.

#include <string>

class CSpectrum;
class CUserReport;

// Fills weather with the processing source's parameters and the weather of frame `frame` of the
// results file at path. False with the reader's messages in report when the file or frame cannot
// be read; false with an empty report when path is empty or the file has fewer frames.
bool ReadResultsFrameWeather(const std::string& path, int frame, CSpectrum& weather, CUserReport& report);
