/*
 * Turns a live step into a message and an immediate stop through the document's run control.
 */
#include "app/document/no_live_collection.h"

#include "app/document/kav_doc.h"
#include "platform/user_interaction.h"

void CNoLiveCollection::DoProcessingStep(CKavDoc& document)
{
    ShowMessage("The FTIR server is not available");
    document.RunControl().StopProcessing("Stop collection since starting collection failed", true);
    // Follows the stop, so the step ends with its run already told to stop.
    document.RunControl().EndStep();
}
