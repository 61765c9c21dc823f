/*
 * Checks what the splash paints, by comparing a grab of it with the bare logo, and what ends it,
 * by handing over made-up events. The tests never delete a splash themselves. They flush Qt's
 * deferred deletions, then look at the QPointer and at CMorvelLogo::Current().
 */
#include "app/shell/splash_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimerEvent>

#include <filesystem>

#include <gtest/gtest.h>

TEST(SplashWindow, DrawnLogoWithTheVersion)
{
    QPointer<CMorvelLogo> splash = new CMorvelLogo;
    ASSERT_TRUE(splash->Create());
    EXPECT_EQ(CMorvelLogo::Current(), splash.data());
    EXPECT_EQ(splash->size(), QSize(501, 347));
    EXPECT_EQ(splash->windowTitle(), "Halvern Sorvane");
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(CMorvelLogo::VersionText().toStdString(), "Version " + GetProductVersion());

    // The version is written in navy from (300, 30) on, where the logo itself has none.
    const QImage shown = splash->grab().toImage();
    const QImage logo = CMorvelLogo::DrawLogo();
    // Counts pixels that differ from the logo and whose blue exceeds red by more than 40: (0, 0,
    // 128) counts, black or grey does not.
    int navy = 0;
    for (int y = 30; y < 52; ++y)
        for (int x = 300; x < 420; ++x)
            if (shown.pixel(x, y) != logo.pixel(x, y) && qBlue(shown.pixel(x, y)) > qRed(shown.pixel(x, y)) + 40) ++navy;
    EXPECT_GT(navy, 30);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 501; x += 3) ASSERT_EQ(shown.pixel(x, y), logo.pixel(x, y)) << x << "," << y;
    const std::string folder = std::string(SORVANE_TEST_BUILD_DIR) + "/artifacts";
    std::filesystem::create_directories(folder);
    shown.save(QString::fromStdString(folder + "/splash.png"));

    // Its timer closes it.
    QTimerEvent tick(1);
    QCoreApplication::sendEvent(splash.data(), &tick);
    // No event loop runs here, so a deferred deletion happens only when its posted event is sent
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(CMorvelLogo::Current(), nullptr);
}

TEST(SplashWindow, FirstKeyOrClickClosesItAndStillArrives)
{
    struct Case { QEvent::Type type; bool closes; };
    const Case cases[] = {
        {QEvent::KeyPress, true}, {QEvent::MouseButtonPress, true}, {QEvent::NonClientAreaMouseButtonPress, true},
        {QEvent::MouseMove, false}, {QEvent::KeyRelease, false},
    };
    for (const auto& c : cases) {
        QPointer<CMorvelLogo> splash = new CMorvelLogo;
        splash->Create();
        CSplashInputFilter filter;
        QWidget target;
        target.installEventFilter(&filter);
        // A bare QEvent carries only its type, so the filter must decide by type alone; reading it
        // as a QKeyEvent or QMouseEvent would be undefined.
        QEvent event(c.type);
        EXPECT_FALSE(filter.eventFilter(&target, &event)); // the event goes on to its target
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(splash.isNull(), c.closes) << c.type;
        EXPECT_EQ(CMorvelLogo::Current() == nullptr, c.closes) << c.type;
        // After MouseMove and KeyRelease the splash is still up; closing it keeps it out of the
        // next case's Current() check.
        if (splash) splash->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
