#include "views/concentrations/intercepts_chart_layout.h"

#include <algorithm>
#include <cmath>

std::vector<CValueLabel> PlaceValueLabels(std::vector<CValueLabel> labels, int rowHeight)
{
    // Each number in turn: where the chart puts it, else a row higher (every other one, as the
    // staggered names), else left out; a placed number never crosses one placed before it.
    std::vector<QRect> placed;
    const auto free = [&placed](const QRect& r) {
        return std::none_of(placed.begin(), placed.end(), [&r](const QRect& p) { return p.intersects(r); });
    };
    for (CValueLabel& label : labels) {
        const QRect first = label.place;
        const QRect other = first.translated(0, label.raised ? rowHeight : -rowHeight);
        if (free(first)) label.place = first;
        else if (free(other)) label.place = other;
        else label.place = QRect();
        if (!label.place.isEmpty()) placed.push_back(label.place);
    }
    return labels;
}

int CInterceptsChartLayout::YOf(double v) const
{
    const int span = axisTop - axisBottom;
    const double clamped = std::clamp(v, double(axisBottom), double(axisTop));
    return plotBottom - static_cast<int>(std::lround((clamped - axisBottom) / span * (plotBottom - plotTop - dy)));
}

QRect CInterceptsChartLayout::SlotArea(int slot) const
{
    // The 3D faces reach a third of a slot into the next one; the mark of the percent chart
    // stands out above the plot by half its height; pens are up to three pixels wide.
    const int margin = 4;
    const int reach = std::max(dy, static_cast<int>(slotWidth)) + margin;
    return QRect(QPoint(SlotLeft(slot) - margin, plotTop - reach),
                 QPoint(SlotLeft(slot + 1) + dx + margin, plotBottom + margin));
}

namespace {
// Whether the slot's bar, range or column draws the same (its number is compared apart).
bool DrawsAs(const CBarEntry& a, const CBarEntry& b)
{
    return a.value == b.value && a.status == b.status && a.detectionLimit == b.detectionLimit &&
           a.uncertainty == b.uncertainty && a.warning == b.warning && a.trigger == b.trigger &&
           a.notDetected == b.notDetected && a.noData == b.noData;
}

bool SameFrame(const CInterceptsChartLayout& a, const CInterceptsChartLayout& b)
{
    return !a.noResults && !b.noResults && a.font == b.font && a.textColor == b.textColor &&
           a.background == b.background && a.client == b.client && a.displayType == b.displayType &&
           a.numeric == b.numeric && a.signedValues == b.signedValues && a.top == b.top && a.width == b.width &&
           a.height == b.height && a.charWidth == b.charWidth && a.lineHeight == b.lineHeight && a.left == b.left &&
           a.right == b.right && a.plotTop == b.plotTop && a.plotBottom == b.plotBottom &&
           a.slotWidth == b.slotWidth && a.dx == b.dx && a.dy == b.dy && a.nameRows == b.nameRows && a.axisTop == b.axisTop &&
           a.axisBottom == b.axisBottom && a.sortedTitle == b.sortedTitle && a.axisTitle == b.axisTitle &&
           a.entries.size() == b.entries.size() && a.drawn == b.drawn && a.labels.size() == b.labels.size();
}
} // namespace

std::optional<QRegion> ChangedArea(const CInterceptsChartLayout& before, const CInterceptsChartLayout& now)
{
    if (!SameFrame(before, now)) return std::nullopt;
    QRegion changed;
    for (size_t i = 0; i < now.entries.size(); ++i) {
        // The names stand under the plot, staggered over the neighbours' rows.
        if (now.entries[i].name != before.entries[i].name) return std::nullopt;
        if (static_cast<int>(i) < now.drawn && !DrawsAs(now.entries[i], before.entries[i]))
            changed += now.SlotArea(static_cast<int>(i));
    }
    // A number may move its neighbours: each one that moved or reads otherwise is painted
    // again where it was and where it is.
    for (size_t i = 0; i < now.labels.size(); ++i) {
        const CValueLabel &was = before.labels[i], &is = now.labels[i];
        if (was.text == is.text && was.place == is.place) continue;
        // A glyph's ink may stand a pixel or two outside its advance.
        if (!was.place.isEmpty()) changed += was.place.adjusted(-2, -1, 2, 1);
        if (!is.place.isEmpty()) changed += is.place.adjusted(-2, -1, 2, 1);
    }
    return changed;
}
