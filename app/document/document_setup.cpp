// The setups of a data document: FTIR, site and analysis, and the preparation of processing
// that checks the background against the source, validates the algorithms and builds the
// results header, results object, averaging windows and alarm tracker of a run; the
// processing-source parameters, averaging and frame commands.

#include "app/document/document_setup.h"

#include "app/document/document_command_ids.h"
#include "app/document/document_host.h"
#include "app/document/document_opening.h"
#include "app/document/document_seams.h"
#include "app/document/document_state.h"
#include "app/document/document_view_reads.h"
#include "app/document/document_texts.h"
#include "analysis/alarms/mol_track.h"
#include "analysis/emission/emission_rate_algorithm.h"
#include "analysis/emission/emission_rate_results.h"
#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram.h"
#include "core/results/data_to_save_sub_header.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/frequency_range.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "devices/diagnostics/peak_amplitude_search.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/execution/algorithms_execution.h"
#include "reports/averaging/concentration_averager.h"
#include "view-document/window_command_ids.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

// The analysis windows, in the order in which they are shown, with their commands.
struct CAnalysisWindow {
    // Must equal the name the window goes by: the refresh closes windows by it and matches it in
    // its rules for reopening.
    const char* name;
    unsigned command;
};
// A window listed here is closed at every refresh, but comes back only if the refresh's own rule
// names it too; a new entry therefore needs a change in both places. The order is also that in
// which the open commands are sent.
constexpr CAnalysisWindow kAnalysisWindows[] = {
    {"Concentrations", ID_WINDOW_CONCENTRATIONS},
    {"Concentration History", ID_WINDOW_HISTORY_GRAPHIC},
    {"Spectral Library Search", ID_WINDOW_LIBRARY_SEARCH},
    {"Spectral Library Search History", ID_WINDOW_LIBRARY_SEARCH_HISTORY},
    {"Spectral Library Search Text", ID_WINDOW_LIBRARY_SEARCH_TEXT},
    {"Baseline Distortion", ID_WINDOW_BASELINE_DISTORTION},
    {"Absorbance Spectrum", ID_WINDOW_ABSORBANCE},
    {"NEA Noise", ID_WINDOW_NEA_NOISE},
    {"NEA Noise Absorbance", ID_WINDOW_NEA_NOISE_ABSORBANCE},
};

// The format must take exactly four doubles, since nothing checks it against the arguments. A text
// of 512 characters or more is cut, not overrun.
std::string Format4(const char* format, double a, double b, double c, double d)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

} // namespace

// Rounds to the nearest power of two on a log scale, so slightly different resolutions still
// compare equal: 0.5 and 0.48 both give -1, 1 gives 0, 4 gives 2. The borders lie at powers of two
// times the square root of 2: 2.8 gives 1, 3 gives 2. The resolution must be above zero, as the
// logarithm has no finite value there to convert to int.
int ResolutionClass(double resolution)
{
    return static_cast<int>(std::floor(std::log(resolution) / std::log(2.0) + 0.5));
}

// --- FTIR and site ---------------------------------------------------------------------------------

void CDocumentSetup::OnSetupFtir()
{
    if (!m_station.IsFtirServerAvailable()) {
        ShowMessage("The FTIR server is not available");
        return;
    }
    if (m_spectra.signalInterferogram)
        m_windows.DocumentDialogs().EditFtirSetup(*m_spectra.signalInterferogram);
    // Runs whatever the dialog's outcome was; it asks the interferogram itself whether a setup is
    // applied.
    ApplyFtirSetup();
}

