#pragma once
// The choices of a conversion of results to delimited text: the sections written, the units, what
// else goes in, and the page width of the library search tables. A document keeps one for
// converting its own results file every N frames (the macro language fills it); the Convert
// Results dialog and the macro's one-off conversion make their own.

#include <optional>

class CSelectedTimeZone;
class IUserQuestions;

class CConvertResultsToDelimitedAsciiTextOptions {
public:
    // What a new document starts with: every section but the CLS and library search regions,
    // ppm*m, metric weather, low-confidence data, no interferent regions, 256 columns.
    static CConvertResultsToDelimitedAsciiTextOptions DocumentDefaults()
    {
        CConvertResultsToDelimitedAsciiTextOptions o;
        o.clsRegionResults = false;
        o.librarySearchRegionResults = false;
        o.includeInterferentRegions = false;
        return o;
    }

    // The sections; with none of them the conversion writes nothing.
    bool frameParameters = true;
    bool weatherData = true;
    bool arbitratedResults = true;
    bool clsAverageResults = true;
    bool clsRegionResults = true;
    bool emissionRateResults = true;
    bool librarySearchAverageResults = true;
    bool librarySearchRegionResults = true;

    int concentrationUnits = 0;  // a concentration units code, 0 ppm*m
    int weatherUnits = 0;        // a weather units code, 0 metric
    bool includeLowConfidenceData = true;
    bool includeInterferentRegions = true;
    // The round-trip path length the concentrations are converted with instead of the one the
    // results were made with.
    std::optional<int> givenPathLength{};
    int maximumOutputColumns = 256;
    // The zone choice the times are written in (none: the saved choice); its caller's, never
    // kept with a document's options.
    const CSelectedTimeZone* timeZone = nullptr;
    // Who is asked before the text replaces a file that holds data of another kind (a results
    // or data file ...); none: nobody is there, such a file is kept. The caller's, never kept
    // with a document's options.
    IUserQuestions* questions = nullptr;
    // Any file already at the text's path is asked about, whatever it holds (the macro's
    // conversion; the dialog asks itself, a run's conversion rewrites its own text).
    bool askAboutAnyFile = false;
};
