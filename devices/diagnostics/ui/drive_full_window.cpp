#include "devices/diagnostics/ui/drive_full_window.h"

#include "core/util/system_utils.h"

#include <QFontMetrics>
#include <QPainter>

CDriveFullWindow::CDriveFullWindow() : QWidget(nullptr)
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
        m_states.SetDriveState(path, state);
        if (!isVisible()) {
            show();
            raise();
        }
        update();
        if (m_playSound) m_playSound(state == kDriveLow ? kSoundDiskLow : kSoundDiskFull);
    } else if (state == kDriveEnough) {
        m_states.SetDriveState(path, state);
        if (!m_states.IsEmpty())
            update();
        else
            hide();
    }
}

void CDriveFullWindow::RemoveAllDrives() { m_states.RemoveAll(); }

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
    int y = h + h / 4 + h / 2;
    for (const std::string& key : m_states.GetSortedKeys()) {
        // The free space is asked again at every paint.
        const QString line =
            QString::fromStdString(CDriveStates::FormatLine(key, m_states.GetState(key), GetDiskFreeBytes(key)));
        painter.drawText(10, y + metrics.ascent(), line);
        m_drawn.push_back({10, y, line});
        y += h;
    }
    if (m_drawn.size() < 2)
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}
