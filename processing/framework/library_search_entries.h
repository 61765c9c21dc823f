#pragma once
// What the results-processing steps read of a frame's spectral library search results: per
// chemical set, the combined result of each analyte. The library search's block of the frame
// record implements it, so processing reaches those results without linking the analysis
// layer that holds the search.

struct CLibrarySearchEntryValues {
    double concentration = 0.0;
    double uncertainty = 0.0;
    bool belowDetectionLimit = false;
};

class ILibrarySearchEntries {
public:
    virtual ~ILibrarySearchEntries() = default;
    virtual int GetSetCount() const = 0;
    // 0 for a set out of range.
    virtual int GetEntryCount(int set) const = 0;
    // False (values untouched) when either index is out of range.
    virtual bool GetEntryValues(int set, int entry, CLibrarySearchEntryValues& values) const = 0;
};