// Windows and signal processing are changed only for an applied setup in alignment mode; the views
// are told of the setup in every case.
void CDocumentSetup::ApplyFtirSetup()
{
    if (m_spectra.signalInterferogram && m_spectra.signalInterferogram->IsFtirSetupApplied() &&
        m_spectra.signalInterferogram->IsAlignmentMode()) {
        // An active peak amplitude search takes the place of the signal interferogram window;
        // otherwise alignment is watched in its own window beside the single beam.
        if (m_reads.GetPeakAmplitudeSearch() && m_reads.GetPeakAmplitudeSearch()->IsActive()) {
            m_windows.CloseDocumentWindows(m_reads, "Signal Interferogram");
            m_windows.SendCommand(m_reads, ID_WINDOW_PEAK_AMPLITUDE_SEARCH);
        } else {
            m_windows.SendCommand(m_reads, ID_WINDOW_ALIGNMENT);
            m_windows.SendCommand(m_reads, ID_WINDOW_SIGNAL_SINGLE_BEAM);
        }
        m_windows.SendCommand(m_reads, ID_WINDOW_ARRANGE_ALL);
        if (m_spectra.processingSource) {
            const CFtirResolution resolution(m_spectra.processingSource->GetSourceParameters().Axis().GetResolution());
            // A copy, unlike the reference taken in InitializeProcessing: the phase correction and
            // resolution set here reach the execution only through SetupFromSpectrum.
            CSignalProcessingInformation set = m_processing.algorithmsExecution->GetSignalProcessingInformation();
            set.SetPhaseCorrectionMethod(kPhaseFormanOnePass);
            set.SetResolutionIndex(resolution.GetResolutionClass());
            m_processing.algorithmsExecution->SetupFromSpectrum(1, "", m_spectra.processingSource, set);
            ShowUserReport(m_processing.algorithmsExecution->GetReport());
        }
    }
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kSetup);
}

void CDocumentSetup::OnSetupSite()
{
    if (m_spectra.signalInterferogram)
        m_windows.DocumentDialogs().EditSiteParameters(*m_spectra.signalInterferogram);
    // Called after a cancelled dialog too; site parameters that were never set end it at its first
    // test.
    AttachSiteDevices();
}

// Attaches the devices in a fixed order, weather station, positioner, nitrogen controller, and the
// first failure ends the chain. The devices report their own failures, so nothing is shown here.
// Calling it again is harmless for a device already attached, which counts as success.
void CDocumentSetup::AttachSiteDevices()
{
    if (!m_spectra.signalInterferogram || !m_spectra.signalInterferogram->AreSiteParametersSet())
        return;
    // Views and title are brought up to date before the first attach, so that a failing device
    // can't leave them showing the old site.
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kSetup);
    m_opening.UpdateTitle();
    const CProcessingSourceParameters& site = m_spectra.signalInterferogram->GetSourceParameters();
    ISiteDevices& devices = m_station.SiteDevices();
    // The weather station is needed unless the weather is entered by hand; the other two devices
    // are attached only when the site asks for them.
    if (!site.Acquisition().Weather().GetUseManualWeather() && !devices.AttachWeatherStation())
        return;
    if (site.Acquisition().Instrument().GetUsePositioner() && !devices.AttachPositioner())
        return;
    if (site.Acquisition().Instrument().GetUseLiquidNitrogenController())
        devices.AttachLiquidNitrogenController();
}

void CDocumentSetup::OnSetupAnalysis()
{
    // A live document gets its source's properties from the FTIR setup, so that must come first; a
    // document that isn't collecting passes straight on.
    if (m_reads.IsCollectingFromFtir() &&
        (!m_spectra.signalInterferogram || !m_spectra.signalInterferogram->IsFtirSetupApplied())) {
        ShowMessage("The FTIR setup must be completed before the Analysis setup can be entered.");
        return;
    }
    m_processing.algorithmsExecution->EditSignalProcessingInformation(m_spectra.processingSource,
                                                                      m_windows.DocumentDialogs().AnalysisSetupDialog());
    ShowUserReport(m_processing.algorithmsExecution->GetReport());
    // The settings were edited in place, so the header, results and windows built from the former
    // ones are rebuilt now. The outcome is left in analysisSetUp.
    InitializeProcessing();
}

// --- processing initialisation -----------------------------------------------------------------

