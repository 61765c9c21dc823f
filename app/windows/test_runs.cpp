#include "app/windows/test_runs.h"

#include "app/document/kav_doc.h"
#include "app/windows/document_windows.h"
#include "app/windows/window_names.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/framework/algorithm.h"
#include "processing/spi/signal_processing_information.h"
#include "platform/status_reporting.h"

#include <QDir>

namespace {

std::string Absolute(const std::string& name)
{
    return name.empty() ? name : QDir::current().absoluteFilePath(QString::fromStdString(name)).toStdString();
}

CFtirSetup Ftir(const CLaserWaveNumberSource& laser, int resolutionClass, bool stopAfterCount, int frames, int gain,
               const char* memo, bool alignment)
{
    CFtirSetup setup = NewFtirSetup(laser);
    setup.coadditionCount = 1;
    setup.dataInterval = 0;
    setup.roundTripPathLength = 1;
    setup.ftirMode = 0;
    setup.resolutionClass = resolutionClass;
    setup.stopAfterCount = stopAfterCount;
    setup.framesToCollect = frames;
    setup.automaticGain = false;
    setup.gain = static_cast<int16_t>(gain);
    setup.memo = memo;
    setup.alignmentMode = alignment;
    return setup;
}

CSiteParameters TestSite(const char* retroLocation)
{
    CSiteParameters site;
    site.retroLocationName = retroLocation;
    site.location = "TestSite";
    site.town = "City";
    site.stateOrProvince = "NY";
    site.country = "USA";
    site.barometricPressure = 0;
    site.humidity = 0;
    site.precipitation = 0;
    site.ambientTemperature = 300;
    site.windDirection = 0;
    site.windSpeed = 0;
    site.weatherFromStation = false;
    site.operatorName = "Op";
    site.sensorDirection = 0;
    site.usePositioner = false;
    return site;
}

// Standard NEA noise setup: the NEA noise algorithm alone, Forman in one pass, resolution
// type 0, then the run's preparation.
bool PrepareNeaNoiseRun(CKavDoc& document)
{
    CSpectrum* source = document.Reads().GetProcessingSource();
    CAlgorithmsExecution* execution = document.Reads().GetAlgorithmsExecution();
    if (!source || !execution)
        return false;
    CSignalProcessingInformation set;
    set.SetPhaseCorrectionMethod(kPhaseFormanOnePass);
    set.SetResolutionIndex(0);
    if (CAlgorithm* nea = set.GetAlgorithm(kNeaNoiseIndex)) {
        nea->Setup(source, false);
        ShowAndClearUserReport(nea->Report());
    }
    execution->SetupFromSpectrum(0, "", source, set);
    ShowUserReport(execution->GetReport());
    return document.Setup().InitializeProcessing();
}

} // namespace

CTestRunDefinition GetTestRunDefinition(ETestRun run, const CLaserWaveNumberSource& laser)
{
    CTestRunDefinition definition;
    switch (run) {
    case ETestRun::NeaNoise:
        definition.statusText = "Run NEA noise test";
        definition.fileName = "NeaNoise.rlt";
        definition.sourceFile = "NeaNoise.dat";
        definition.creationKind = 2;
        for (int kind : {kSaveInterferogram, kSaveResults}) {
            definition.dataToSave.SetAvailable(kind, true);
            definition.dataToSave.SetSelected(kind, true);
        }
        definition.dataToSave.SetSavePolicy(0);
        definition.ftir = Ftir(laser, 0, true, 17, 80, "Standard NEA noise test", false);
        definition.site = TestSite("");
        break;
    case ETestRun::Alignment:
        definition.statusText = "Run alignment";
        definition.windowName = "Alignment";
        definition.fileName = "Align.dat";
        definition.creationKind = 1;
        definition.dataToSave.SetSavePolicy(kSavePolicyNone);
        definition.ftir = Ftir(laser, 0, false, 0, 128, "Standard alignment operation", true);
        definition.site = TestSite("");
        break;
    case ETestRun::PeakAmplitudeSearch:
        definition.statusText = "Find FTIR peak amplitude position";
        definition.windowName = "FTIR Peak Amplitude Search";
        definition.creationKind = 1;
        definition.dataToSave.SetSavePolicy(kSavePolicyNone);
        definition.ftir = Ftir(laser, 3, false, 0, 80, "Find FTIR peak amplitude position", true);
        definition.site = TestSite("Retro");
        definition.site.usePositioner = true;
        break;
    }
    return definition;
}

CKavDoc* RunTestRun(CDocumentWindows& windows, ETestRun run, const CLaserWaveNumberSource& laser,
                    IPeakAmplitudeSearchSetup* peakSearch, int64_t now)
{
    CTestRunDefinition definition = GetTestRunDefinition(run, laser);
    ShowStatusMessage(definition.statusText, true);

    CNewDocumentRequest request;
    request.fileName = Absolute(definition.fileName);
    request.sourceFile = Absolute(definition.sourceFile);
    request.fromFile = 0;
    request.creationKind = definition.creationKind;
    request.dataToSave = definition.dataToSave;
    request.startTime = now;
    auto* document = DataDocumentOf(windows.CreateNewDocument(request));
    if (!document)
        return nullptr;
    document->Opening().SetUntitledName(definition.windowName);

    // A test that cannot run leaves no document behind: what refused it has said why.
    const auto giveUp = [&] {
        document->Reads().SetModifiedFlag(false);
        windows.CloseDocument(document->Reads());
        return nullptr;
    };
    if (run == ETestRun::PeakAmplitudeSearch) {
        float azimuth = 0, elevation = 0;
        if (!peakSearch || !peakSearch->Setup(*document, azimuth, elevation))
            return giveUp();
        definition.site.destinationAzimuth = azimuth;
        definition.site.destinationElevation = elevation;
    }

    if (CInterferogram* interferogram = document->Reads().GetSignalInterferogram()) {
        interferogram->ApplyFtirSetup(definition.ftir);
        document->Setup().ApplyFtirSetup();
        interferogram->SetSiteParameters(definition.site);
        document->Setup().AttachSiteDevices();
    }
    if (run == ETestRun::NeaNoise && !PrepareNeaNoiseRun(*document))
        return giveUp();

    // Start for this document alone, whatever the other documents do: the Start command would
    // start every open live document and refuse the test for one that is not set up. A test
    // started while another document holds the FTIR waits in the FTIR queue and starts once the
    // FTIR is free. The start check's refusal has said why in its box.
    if (!document->RunControl().StartProcessing())
        return giveUp();
    // The alignment aid and the search show their own window beside the document's.
    if (!definition.windowName.empty())
        windows.OpenWindow(GetWindowCommandId(definition.windowName), &document->Reads());
    // Applying the FTIR setup opened the run's windows and arranged all from the area's top: the
    // view goes to the run's windows, which may lie below what it shows.
    windows.ScrollToDocumentWindows(document->Reads());
    return document;
}
