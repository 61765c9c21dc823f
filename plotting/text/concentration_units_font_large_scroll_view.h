#pragma once
// The base of the chemical text views whose contents can be far taller than a window can
// address in pixels (the concentration history table, the chemical setup summary). It keeps
// its own content size and scroll positions in pixels and maps them onto bars of 0 ... 30000;
// scrolling draws the view again. Horizontally the drawing is shifted by the position;
// vertically the derived view uses the position to choose its first row. Printing is by pages:
// the derived view tells how many and draws the rows of the current page.

#include "plotting/text/chemical_sort_font_scroll_view.h"

#include <QAbstractSlider>
#include <QPoint>
#include <QSize>

class CConcentrationUnitsFontLargeScrollView : public CChemicalSortFontScrollView {
    Q_OBJECT
public:
    static constexpr int kScrollRange = 30000;

    explicit CConcentrationUnitsFontLargeScrollView(QWidget* parent = nullptr);

    // Content size (at least 1 x 1) and steps (0 or less: a default from the maximum); the
    // bars follow.
    virtual void SetContentSize(int cx, int cy, int hPage = 0, int vPage = 0, int hLine = 0, int vLine = 0);
    // The pages to print; 0 here.
    virtual int GetPrintPageCount(QPainter& painter, CPrintInfo& info) { return 0; }

    // The derived view sets the size its contents need while it draws.
    void SetDrawnContentSize(const QSize& size) { m_drawnContentSize = size; }
    QSize GetDrawnContentSize() const { return m_drawnContentSize; }

    QSize GetContentSize() const { return m_contentSize; }
    QPoint GetPosition() const { return m_position; }
    QSize GetMaximumPosition() const { return m_maximumPosition; }
    QSize GetPageStep() const { return m_pageStep; }
    QSize GetLineStep() const { return m_lineStep; }
    bool IsPrintPreview() const { return m_printPreview; }

    // The scroll codes of both bars: the position moves by the table of codes.
    void ScrollBy(Qt::Orientation orientation, QAbstractSlider::SliderAction action, int thumb = 0);

    // The client rectangle shifted by the horizontal position only.
    QRect GetVisibleClientRect() const override;
    QPoint GetScrollPosition() const override { return QPoint(m_position.x(), 0); }

    bool IsOnCurrentPage(int y) const override;
    void DrawContents(QPainter& painter) override;
    void OnInitialUpdate() override;
    void OnPreparePrinting(CPrintInfo& info) override;
    void OnBeginPrinting(QPainter& painter, CPrintInfo& info) override;
    void OnPrepareDC(QPainter& painter, CPrintInfo* info) override;
    void OnPrint(QPainter& painter, CPrintInfo& info) override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;

protected:
    void UpdateScrollBars() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnBarAction(Qt::Orientation orientation, int action);
    void SetThumbs();

    QSize m_drawnContentSize{0, 0};
    bool m_printPreview = false;
    QSize m_contentSize{1, 1};
    QPoint m_position{0, 0};
    QSize m_maximumPosition{0, 0};
    QSize m_scrollRange{kScrollRange, kScrollRange};
    QSize m_pageStep{0, 0};
    QSize m_lineStep{0, 0};
    bool m_drawing = false; // true while the derived view draws
    bool m_settingBars = false;
};
