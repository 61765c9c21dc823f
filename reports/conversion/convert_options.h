#pragma once
// The choices of a conversion of results to delimited text that a document keeps for
// converting its own results file every N frames (and that the macro language fills).

class CConvertResultsToDelimitedAsciiTextOptions {
public:
    // Every section on, units 0 (ppm*m), metric weather, low-confidence data and interferent
    // regions included, 256 columns.
    CConvertResultsToDelimitedAsciiTextOptions() = default;
    CConvertResultsToDelimitedAsciiTextOptions(unsigned char frameParameters, unsigned char weatherData,
                                               unsigned char arbitratedResults, unsigned char clsAverageResults,
                                               unsigned char clsRegionResults, unsigned char emissionRateResults,
                                               unsigned char librarySearchAverageResults,
                                               unsigned char librarySearchRegionResults, int concentrationUnits,
                                               int weatherUnits, unsigned char includeLowConfidenceData,
                                               unsigned char includeInterferentRegions, int maximumOutputColumns)
        : frameParameters(frameParameters), weatherData(weatherData), arbitratedResults(arbitratedResults),
          clsAverageResults(clsAverageResults), clsRegionResults(clsRegionResults),
          emissionRateResults(emissionRateResults), librarySearchAverageResults(librarySearchAverageResults),
          librarySearchRegionResults(librarySearchRegionResults), concentrationUnits(concentrationUnits),
          weatherUnits(weatherUnits), includeLowConfidenceData(includeLowConfidenceData),
          includeInterferentRegions(includeInterferentRegions), maximumOutputColumns(maximumOutputColumns)
    {
    }
    virtual ~CConvertResultsToDelimitedAsciiTextOptions() = default;

    // What a new document starts with: 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 256.
    static CConvertResultsToDelimitedAsciiTextOptions DocumentDefaults()
    {
        return CConvertResultsToDelimitedAsciiTextOptions(1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 256);
    }

    unsigned char frameParameters = 1;
    unsigned char weatherData = 1;
    unsigned char arbitratedResults = 1;
    unsigned char clsAverageResults = 1;
    unsigned char clsRegionResults = 1;
    unsigned char emissionRateResults = 1;
    unsigned char librarySearchAverageResults = 1;
    unsigned char librarySearchRegionResults = 1;
    int concentrationUnits = 0;
    int weatherUnits = 0;
    unsigned char includeLowConfidenceData = 1;
    unsigned char includeInterferentRegions = 1;
    int maximumOutputColumns = 256;
};
