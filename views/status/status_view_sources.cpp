/*
 * Copies the collection settings out of the interferogram that the signal flag selects, so the
 * caller holds a snapshot, not a link to the document.
 */
#include "views/status/status_view_sources.h"

#include "core/interferogram/interferogram.h"
#include "view-document/data_view_document.h"

std::optional<CStatusCollectionSetup> DocumentCollectionSetup(IDataViewDocument& document, bool signal)
{
    const CInterferogram* interferogram =
        signal ? document.GetSignalInterferogram() : document.GetBackgroundInterferogram();
    if (!interferogram) return std::nullopt;
    CStatusCollectionSetup setup;
    // An interferogram without an applied setup still gives a result, with valid false.
    setup.valid = interferogram->IsFtirSetupApplied();
    setup.stopAfter = interferogram->GetStopAfterCount();
    setup.stopAfterCount = interferogram->GetFramesToCollect();
    setup.automaticGain = interferogram->IsAutomaticGain();
    setup.manualGain = interferogram->GetGain();
    return setup;
}
