/*
 * Keeps a warning window in step with a set of drive states. SetDriveState stores the state first,
 * then sizes the window from the stored lines, shows it and plays the alert. Painting asks for the
 * free space afresh, so it can find that a line no longer fits or that no drive is left, and it
 * then queues the resize or the hiding.
 */
#include "devices/diagnostics/ui/drive_full_window.h"

#include "core/util/system_utils.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
// Left margin of the lines, and the room kept right of the widest text.
constexpr int kMargin = 10;
} // namespace

CDriveFullWindow::CDriveFullWindow(DiskSpaceQuery diskSpace) : QWidget(nullptr), m_diskSpace(std::move(diskSpace))
{
    m_font = QFont("Arial");
    m_font.setPixelSize(16);
    m_font.setBold(true);
    setFont(m_font);
    hide();
}

CDriveFullWindow::~CDriveFullWindow() = default;

bool CDriveFullWindow::Create(QWidget* owner)
{
    m_owner = owner;
    setParent(owner);
    setObjectName("DriveFullWindow");
    setWindowTitle("Disk Drive(s) Full");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(PlaceOverOwner(owner, QSize(kWidth, kHeight), 10));
    hide();
    return true;
}

void CDriveFullWindow::SetDriveState(const std::string& path, int state)
{
    if (state == kDriveLow || state == kDriveFull) {
        // Stored before FitContent, which measures the lines of the stored drives; the other way
        // round the window would be sized without this one.
        m_states.SetDriveState(path, state);
        FitContent();
        if (!isVisible()) {
            show();
            raise();
        }
        update();
        if (m_playSound) m_playSound(state == kDriveLow ? kSoundDiskLow : kSoundDiskFull);
    } else if (state == kDriveEnough) {
        m_states.SetDriveState(path, state);
        if (!m_states.IsEmpty()) {
            FitContent();
            update();
        }
        else
            hide();
    }
}

// Does not hide the window or ask for a repaint; a window left visible hides itself at its next
// paint, when it finds no line to draw.
void CDriveFullWindow::RemoveAllDrives() { m_states.RemoveAll(); }

QString CDriveFullWindow::LineText(const std::string& key) const
{
    // The free space is asked again at every paint.
    return QString::fromStdString(CDriveStates::FormatLine(key, m_states.GetState(key), GetDiskFreeBytes(key, m_diskSpace)));
}

QSize CDriveFullWindow::ContentSize() const
{
    // With a line height of 18 the height is 18 + 4 + 9 + 18 per drive + 9: three drives need 94
    // and stay at the minimum of 100, four need 112 and make the window grow.
    const QFontMetrics metrics(m_font);
    const int h = metrics.height();
    int width = metrics.horizontalAdvance(kTitle) + 2 * kMargin;
    const std::vector<std::string> keys = m_states.GetSortedKeys();
    for (const std::string& key : keys)
        width = std::max(width, kMargin + metrics.horizontalAdvance(LineText(key)) + kMargin);
    // The lines start 1 3/4 lines down (as painted) and keep half a line below the last.
    const int height = h + h / 4 + h / 2 + static_cast<int>(keys.size()) * h + h / 2;
    return QSize(std::max(width, kWidth), std::max(height, kHeight));
}

void CDriveFullWindow::FitContent()
{
    QSize size = ContentSize();
    // Limits the content size to the owner's, so long lines can be cut when the owner is narrow.
    if (m_owner)
        size = size.boundedTo(m_owner->size()).expandedTo(QSize(std::min(kWidth, m_owner->width()),
                                                                std::min(kHeight, m_owner->height())));
    // An unchanged size leaves the geometry alone, so repeated reports do not move the window.
    if (size != this->size())
        setGeometry(PlaceOverOwner(m_owner, size, 10));
}

void CDriveFullWindow::ClearAndHide()
{
    RemoveAllDrives();
    hide();
}

void CDriveFullWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawContents(painter);
}

void CDriveFullWindow::DrawContents(QPainter& painter)
{
    m_drawn.clear();
    painter.fillRect(rect(), QColor(255, 0, 0));
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(m_font);
    const int h = metrics.height();
    const QString title = kTitle;
    const int titleX = (width() - metrics.horizontalAdvance(title)) / 2;
    painter.drawText(titleX, h / 4 + metrics.ascent(), title);
    m_drawn.push_back({titleX, h / 4, title});
    // The first line's offset has to match the one in ContentSize, or the last line would run out
    // of the window.
    int y = h + h / 4 + h / 2;
    bool cut = false;
    for (const std::string& key : m_states.GetSortedKeys()) {
        const QString line = LineText(key);
        painter.drawText(kMargin, y + metrics.ascent(), line);
        m_drawn.push_back({kMargin, y, line});
        cut = cut || kMargin + metrics.horizontalAdvance(line) + kMargin > width();
        y += h;
    }
    // A drive's free space grew a digit since the window was sized: it is sized again.
    if (cut)
        QMetaObject::invokeMethod(this, &CDriveFullWindow::FitContent, Qt::QueuedConnection);
    // Only the title was drawn, so no drive is left. The call is queued because hiding the widget
    // should wait until its paint event has ended.
    if (m_drawn.size() < 2)
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}
