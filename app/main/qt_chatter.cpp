/*
 * Puts a filter in front of Qt's message handler; what it does not drop goes on to the handler
 * that was installed before.
 */
#include "app/main/qt_chatter.h"

#include "platform/console_request.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler g_previousHandler = nullptr;

void FilterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && IsQtPlatformChatter(message.toStdString())) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
    // A display that is named but does not answer: the toolkit would abort next.
    if (type == QtFatalMsg && IsNoPlatformMessage(message.toStdString())) {
        std::fprintf(stderr, "%s\n", NoDisplayText("sorvane").c_str());
        // _Exit runs no exit handlers and need not flush stdio, so the text is flushed first.
        std::fflush(stderr);
        std::_Exit(kNoDisplayStatus);
    }
}

} // namespace

bool IsNoPlatformMessage(const std::string& message)
{
    return message.find("no Qt platform plugin could be initialized") != std::string::npos;
}

bool IsQtPlatformChatter(const std::string& message)
{
    // Searching back from position 0 matches only at the message's start.
    return message.rfind("This plugin does not support ", 0) == 0;
}

// Call once: a second call would make the filter its own previous handler, recursing endlessly.
void InstallQtChatterFilter() { g_previousHandler = qInstallMessageHandler(FilterQtMessage); }
