#pragma once
// Helpers of the report view tests: the recorded texts of a view in drawing order, finding a
// text, and saving a screenshot under the build's artifacts folder.

#include "plotting/text/font_scroll_view.h"

#include "tests/plotting/text/text_test_support.h"

#include <QStringList>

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
