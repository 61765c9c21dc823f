#pragma once
// An unattended station (SORVANE_UNATTENDED=1: the service, the headless scripts) that cannot do
// its job ends, so that its service manager sees it fail and restarts it or gives up, rather than
// running on and collecting nothing. The first fault reported (platform/run_fault.h) is written
// once to the status log (and so to the journal under systemd), the program closes as on
// SIGTERM, and it exits with the fault's status:
//   65  the macro does not parse (a syntax error, a line too long, no statement at all)
//   66  the macro file is missing or unreadable
//   75  the run has stopped for good: no progress (a frame accounted for, a wait the macro or
//       the setup asked for) for half the watch's period past its last wait, whatever stopped it
//   71  frames were processed and not stored (the disk holding an output file is full) for half
//       the watch's period past the last one stored and its wait; the line names the disk, the
//       count and since when. The service restarts it without counting it as a failure: a
//       full disk never makes it give up, and the start after space returns measures again.
//   70  the macro's first document was not made
//   72  an output folder went away and cannot be made again (or went away a second time)
//   73  an output (results) file cannot be created: its folder is not writable
//   74  the working folder (-StartIn) is missing, at the start or later
// A station run by its service manager (Type=notify) tells it that it is ready once its start-up
// macro was checked whole, has opened and taken its first steps (without one, once its event
// loop runs), unless such a fault came first. With a watchdog (WATCHDOG_USEC) it feeds it while
// it starts and then only while its run progresses (CRunFaults: a frame accounted for, its record
// in the results file and its frame in each data file, or left out by the save rules or
// discarded for a reason the run gives; a wait asked for, but no wait after a frame not stored),
// and says on STATUS= while frames are not stored; without one the
// same watch looks at the run over a period of 120 s. A run that has not progressed for half the
// period past its last wait ends the station with 75, naming why (the device that did not answer,
// the cause the run stopped for, a macro that ended). An output folder that goes away under the
// run is made again once, and the macro starts again from its first statement, in new files.

#include "platform/run_fault.h"

#include <memory>
#include <string>

// The run's fault handler with the readiness notice, for the services to hand to the station and
// the macro procedures; arms, once ready, the watch over the working folder (empty: none). The
// QApplication must exist.
std::unique_ptr<CRunFaults> StartUnattendedRun(const std::string& workingFolder, bool startUpMacro);
// The exit status of the fault that ended the run, 0 when none did.
int UnattendedFaultStatus();
// The text of the line the fault leaves in the status log.
std::string UnattendedFaultLine(int status, const std::string& what, const std::string& reason);
