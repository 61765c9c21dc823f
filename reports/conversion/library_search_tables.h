#pragma once
// The spectral library search tables that follow the main table of a converted results file:
// the averaged results of every entry of every chemical set, and the CLS results of each
// entry's regions, each split into pages of a limited number of columns.

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CCallback;
class CProcessingSourceParameters;
class CResultHdr;
class CResultsFileReader;
class CSpectralLibrarySearchResults;
class CTimeZone;

// One column of the region tables.
struct LibrarySearchRegionColumn {
    int set;
    int entry;
    int region;
    int role; // 1 analyte, 2 interferent
};

enum LibrarySearchSectionResult { kSectionWritten, kSectionCancelled, kSectionWriteFailed };

// What the tables need of the conversion.
struct CLibrarySearchTableContext {
    CResultsFileReader* reader;
    const CProcessingSourceParameters* source;
    const CTimeZone* zone;
    int units;
    bool includeLowConfidence;
    bool includeInterferent;
    int columnLimit;
    CCallback* callback;
    int pages;     // of the whole conversion, the main table counting as one
    int finished;  // pages written so far
    std::string* out;
    // Writes the buffer out when it is full; false when the file cannot be written.
    std::function<bool()> flushIfFull;
};

// The entries of the record's library search results ordered by name (set, entry); empty
// without results.
std::vector<std::pair<int, int>> SortLibrarySearchEntries(const CSpectralLibrarySearchResults* results,
                                                          const CResultHdr& header,
                                                          const CProcessingSourceParameters& source, int units);
// The region columns of the sorted entries, split into pages.
std::vector<std::vector<LibrarySearchRegionColumn>> BuildLibrarySearchRegionPages(
    const CSpectralLibrarySearchResults* results, const std::vector<std::pair<int, int>>& sorted,
    bool includeInterferent, int maximumOutputColumns);
// The record's library search results when it carries them, else null.
const CSpectralLibrarySearchResults* GetLibrarySearchResults(const CResultsFileReader& reader);

// Each writes its pages (title, names, units, rows and an empty line per page). A record that
// cannot be read ends the section quietly.
LibrarySearchSectionResult WriteLibrarySearchAverageSection(CLibrarySearchTableContext& context);
LibrarySearchSectionResult WriteLibrarySearchRegionSection(CLibrarySearchTableContext& context);
