#pragma once
// Helpers of the report view tests: the recorded texts of a view in drawing order, finding a
// text, saving a screenshot under the build's artifacts folder, what the screen shows and
// what was painted.

#include "plotting/text/font_scroll_view.h"

#include "tests/plotting/text/text_test_support.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <vector>

inline QStringList RecordedTexts(const CFontScrollView& view)
{
    QStringList texts;
    for (const CTextOutputRecord& r : view.GetRecordedText()) texts << r.text;
    return texts;
}

// The first record with exactly this text, or null.
inline const CTextOutputRecord* FindRecord(const CFontScrollView& view, const QString& text)
{
    const auto& records = view.GetRecordedText();
    auto it = std::find_if(records.begin(), records.end(), [&](const CTextOutputRecord& r) { return r.text == text; });
    return it == records.end() ? nullptr : &*it;
}

// The record drawn on the same row (same y) at the right of a label.
inline QString ValueRightOf(const CFontScrollView& view, const QString& label)
{
    const CTextOutputRecord* l = FindRecord(view, label);
    if (!l) return "<missing label>";
    const CTextOutputRecord* best = nullptr;
    for (const CTextOutputRecord& r : view.GetRecordedText())
        if (r.page == l->page && r.y == l->y && r.x > l->x && (!best || r.x < best->x)) best = &r;
    return best ? best->text : QString("<no value>");
}

// Lets the paints asked for happen.
inline void Settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

// What the screen shows of the view's viewport now (the window's pixels as last sent, not a new
// paint).
inline QImage ShownOnScreen(QAbstractScrollArea& view)
{
    const QPoint at = view.viewport()->mapTo(&view, QPoint(0, 0));
    const QSize size = view.viewport()->size();
    return QGuiApplication::primaryScreen()
        ->grabWindow(view.winId(), at.x(), at.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The regions a widget is painted in while this watches it: each paint's region in order, and
// all of them together.
class CPaintRegions : public QObject {
public:
    explicit CPaintRegions(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~CPaintRegions() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            regions.push_back(region);
            painted += region;
        }
        return false;
    }
    QRect Bounds() const { return painted.boundingRect(); }
    std::vector<QRegion> regions;
    QRegion painted;

private:
    QWidget* m_widget;
};