bool CDocumentSetup::CheckBackgroundFrequencyRange(const CProcessingSourceParameters& source,
                                            const CProcessingSourceParameters& background)
{
    // The tests go from the most basic mismatch to the finest, so that the user gets the message
    // that fits best. Resolutions are compared by class, not by value, which lets small
    // differences pass.
    if (ResolutionClass(source.Axis().GetResolution()) != ResolutionClass(background.Axis().GetResolution())) {
        ShowMessage(FormatDocumentText(kTextBackgroundResolution, "background spectrum"));
        return false;
    }
    const double sourceStart = source.Axis().GetFirstWavenumber(), sourceEnd = source.Axis().GetLastWavenumber();
    const double backStart = background.Axis().GetFirstWavenumber(), backEnd = background.Axis().GetLastWavenumber();
    // Both comparisons are strict: ranges that merely touch at one end count as not overlapping.
    if (!(sourceStart < backEnd && sourceEnd > backStart)) {
        ShowMessage(Format4("The background spectrum frequency range (%.2f - %.2f cm-1) does not overlap the source "
                            "spectrum frequency range (%.2f - %.2f cm-1). Processing can only be performed when the "
                            "background and source spectra have overlapping frequency ranges.",
                            backStart, backEnd, sourceStart, sourceEnd));
        return false;
    }
    // In cm-1, the shortfall allowed at each end. With a source from 700, a background starting at
    // 700.004 passes and one starting at 700.01 is refused; a background that reaches beyond the
    // source passes by any amount.
    constexpr double kTolerance = 0.005;
    const bool startInside = backStart <= sourceStart || backStart - sourceStart <= kTolerance;
    const bool endInside = sourceEnd <= backEnd || sourceEnd - backEnd <= kTolerance;
    if (startInside && endInside)
        return true;
    ShowMessage(Format4("The background spectrum frequency range (%.4f - %.4f) does not encompass the source spectrum "
                        "frequency range (%.4f - %.4f). Processing in situations where the background spectrum "
                        "frequency range does not encompass the source spectrum frequency range is not currently "
                        "supported.",
                        backStart, backEnd, sourceStart, sourceEnd));
    return false;
}

