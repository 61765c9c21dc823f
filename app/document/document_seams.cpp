/*
 * Default attaches for a station without site devices: each shows a box naming its server and
 * returns false, so its caller sees a failure.
 */
#include "app/document/document_seams.h"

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

