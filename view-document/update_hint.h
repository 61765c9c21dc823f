#pragma once
// What changed in a document when it tells its views. Every hint but kRawScan may change
// anything a view shows, so a view that does not know a hint refreshes fully; a raw scan only
// adds to the signal interferogram being collected, and views that show processed results,
// histories or a setup leave it alone.

enum class EUpdateHint : int {
    kFullRefresh = 0,    // anything may have changed (a view's own request, options, time zone)
    kRawScan = 1,        // one raw scan co-added into the signal interferogram in collection
    kFrameProcessed = 2, // a frame was collected or read and processed: spectra, results, histories
    kHistory = 3,        // summaries or averaging rebuilt from the stored frames
    kSetup = 4,          // processing, site, FTIR, averaging or calibration gas setup changed
    kRunState = 5,       // the run stopped or its state changed
    kDisplay = 6,        // what the windows show (colours, fonts, background windows shown)
};

// Views of processed results, histories and setups: all but a raw scan concern them.
inline bool ChangesProcessedResults(EUpdateHint hint) { return hint != EUpdateHint::kRawScan; }