// Checks everything first, then rebuilds the header, results, averager and alarm tracker for the
// selected analyses, and reopens their windows last. True means only that no step failed: with no
// analysis selected it also returns true, and analysisSetUp stays false.
bool CDocumentSetup::InitializeProcessing()
{
    // Refused before anything is touched, so an earlier analysis setup stays as it was.
    if (m_reads.IsCollectingFromFtir() &&
        (!m_spectra.signalInterferogram || !m_spectra.signalInterferogram->IsFtirSetupApplied())) {
        ShowMessage("The FTIR setup must be completed before the Analysis setup can be entered.");
        return false;
    }
    // Cleared before the first step that can fail and set again only once an analysis is fully
    // built, so each failure below leaves the document marked as not set up.
    m_profile.analysisSetUp = false;
    CAlgorithmsExecution& execution = *m_processing.algorithmsExecution;
    // A reference to the execution's own settings, so validation and the parameter copies below
    // work on what the run will use.
    CSignalProcessingInformation& set = execution.GetSignalProcessingInformation();
    // The source the execution already works on goes before the document's own.
    CSpectrum* source = execution.GetProcessingSource() ? execution.GetProcessingSource() : m_spectra.processingSource;
    if (!source) {
        ShowMessage("CKavDoc::InitializeProcessing, no processing source");
        return false;
    }

    const bool concentration = execution.IsConcentrationAlgorithmSelected();
    // A background is read only for a concentration analysis whose source still has to be turned
    // into absorbance.
    const bool needsBackground = concentration && set.NeedsAbsorbance(source);
    CFrequencyRange range = GetFrequencyRange(source->GetSourceParameters());
    if (needsBackground) {
        m_profile.backgroundPath = execution.GetBackgroundPath();
        CUserReport sharedPath;
        // Tested before the file is opened: a background path that is also one of the paths to
        // save to is refused, as the run would otherwise write to the file it reads from.
        const bool shared = m_DataToSave.CheckPathAgainstKinds(m_profile.backgroundPath, sharedPath, "background file");
        ShowUserReport(sharedPath);
        if (shared)
            return false;
        int kind = 0;
        CFileException error;
        // Finds the kind of file, which the opening below needs in order to read it.
        if (!m_opening.GetFileSourceKind(m_profile.backgroundPath, kind, &error, true)) {
            ShowFileIoErrorText("Error occurred opening file ", m_profile.backgroundPath, error.m_cause);
            return false;
        }
        if (!m_opening.OpenBackgroundFile(m_profile.backgroundPath, kind))
            return false;
        // Must follow the opening, which supplies the background spectrum dereferenced here.
        if (!CheckBackgroundFrequencyRange(source->GetSourceParameters(), m_spectra.background->GetSourceParameters()))
            return false;
        // The algorithms are validated against what both spectra cover, no longer against the
        // source alone.
        range = GetCommonFrequencyRange(source->GetSourceParameters(), &m_spectra.background->GetSourceParameters());
    }
    CUserReport validation;
    const bool valid = set.ValidateAlgorithms(source, &range, false, validation);
    ShowUserReport(validation);
    // The last exit before the header is replaced: up to here the old header and results are
    // intact, though the background path and spectrum may already be the new ones.
    if (!valid)
        return false;

    // A new header in place: the results object refers to it.
    *m_processing.resultHdr = CResultHdr();
    CResultHdr& header = *m_processing.resultHdr;
    // Longer paths are cut to their first 259 characters; the background and chemical setup names
    // below have the same limit.
    header.SetSourceFileName(m_profile.sourceDataPath.substr(0, 259));
    // Shared by the concentration and NEA noise parts, and so run twice when both are selected.
    // The header gets its own sub-header object, filled from the table of what to save as it
    // stands now.
    auto copySourceAndTable = [&] {
        header.SetProcessingSourceParameters(source->GetSourceParameters());
        auto table = std::make_unique<CDataToSaveResultsFileHeader>();
        table->SetDataToSave(m_DataToSave);
        header.SetSubHeader(EResultsSubHeader::DataToSave, std::move(table), 1);
    };
    bool madeResults = false;
    // Takes the counts of quantified chemicals, chemicals and regions. The old results are
    // released before the new are allocated, so the two never need memory together. Failure can
    // show as an exception or as a refused allocation inside the object; either way no results
    // object is left behind.
    auto makeResults = [&](int a, int c, int r) {
        m_processing.results.reset();
        try {
            m_processing.results = std::make_unique<CResults>(m_processing.resultHdr.get(), a, c, r);
        } catch (const std::bad_alloc&) {
            m_processing.results.reset();
        }
        if (!m_processing.results || !m_processing.results->IsAllocationOk()) {
            m_processing.results.reset();
            ShowDocumentMemoryError(__LINE__);
            return false;
        }
        madeResults = true;
        return true;
    };

    CCLSAlgorithm* cls = set.GetClsAlgorithm();
    // Null unless CLS is selected and its algorithm exists; below, this pointer alone decides
    // between the CLS branch and the plain one.
    const CClsInput* clsInput = execution.IsClsSelected() && cls ? cls->GetSetup() : nullptr;
    if (concentration) {
        // Keeps the header from naming a background of an earlier setup that this run doesn't use.
        if (!needsBackground)
            m_profile.backgroundPath.clear();
        header.SetBackgroundFileName(m_profile.backgroundPath.substr(0, 259));
        const CFtirResolution sourceResolution(source->GetSourceParameters().Axis().GetResolution());
        CFtirResolution setupResolution;
        // The setup's resolution index gives an exact value only together with a laser wavenumber,
        // so the source's own is used.
        setupResolution.SetFromLaserWaveNumber(set.GetResolutionIndex(), sourceResolution.GetLaserWaveNumber());
        header.SetProcessingResolution(setupResolution.GetExactResolution());
        header.SetGeneralParameter(static_cast<uint16_t>(set.GetPhaseCorrectionMethod()));
        copySourceAndTable();
        // Compared by class because the exact setup resolution needn't equal the source's figure:
        // 0.48 against 0.5 passes, 1 against 0.5 is refused.
        if (ResolutionClass(header.GetProcessingResolution()) != ResolutionClass(source->GetSourceParameters().Axis().GetResolution())) {
            ShowMessage(FormatDocumentText(kTextBackgroundResolution, "signal processing"));
            return false;
        }
        // CLS sizes the results by its setup; other concentration analyses have no such counts and
        // take one of each.
        if (clsInput) {
            if (!makeResults(clsInput->GetQuantifiedCount(), clsInput->GetChemicalCount(), clsInput->GetRegionCount()))
                return false;
        } else if (!makeResults(1, 1, 1)) {
            return false;
        }
        header.SetChemicalSetupFileName(execution.GetSpiPath().substr(0, 259));
        if (clsInput) {
            // Made anew for CLS only, with windows for the quantified chemicals; without CLS the
            // averager already there stays.
            m_processing.averaging = std::make_unique<CConcentrationAverager>(m_windows.DiskSpace());
            m_processing.averaging->CreateAveragingWindows(clsInput->GetQuantifiedCount());
        }
        auto* search = dynamic_cast<CSpectralLibrarySearchAlgorithm*>(set.GetAlgorithm(kSpectralLibrarySearchIndex));
        const bool searchSelected = search && search->IsSelected();
        // Either pointer may be null: the definitions come from the CLS setup, the library search
        // or both.
        SetChemicalDefinitions(header, clsInput, searchSelected ? &search->GetParameters() : nullptr);
        if (clsInput)
            SetClsParameters(header, clsInput);
        if (searchSelected)
            SetSpectralLibrarySearchParameters(header, search->GetParameters());
        if (execution.IsEmissionRateSelected())
            if (auto* emission = dynamic_cast<CEmissionRateAlgorithm*>(set.GetAlgorithm(kEmissionRateIndex)))
                SetEmissionRateParameters(header, emission->GetParameters());
        if (execution.IsAdaptiveBackgroundFilteringSelected())
            if (auto* filtering = dynamic_cast<CAdaptiveBackgroundFilteringAlgorithm*>(
                    set.GetAlgorithm(kAdaptiveBackgroundFilteringIndex)))
                SetAdaptiveBackgroundFilteringParameters(header, filtering->GetParameters());
        // A new tracker drops the alarm state of the former setup. Without chemical definitions it
        // stays as constructed.
        m_processing.alarmTracker = std::make_unique<CMolTrack>();
        if (const CChemicalDefinitions* definitions = m_reads.GetChemicalDefinitions())
            m_processing.alarmTracker->Setup(*definitions);
        m_profile.analysisSetUp = true;
    }
    // When a concentration analysis has already made the results object, NEA noise shares it;
    // making another would throw away the CLS sizes.
    if (execution.IsNeaNoiseSelected()) {
        if (!madeResults && !makeResults(1, 1, 1))
            return false;
        // NEA noise is recorded at the source's own resolution. With both analyses selected this
        // replaces the setup's value, which the check above has shown to be of the same class.
        header.SetProcessingResolution(source->GetSourceParameters().Axis().GetResolution());
        copySourceAndTable();
        if (auto* nea = dynamic_cast<CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex)))
            SetNeaNoiseParameters(header, nea->GetParameters());
        m_profile.analysisSetUp = true;
    }
    // Alignment is recorded only alongside an analysis that makes results. The slot is used
    // without a null test, so the settings must hold an algorithm at this index.
    if ((concentration || execution.IsNeaNoiseSelected()) && set.GetAlgorithm(kWaterLineAlignmentIndex)->IsSelected())
        SetWaterLineAlignmentParameters(header, set.GetWaterLineAlignmentAlgorithm()->GetParameters());
    // Comes after the objects are built, so that the windows open on the new header and results.
    RefreshAnalysisWindows();
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kSetup);
    return true;
}

