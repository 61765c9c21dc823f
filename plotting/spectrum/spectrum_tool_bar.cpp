/*
 * Turns presses on tool bar buttons into plot commands, by click and by repetition while held. A
 * left press, caught on a button by the event filter or on the bar itself, is reduced to a button
 * index; a one-shot timer then sends that index's command and is armed again until the hold ends.
 * Clicks and repeats meet in SendCommand, which hands the id to the receiver or to the view of the
 * enclosing frame. Indices count separators, so the actions, the repeat flags and the slot tables
 * must keep the same order. UpdateButtons carries the view's states back to the buttons.
 */
#include "plotting/spectrum/spectrum_tool_bar.h"

#include "plotting/frame/kav_frame.h"
#include "plotting/graph/line_graphics.h"
#include "plotting/spectrum/spectrum_view.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {
class CQtRepeatTimer : public IRepeatTimer {
public:
    CQtRepeatTimer()
    {
        // One shot per Start: OnTimer arms the next period only after its command has returned, so
        // slow commands can't pile up.
        m_timer.setSingleShot(true);
        // The lambda may hold this because the timer is a member: the connection ends with it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_fire) m_fire();
        });
    }
    // The id is ignored, as each object owns its own QTimer. Starting a running QTimer begins its
    // wait afresh.
    void Start(unsigned, unsigned ms, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(static_cast<int>(ms));
    }
    void Stop() override { m_timer.stop(); }
    bool IsRunning() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// Each text is the status tip, a line break, then the short label; AddButton splits it there. An
// unlisted id gives an empty text, hence a button without tips.
const char* PromptOf(int id)
{
    switch (id) {
    case ID_RMS: return "Show RMS value of a highlighted region\nShow RMS";
    case ID_AUTO_SCALE_ON_FRAME_CHANGE:
        return "Scale vertically when the displayed frame changes\nScale vertically on frame change";
    case ID_UNZOOM: return "Show the entire plot\nUnzoom";
    case ID_SCALE_VERTICALLY: return "Scale vertically to fill the window\nScale vertically";
    case ID_PAGE_LEFT: return "Move left one page\nPage left";
    case ID_PAGE_RIGHT: return "Move right one page\nPage right";
    case ID_SCROLL_UP: return "Scroll up\nScroll up";
    case ID_SCROLL_DOWN: return "Scroll down\nScroll down";
    case ID_SCROLL_LEFT: return "Move left one  frame\nScroll left";
    case ID_SCROLL_RIGHT: return "Move right one frame\nScroll right";
    case ID_CONTRACT_HORIZONTALLY: return "Contract horizontally\nContract horizontally";
    case ID_EXPAND_HORIZONTALLY: return "Expand horizontally\nExpand horizontally";
    case ID_CONTRACT_VERTICALLY: return "Contract vertically\nContract vertically";
    case ID_EXPAND_VERTICALLY: return "Expand vertically\nExpand vertically";
    default: return "";
    }
}
} // namespace

// --- the auto-repeat bar -----------------------------------------------------------------------

CAutoRepeatToolBar::CAutoRepeatToolBar(QWidget* parent) : QToolBar(parent), m_timer(std::make_unique<CQtRepeatTimer>())
{
    setMovable(false);
}

CAutoRepeatToolBar::~CAutoRepeatToolBar()
{
    if (m_repeatFlagsSet) m_repeatFlags.clear();
}

bool CAutoRepeatToolBar::SetRepeatButtons(const unsigned* flags, int count)
{
    m_repeatFlags.resize(std::max(0, count));
    // Only the low 16 bits of a flag are kept, and any nonzero value among them means "repeats".
    for (int i = 0; i < count; ++i) m_repeatFlags[i] = static_cast<uint16_t>(flags[i] & 0xFFFF);
    m_repeatFlagsSet = true;
    return true;
}

// Once flags are set, an index past their end does not repeat, so a button added later needs a
// longer table.
bool CAutoRepeatToolBar::IsRepeatButton(int index) const
{
    if (!m_repeatFlagsSet) return true;
    return index >= 0 && index < m_repeatFlags.size() && m_repeatFlags[index] != 0;
}

