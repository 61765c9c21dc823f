#pragma once
// The standard test runs of the Tools menu: the NEA noise test, the alignment aid and the
// FTIR peak amplitude search. Each makes a new document through the factory with fixed FTIR
// and site values and starts it; the FTIR setup's laser wavenumber is the configured one.

#include "core/interferogram/interferogram.h"
#include "core/results/data_to_save.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDocumentWindows;
class CKavDoc;
class CLaserWaveNumberSource;

enum class ETestRun { NeaNoise, Alignment, PeakAmplitudeSearch };

// What a test run makes: its status text, files (relative to the current directory; empty for
// none), creation kind, data to save, FTIR setup and site, and the window it opens beside the
// document's (none for the NEA noise test), by which a document without a file is known.
struct CTestRunDefinition {
    std::string statusText;
    std::string windowName;
    std::string fileName;
    std::string sourceFile;
    int creationKind = 1;
    CDataToSave dataToSave;
    CFtirSetup ftir;
    CSiteParameters site;
};
CTestRunDefinition GetTestRunDefinition(ETestRun run, const CLaserWaveNumberSource& laser);

// The settings of the peak amplitude search of the run's document (its dialog belongs to the
// positioner's subsystem, which gives it to the program's services): false when cancelled, else
// the azimuth and elevation of the search's first collection.
class IPeakAmplitudeSearchSetup {
public:
    virtual ~IPeakAmplitudeSearchSetup() = default;
    virtual bool Setup(CKavDoc& document, float& startAzimuth, float& startElevation) = 0;
};

// Runs the test: the document started, or none when it could not be made, its preparation
// failed or the search setup was cancelled or missing (then no new document stays open).
// peakSearch: the search's setup (only the peak amplitude search asks it). The clock gives the
// start time of the run's automatic names (seconds since 1970).
CKavDoc* RunTestRun(CDocumentWindows& windows, ETestRun run, const CLaserWaveNumberSource& laser,
                    IPeakAmplitudeSearchSetup* peakSearch, int64_t now);
