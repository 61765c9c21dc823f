#pragma once
// Checks over the text a view wrote: pieces that share a line must not run into each other (a
// label column too narrow for the font lets values overwrite their labels).

#include "plotting/text/font_scroll_view.h"

#include <gtest/gtest.h>

#include <vector>

inline void ExpectNoPiecesOverlapOnALine(const std::vector<CTextOutputRecord>& records)
{
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = i + 1; j < records.size(); ++j) {
            const CTextOutputRecord& a = records[i];
            const CTextOutputRecord& b = records[j];
            if (a.page != b.page || a.y != b.y || a.text.trimmed().isEmpty() || b.text.trimmed().isEmpty()) continue;
            const bool apart = a.left + a.width <= b.left + 1 || b.left + b.width <= a.left + 1;
            EXPECT_TRUE(apart) << "\"" << a.text.toStdString() << "\" [" << a.left << ", " << a.left + a.width
                               << ") and \"" << b.text.toStdString() << "\" [" << b.left << ", " << b.left + b.width
                               << ") overlap at y " << a.y;
        }
}