QAction* CAutoRepeatToolBar::AddButton(int id, const QPixmap& image, const QString& prompt)
{
    const QStringList parts = prompt.split('\n');
    // "Show the entire plot\nUnzoom" gives the status tip "Show the entire plot" and the label and
    // tool tip "Unzoom". A prompt without a line break serves as all three.
    QAction* action = addAction(QIcon(image), parts.value(1, parts.value(0)));
    action->setData(id);
    action->setStatusTip(parts.value(0));
    action->setToolTip(parts.value(1, parts.value(0)));
    // Sends the ordinary click. It comes from the action, not from the mouse handlers, so a button
    // that doesn't repeat still works.
    connect(action, &QAction::triggered, this, [this, id] { SendCommand(id, ECommandSource::ToolBar); });
    // The button receives its own mouse events, so the bar must filter them to learn of a press on
    // it.
    if (QWidget* button = widgetForAction(action)) button->installEventFilter(this);
    return action;
}

void CAutoRepeatToolBar::AddSeparator() { addSeparator(); }

// Separators count too: the spectrum tool bar gives 20, one for each slot.
int CAutoRepeatToolBar::GetButtonCount() const { return static_cast<int>(actions().size()); }

int CAutoRepeatToolBar::GetItemId(int index) const
{
    const QList<QAction*> list = actions();
    if (index < 0 || index >= list.size() || list[index]->isSeparator()) return 0;
    return list[index]->data().toInt();
}

int CAutoRepeatToolBar::CommandToIndex(int id) const
{
    const QList<QAction*> list = actions();
    // Separators carry no id and would read as 0, so they are skipped. If two buttons share an id,
    // the first one's index is returned.
    for (int i = 0; i < list.size(); ++i)
        if (!list[i]->isSeparator() && list[i]->data().toInt() == id) return i;
    return -1;
}

void CAutoRepeatToolBar::SetRepeatTimer(std::unique_ptr<IRepeatTimer> timer)
{
    // Stopped before it is replaced, so the old timer can't fire into the bar. The new one must
    // not be null: presses and releases use it without a test.
    if (m_timer) m_timer->Stop();
    m_timer = std::move(timer);
}

int CAutoRepeatToolBar::IndexAt(const QPoint& point) const
{
    QAction* action = actionAt(point);
    if (!action || action->isSeparator()) return -1;
    // The hit test finds a command; its index is that of the command's button.
    return CommandToIndex(action->data().toInt());
}

// Records the button under the point, or -1 over a gap or separator. A button that doesn't repeat
// is recorded too but starts no hold, so its command comes from the click alone.
void CAutoRepeatToolBar::OnLButtonDown(const QPoint& point)
{
    m_pressed = IndexAt(point);
    if (m_pressed == -1) return;
    if (m_repeatFlagsSet && !IsRepeatButton(m_pressed)) return;
    m_held = true;
    // A wait already under way is left to run out rather than begun again.
    if (!m_timer->IsRunning()) m_timer->Start(kTimerId, m_firstDelay, [this] { OnTimer(); });
}

void CAutoRepeatToolBar::OnLButtonUp()
{
    // Clearing the hold, besides stopping the timer, is what keeps OnTimer from arming the next
    // period when the release comes during a command. The pressed index stays until the next
    // press.
    m_held = false;
    m_timer->Stop();
}

// Sends the held button's command and arms the next period. With quick commands a hold of 300 ms
// fires at about 200 and 275 ms; the click on release then makes three commands in all.
void CAutoRepeatToolBar::OnTimer()
{
    if (!m_held) return;
    m_timer->Stop();
    if (m_pressed != -1) SendCommand(GetItemId(m_pressed), ECommandSource::AutoRepeat);
    // The command may have ended the hold (a receiver that takes the mouse away).
    if (m_held) m_timer->Start(kTimerId, m_repeatPeriod, [this] { OnTimer(); });
}

void CAutoRepeatToolBar::SendCommand(int id, ECommandSource source)
{
    // 0 is what GetItemId returns for a separator or a bad index, so it never reaches a receiver.
    if (id == 0) return;
    // A receiver replaces the view entirely: no frame is looked for and the button states are not
    // refreshed here.
    if (m_receiver) {
        m_receiver(id, source);
        return;
    }
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) {
            // The search ends at the nearest enclosing frame, even if that frame has no view; the
            // command is then dropped.
            if (CKavView* view = frame->GetKavView()) {
                view->HandleCommand(id, source);
                // A click has already toggled a checkable button by itself, so its check mark is
                // set again from the view's real state.
                UpdateButtons(view);
            }
            return;
        }
}

