#pragma once
// Help buttons of the shared dialogs ask for a numbered help topic; the application installs
// the handler that opens it (none installed: the request is ignored).

#include <functional>

using HelpTopicHandler = std::function<void(unsigned topic)>;
void SetHelpTopicHandler(HelpTopicHandler handler);
void ShowHelpTopic(unsigned topic);
