#pragma once
// The commands that show a window of the active data document, with the view class each makes
// and the rule that enables it.

#include <string>
#include <vector>

class IDataViewDocument;

enum class EDisplayRule {
    Always,
    AnyKind,              // document kinds 0 to 6
    Processing,           // kind 2
    SpectrumComputed,     // playback: that spectrum exists and is computed; else kind 2
    SignalSingleBeam,     // playback: as above; else a new processing document or raw-scan mode
    SignalInterferogram,  // kind 1 or 2 with a signal interferogram
    BackgroundInterferogram, // kind 0 or 2 with a background interferogram
    Arbitrary,            // kind 6
    NeaNoiseAbsorbance,   // playback: the NEA noise absorbance is computed; else kind 2
};

struct CDisplayCommand {
    unsigned id;
    const char* windowName;
    const char* viewClass;
    EDisplayRule rule;
    int spectrumKind; // the spectrum the rule looks at (GetKindSpectrum), -1 none
};

const std::vector<CDisplayCommand>& DisplayCommandTable();
// The entry of a command id; none for another id.
const CDisplayCommand* FindDisplayCommand(unsigned id);

// What the rules read of a document.
struct CDisplayFacts {
    bool dataDocument = false;
    int kind = 0;
    bool playback = false;
    bool openedFromFile = false;
    bool spectrumComputed[5] = {}; // by GetKindSpectrum kind: present and computed
    bool hasSignalInterferogram = false;
    bool hasBackgroundInterferogram = false;
    bool rawScanMode = false;
    bool neaNoiseAbsorbanceComputed = false;
};
CDisplayFacts GetDisplayFacts(const IDataViewDocument* document);
bool IsDisplayCommandEnabled(const CDisplayCommand& command, const CDisplayFacts& facts);
