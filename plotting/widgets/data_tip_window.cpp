/*
 * Shows a small captioned window with two text columns that measures, places and paints itself.
 * Create must succeed first; until then Show and Hide return at once. Show stores the texts, sizes
 * the window from cached measurements and positions it when m_placed is false, while Hide clears
 * that flag so the next Show positions it again. Painting goes through Draw, and the mouse
 * handlers use the close button rectangle that Draw and resizeEvent keep up to date. With
 * m_persist set, Show and Hide also exchange position and visibility with the profile.
 */
#include "plotting/widgets/data_tip_window.h"

#include "platform/settings_store.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {
constexpr const char* kXKey = "XPosition";
constexpr const char* kYKey = "YPosition";
constexpr const char* kVisibleKey = "Visible";
constexpr int kBorder = 1;

// Uses the full geometry, including any area under task bars or panels. The fixed rectangle serves
// when there is no primary screen.
QRect ScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
} // namespace

CDataTipWindow::CDataTipWindow() : QWidget(nullptr)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt then does not clear the background before a paint, so Draw has to cover the whole window
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CDataTipWindow::~CDataTipWindow() = default;

// The title "Mass" gives "Mass Data Tip Window". Two windows with equal titles share one section.
// Being static, it also works without a window.
std::string CDataTipWindow::GetProfileSection(const QString& title)
{
    return title.toStdString() + " Data Tip Window";
}

std::string CDataTipWindow::GetProfileSection() const { return GetProfileSection(m_title); }

int CDataTipWindow::GetVisibleSetting(const QString& title)
{
    // Defaults to 1, so a tip with nothing stored counts as visible.
    return GetProfileInt(GetProfileSection(title), kVisibleKey, 1);
}

int CDataTipWindow::GetVisibleSetting() const { return GetVisibleSetting(m_title); }

bool CDataTipWindow::Create(QWidget* owner, const QString& title, bool persist, bool fit,
                            COLORREF textColor, COLORREF backgroundColor)
{
    // Both refusals come before any member is changed, so a failed call leaves an earlier
    // successful Create in force. An empty title is refused when persisting because the title
    // names the profile section.
    if (!owner) return false;
    if (persist && title.isEmpty()) return false;
    m_owner = owner;
    m_title = title;
    m_persist = persist;
    m_fit = fit;
    m_textColor = textColor;
    m_backgroundColor = backgroundColor;
    // A bordered popup of the main window, never taking the focus.
    setParent(owner->window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setWindowTitle(title);
    // Create may be called again with other settings; font, caption height and the connection are
    // set up once, since a second connection would run the handler twice for each state change.
    if (!m_created) {
        m_font = QFont("Sans Serif");
        m_font.setPointSize(8);
        const QFontMetrics fm(m_font);
        m_captionHeight = fm.height() + fm.leading() + 2;
        if (qGuiApp)
            connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                m_applicationActive = state == Qt::ApplicationActive;
                // The focus goes back to the owner through the event queue, after the current
                // state change has been handled. The captured QPointer turns null if the owner is
                // destroyed before that.
                if (m_applicationActive && m_owner)
                    QMetaObject::invokeMethod(m_owner, [o = m_owner] { if (o) o->setFocus(); }, Qt::QueuedConnection);
                // The caption colours depend on m_applicationActive, so a visible tip is redrawn
                // at once.
                if (isVisible()) repaint();
            });
    }
    m_created = true;
    resize(0, 0);
    return true;
}

