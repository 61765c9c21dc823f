// The station bus tests run offscreen inside a session bus of their own.

#include <QApplication>
#include <QDBusMetaType>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qDBusRegisterMetaType<QMap<QString, QString>>();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
