#pragma once
// What the status panel reads beyond its document: the FTIR collection settings, the hardware
// gain the FTIR server reports and the document area the panel stands in. Owned by the
// program's services and given to each status view the view factory makes; a source left
// empty reads as "not known".

#include "views/status/status_lines.h"

#include <QRect>

#include <functional>
#include <optional>

class IDataViewDocument;

struct CStatusViewSources {
    // The document's FTIR collection settings of the signal (true) or background collection;
    // none when the document has none.
    std::function<std::optional<CStatusCollectionSetup>(IDataViewDocument& document, bool signal)> collectionSetup;
    // Asks the FTIR server for the hardware gain of a gain setting; the answer (none when the
    // server cannot tell) comes through the event loop, or at once from a source in the same
    // process. None: the hardware gain is unavailable.
    using HardwareGainAnswer = std::function<void(std::optional<double> gain)>;
    std::function<void(int gain, HardwareGainAnswer answer)> hardwareGain;
    // The MDI client rectangle the panel stands in (the main frame's document area).
    std::function<QRect()> clientRect;
};

// The collection settings the station's documents carry: those the FTIR setup gave the
// document's signal (true) or background interferogram; none when it has no such interferogram.
std::optional<CStatusCollectionSetup> DocumentCollectionSetup(IDataViewDocument& document, bool signal);
