#pragma once
// The splash window shown while the program starts: the logo with the product version on it,
// closed after four seconds or by the first key or mouse-button press anywhere in the program
// (that press still reaches its target).

#include <QImage>
#include <QWidget>

class CMorvelLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 501;
    static constexpr int kHeight = 347;
    static constexpr int kCloseAfterMs = 4000;

    CMorvelLogo();
    ~CMorvelLogo() override;

    // Creates and shows the window centred on the screen, painted before start-up goes on.
    bool Create();

    // The splash window that exists now, or null.
    static CMorvelLogo* Current() { return s_current; }
    // Closes the splash on a key or mouse-button press; returns whether it did. The event is
    // not consumed.
    static bool CloseOnInput(const QEvent* event);

    // The logo as drawn (without the version text).
    static QImage DrawLogo();
    // The version text, "Version " followed by the product version.
    static QString VersionText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QImage m_bitmap;
    int m_timerId = 0;
    static CMorvelLogo* s_current;
};

// Passes every input event through CMorvelLogo::CloseOnInput; installed on the application.
class CSplashInputFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The program's product version ("0.1.0").
std::string GetProductVersion();
