#include "app/windows/window_names.h"

const std::vector<CWindowName>& WindowNameTable()
{
    static const std::vector<CWindowName> table{
        {"Concentrations", 32788},
        {"Concentration History", 32790},
        {"Absorbance Spectrum", 32792},
        {"Transmittance Spectrum", 32811},
        {"Signal Single Beam Spectrum", 32794},
        {"Signal Interferogram", 32795},
        {"Concentrations Text", 32816},
        {"Timer", 0},
        {"Chemical Setup", 32830},
        {"Status", 32797},
        {"Background Status", 32841},
        {"Background Single Beam Spectrum", 32844},
        {"Background Interferogram", 32843},
        {"NEA Noise", 32866},
        {"Baseline Distortion", 32875},
        {"File Header", 32876},
        {"Alignment", 32878},
        {"Arbitrary Spectrum", 32882},
        {"Emission Rate", 32890},
        {"Concentration Rose", 32894},
        {"Concentration Averaging Setup", 32898},
        {"Concentration History Text", 32899},
        {"Adaptive Background Filtering Setup", 32910},
        {"FTIR Peak Amplitude Search", 32773},
        {"NEA Noise Absorbance", 32960},
        {"Concentration Averages", 32850},
        {"Positioner", 32913},
        {"LN2 Status", 32915},
        {"Spectral Library Search Text", 32962},
        {"Spectral Library Search", 32980},
        {"Spectral Library Search History", 32983},
    };
    return table;
}

unsigned GetWindowCommandId(const std::string& name)
{
    for (const CWindowName& entry : WindowNameTable())
        if (name == entry.name)
            return entry.commandId;
    return 0;
}
