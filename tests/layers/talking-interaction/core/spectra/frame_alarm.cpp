/*
 * Sounds the frame alarm by asking the user interaction object for a system sound.
 */
#include "platform/user_interaction.h"

void SoundFrameAlarm()
{
    UserInteraction().PlaySound("SystemExclamation");
}
