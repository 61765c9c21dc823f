#include "app/main/qt_chatter.h"

#include <QtGlobal>

namespace {

QtMessageHandler g_previousHandler = nullptr;

void FilterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && IsQtPlatformChatter(message.toStdString())) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

} // namespace

bool IsQtPlatformChatter(const std::string& message)
{
    return message.rfind("This plugin does not support ", 0) == 0;
}

void InstallQtChatterFilter() { g_previousHandler = qInstallMessageHandler(FilterQtMessage); }
