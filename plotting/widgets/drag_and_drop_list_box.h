#pragma once
// The list of the ordering and selection dialogs: items are dragged with the mouse to another
// place in the same list or into another such list of this program, and a thin dotted bar
// shows where they will go. The dragged items travel as text/plain joined by "\r\n" (an item's
// text, or for a list without strings its item data as a decimal number) plus a private format
// that names this process; drags from elsewhere are refused. Ctrl copies where copying is
// allowed. The target scrolls when the pointer nears its top or bottom.

#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <functional>

class CDragAndDropListBox;
class CDragAndDropListBoxDropTarget;
class QDrag;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

// The 2-pixel bar at the insert position, painted with an 8 x 8 checkerboard. It passes drags
// over itself on to the list's drop target, so it never blocks the drop under it.
class CDropPositionIndicatorWindow : public QWidget {
    Q_OBJECT
public:
    CDropPositionIndicatorWindow();
    virtual bool Create(CDragAndDropListBox* list, CDragAndDropListBoxDropTarget* listTarget);
    // A width of 0 or less means the list's client width.
    virtual void Show(int x, int y, int width);
    virtual void Hide();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPoint ToList(const QPointF& point) const;

    CDragAndDropListBox* m_list = nullptr;
    CDragAndDropListBoxDropTarget* m_listTarget = nullptr;
};

// What a list does with drags over it. Points are in the list's client (viewport) coordinates.
class CDragAndDropListBoxDropTarget : public QObject {
    Q_OBJECT
public:
    static constexpr int kScrollDelayMs = 250;

    explicit CDragAndDropListBoxDropTarget(CDragAndDropListBox* list);

    virtual Qt::DropAction OnDragEnter(QWidget* window, const QMimeData* data,
                                       Qt::KeyboardModifiers modifiers, QPoint point);
    virtual Qt::DropAction OnDragOver(QWidget* window, const QMimeData* data,
                                      Qt::KeyboardModifiers modifiers, QPoint point);
    virtual bool OnDrop(QWidget* window, const QMimeData* data, QPoint point);
    virtual void OnDragLeave(QWidget* window);
    // Scrolls near the edges (at most once every 250 ms) and places the indicator; always
    // answers no action, the effect is OnDragOver's.
    virtual Qt::DropAction OnDragScroll(QWidget* window, Qt::KeyboardModifiers modifiers, QPoint point);
    virtual int GetInsertIndex(int x, int y, CDragAndDropListBox* list);

    // The drag events of the list or of its bar, at the point in the list's client area:
    // accepted with the effect, or ignored.
    void DragEnterEvent(CDragAndDropListBox* list, QDragEnterEvent* event, QPoint point);
    void DragMoveEvent(CDragAndDropListBox* list, QDragMoveEvent* event, QPoint point);
    void DropEvent(CDragAndDropListBox* list, QDropEvent* event, QPoint point);

    CDropPositionIndicatorWindow* GetIndicator() const { return m_indicator; }
    // Milliseconds of a monotonic clock (tests install their own).
    void SetTickSource(std::function<qint64()> ticks);

private:
    void OnScrollTimer();

    CDragAndDropListBox* m_list;
    QPointer<CDropPositionIndicatorWindow> m_indicator;
    std::function<qint64()> m_ticks;
    qint64 m_lastScrollTick;
    QTimer m_scrollTimer;
    QPoint m_lastPoint;
    Qt::KeyboardModifiers m_lastModifiers;
};

class CDragAndDropListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDragItems = 512;
    // The private format of this program's drags.
    static QString DragFormat();

    explicit CDragAndDropListBox(QWidget* parent = nullptr);
    ~CDragAndDropListBox() override;

    // The drop target is registered with the list when it is made; kept for the dialogs that
    // call it from their initialisation.
    void RegisterDropTarget();
    // Switching copying off switches moving on.
    void SetAllowCopy(bool allow);
    void SetAllowMove(bool allow) { m_bAllowMove = allow; }
    void SetAllowDropOntoItself(bool allow) { m_bAllowDropOntoItself = allow; }
    // A list that does not accept drops shows no insert position.
    void SetAcceptDrops(bool accept) { m_bAcceptDrops = accept; }
    bool GetAllowCopy() const { return m_bAllowCopy; }
    bool GetAllowMove() const { return m_bAllowMove; }
    bool GetAllowDropOntoItself() const { return m_bAllowDropOntoItself; }
    bool GetAcceptDrops() const { return m_bAcceptDrops; }
    // A list without strings drags and drops its items' data (Qt::UserRole) as numbers.
    void SetHasStrings(bool hasStrings) { m_bHasStrings = hasStrings; }
    bool HasStrings() const { return m_bHasStrings; }

    // The source rectangle of the drag under way (global coordinates), and storing this
    // list's as it.
    virtual QRect GetDragSourceRect() const;
    virtual void StoreDragSourceRect();

    CDragAndDropListBoxDropTarget* GetDropTarget() const { return m_dropTarget; }
    // Replaces the drop target with one of a dialog's own (owned by the list from then on).
    void SetDropTarget(CDragAndDropListBoxDropTarget* target);

    // Items: fixed height in one column, or else (several columns, varying heights).
    bool IsSingleColumnFixedHeight() const;
    int ItemHeight() const;
    int TopIndex() const;
    void SetTopIndex(int index);
    // The rectangle of the item in client coordinates.
    QRect ItemRect(int index) const;
    // Inserts an item from its dragged text; false when it cannot be.
    bool InsertDraggedItem(int index, const QString& text);
    // The dragged text of the selected items (or of the current one).
    QString DragText() const;

    // What runs a drag that starts in this list: the default runs the desktop's drag and drop
    // and returns the action taken; tests set one that sends events to a target. Empty
    // restores the default.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    void SetDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    // Whether a drag of this program is under way.
    static bool IsDragging();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsOnSelectedItem(QPoint point) const;
    void StartDrag();

    CDragAndDropListBoxDropTarget* m_dropTarget;
    bool m_bAllowCopy = true;
    bool m_bAllowMove = true;
    bool m_bAllowDropOntoItself = true;
    bool m_bAcceptDrops = true;
    bool m_bHasStrings = true;
    int m_nButtonCount = 0;
    QPoint m_DragStart;
    DragRunner m_dragRunner;
};
