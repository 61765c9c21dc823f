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
    // The hardware gain the FTIR server reports for a gain setting; throws when it cannot tell.
    // None: the hardware gain is unavailable.
    std::function<double(int gain)> hardwareGain;
    // The MDI client rectangle the panel stands in (the main frame's document area).
    std::function<QRect()> clientRect;
};

// The collection settings the station's documents carry: those the FTIR setup gave the
// document's signal (true) or background interferogram; none when it has no such interferogram.
std::optional<CStatusCollectionSetup> DocumentCollectionSetup(IDataViewDocument& document, bool signal);
