#pragma once
// Feeding one frame's results into a document's concentration summary (by wind sector) and
// concentration history.

class CConcentrationHistory;
class CConcentrationResultsSummary;
class CResults;
class CUserReport;

// 0 without results, summary or header; otherwise 1 (also when the results are not valid or
// the frame has no wind direction, and nothing is added). The wind direction is the site's
// hand-entered one, or else the frame's measured one when its weather reading is valid.
int AddFrameToConcentrationSummary(int frameNumber, const CResults* results, CConcentrationResultsSummary* summary,
                                   bool includeLowConfidence);
// 0 without results, history, arbitrated results or header, or when a chemical first shows up
// after the history's first frame (its message box goes into the report; the earlier chemicals
// of the frame stay added); otherwise 1.
int AddFrameToConcentrationHistory(int frameNumber, const CResults* results, CConcentrationHistory* history,
                                   CUserReport& report);
