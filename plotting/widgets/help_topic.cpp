#include "plotting/widgets/help_topic.h"

namespace {
HelpTopicHandler& Handler()
{
    static HelpTopicHandler handler;
    return handler;
}
} // namespace

void SetHelpTopicHandler(HelpTopicHandler handler) { Handler() = std::move(handler); }

void ShowHelpTopic(unsigned topic)
{
    if (Handler()) Handler()(topic);
}