bool CAutoRepeatToolBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QWidget*>(watched);
    // Qt delivers the second press of a quick pair as a double click. Without that case, holding
    // on the second press would not repeat.
    if (button && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The event's position is relative to the button, while IndexAt looks up points of the
        // bar, hence the mapping.
        if (mouse->button() == Qt::LeftButton) OnLButtonDown(button->mapTo(this, mouse->position().toPoint()));
    } else if (button && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The timer stops first; the button's own release then sends the click.
        if (mouse->button() == Qt::LeftButton) OnLButtonUp();
    }
    // The press and release are only observed here; passing them on lets the button make its
    // click.
    return QToolBar::eventFilter(watched, event);
}

void CAutoRepeatToolBar::mousePressEvent(QMouseEvent* event)
{
    QToolBar::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
}

void CAutoRepeatToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonUp();
    QToolBar::mouseReleaseEvent(event);
}

// --- the spectrum tool bar ---------------------------------------------------------------------

const int CSpectrumToolBar::kSlotCommands[kSlotCount] = {
    ID_RMS,
    ID_AUTO_SCALE_ON_FRAME_CHANGE,
    0,
    ID_UNZOOM,
    ID_SCALE_VERTICALLY,
    0,
    ID_PAGE_LEFT,
    ID_PAGE_RIGHT,
    0,
    ID_SCROLL_UP,
    ID_SCROLL_DOWN,
    0,
    ID_SCROLL_LEFT,
    ID_SCROLL_RIGHT,
    0,
    ID_CONTRACT_HORIZONTALLY,
    ID_EXPAND_HORIZONTALLY,
    0,
    ID_CONTRACT_VERTICALLY,
    ID_EXPAND_VERTICALLY,
};
// Runs parallel to kSlotCommands, with 0 at its separators. Slot 6, ID_PAGE_LEFT, is the first
// that repeats; the four commands before it do not. A slot inserted in one table must be inserted
// in the other.
const unsigned CSpectrumToolBar::kSlotRepeats[kSlotCount] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 1,
                                                             1, 0, 1, 1, 0, 1, 1, 0, 1, 1};

QPixmap CSpectrumToolBar::MakeImage(int id)
{
    QPixmap image(kImageWidth, kImageHeight);
    // An id without a drawing below yields this fully transparent image.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    auto arrow = [&p](int x, int y, int dx, int dy) {
        // A filled triangle pointing along (dx, dy) with its tip at (x, y).
        const QPoint tip(x, y);
        // The base lies 4 pixels behind the tip and reaches 3 to each side. For tip (0, 5) and
        // direction (-1, 0) the corners are (4, 2) and (4, 8). One of dx and dy must be 0, the
        // other 1 or -1.
        const QPoint a = dx != 0 ? QPoint(x - 4 * dx, y - 3) : QPoint(x - 3, y - 4 * dy);
        const QPoint b = dx != 0 ? QPoint(x - 4 * dx, y + 3) : QPoint(x + 3, y - 4 * dy);
        p.drawPolygon(QPolygon({tip, a, b}));
    };
    switch (id) {
    case ID_RMS:
        p.drawLine(0, 5, 11, 5);
        p.drawLine(2, 2, 2, 8);
        p.drawLine(9, 2, 9, 8);
        break;
    case ID_AUTO_SCALE_ON_FRAME_CHANGE:
        p.drawLine(5, 0, 5, 10);
        arrow(5, 0, 0, -1);
        arrow(5, 10, 0, 1);
        p.drawLine(8, 3, 11, 3);
        p.drawLine(8, 7, 11, 7);
        break;
    case ID_UNZOOM:
        // With the black brush the outer rectangle would be filled and the inner one lost in it.
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 1, 9, 8);
        p.drawRect(4, 3, 3, 4);
        break;
    case ID_SCALE_VERTICALLY:
        p.drawLine(5, 0, 5, 10);
        arrow(5, 0, 0, -1);
        arrow(5, 10, 0, 1);
        break;
    case ID_PAGE_LEFT:
        arrow(0, 5, -1, 0);
        arrow(5, 5, -1, 0);
        break;
    case ID_PAGE_RIGHT:
        arrow(6, 5, 1, 0);
        arrow(11, 5, 1, 0);
        break;
    case ID_SCROLL_UP: arrow(5, 2, 0, -1); break;
    case ID_SCROLL_DOWN: arrow(5, 8, 0, 1); break;
    case ID_SCROLL_LEFT: arrow(3, 5, -1, 0); break;
    case ID_SCROLL_RIGHT: arrow(8, 5, 1, 0); break;
    case ID_CONTRACT_HORIZONTALLY:
        // The tips meet in the middle at x = 5 and 6, with the bases at x = 1 and 10, so the
        // arrows point at each other.
        arrow(5, 5, 1, 0);
        arrow(6, 5, -1, 0);
        break;
    case ID_EXPAND_HORIZONTALLY:
        arrow(0, 5, -1, 0);
        arrow(11, 5, 1, 0);
        break;
    case ID_CONTRACT_VERTICALLY:
        arrow(5, 4, 0, 1);
        arrow(5, 6, 0, -1);
        break;
    case ID_EXPAND_VERTICALLY:
        arrow(5, 0, 0, -1);
        arrow(5, 10, 0, 1);
        break;
    default: break;
    }
    return image;
}

