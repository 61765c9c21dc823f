#pragma once
// The base of the free-standing status windows that are no document views (saturation warning,
// detected chemicals, beam block, hardware states): a window that scrolls its contents with its
// own bars and leaves the drawing to OnDraw, in contents coordinates.

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

class CScrollWindow : public QAbstractScrollArea {
    Q_OBJECT
public:
    static inline const QSize kDefaultPageSize{20, 20};
    static inline const QSize kDefaultLineSize{2, 2};
    static constexpr const char* kNotOverriddenText = "CScrollWindow::OnDraw not overridden!";

    explicit CScrollWindow(QWidget* parent = nullptr);
    ~CScrollWindow() override;

    virtual bool IsDoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool on) { m_doubleBuffered = on; }
    // Draws the contents; every derived window overrides it (the base shows a message box).
    virtual void OnDraw(QPainter& painter);
    // Contents coordinates: the painter moved by the scroll position.
    virtual void OnPrepareDC(QPainter& painter);

    // The sizes of the contents, of a page and of a line; the bars follow.
    void SetScrollSizes(const QSize& total, const QSize& page = kDefaultPageSize, const QSize& line = kDefaultLineSize);
    QSize GetTotalSize() const { return m_totalSize; }
    // Per axis the bar's position above its minimum (0 when not positive).
    QPoint GetScrollPosition() const;
    // The visible part of the contents in contents coordinates.
    QRect GetVisibleClientRect() const;

    // The extent of a scroll bar in the window's style.
    int GetScrollBarExtent() const;
    // The bars' ranges for the current size (the bars show where a range is not 0 ... 0).
    void UpdateScrollBars();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize m_totalSize{1, 1};
    QSize m_pageSize = kDefaultPageSize;
    QSize m_lineSize = kDefaultLineSize;
    bool m_doubleBuffered = true;
    bool m_updating = false;
};
