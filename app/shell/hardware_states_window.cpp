/*
 * Draws a column of station buttons, each with the computer name and its connected devices, and
 * lets the user switch station or see a device's status tip. OnDraw walks the stations, has
 * DrawGroup measure and then draw each group, and records the rectangles in m_buttons. The mouse
 * handlers search those rectangles, so clicks and tips follow what was last painted. The
 * rectangles are in content coordinates, so the handlers add the scroll position to the mouse
 * point.
 */
#include "app/shell/hardware_states_window.h"

#include "app/shell/remote_view_collection.h"
#include "devices/site/hardware_state.h"
#include "platform/settings_store.h"
#include "plotting/widgets/color_ref.h"
#include "views/status/status_tip_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// The sample a band is sized for: two backslashes and a seven-character computer name.
constexpr const char* kSampleLabel = "\\\\STATION";

// Ignoring case keeps the current station marked when its key is spelled with other capitals.
bool SameKey(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

CHardwareStatesWindow::CHardwareStatesWindow(const CRemoteViewCollection& stations,
                                             std::function<std::string()> currentKey,
                                             std::function<void(const std::string&)> setCurrentKey, QWidget* parent)
    : CScrollWindow(parent), m_stations(stations), m_currentKey(std::move(currentKey)),
      m_setCurrentKey(std::move(setCurrentKey))
{
    setObjectName("HardwareStates");
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Without tracking, Qt sends move events only while a button is held, and the tips would not
    // appear on hovering.
    viewport()->setMouseTracking(true);
    m_nButtonLayout = GetProfileInt(kSection, kLayoutKey, 1);
}

CHardwareStatesWindow::~CHardwareStatesWindow() = default;

// Turns inches into pixels at the screen's resolution: at 96 dots per inch 5/96 gives 5, 1/32
// gives 3 and 0.09375 gives 9.
int CHardwareStatesWindow::InchX(double inches) const { return static_cast<int>(std::lround(logicalDpiX() * inches)); }
int CHardwareStatesWindow::InchY(double inches) const { return static_cast<int>(std::lround(logicalDpiY() * inches)); }

// Measures the band width for both layouts with a sample station. DrawGroup reads m_nButtonLayout,
// so the member is switched for each measurement and the saved layout put back afterwards.
bool CHardwareStatesWindow::Create()
{
    CHardwareState sample;
    QRect buttons[3];
    const int saved = m_nButtonLayout;
    m_nButtonLayout = 0;
    m_nWidthSideBySide = DrawGroup(nullptr, 0, 0, kSampleLabel, sample, false, false, buttons).width() + InchX(0.09375);
    m_nButtonLayout = 1;
    m_nWidthStacked = DrawGroup(nullptr, 0, 0, kSampleLabel, sample, false, false, buttons).width() + InchX(0.09375);
    m_nButtonLayout = saved;
    return true;
}

void CHardwareStatesWindow::SetButtonLayout(int layout)
{
    m_nButtonLayout = layout;
    WriteProfileInt(kSection, kLayoutKey, layout);
    UpdateStates();
    // UpdateStates only schedules a paint; this one happens at once, so the click rectangles match
    // the new layout right away.
    viewport()->repaint();
}

// The band is wanted only when two or more stations are attached. It does not show or hide itself
// but asks through the signal, after its width is set.
bool CHardwareStatesWindow::UpdateLayout()
{
    const bool visible = m_stations.GetAttachedCount() >= 2;
    setFixedWidth(std::max(1, GetLayoutWidth()));
    emit VisibilityWanted(visible);
    return visible;
}

void CHardwareStatesWindow::UpdateStates()
{
    if (UpdateLayout() && isVisible())
        viewport()->update();
}

// Lays out the label line and the three device names below it, and returns the outer rectangle.
// With draw false it only measures and leaves the button rectangles empty; with draw true it fills
// them for connected devices. OnDraw calls it both ways with the same arguments, so both passes
// must compute the same geometry.
QRect CHardwareStatesWindow::DrawGroup(QPainter* painter, int x, int y, const std::string& label,
                                       const CHardwareState& state, bool pressed, bool draw, QRect buttons[3]) const
{
    const QFontMetrics metrics(font());
    if (pressed) {
        ++x;
        ++y;
    }
    const QString text = QString::fromStdString(label);
    QRect group(x, y, metrics.horizontalAdvance(text), metrics.height());
    if (draw && painter)
        painter->drawText(QRect(x, y, group.width(), group.height()), Qt::AlignLeft | Qt::AlignTop, text);
    int cx = x;
    int cy = y + metrics.height();
    for (const DeviceKind kind : kDeviceKinds) {
        const CDevice& device = state.GetDevice(kind);
        const QString name = QString::fromStdString(device.GetShortName());
        const QSize size(metrics.horizontalAdvance(name), metrics.height());
        const QRect button(QPoint(cx, cy), size);
        if (draw && device.IsConnected()) {
            if (painter) {
                painter->fillRect(button, QColor::fromRgb(device.GetIndicatorColor()));
                painter->drawText(button, Qt::AlignLeft | Qt::AlignTop, name);
            }
            buttons[kind] = button;
        } else {
            // An empty rectangle contains no point, so an unconnected device gets no tip. Its
            // space is still counted below, so connecting a device does not move the others.
            buttons[kind] = QRect();
        }
        // This relies on kind 2 coming last. Stacked, with a line height of 16 and y at 0, the
        // names start at 16, 32 and 48; side by side, all three start at 16.
        if (kind < 2) {
            cx += size.width();
            group = group.united(QRect(QPoint(x, cy), QPoint(cx, cy + size.height() - 1)));
            if (m_nButtonLayout == 0) {
                cx += InchX(1.0 / 48);
            } else {
                cx = x;
                cy += metrics.height();
            }
        } else {
            cx += size.width();
            cy += size.height();
        }
    }
    group = group.united(QRect(QPoint(x, y), QPoint(cx, cy)));
    // A pressed group was moved by 1 at the start. Shrinking it by 1 puts its left and top edges 2
    // pixels further in, while right and bottom stay where the unpressed group has them.
    if (pressed)
        group.adjust(1, 1, -1, -1);
    // At 96 dots per inch the margin is 3 pixels left, right and below, and 2 above.
    group.adjust(-InchX(1.0 / 32), -InchY(1.0 / 48), InchX(1.0 / 32), InchY(1.0 / 32));
    return group;
}

void CHardwareStatesWindow::OnDraw(QPainter& painter)
{
    // The list is rebuilt by each paint, so references into it do not survive one.
    m_buttons.clear();
    const QPalette colors = QApplication::palette();
    painter.fillRect(QRect(QPoint(0, 0), GetTotalSize().expandedTo(viewport()->size())), colors.color(QPalette::Button));
    const QFontMetrics metrics(font());
    const std::string current = m_currentKey ? m_currentKey() : std::string();
    int y = InchY(5.0 / 96);
    int right = 0;
    for (const auto& entry : m_stations.Entries()) {
        if (entry->key.empty())
            continue;
        if (static_cast<int>(m_buttons.size()) >= kMaxGroups)
            break;
        CHardwareStateButtonInformation info;
        info.key = entry->key;
        info.current = SameKey(entry->key, current);
        const int x = InchX(5.0 / 96);
        // This pass only measures: the face has to be filled before the contents, or it would
        // cover them.
        info.group = DrawGroup(nullptr, x, y, entry->computerName, entry->hardwareState, info.current, false, info.buttons);
        // The button look, then the contents.
        const QRect& g = info.group;
        painter.fillRect(g, colors.color(QPalette::Button));
        const QColor light = colors.color(QPalette::Light), dark = colors.color(QPalette::ButtonText),
                     shadow = colors.color(QPalette::Mid);
        // Swapping the light and dark edges makes the current station look pressed in.
        const QColor topLeft = info.current ? dark : light, bottomRight = info.current ? light : dark;
        painter.setPen(topLeft);
        painter.drawLine(g.topLeft(), g.topRight());
        painter.drawLine(g.topLeft(), g.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(g.bottomLeft(), g.bottomRight());
        painter.drawLine(g.topRight(), g.bottomRight());
        painter.setPen(shadow);
        if (info.current) {
            painter.drawLine(g.topLeft() + QPoint(1, 1), g.topRight() + QPoint(-1, 1));
            painter.drawLine(g.topLeft() + QPoint(1, 1), g.bottomLeft() + QPoint(1, -1));
        } else {
            painter.drawLine(g.bottomLeft() + QPoint(1, -1), g.bottomRight() + QPoint(-1, -1));
            painter.drawLine(g.topRight() + QPoint(-1, 1), g.bottomRight() + QPoint(-1, -1));
        }
        painter.setPen(colors.color(QPalette::ButtonText));
        painter.setBackgroundMode(Qt::TransparentMode);
        DrawGroup(&painter, x, y, entry->computerName, entry->hardwareState, info.current, true, info.buttons);
        right = std::max(right, g.right());
        // The gap is a quarter of the line spacing: 4 pixels for a height of 16 without leading.
        y += g.height() + (metrics.height() + metrics.leading()) / 4;
        m_buttons.push_back(std::move(info));
    }
    const QSize total(right + InchX(1.0 / 32), y + InchY(1.0 / 32));
    // Setting the sizes only when they differ keeps an unchanged paint from adjusting the scroll
    // area again.
    if (total != GetTotalSize())
        SetScrollSizes(total);
}

void CHardwareStatesWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return CScrollWindow::mousePressEvent(event);
    const QPoint point = event->position().toPoint() + GetScrollPosition();
    for (const CHardwareStateButtonInformation& info : m_buttons) {
        if (!info.group.contains(point))
            continue;
        if (!info.current && m_setCurrentKey) {
            m_setCurrentKey(info.key);
            // The repaint rebuilds m_buttons, so info must not be used after it and the loop has
            // to end here.
            viewport()->repaint();
        }
        return;
    }
}

void CHardwareStatesWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint() + GetScrollPosition();
    if (m_bTipShown) {
        // The move that leaves the button only hides the tip; a tip for another button comes with
        // the next move.
        if (!m_tipButton.contains(point))
            HideTip();
        return;
    }
    if (!isActiveWindow())
        return;
    for (const CHardwareStateButtonInformation& info : m_buttons) {
        // The station is looked up again, and its connection tested again below, because either
        // may have changed since the last paint.
        const CRemoteViewInformation* entry = m_stations.Lookup(info.key);
        if (!entry)
            continue;
        for (const DeviceKind kind : kDeviceKinds) {
            const CDevice& device = entry->hardwareState.GetDevice(kind);
            if (!info.buttons[kind].contains(point) || !device.IsConnected())
                continue;
            std::string labels, values;
            device.GetStatusTip("", labels, values);
            if (!m_tip) {
                m_tip = std::make_unique<CStatusTipWindow>();
                const QPalette colors = QApplication::palette();
                m_tip->Create(this, FromQColor(colors.color(QPalette::ToolTipText)),
                              FromQColor(colors.color(QPalette::ToolTipBase)));
            }
            m_tipButton = info.buttons[kind];
            // The scroll position is taken off again to get back to viewport coordinates. A corner
            // at (100, 50) on the screen puts the tip at (98, 48), and negative positions become
            // 0.
            const QPoint corner = viewport()->mapToGlobal(m_tipButton.bottomRight() - GetScrollPosition());
            m_tip->Show(std::max(0, corner.x() - 2), std::max(0, corner.y() - 2), QString::fromStdString(labels),
                        QString::fromStdString(values));
            m_bTipShown = true;
            return;
        }
    }
}

void CHardwareStatesWindow::leaveEvent(QEvent* event)
{
    // No more moves arrive once the pointer is outside, so the tip has to be hidden here.
    HideTip();
    CScrollWindow::leaveEvent(event);
}

void CHardwareStatesWindow::HideTip()
{
    if (m_tip)
        m_tip->hide();
    m_bTipShown = false;
}