// Closes the analysis windows altogether and reopens those that fit the selection, so none stays
// open for an analysis that was switched off.
void CDocumentSetup::RefreshAnalysisWindows()
{
    for (const CAnalysisWindow& window : kAnalysisWindows)
        m_windows.CloseDocumentWindows(m_reads, window.name);
    const CAlgorithmsExecution& execution = *m_processing.algorithmsExecution;
    const bool cls = execution.IsClsSelected();
    const bool search = execution.GetSignalProcessingInformation().GetAlgorithm(kSpectralLibrarySearchIndex)->IsSelected();
    // Takes a std::string so that == compares text, not pointers. CLS has precedence over NEA
    // noise, whose windows open only without it, and the search text window too is for a search
    // without CLS. CLS with search opens four windows: both concentration and both search ones;
    // search alone opens its two and the text.
    auto wanted = [&](const std::string& name) {
        if (cls && (name == "Concentrations" || name == "Concentration History"))
            return true;
        if (!cls && execution.IsNeaNoiseSelected() && (name == "NEA Noise" || name == "NEA Noise Absorbance"))
            return true;
        if (search && (name == "Spectral Library Search" || name == "Spectral Library Search History"))
            return true;
        return search && !cls && name == "Spectral Library Search Text";
    };
    for (const CAnalysisWindow& window : kAnalysisWindows)
        if (wanted(window.name))
            m_windows.SendCommand(m_reads, window.command);
    // Sent last, when the windows to be arranged are open.
    m_windows.SendCommand(m_reads, ID_WINDOW_ARRANGE_ALL);
}

