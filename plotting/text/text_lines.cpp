/*
 * Rebuilds lines of plain text from separately placed pieces of drawn text. The non-empty pieces
 * are sorted from top to bottom and gathered into rows, then each row is ordered by its left edges
 * and joined, with the gaps deciding between nothing, a blank and a tab.
 */
#include "plotting/text/text_lines.h"

#include <QFontMetrics>

#include <algorithm>

namespace {
// Points into the caller's records, which must stay unchanged while rows are in use.
struct Row {
    int top = 0;
    int bottom = 0;
    std::vector<const CTextOutputRecord*> pieces;
};

int Bottom(const CTextOutputRecord& r) { return r.y + std::max(1, r.height); }
} // namespace

QString LineUpText(const std::vector<CTextOutputRecord>& records)
{
    std::vector<const CTextOutputRecord*> sorted;
    for (const CTextOutputRecord& r : records)
        if (!r.text.isEmpty()) sorted.push_back(&r);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CTextOutputRecord* a, const CTextOutputRecord* b) {
        return a->y != b->y ? a->y < b->y : a->left < b->left;
    });

    // A piece belongs to the line its middle falls in (raised symbol characters and a taller
    // heading font still share their line).
    std::vector<Row> rows;
    for (const CTextOutputRecord* r : sorted) {
        // A raised piece at y 8, height 12, ends at 20; a piece at y 10, height 16, has its middle
        // at 18, so it joins and extends the row to 26.
        const int middle = r->y + std::max(1, r->height) / 2;
        if (rows.empty() || middle >= rows.back().bottom) {
            rows.push_back({r->y, Bottom(*r), {}});
        } else {
            rows.back().bottom = std::max(rows.back().bottom, Bottom(*r));
        }
        rows.back().pieces.push_back(r);
    }

    QString text;
    const Row* previous = nullptr;
    for (Row& row : rows) {
        // An empty line needs a gap at least as high as the previous row: after a row from 10 to
        // 26, the next must start at 42 or below.
        if (previous && row.top - previous->bottom >= previous->bottom - previous->top) text += QLatin1Char('\n');
        std::stable_sort(row.pieces.begin(), row.pieces.end(),
                         [](const CTextOutputRecord* a, const CTextOutputRecord* b) { return a->left < b->left; });
        QString line;
        int right = 0;
        for (size_t i = 0; i < row.pieces.size(); ++i) {
            const CTextOutputRecord& piece = *row.pieces[i];
            if (i > 0) {
                const int gap = piece.left - right;
                const int blank = std::max(1, QFontMetrics(piece.font).horizontalAdvance(QLatin1Char(' ')));
                // With a blank 4 wide, a gap over 8 gives a tab, 2 to 8 a blank, and less than 2
                // nothing.
                if (gap > 2 * blank) {
                    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
                    line += QLatin1Char('\t');
                }
                else if (gap * 2 >= blank) line += QLatin1Char(' ');
            }
            line += piece.text;
            // The maximum keeps a short piece lying over a longer one from pulling the edge back
            // and faking a gap.
            right = std::max(right, piece.left + piece.width);
        }
        // Padding the drawing carries at the end of a line is no part of the text.
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        text += line + QLatin1Char('\n');
        previous = &row;
    }
    return text;
}
