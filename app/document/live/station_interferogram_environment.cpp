/*
 * Answers from the stored settings; a missing entry counts as off.
 */
#include "app/document/live/station_interferogram_environment.h"

#include "platform/settings_store.h"

bool CStationInterferogramEnvironment::SaveDiscardedScans()
{
    return GetProfileInt("Diagnostics", "SaveDiscardedScans", 0) != 0;
}