QSize CDataTipWindow::TextSize(const QString& text) const
{
    if (text.isEmpty()) return QSize(0, 0);
    const QFontMetrics fm(m_font);
    // The huge rectangle keeps long lines from being limited by its width; line breaks come from
    // '\n' in the text.
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

// The caller passes the cache entry, one for labels and one for values. The text alone is the key,
// which holds because m_font is set once, in the first Create; a font changed later would need the
// entries reset.
QSize CDataTipWindow::MeasuredSize(const QString& text, SMeasured& measured) const
{
    if (!measured.known || measured.text != text) {
        measured.size = TextSize(text);
        measured.text = text;
        measured.known = true;
    }
    return measured.size;
}

bool CDataTipWindow::OwnerWindowMinimized() const
{
    return m_owner && m_owner->window() && m_owner->window()->isMinimized();
}

// An overlap is the smaller far edge minus the larger near edge, negative when the rectangles are
// apart. On a 1024 x 768 screen a 100 x 50 window wanted at (1022, 10) overlaps by 1024 - 1022 = 2
// columns, fewer than 4, so it goes to (924, 0).
QPoint CDataTipWindow::FitOnScreen(const QRect& wanted, const QRect& screen, bool* moved)
{
    const int overlapX = std::min(wanted.x() + wanted.width(), screen.x() + screen.width()) -
                         std::max(wanted.x(), screen.x());
    const int overlapY = std::min(wanted.y() + wanted.height(), screen.y() + screen.height()) -
                         std::max(wanted.y(), screen.y());
    const bool off = overlapX < 4 || overlapY < 4;
    if (moved) *moved = off;
    if (!off) return wanted.topLeft();
    return QPoint(screen.x() + screen.width() - wanted.width(), screen.y());
}

void CDataTipWindow::Show(int x, int y, const QString& labels, const QString& values)
{
    if (!m_created) return;
    // The flag is set here and cleared once a paint has been requested, so a change that arrives
    // while the owner is minimized is still painted later.
    if (labels != m_labels || values != m_values) {
        m_labels = labels;
        m_values = values;
        m_textsChanged = true;
    }
    // A stored position wins over the caller's, which serves as the default. "Visible" is written
    // before the minimized check, so it records the wish to show the tip even when nothing appears
    // yet.
    if (m_persist) {
        x = GetProfileInt(GetProfileSection(), kXKey, x);
        y = GetProfileInt(GetProfileSection(), kYKey, y);
        WriteProfileInt(GetProfileSection(), kVisibleKey, 1);
    }
    if (OwnerWindowMinimized()) return;

    const QSize l = MeasuredSize(labels, m_labelsMeasured);
    const QSize v = MeasuredSize(values, m_valuesMeasured);
    // With labels 40 and values 30 wide and a margin of 2, the width is 40 + 30 + 8 + 2 = 80. The
    // height uses the taller column and adds the caption.
    int width = l.width() + v.width() + 4 * m_margin + 2 * kBorder;
    int height = std::max(l.height(), v.height()) + 4 * m_margin + m_captionHeight + 2 * kBorder;
    // Without m_fit a visible window grows but does not shrink, so changing texts do not make it
    // jump between sizes.
    if (isVisible() && !m_fit) {
        width = std::max(width, this->width());
        height = std::max(height, this->height());
    }
    bool moved = false;
    const QPoint at = FitOnScreen(QRect(x, y, width, height), ScreenRect(), &moved);
    if (moved) m_placed = false;
    // A window already placed is resized where it stands, which keeps it where the user dragged
    // it.
    if (m_placed) {
        resize(width, height);
    } else {
        setGeometry(at.x(), at.y(), width, height);
        m_placed = true;
    }
    // Must be read before show(), after which it could no longer tell a new appearance, which
    // needs a paint, from a refresh with the same texts.
    const bool wasVisible = isVisible();
    show();
    // The same texts again draw the same window: a resize or move repaints what it needs.
    if (wasVisible && !m_textsChanged) return;
    m_textsChanged = false;
    // Devices refresh their tips several times a frame in a fast live loop; a repaint paints
    // every dirty widget of the program with the tip, so between screen frames the tip's
    // update waits for the next pass of the event loop.
    if (m_repaintPace.IsDue()) {
        repaint();
        m_repaintPace.Done();
    } else {
        update();
    }
}

// Saves the position before hiding. A hide not made by the user leaves "Visible" alone, so the
// program can take the tip away without recording that the user closed it.
void CDataTipWindow::Hide(bool byUser)
{
    if (!m_created) return;
    if (m_persist) {
        WriteProfileInt(GetProfileSection(), kXKey, x());
        WriteProfileInt(GetProfileSection(), kYKey, y());
        if (byUser) WriteProfileInt(GetProfileSection(), kVisibleKey, 0);
    }
    const bool wasVisible = isVisible();
    hide();
    // Resets placement and mouse state, as the window can be hidden in the middle of a press or
    // drag. The signal comes last, so its receivers find the window hidden and reset.
    m_placed = false;
    m_closePressed = false;
    m_closeCaptured = false;
    m_dragging = false;
    if (wasVisible) emit Hidden();
}

void CDataTipWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(painter);
}

