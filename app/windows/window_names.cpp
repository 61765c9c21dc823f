/*
 * Ties window names to the command ids that show them, through one static table that
 * GetWindowCommandId searches from the front. An id of 0 stands both for a listed window without a
 * command, such as "Timer", and for a name not found, so a caller that must tell the two apart has
 * to look in the table itself.
 */
#include "app/windows/window_names.h"

#include "app/document/kav_doc.h"
#include "view-document/window_command_ids.h"

const std::vector<CWindowName>& WindowNameTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The names are string literals, which is why CWindowName can hold bare pointers.
    static const std::vector<CWindowName> table{
        {"Concentrations", ID_WINDOW_CONCENTRATIONS},
        {"Concentration History", ID_WINDOW_HISTORY_GRAPHIC},
        {"Absorbance Spectrum", ID_WINDOW_ABSORBANCE},
        {"Transmittance Spectrum", ID_WINDOW_TRANSMITTANCE},
        {"Signal Single Beam Spectrum", ID_WINDOW_SIGNAL_SINGLE_BEAM},
        {"Signal Interferogram", ID_WINDOW_SIGNAL_INTERFEROGRAM},
        {"Concentrations Text", ID_WINDOW_CONCENTRATIONS_TEXT},
        {"Timer", 0},
        {"Chemical Setup", ID_WINDOW_CHEMICAL_SETUP},
        {"Status", ID_WINDOW_STATUS},
        {"Background Status", ID_WINDOW_BACKGROUND_STATUS},
        {"Background Single Beam Spectrum", ID_WINDOW_BACKGROUND_SINGLE_BEAM},
        {"Background Interferogram", ID_WINDOW_BACKGROUND_INTERFEROGRAM},
        {"NEA Noise", ID_WINDOW_NEA_NOISE},
        {"Baseline Distortion", ID_WINDOW_BASELINE_DISTORTION},
        {"File Header", ID_WINDOW_FILE_HEADER},
        {"Alignment", ID_WINDOW_ALIGNMENT},
        {"Arbitrary Spectrum", ID_WINDOW_ARBITRARY_SPECTRUM},
        {"Emission Rate", ID_WINDOW_EMISSION_RATE},
        {"Concentration Rose", ID_WINDOW_CONCENTRATION_ROSE},
        {"Concentration Averaging Setup", ID_WINDOW_AVERAGING_SETUP},
        {"Concentration History Text", ID_WINDOW_HISTORY_TEXT},
        {"Adaptive Background Filtering Setup", ID_WINDOW_ADAPTIVE_BACKGROUND_FILTERING_SETUP},
        {"FTIR Peak Amplitude Search", ID_WINDOW_PEAK_AMPLITUDE_SEARCH},
        {"NEA Noise Absorbance", ID_WINDOW_NEA_NOISE_ABSORBANCE},
        {"Concentration Averages", ID_WINDOW_CONCENTRATION_AVERAGES},
        {"Positioner", ID_WINDOW_POSITIONER},
        {"LN2 Status", ID_WINDOW_LN2},
        {"Spectral Library Search Text", ID_WINDOW_LIBRARY_SEARCH_TEXT},
        {"Spectral Library Search", ID_WINDOW_LIBRARY_SEARCH},
        {"Spectral Library Search History", ID_WINDOW_LIBRARY_SEARCH_HISTORY},
    };
    return table;
}

unsigned GetWindowCommandId(const std::string& name)
{
    // Compares the text, not the pointer, since name is a std::string. Were a name listed twice,
    // the first entry would win.
    for (const CWindowName& entry : WindowNameTable())
        if (name == entry.name)
            return entry.commandId;
    return 0;
}
