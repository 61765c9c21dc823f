#pragma once
// The dialogs a data document opens (processing-source parameters, averaging setup, frame
// selection, FTIR and site setup, data export, gas calibration, the open-file prompt). A
// document asks its window host for them; this base answers Cancel to each, so a headless
// document never waits on a box.

#include <string>

class CAutomaticFileNameScheduler;
class IAnalysisSetupDialog;
class CCalGas;
class CInterferogram;
class CConcentrationAverager;
class IDataViewDocument;

// The values of the "Processing Source Parameters" sheet: the "Spectral" page (resolution,
// start and stop wavenumber, editable or not) and the "Non Spectral" page (path length).
struct CSourceParameterValues {
    double resolution = 0.0;
    double firstWavenumber = 0.0;
    double lastWavenumber = 0.0;
    int roundTripPathLength = 0;
    bool spectralEditable = false;
};

// The choices of the "Export Data To File" dialog.
struct CExportDataChoice {
    // "NEA Noise results", "Signal Interferogram", "Background Interferogram", "Transmittance",
    // "Absorbance", "Signal Single Beam", "Background Single Beam".
    std::string data;
    // "Delimited ASCII text", "Grams", "Grams for Macintosh", "LabCalc".
    std::string format;
    std::string path;
};

class IDocumentDialogs {
public:
    virtual ~IDocumentDialogs() = default;
    // Each returns true for OK, with the values edited in place.
    virtual bool EditProcessingSourceParameters(CSourceParameterValues& /*values*/) { return false; }
    virtual bool EditAveragingParameters(CConcentrationAverager& /*averaging*/, CAutomaticFileNameScheduler& /*scheduler*/)
    {
        return false;
    }
    // "Frame" dialog, "Frame to view:".
    virtual bool SelectFrame(int& /*frame*/) { return false; }
    virtual bool EditFtirSetup(CInterferogram& /*interferogram*/) { return false; }
    virtual bool EditSiteParameters(CInterferogram& /*interferogram*/) { return false; }
    virtual bool RunExportData(IDataViewDocument& /*document*/, CExportDataChoice& /*choice*/) { return false; }
    virtual bool RunCalibrationDialog(CCalGas& /*gases*/) { return false; }
    // The analysis setup (the set of algorithms, the setup and background paths); none when
    // there is no window to show it in.
    virtual IAnalysisSetupDialog* AnalysisSetupDialog() { return nullptr; }
    // A persistent open-file dialog (file and path must exist); the path chosen.
    virtual bool PromptForExistingFile(const std::string& /*title*/, const std::string& /*defaultExtension*/,
                                       const std::string& /*initialName*/, const std::string& /*filter*/,
                                       std::string& /*path*/)
    {
        return false;
    }
};

// Answers Cancel to each: the dialogs of a host without windows.
IDocumentDialogs& CancellingDocumentDialogs();
