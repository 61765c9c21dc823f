/*
 * Runs the bus tests under a QCoreApplication, with the string map type registered for D-Bus
 * beforehand.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QMap>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<QMap<QString, QString>>();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
