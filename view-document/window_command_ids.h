#pragma once
// The commands that open (or bring forward) a document's windows, one per kind of window: the
// Window menu, the display command table, the window names macros and the documents' setups
// use, and the chemical setup's View items. Stored setups and macros name windows by these
// numbers, so they never change; each is defined here and nowhere else
// (scripts/check-command-ids.sh). The windows whose command the data document handles itself
// (the concentration history, its text, the NEA noise and the library search history) are the
// document's ids, ID_WINDOW_HISTORY_GRAPHIC ... in app/document/kav_doc.h.

enum WindowCommandId : int {
    ID_WINDOW_PEAK_AMPLITUDE_SEARCH = 32773,
    ID_WINDOW_CONCENTRATIONS = 32788,
    ID_WINDOW_ABSORBANCE = 32792,
    ID_WINDOW_SIGNAL_SINGLE_BEAM = 32794,
    ID_WINDOW_SIGNAL_INTERFEROGRAM = 32795,
    ID_WINDOW_STATUS = 32797,
    ID_WINDOW_TRANSMITTANCE = 32811,
    ID_WINDOW_CONCENTRATIONS_TEXT = 32816,
    ID_WINDOW_CHEMICAL_SETUP = 32830,
    ID_WINDOW_BACKGROUND_STATUS = 32841,
    ID_WINDOW_BACKGROUND_INTERFEROGRAM = 32843,
    ID_WINDOW_BACKGROUND_SINGLE_BEAM = 32844,
    ID_WINDOW_CONCENTRATION_AVERAGES = 32850,
    ID_WINDOW_CHEMICAL_REGION_INFO = 32854,
    ID_WINDOW_BASELINE_DISTORTION = 32875,
    ID_WINDOW_FILE_HEADER = 32876,
    ID_WINDOW_ALIGNMENT = 32878,
    ID_WINDOW_ARBITRARY_SPECTRUM = 32882,
    ID_WINDOW_EMISSION_RATE = 32890,
    ID_WINDOW_CONCENTRATION_ROSE = 32894,
    ID_WINDOW_AVERAGING_SETUP = 32898,
    ID_WINDOW_ADAPTIVE_BACKGROUND_FILTERING_SETUP = 32910,
    ID_WINDOW_POSITIONER = 32913,
    ID_WINDOW_LN2 = 32915,
    ID_WINDOW_NEA_NOISE_ABSORBANCE = 32960,
    ID_WINDOW_LIBRARY_SEARCH_TEXT = 32962,
    ID_WINDOW_LIBRARY_SEARCH = 32980,
};