void CDataTipWindow::Draw(QPainter& painter)
{
    // Fills everything black; the client area painted over it leaves the outermost pixel on each
    // side as the border.
    painter.fillRect(rect(), Qt::black); // the border
    const QRect client = ClientRect();
    if (client.isEmpty()) return;
    const QPalette& pal = palette();

    const QRect caption(client.left(), client.top(), client.width(), m_captionHeight);
    painter.fillRect(caption, m_applicationActive ? pal.color(QPalette::Active, QPalette::Highlight)
                                                  : pal.color(QPalette::Inactive, QPalette::Mid));
    painter.setFont(m_font);
    painter.setPen(m_applicationActive ? pal.color(QPalette::Active, QPalette::HighlightedText)
                                       : pal.color(QPalette::Inactive, QPalette::Text));
    painter.drawText(caption.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);

    m_closeButton = CloseButtonRectFor(client);
    DrawCloseButton(painter, m_closeButton, m_closePressed);

    const QRect body(client.left(), client.top() + m_captionHeight, client.width(),
                     client.height() - m_captionHeight);
    painter.fillRect(body, ToQColor(m_backgroundColor));
    painter.setPen(ToQColor(m_textColor));
    const QRect text = body.adjusted(m_margin, m_margin, 0, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, m_labels);
    // The values start where the labels' measured width ends, the same cached width Show used for
    // sizing. In the example of 40 and 30 the body is 78 wide and the values span columns 42 to
    // 71, leaving 6 free at the right.
    painter.drawText(text.adjusted(MeasuredSize(m_labels, m_labelsMeasured).width(), 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     m_values);
}

// Draws a raised button with light top and left edges; pressed swaps the edge colours and moves
// the inner shadow to the top left. The dark or light bottom and right edges are drawn second and
// so own the corners they share with the others.
void CDataTipWindow::DrawCloseButton(QPainter& painter, const QRect& r, bool pressed)
{
    if (r.width() < 2 || r.height() < 2) return;
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::ButtonText);
    const QColor shadow = pal.color(QPalette::Dark);
    painter.fillRect(r, face);
    const QColor topLeft = pressed ? dark : light;
    const QColor bottomRight = pressed ? light : dark;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    if (pressed) {
        painter.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 1), shadow);
        painter.fillRect(QRect(r.left() + 1, r.top() + 1, 1, r.height() - 2), shadow);
    } else {
        painter.fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1), shadow);
        painter.fillRect(QRect(r.right() - 1, r.top() + 1, 1, r.height() - 2), shadow);
    }
    // The cross, shifted by one when pressed.
    const int d = pressed ? 1 : 0;
    // The cross is 6 smaller than the shorter side, at least 2, and centred with an odd remainder
    // rounded up. A 12 x 10 button gives size 4, offset (12 - 4 + 1) / 2 = 4 across and (10 - 4 +
    // 1) / 2 = 3 down. The lines end at size - 1 because both end points are drawn.
    const int size = std::max(2, std::min(r.width(), r.height()) - 6);
    const int cx = r.left() + (r.width() - size + 1) / 2 + d;
    const int cy = r.top() + (r.height() - size + 1) / 2 + d;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(dark, 1));
    painter.drawLine(cx, cy, cx + size - 1, cy + size - 1);
    painter.drawLine(cx, cy + size - 1, cx + size - 1, cy);
    painter.restore();
}

QRect CDataTipWindow::ClientRect() const
{
    return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

// A QRect made from two points includes the second one, hence the extra - 1. A caption 15 high
// gives a button 12 wide and 10 high, with 3 columns free at its right, 2 rows above and 3 below.
QRect CDataTipWindow::CloseButtonRectFor(const QRect& client) const
{
    const int right = client.x() + client.width(); // one past the last column
    return QRect(QPoint(right - m_captionHeight, client.top() + 2),
                 QPoint(right - 3 - 1, client.top() + m_captionHeight - 3 - 1));
}

void CDataTipWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps hit testing right between a resize and the next paint.
    m_closeButton = CloseButtonRectFor(ClientRect());
}

void CDataTipWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (m_closeButton.contains(event->position().toPoint())) {
        // Captured means the press began on the button and lasts until release; pressed means the
        // pointer is over it now and controls its look.
        m_closeCaptured = true;
        m_closePressed = true;
        repaint();
        return;
    }
    // Anywhere else the window drags like a caption.
    m_dragging = true;
    // The pointer's offset within the window stays constant during a drag. Pressed at (510, 308)
    // on a window at (500, 300) it is (10, 8), so moving the pointer to (530, 318) puts the window
    // at (520, 310).
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CDataTipWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_closeCaptured) {
        const bool on = m_closeButton.contains(event->position().toPoint());
        // Repaints when the pointer crosses the button's edge, not on every move. Sliding off
        // shows the button released, sliding back pressed.
        if (on != m_closePressed) {
            m_closePressed = on;
            repaint();
        }
        return;
    }
    if (m_dragging) move(event->globalPosition().toPoint() - m_dragOffset);
}

void CDataTipWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    if (!m_closeCaptured) return;
    m_closeCaptured = false;
    // The release point decides: letting go outside the button cancels the close.
    const bool on = m_closeButton.contains(event->position().toPoint());
    if (m_closePressed) {
        m_closePressed = false;
        repaint();
    }
    // Comes last, after the button has been redrawn as released. As a hide by the user it also
    // stores "Visible" as 0 when persisting.
    if (on) Hide(true);
}
