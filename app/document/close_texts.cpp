/*
 * Picks status line wording from two flags: exit chooses between the program and one document, and
 * the second flag says what the runs do.
 */
#include "app/document/close_texts.h"

std::string CloseNotDoneText(bool exit, bool stopAsked)
{
    const std::string notDone = exit ? "Not exited: " : "Not closed: ";
    const std::string again = exit ? "exit" : "close";
    // With exit false this reads "Not closed: waiting for the stopped activity to end; close again
    // once ...".
    if (stopAsked)
        return notDone + "waiting for the stopped activity to end; " + again + " again once \"All operations stopped\" shows.";
    return notDone + "frame processing goes on; click Stop, then " + again + " once \"All operations stopped\" shows.";
}

std::string CloseCancelledText(bool exit, bool restarted)
{
    if (!restarted)
        return exit ? "Exit cancelled." : "Close cancelled.";
    return exit ? "Exit cancelled; the runs go on where they stopped, in the same files."
                : "Close cancelled; the run goes on where it stopped, in the same files.";
}
