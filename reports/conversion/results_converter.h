#pragma once
// Conversion of a results file (.rlt) to comma-delimited text for spreadsheets: two title
// lines, up to four header lines naming sections, chemicals, regions and units, and one row
// per frame record. Lines end in CR LF.

#include "reports/conversion/convert_options.h"

#include <string>
#include <vector>

class CCallback;
class CProgressDisplay;
class CSelectedTimeZone;
class CUserReport;

// Writes the text file. True when the conversion ran (also when it was cancelled: the rows
// written so far stay), false when it failed. With no section selected nothing is opened or
// created. Its status lines and failures go to the report as they arise: a caller facing the
// user passes one that shows them at once (ShownAtOnceReport), so that they come while the
// conversion runs.
bool ConvertResultsToDelimitedText(const std::string& resultsPath, const std::string& textPath,
                                   const CConvertResultsToDelimitedAsciiTextOptions& options, CCallback* callback,
                                   CUserReport& report);

// The macro language's conversion: every section, ppm, metric weather, frame parameters and
// low-confidence data, no interferent regions, the results' own path length, 256 columns,
// with the progress display "Converting:", the times in the zone the selection gives (none: the
// saved choice). questions: who is asked before any file already at textPath is replaced (none:
// kept).
bool ConvertResultsFileWithProgress(const std::string& resultsPath, const std::string& textPath,
                                    const CProgressDisplay* progress, const CSelectedTimeZone* timeZone,
                                    CUserReport& report, IUserQuestions* questions = nullptr);

// Appends the text count times (nothing for a count of 0 or less).
void WriteRepeated(std::string& stream, const std::string& text, int count);

// Paging of the spectral library search tables. A column limit below 4 leaves no room for one
// entry per page: it counts as 4.
int EffectiveColumnLimit(int maximumOutputColumns);
// Pages of the average tables: (entries - 1) / ((limit - 2) / 2) + 1.
int CountLibrarySearchAveragePages(int totalEntries, int maximumOutputColumns);
// The number of region columns on each page: a page takes columns while 2 + 2 x columns stays
// within the limit; a last page counts when it holds a column.
std::vector<int> SplitLibrarySearchRegionColumns(int columns, int maximumOutputColumns);
