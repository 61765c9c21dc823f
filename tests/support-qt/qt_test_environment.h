#pragma once
// The QApplication the widget tests need, made once for the test program, and a wait that
// runs the event loop until a condition holds (or a limit passes, so a hang fails).
//
// Every Qt test program gets it (sorvane_gtest ... QT): it is made before the first test, on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise, and it draws text in one font
// whatever fonts the machine has: the test font (DejaVu Sans of fonts-dejavu-core, which the
// install script installs) is registered with the font database, made the application's
// default and the substitute of every family the views ask for by name ("Arial", "MS Sans
// Serif", "Times New Roman", "Courier New", the generic sans-serif, serif and monospace
// names...). A program whose test font cannot be registered fails before its first test.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QStringList>

#include <functional>

QApplication& TestApplication();

// The family of the registered test font ("DejaVu Sans").
QString TestFontFamily();
// The family names that are drawn in the test font although they name another font.
const QStringList& TestFontSubstitutedFamilies();

// The event loop, blocked until an event comes or the next tick of a 5 ms timer: what another
// thread or process changes without an event of this thread's is seen within a tick, and a wait
// costs no CPU while nothing happens (processEvents with a time alone returns at once when no
// event is pending, which made every wait spin a core).
class CEventLoopTick {
public:
    CEventLoopTick() { m_tick.start(5); }
    void Run() { QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

private:
    QTimer m_tick;
};

inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    CEventLoopTick loop;
    while (!condition()) {
        if (timer.elapsed() > limitMs) return false;
        loop.Run();
    }
    return true;
}

// Runs the event loop for a while (used where something must NOT happen).
inline void RunEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    CEventLoopTick loop;
    while (timer.elapsed() < ms) loop.Run();
}
