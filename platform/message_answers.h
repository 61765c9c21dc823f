#pragma once
// Answers given without asking: the one taken when nobody is there to answer, and its name for
// logs.

#include "platform/user_interaction.h"

// OK for an OK box, else No, or Cancel.
MessageAnswer CautiousAnswer(MessageButtons buttons);
// "OK", "Cancel", "Yes" or "No".
const char* MessageAnswerName(MessageAnswer answer);
