#pragma once
// The site devices' listener as the program's main window is one: status lines to the status
// bar (and the log when asked), alerts to a box; the tests read them from the sandbox's recorder.

#include "devices/site/device_services.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

class CShowingDeviceListener : public IDeviceListener {
public:
    void StatusLine(const std::string& text, bool log) override { ShowStatusMessage(text, log); }
    void Alert(const std::string& text) override { ShowMessage(text); }
};
