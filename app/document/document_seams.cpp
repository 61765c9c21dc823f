#include "app/document/document_seams.h"

#include "app/document/kav_doc.h"
#include "platform/user_interaction.h"

bool ISiteDevices::AttachWeatherStation()
{
    ShowMessage("Attaching to the weather station server failed.");
    return false;
}

bool ISiteDevices::AttachPositioner()
{
    ShowMessage("Attaching to the positioner server failed.");
    return false;
}

bool ISiteDevices::AttachLiquidNitrogenController()
{
    ShowMessage("Attaching to the liquid nitrogen controller server failed.");
    return false;
}

void ILiveCollection::DoProcessingStep(CKavDoc& document)
{
    ShowMessage("The FTIR server is not available");
    document.RunControl().StopProcessing("Stop collection since starting collection failed", true);
    document.RunControl().EndStep();
}
