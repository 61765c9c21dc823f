#pragma once
// What the data document uses that other subsystems provide: its dialogs (processing-source
// parameters, averaging setup, frame selection, FTIR and site setup, data export, gas
// calibration, the open-file prompt), the site devices, live collection through the FTIR and
// the following of another station. Each is installed by its subsystem; the defaults below
// say plainly that the part is not there (dialogs answer Cancel, devices fail to attach, a
// live step reports that the FTIR server is not available) and none pretends to work.

#include <memory>
#include <string>

class CAutomaticFileNameScheduler;
class CCalGas;
class CInterferogram;
class CKavDoc;
class CMolAvgPtrClass;

// --- dialogs ------------------------------------------------------------------------------------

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
    virtual bool EditAveragingParameters(CMolAvgPtrClass& /*averaging*/, CAutomaticFileNameScheduler& /*scheduler*/)
    {
        return false;
    }
    // "Frame" dialog, "Frame to view:".
    virtual bool SelectFrame(int& /*frame*/) { return false; }
    virtual bool EditFtirSetup(CInterferogram& /*interferogram*/) { return false; }
    virtual bool EditSiteParameters(CInterferogram& /*interferogram*/) { return false; }
    virtual bool RunExportData(CKavDoc& /*document*/, CExportDataChoice& /*choice*/) { return false; }
    virtual bool RunCalibrationDialog(CCalGas& /*gases*/) { return false; }
    // A persistent open-file dialog (file and path must exist); the path chosen.
    virtual bool PromptForExistingFile(const std::string& /*title*/, const std::string& /*defaultExtension*/,
                                       const std::string& /*initialName*/, const std::string& /*filter*/,
                                       std::string& /*path*/)
    {
        return false;
    }
};

// --- site devices -------------------------------------------------------------------------------

class ISiteDevices {
public:
    virtual ~ISiteDevices() = default;
    // Each creates its server when not attached (an attached one counts as success) and reports
    // its own failure in a box.
    virtual bool AttachWeatherStation();
    virtual bool AttachPositioner();
    virtual bool AttachLiquidNitrogenController();
    virtual bool IsLiquidNitrogenControllerConnected() const { return false; }
    virtual void RequestLiquidNitrogenFill() {}
};

// --- live collection ----------------------------------------------------------------------------

class ILiveCollection {
public:
    virtual ~ILiveCollection() = default;
    // One step of a document that collects from the FTIR. Without live collection it shows
    // "The FTIR server is not available" and stops with "Stop collection since starting
    // collection failed".
    virtual void DoProcessingStep(CKavDoc& document);
    // The end of a collection (collection-complete event, FTIR errors, the completion delay).
    virtual void OnCollectionComplete(CKavDoc& /*document*/) {}
    // Tells the FTIR server to stop the document's collection in flight.
    virtual void StopCollection(CKavDoc& /*document*/) {}
    // Releases the document's FTIR allocation when it holds one.
    virtual void ReleaseFtir(CKavDoc& /*document*/) {}
    // A positioner move of the document is in progress (its wait re-enters the step).
    virtual bool IsPositionerMoving(const CKavDoc& /*document*/) const { return false; }
    // Stamps the collection start time anew (after a rollover), into the data file's header too
    // when that file is being written; false when the header could not be rewritten.
    virtual bool WriteCollectionStartTime(CKavDoc& /*document*/) { return true; }
    // The document closes: nothing of it may be kept.
    virtual void ForgetDocument(CKavDoc& /*document*/) {}
};

// --- following another station ------------------------------------------------------------------

class IRemoteFollowing {
public:
    virtual ~IRemoteFollowing() = default;
    // The path with its drive or share replaced by that of the definition file.
    virtual std::string MapPathToRoot(const std::string& path, const std::string& /*definitionPath*/) { return path; }
    // The title prefix of a document that follows another station (empty when none).
    virtual std::string GetTitlePrefix(const CKavDoc& /*document*/, bool /*nameShown*/) { return {}; }
    // Brings a follower up to date; false ends the step.
    virtual bool CheckRemoteUpdates(CKavDoc& /*document*/) { return false; }
};

// The installed parts (never null); installing null restores the default.
IDocumentDialogs& DocumentDialogs();
void InstallDocumentDialogs(std::unique_ptr<IDocumentDialogs> dialogs);
ISiteDevices& SiteDevices();
void InstallSiteDevices(std::unique_ptr<ISiteDevices> devices);
ILiveCollection& LiveCollection();
void InstallLiveCollection(std::unique_ptr<ILiveCollection> live);
IRemoteFollowing& RemoteFollowing();
void InstallRemoteFollowing(std::unique_ptr<IRemoteFollowing> remote);