// Builds the buttons in slot order. Each slot adds exactly one action, separators included, which
// makes a slot number equal to the button index that the repeat flags are looked up by.
CSpectrumToolBar::CSpectrumToolBar(QWidget* parent) : CAutoRepeatToolBar(parent)
{
    setObjectName("0xE8FE");
    setContentsMargins(0, 0, 0, 1);
    setIconSize(QSize(kImageWidth, kImageHeight));
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const int id = kSlotCommands[slot];
        if (id == 0) {
            AddSeparator();
            continue;
        }
        QAction* action = AddButton(id, MakeImage(id), QString::fromLatin1(PromptOf(id)));
        // Only these two show an on/off state; UpdateButtons sets the check mark of checkable
        // actions alone.
        action->setCheckable(id == ID_RMS || id == ID_AUTO_SCALE_ON_FRAME_CHANGE);
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            button->setFixedSize(kButtonSize, kButtonSize);
            button->setAutoRaise(true);
        }
    }
    SetRepeatButtons(kSlotRepeats, kSlotCount);
}

void CAutoRepeatToolBar::UpdateButtons(CKavView* view)
{
    // From now on the buttons follow the view by themselves: every zoom, scroll or frame change
    // repaints it, and the repaint tells.
    if (view != m_followed) {
        // The former link is cut first, so a view no longer followed can't change the buttons. The
        // same view passed again adds no second connection, and a null view only ends the
        // following.
        QObject::disconnect(m_following);
        m_followed = view;
        if (view)
            m_following = connect(view, &CKavView::CommandStatesChanged, this, [this, view] { UpdateButtons(view); });
    }
    for (QAction* action : actions()) {
        if (action->isSeparator()) continue;
        CCommandUi ui;
        // A command the view doesn't know, or a null view, leaves the button disabled and
        // unchecked. Setting the check mark doesn't emit triggered, so no command is sent from
        // here.
        const bool known = view && view->UpdateCommandUi(action->data().toInt(), ui);
        action->setEnabled(known && ui.enabled);
        if (action->isCheckable()) action->setChecked(known && ui.checked);
    }
}

const QStringList& SpectrumToolBarViewNames()
{
    static const QStringList names = {"Absorbance Spectrum",         "Transmittance Spectrum",
                                      "Signal Single Beam Spectrum", "Background Single Beam Spectrum",
                                      "Arbitrary Spectrum",        "Signal Interferogram",
                                      "Background Interferogram", "NEA Noise Absorbance"};
    return names;
}

void RegisterSpectrumToolBar()
{
    // The static's initializer runs on the first call only, so further calls add no second maker
    // and no frame gets two bars through them.
    static const bool registered = [] {
        for (const QString& name : SpectrumToolBarViewNames())
            CKavFrame::RegisterBarMaker(name, [](CKavFrame& frame) {
                auto* bar = new CSpectrumToolBar(&frame);
                frame.AddTopBar(bar);
                // Sets the first states and starts following the view, so the buttons are right
                // before any command is sent.
                bar->UpdateButtons(frame.GetKavView());
            });
        return true;
    }();
    (void)registered;
}
