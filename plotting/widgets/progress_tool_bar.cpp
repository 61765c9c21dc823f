#include "plotting/widgets/progress_tool_bar.h"

#include "plotting/widgets/progress_window.h"

#include <QAction>
#include <QEvent>

CProgressToolBar::CProgressToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName("ProgressToolBar");
}

CProgressToolBar::~CProgressToolBar()
{
    EndProgress();
}

QPoint CProgressToolBar::ProgressWindowPosition() const
{
    // Right of the last button, at its top.
    const QList<QAction*> list = actions();
    if (list.isEmpty()) return QPoint(m_x, m_y);
    const QRect last = actionGeometry(list.back());
    if (!last.isValid()) return QPoint(m_x, m_y);
    return QPoint(last.right() + 1 + 12, last.top());
}

bool CProgressToolBar::StartProgress(const std::string& caption, unsigned maximum, COLORREF barColor,
                                     COLORREF backgroundColor)
{
    if (m_active) return false;
    const QPoint at = ProgressWindowPosition();
    m_x = at.x();
    m_y = at.y();
    // One window serves every progress: it stays shown, empty between two, because making,
    // showing, hiding or deleting a child lays out the tool bar and the main window again, and
    // long work in a live loop starts a progress or two a frame.
    const bool made = !m_window;
    if (made) {
        m_window = std::make_unique<CProgressWindow>();
        m_window->installEventFilter(this);
    }
    if (!m_window->Create(this, QString::fromStdString(caption), m_x, m_y, maximum, barColor, backgroundColor)) {
        m_window.reset();
        return false;
    }
    if (made) m_window->show();
    m_window->raise();
    m_active = true;
    RepaintWhenDue();
    return true;
}

bool CProgressToolBar::SetProgress(float position)
{
    if (!m_active || !m_window) return false;
    if (m_window->SetPosition(position)) RepaintWhenDue();
    return true;
}

bool CProgressToolBar::OffsetProgress(float delta)
{
    if (!m_active || !m_window) return false;
    if (m_window->OffsetPosition(delta)) RepaintWhenDue();
    return true;
}

void CProgressToolBar::RepaintWhenDue()
{
    // The window asked the event loop for its paint. A synchronous repaint paints every dirty
    // widget of the main window with the bar, and in a live loop the loop passes within a few
    // milliseconds and paints them all at once; only work that holds the loop for a screen
    // frame since the first change left unpainted has the bar painted here.
    const auto now = CScreenPace::Clock::now();
    if (!m_unpaintedSince) {
        m_unpaintedSince = now;
        return;
    }
    if (now - *m_unpaintedSince < CScreenPace::kScreenFrame) return;
    m_window->repaint();
    m_unpaintedSince.reset();
}

bool CProgressToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Paint) m_unpaintedSince.reset();
    return QToolBar::eventFilter(watched, event);
}

float CProgressToolBar::GetProgress() const { return m_active ? m_window->GetPosition() : 0.0f; }

CProgressWindow* CProgressToolBar::GetProgressWindow() const { return m_active ? m_window.get() : nullptr; }

void CProgressToolBar::EndProgress()
{
    // Emptied rather than hidden (see StartProgress); the tool bar repaints where it was.
    if (m_window) m_window->setGeometry(QRect(m_x, m_y, 0, 0));
    // An empty window is not painted: a step it left unpainted is no longer to be shown.
    m_unpaintedSince.reset();
    m_active = false;
}
