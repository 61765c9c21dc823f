/*
 * Sizes, places and paints a one-line popup made of a label followed by a value. Create comes
 * first and sets the colours and font; Show then measures both texts, places the window and asks
 * for a repaint. Painting measures the label again to find where the value starts, so sizing and
 * drawing both depend on Measure using the same font.
 */
#include "views/status/status_tip_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CStatusTipWindow::CStatusTipWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // paintEvent fills the whole rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CStatusTipWindow::~CStatusTipWindow() = default;

bool CStatusTipWindow::Create(QWidget* owner, COLORREF textColor, COLORREF backgroundColor)
{
    m_owner = owner;
    m_textColor = textColor;
    m_backgroundColor = backgroundColor;
    // Reparenting replaces the window flags; without passing them again the tip would become a
    // child clipped to its owner.
    if (owner) setParent(owner, Qt::ToolTip | Qt::FramelessWindowHint);
    if (!m_font) {
        m_font = std::make_unique<QFont>(QGuiApplication::font().family());
        m_font->setPointSize(8);
        m_font->setWeight(QFont::Normal);
        m_font->setStyleHint(QFont::SansSerif);
    }
    return true;
}

QSize CStatusTipWindow::Measure(const QString& text) const
{
    const QFontMetrics fm(m_font ? *m_font : font(), const_cast<CStatusTipWindow*>(this));
    return fm.boundingRect(QRect(), 0, text).size();
}

QRect CStatusTipWindow::TipGeometry(int x, int y, const QSize& label, const QSize& value, int margin,
                                    const QSize& screen)
{
    // With margin 1, a 40x12 label and a 30x14 value give a 75x18 window; on a screen 1000 wide,
    // an x of 980 is pulled back to 925.
    const int width = value.width() + label.width() + 1 + 4 * margin;
    const int height = std::max(label.height(), value.height()) + 4 * margin;
    const int left = std::min(x, screen.width() - width);
    const int top = std::min(y - height, screen.height() - height);
    return QRect(left, top, width, height);
}

void CStatusTipWindow::Show(int x, int y, const QString& label, const QString& value)
{
    m_label = label;
    m_value = value;
    QSize screen(0, 0);
    if (QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->geometry().size();
    setGeometry(TipGeometry(x, y, Measure(label), Measure(value), m_margin, screen));
    show();
    update();
}

void CStatusTipWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(m_backgroundColor));
    if (m_font) painter.setFont(*m_font);
    painter.setPen(ToQColor(m_textColor));
    const int labelWidth = Measure(m_label).width();
    painter.drawText(QRect(m_margin, m_margin, width(), height()), 0, m_label);
    painter.drawText(QRect(m_margin + labelWidth, m_margin, width(), height()), 0, m_value);
}
