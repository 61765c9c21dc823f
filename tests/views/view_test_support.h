#pragma once
// Helpers of the report view tests: the recorded texts of a view in drawing order, finding a
// text, saving a screenshot under the build's artifacts folder, and what the screen shows.

#include "plotting/text/font_scroll_view.h"

#include "tests/plotting/text/text_test_support.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <algorithm>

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
