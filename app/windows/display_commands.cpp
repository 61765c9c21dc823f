#include "app/windows/display_commands.h"

#include "view-document/data_view_document.h"
#include "core/interferogram/interferogram.h"
#include "core/spectra/spectrum.h"

const std::vector<CDisplayCommand>& DisplayCommandTable()
{
    using R = EDisplayRule;
    static const std::vector<CDisplayCommand> table{
        {32797, "Status", "CStatusView", R::AnyKind, -1},
        {32841, "Background Status", "CStatusBackView", R::Processing, -1},
        {32788, "Concentrations", "CConcentrationsView", R::Processing, -1},
        {32816, "Concentrations Text", "CTextResultsView", R::Processing, -1},
        {32850, "Concentration Averages", "CConcHistoryView", R::Processing, -1},
        {32894, "Concentration Rose", "CConcentrationPollutionRoseView", R::Processing, -1},
        {32890, "Emission Rate", "CEmissionRateView", R::Processing, -1},
        {32980, "Spectral Library Search", "CSpectralLibrarySearchGraphicView", R::Processing, -1},
        {32962, "Spectral Library Search Text", "CSpectralLibrarySearchTextView", R::Processing, -1},
        {32875, "Baseline Distortion", "CBaselineDistortionView", R::Processing, -1},
        {32792, "Absorbance Spectrum", "CAbsorbanceSpectrumView", R::SpectrumComputed, 3},
        {32811, "Transmittance Spectrum", "CTransmittanceSpectrumView", R::SpectrumComputed, 4},
        {32794, "Signal Single Beam Spectrum", "CSingleBeamSpectrumView", R::SignalSingleBeam, 2},
        {32844, "Background Single Beam Spectrum", "CSingleBeamBackSpectrumView", R::SpectrumComputed, 1},
        {32795, "Signal Interferogram", "CInterferogramView", R::SignalInterferogram, -1},
        {32843, "Background Interferogram", "CInterferogramBackView", R::BackgroundInterferogram, -1},
        {32882, "Arbitrary Spectrum", "CArbitrarySpectrumView", R::Arbitrary, -1},
        {32960, "NEA Noise Absorbance", "CNeaNoiseAbsorbanceView", R::NeaNoiseAbsorbance, -1},
        {32854, "Chemical Region Info", "CMoleculeGraphicalSetupView", R::Processing, -1},
        {32830, "Chemical Setup", "CMoleculeSetupView", R::Processing, -1},
        {32898, "Concentration Averaging Setup", "CConcentrationAveragingSetupView", R::Processing, -1},
        {32910, "Adaptive Background Filtering Setup", "CAdaptiveBackgroundFilteringSetupView", R::Processing, -1},
        {32878, "Alignment", "CAlignmentView", R::Always, -1},
        {32773, "FTIR Peak Amplitude Search", "CFtirPeakAmplitudeSearchView", R::Always, -1},
        {32876, "File Header", "CInterferogramFileHeaderView", R::Always, -1},
        // Windows whose command the data document handles (it loads what they show first).
        {32790, "Concentration History", "CConcentrationHistoryView", R::Processing, -1},
        {32899, "Concentration History Text", "CConcHistoryTextView", R::Processing, -1},
        {32866, "NEA Noise", "CNeaNoiseView", R::Processing, -1},
        {32983, "Spectral Library Search History", "CSpectralLibrarySearchHistoryView", R::Processing, -1},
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
    if (!document)
        return facts;
    facts.dataDocument = true;
    facts.kind = document->GetDocumentKind();
    facts.playback = document->IsPlaybackMode();
    facts.openedFromFile = document->IsOpenedFromFile();
    for (int kind = 0; kind < 5; ++kind) {
        const CSpectrum* spectrum = document->GetKindSpectrum(kind);
        facts.spectrumComputed[kind] = spectrum && spectrum->IsComputed();
    }
    const CInterferogram* signal = document->GetSignalInterferogram();
    facts.hasSignalInterferogram = signal != nullptr;
    facts.hasBackgroundInterferogram = document->GetBackgroundInterferogram() != nullptr;
    facts.rawScanMode = signal && signal->GetRawScanPointCount() > 0;
    return facts;
}

bool IsDisplayCommandEnabled(const CDisplayCommand& command, const CDisplayFacts& facts)
{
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
        return facts.playback ? facts.spectrumComputed[command.spectrumKind] : processing;
    case EDisplayRule::SignalSingleBeam:
        if (facts.playback)
            return facts.spectrumComputed[command.spectrumKind];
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
    return false;
}
