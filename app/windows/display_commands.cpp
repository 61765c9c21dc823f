/*
 * Tells which data window commands are enabled and what each of them opens. A fixed table joins a
 * command id to a window name, a view class and a rule. GetDisplayFacts reads a document once into
 * plain values, and IsDisplayCommandEnabled judges a rule by those values alone, without touching
 * the document. The document windows look a command up here, test it and then make or activate its
 * window.
 */
#include "app/windows/display_commands.h"

#include "app/document/kav_doc.h"
#include "view-document/data_view_document.h"
#include "core/interferogram/interferogram.h"
#include "core/spectra/spectrum.h"
#include "view-document/window_command_ids.h"

const std::vector<CDisplayCommand>& DisplayCommandTable()
{
    using R = EDisplayRule;
    // The window names also serve as keys: frames are found again by them and ViewClassOf looks
    // them up, so each must stay distinct. The last number indexes spectrumComputed without a
    // check and must be 0 to 4 for the rules SpectrumComputed and SignalSingleBeam; the other
    // rules do not read it. The table is built once and stays constant, so pointers to its entries
    // remain valid.
    static const std::vector<CDisplayCommand> table{
        {ID_WINDOW_STATUS, "Status", "CStatusView", R::AnyKind, -1},
        {ID_WINDOW_BACKGROUND_STATUS, "Background Status", "CStatusBackView", R::Processing, -1},
        {ID_WINDOW_CONCENTRATIONS, "Concentrations", "CConcentrationsView", R::Processing, -1},
        {ID_WINDOW_CONCENTRATIONS_TEXT, "Concentrations Text", "CTextResultsView", R::Processing, -1},
        {ID_WINDOW_CONCENTRATION_AVERAGES, "Concentration Averages", "CConcHistoryView", R::Processing, -1},
        {ID_WINDOW_CONCENTRATION_ROSE, "Concentration Rose", "CConcentrationPollutionRoseView", R::Processing, -1},
        {ID_WINDOW_EMISSION_RATE, "Emission Rate", "CEmissionRateView", R::Processing, -1},
        {ID_WINDOW_LIBRARY_SEARCH, "Spectral Library Search", "CSpectralLibrarySearchGraphicView", R::Processing, -1},
        {ID_WINDOW_LIBRARY_SEARCH_TEXT, "Spectral Library Search Text", "CSpectralLibrarySearchTextView", R::Processing, -1},
        {ID_WINDOW_BASELINE_DISTORTION, "Baseline Distortion", "CBaselineDistortionView", R::Processing, -1},
        {ID_WINDOW_ABSORBANCE, "Absorbance Spectrum", "CAbsorbanceSpectrumView", R::SpectrumComputed, 3},
        {ID_WINDOW_TRANSMITTANCE, "Transmittance Spectrum", "CTransmittanceSpectrumView", R::SpectrumComputed, 4},
        {ID_WINDOW_SIGNAL_SINGLE_BEAM, "Signal Single Beam Spectrum", "CSingleBeamSpectrumView", R::SignalSingleBeam, 2},
        {ID_WINDOW_BACKGROUND_SINGLE_BEAM, "Background Single Beam Spectrum", "CSingleBeamBackSpectrumView", R::SpectrumComputed, 1},
        {ID_WINDOW_SIGNAL_INTERFEROGRAM, "Signal Interferogram", "CInterferogramView", R::SignalInterferogram, -1},
        {ID_WINDOW_BACKGROUND_INTERFEROGRAM, "Background Interferogram", "CInterferogramBackView", R::BackgroundInterferogram, -1},
        {ID_WINDOW_ARBITRARY_SPECTRUM, "Arbitrary Spectrum", "CArbitrarySpectrumView", R::Arbitrary, -1},
        {ID_WINDOW_NEA_NOISE_ABSORBANCE, "NEA Noise Absorbance", "CNeaNoiseAbsorbanceView", R::NeaNoiseAbsorbance, -1},
        {ID_WINDOW_CHEMICAL_REGION_INFO, "Chemical Region Info", "CMoleculeGraphicalSetupView", R::Processing, -1},
        {ID_WINDOW_CHEMICAL_SETUP, "Chemical Setup", "CMoleculeSetupView", R::Processing, -1},
        {ID_WINDOW_AVERAGING_SETUP, "Concentration Averaging Setup", "CConcentrationAveragingSetupView", R::Processing, -1},
        {ID_WINDOW_ADAPTIVE_BACKGROUND_FILTERING_SETUP, "Adaptive Background Filtering Setup", "CAdaptiveBackgroundFilteringSetupView", R::Processing, -1},
        {ID_WINDOW_ALIGNMENT, "Alignment", "CAlignmentView", R::Always, -1},
        {ID_WINDOW_PEAK_AMPLITUDE_SEARCH, "FTIR Peak Amplitude Search", "CFtirPeakAmplitudeSearchView", R::Always, -1},
        {ID_WINDOW_FILE_HEADER, "File Header", "CInterferogramFileHeaderView", R::Always, -1},
        // Windows whose command the data document handles (it loads what they show first).
        {ID_WINDOW_HISTORY_GRAPHIC, "Concentration History", "CConcentrationHistoryView", R::Processing, -1},
        {ID_WINDOW_HISTORY_TEXT, "Concentration History Text", "CConcHistoryTextView", R::Processing, -1},
        {ID_WINDOW_NEA_NOISE, "NEA Noise", "CNeaNoiseView", R::Processing, -1},
        {ID_WINDOW_LIBRARY_SEARCH_HISTORY, "Spectral Library Search History", "CSpectralLibrarySearchHistoryView", R::Processing, -1},
    };
    return table;
}

