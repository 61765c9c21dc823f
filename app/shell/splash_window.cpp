/*
 * Shows the program's splash window: the logo is drawn once into an image, and each paint copies
 * that image and writes the version over it. Create registers the window as the current one,
 * places it and paints it at once. It then ends by its timer or by a press that the
 * application-wide filter hands to CloseOnInput. Closing also deletes the window, so it must be
 * created with new and not be used afterwards.
 */
#include "app/shell/splash_window.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QTimerEvent>

#include <cmath>

#ifndef SORVANE_PRODUCT_VERSION
#define SORVANE_PRODUCT_VERSION "0.0.0"
#endif

// Set by Create, and cleared by the first press or by the destructor, whichever comes first.
CMorvelLogo* CMorvelLogo::s_current = nullptr;

std::string GetProductVersion() { return SORVANE_PRODUCT_VERSION; }

CMorvelLogo::CMorvelLogo()
    // It never takes the focus: a click that closes it would otherwise leave the program with
    // no active window while the window manager keeps the focus on the main window, and every
    // key after it would go unanswered.
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_bitmap(DrawLogo())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The image covers the whole window, whose size is fixed to it, so Qt need not clear the
    // background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Halvern Sorvane"));
    setFixedSize(m_bitmap.size());
}

CMorvelLogo::~CMorvelLogo()
{
    // Another splash may have become the current one by now, so only this window's own entry is
    // cleared.
    if (s_current == this) s_current = nullptr;
}

bool CMorvelLogo::Create()
{
    s_current = this;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres on the full screen, panels included. On 1920 by 1080 at the origin the corner
        // lands at (709, 366), as integer division drops the halves.
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    m_timerId = startTimer(kCloseAfterMs);
    show();
    // show only queues a paint for the event loop, which may not run while start-up goes on;
    // repaint draws immediately.
    repaint();
    return true;
}

QString CMorvelLogo::VersionText() { return QStringLiteral("Version ") + QString::fromStdString(GetProductVersion()); }

QImage CMorvelLogo::DrawLogo()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Evening sky over a plain.
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(236, 242, 250));
    // The close stops at 0.62 and 0.63 turn the gradient into a horizon between about y = 215 and
    // y = 219.
    sky.setColorAt(0.62, QColor(178, 202, 232));
    sky.setColorAt(0.63, QColor(96, 122, 84));
    sky.setColorAt(1.0, QColor(58, 78, 52));
    p.fillRect(image.rect(), sky);
    // The instrument on the left, the retroreflector far right, the infrared beam between.
    const QPointF telescope(70, 212), retro(452, 206);
    // The glow reaches full transparency at radius 26, the same as the ellipse below, so no rim
    // shows.
    QRadialGradient glow(retro, 26);
    glow.setColorAt(0, QColor(255, 244, 200));
    glow.setColorAt(1, QColor(255, 244, 200, 0));
    p.setBrush(glow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(retro, 26, 26);
    QPen beam(QColor(200, 40, 30, 200), 3);
    p.setPen(beam);
    p.drawLine(telescope + QPointF(28, -6), retro + QPointF(-6, -3));
    p.setPen(QPen(QColor(200, 40, 30, 120), 3, Qt::DashLine));
    p.drawLine(telescope + QPointF(28, 4), retro + QPointF(-6, 5));
    p.setPen(QPen(QColor(40, 44, 52), 2));
    p.setBrush(QColor(88, 96, 110));
    // The body spans x 40 to 98 and y 196 to 226. The beams start at its right edge, x = 98, and
    // the legs at its lower edge.
    p.drawRoundedRect(QRectF(telescope.x() - 30, telescope.y() - 16, 58, 30), 5, 5);
    p.drawLine(telescope + QPointF(-8, 14), telescope + QPointF(-20, 52));
    p.drawLine(telescope + QPointF(6, 14), telescope + QPointF(18, 52));
    p.setBrush(QColor(210, 214, 220));
    QPainterPath cube;
    cube.moveTo(retro + QPointF(0, -12));
    cube.lineTo(retro + QPointF(11, 7));
    cube.lineTo(retro + QPointF(-11, 7));
    cube.closeSubpath();
    p.drawPath(cube);
    p.drawLine(retro + QPointF(0, 7), retro + QPointF(0, 48));
    // An absorbance trace across the lower sky.
    QPainterPath trace;
    // t runs from 0 to 1 over the 453 pixels. Since y grows downwards, subtracting the bell curves
    // raises peaks: the middle one, at t = 0.56, lifts the line to about y = 148 near x = 278.
    for (int x = 24; x <= 477; ++x) {
        const double t = (x - 24) / 453.0;
        const double y = 172 - 14 * std::exp(-std::pow((t - 0.3) * 22, 2)) - 24 * std::exp(-std::pow((t - 0.56) * 30, 2)) -
                         12 * std::exp(-std::pow((t - 0.78) * 18, 2)) + 2 * std::sin(t * 90);
        // The first point must be a move, or the path would begin with a line from (0, 0).
        if (x == 24) trace.moveTo(x, y);
        else trace.lineTo(x, y);
    }
    p.setPen(QPen(QColor(20, 60, 140, 170), 1.6));
    // Without this, drawPath would fill the open trace with the grey brush left from the
    // reflector.
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    // Names.
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(58);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(16, 32, 86));
    p.drawText(QRect(24, 40, 280, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sorvane"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(15);
    p.setFont(small);
    p.drawText(QRect(28, 106, 440, 22), Qt::AlignLeft, QStringLiteral("Open-path FTIR monitoring station"));
    p.setPen(QColor(240, 244, 236));
    p.drawText(QRect(24, 312, 453, 24), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Halvern Corp."));
    return image;
}

void CMorvelLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(19);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setPen(QColor(0, 0, 128));
    // The text's top-left corner sits at (300, 30).
    p.drawText(QRect(300, 30, kWidth - 300, 40), Qt::AlignLeft | Qt::AlignTop, VersionText());
}

void CMorvelLogo::timerEvent(QTimerEvent* event)
{
    // QObject timers repeat, so this one is stopped before closing; deletion on close is deferred
    // and another tick could otherwise arrive first.
    killTimer(event->timerId());
    m_timerId = 0;
    close();
}

bool CMorvelLogo::CloseOnInput(const QEvent* event)
{
    if (!s_current) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        break;
    default:
        return false;
    }
    CMorvelLogo* splash = s_current;
    // Cleared before close, so that events raised by closing, or a second press before the
    // deferred deletion, find no splash and return false.
    s_current = nullptr;
    splash->close();
    return true;
}

bool CSplashInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A press is also delivered to the QWindow before it reaches a widget; only the widget
    // delivery counts. Returning false lets the event go on to its target.
    if (watched->isWidgetType()) CMorvelLogo::CloseOnInput(event);
    return false;
}