// --- other setup commands --------------------------------------------------------------------------

void CDocumentSetup::OnSetupProcessingSourceParameters()
{
    if (!m_spectra.processingSource)
        return;
    if (m_reads.IsCollectingFromFtir() &&
        (!m_spectra.signalInterferogram || !m_spectra.signalInterferogram->IsFtirSetupApplied())) {
        ShowMessage(LoadStringResource(kTextFtirSetupForSourceParameters));
        return;
    }
    CProcessingSourceParameters& parameters = m_spectra.processingSource->GetSourceParameters();
    // The dialog works on this copy, so a cancel leaves the source untouched.
    CSourceParameterValues values;
    values.resolution = parameters.Axis().GetResolution();
    values.firstWavenumber = parameters.Axis().GetFirstWavenumber();
    values.lastWavenumber = parameters.Axis().GetLastWavenumber();
    values.roundTripPathLength = parameters.Acquisition().Site().GetRoundTripPathLength();
    // Resolution and range can be typed in only while nothing else fixes them: no current frame,
    // no opened file, no live collection, and no analysis selected in a processing document, whose
    // setup was checked against them.
    values.spectralEditable =
        !m_reads.HasCurrentFrame() && !m_profile.openedFromFile && !m_reads.IsCollectingFromFtir() &&
        !(m_profile.kind == kProcessingDocument && m_processing.algorithmsExecution->IsAnyAnalysisSelected());
    if (!m_windows.DocumentDialogs().EditProcessingSourceParameters(values))
        return;
    // The path length is taken in every case, the spectral values only when they were open to
    // editing.
    parameters.Acquisition().Site().SetRoundTripPathLength(values.roundTripPathLength);
    if (values.spectralEditable) {
        parameters.Axis().SetResolution(values.resolution);
        parameters.Axis().SetFrequencyAxis(values.resolution, parameters.Axis().GetPointCount(), values.firstWavenumber,
                                    parameters.Acquisition().GetDataKind());
        // Set after the axis, so that the value from the dialog stands whatever the axis call
        // worked out from the point count.
        parameters.Axis().SetLastWavenumber(values.lastWavenumber);
    }
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kSetup);
}

void CDocumentSetup::OnSetupAveraging()
{
    if (m_reads.IsCollectingFromFtir() &&
        (!m_spectra.signalInterferogram || !m_spectra.signalInterferogram->IsFtirSetupApplied())) {
        ShowMessage(LoadStringResource(kTextFtirSetupForAveraging));
        return;
    }
    // Refreshed before the dialog opens, so that it works with the source's present data interval;
    // with no source the former interval is kept.
    if (m_spectra.processingSource)
        m_processing.averaging->SetCollectionInterval(m_spectra.processingSource->GetSourceParameters().Acquisition().Instrument().GetDataInterval());
    // Averager and file name scheduler are both handed over for editing in place, and the views
    // are updated whatever the outcome.
    m_windows.DocumentDialogs().EditAveragingParameters(*m_processing.averaging, m_Scheduler);
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kSetup);
}

void CDocumentSetup::OnMoveToFrameCommand()
{
    // Goes in as the dialog's preset and comes back as the chosen frame; a cancel moves nothing.
    int frame = m_run.CurrentFrame();
    if (m_windows.DocumentDialogs().SelectFrame(frame))
        m_moveToFrame(frame);
}

void CDocumentSetup::OnStartLn2Fill()
{
    // Returns without a message unless the source uses the controller and it is connected.
    if (!m_spectra.processingSource || !m_spectra.processingSource->GetSourceParameters().Acquisition().Instrument().GetUseLiquidNitrogenController() ||
        !m_station.SiteDevices().IsLiquidNitrogenControllerConnected())
        return;
    // OK only places the request with the device; Cancel leaves everything as it was.
    if (ShowMessage("A liquid nitrogen fill will be scheduled to occur prior to the next collection.",
                    MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Ok)
        m_station.SiteDevices().RequestLiquidNitrogenFill();
}