const CDisplayCommand* FindDisplayCommand(unsigned id)
{
    for (const CDisplayCommand& command : DisplayCommandTable())
        if (command.id == id)
            return &command;
    return nullptr;
}

CDisplayFacts GetDisplayFacts(const IDataViewDocument* document)
{
    CDisplayFacts facts;
    // Without a document the defaults stand; dataDocument is false, which leaves only the rule
    // Always passing.
    if (!document)
        return facts;
    facts.dataDocument = true;
    facts.kind = document->GetDocumentKind();
    facts.playback = document->IsPlaybackMode();
    facts.openedFromFile = document->IsOpenedFromFile();
    for (int kind = 0; kind < 5; ++kind) {
        const CSpectrum* spectrum = document->GetKindSpectrum(kind);
        // A spectrum may be present without being computed yet; both are needed, and a missing one
        // counts as not computed.
        facts.spectrumComputed[kind] = spectrum && spectrum->IsComputed();
    }
    const CInterferogram* signal = document->GetSignalInterferogram();
    facts.hasSignalInterferogram = signal != nullptr;
    facts.hasBackgroundInterferogram = document->GetBackgroundInterferogram() != nullptr;
    // Raw-scan mode is read from the signal interferogram: it needs one with at least one raw scan
    // point.
    facts.rawScanMode = signal && signal->GetRawScanPointCount() > 0;
    return facts;
}

bool IsDisplayCommandEnabled(const CDisplayCommand& command, const CDisplayFacts& facts)
{
    // Answered before the document test, so these commands are enabled with no data document as
    // well.
    if (command.rule == EDisplayRule::Always)
        return true;
    if (!facts.dataDocument)
        return false;
    const bool processing = facts.kind == 2;
    switch (command.rule) {
    case EDisplayRule::Always:
        return true;
    case EDisplayRule::AnyKind:
        return facts.kind >= 0 && facts.kind <= 6;
    case EDisplayRule::Processing:
        return processing;
    case EDisplayRule::SpectrumComputed:
        // In playback only what is there can be shown: Absorbance Spectrum looks at
        // spectrumComputed[3]. Otherwise kind 2 is enough, even before the spectrum has been
        // computed.
        return facts.playback ? facts.spectrumComputed[command.spectrumKind] : processing;
    case EDisplayRule::SignalSingleBeam:
        if (facts.playback)
            return facts.spectrumComputed[command.spectrumKind];
        // Either side is enough: a processing document that was not opened from a file, or a
        // document of another kind whose signal interferogram has raw scans. A kind 2 document
        // from a file without raw scans is refused.
        return (processing && !facts.openedFromFile) || (facts.hasSignalInterferogram && facts.rawScanMode);
    case EDisplayRule::SignalInterferogram:
        return (facts.kind == 1 || processing) && facts.hasSignalInterferogram;
    case EDisplayRule::BackgroundInterferogram:
        return (facts.kind == 0 || processing) && facts.hasBackgroundInterferogram;
    case EDisplayRule::Arbitrary:
        return facts.kind == 6;
    case EDisplayRule::NeaNoiseAbsorbance:
        return facts.playback ? facts.neaNoiseAbsorbanceComputed : processing;
    }
    // Reached only by a rule value that has no case above.
    return false;
}
