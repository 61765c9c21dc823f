#include "plotting/graph/history_graph_layout.h"

#include <algorithm>
#include <cmath>

namespace {
// How far a trace may draw past a point: a limit marker's arms (two radii and a pixel) and the
// pen, with a pixel to spare.
constexpr int kTraceReach = 7;

bool SameFrame(const CHistoryGraphLayout& a, const CHistoryGraphLayout& b)
{
    return !a.noResults && !b.noResults && a.font == b.font && a.verticalFont == b.verticalFont &&
           a.background == b.background && a.textColor == b.textColor && a.chemicalColors == b.chemicalColors &&
           a.client == b.client && a.scrollPosition == b.scrollPosition && a.width == b.width &&
           a.charWidth == b.charWidth && a.charHeight == b.charHeight && a.unitsText == b.unitsText &&
           a.valueAxisMode == b.valueAxisMode && a.top == b.top && a.bottom == b.bottom &&
           a.divisionValue == b.divisionValue && a.plotLeft == b.plotLeft && a.plotBottom == b.plotBottom &&
           a.xDivision == b.xDivision && a.yDivision == b.yDivision && a.legendBottomLimit == b.legendBottomLimit &&
           a.names == b.names;
}

// Whether every frame keeps its x and every value its y and look: then only the frames whose
// values changed draw otherwise.
bool SameTraceFrame(const CHistoryGraphLayout& a, const CHistoryGraphLayout& b)
{
    return a.firstFrame == b.firstFrame && a.framesPerWindow == b.framesPerWindow &&
           a.showBdlAsZero == b.showBdlAsZero && a.lowConfidence == b.lowConfidence && a.factors == b.factors;
}
} // namespace

int CHistoryGraphLayout::FrameX(int k) const
{
    const double pixelsPerFrame = static_cast<float>(xDivision) / static_cast<float>(std::max(1, framesPerWindow / 5));
    return plotLeft + static_cast<int>(std::trunc(k * pixelsPerFrame + 0.5));
}

QRect CHistoryGraphLayout::PlotArea() const
{
    return QRect(QPoint(plotLeft, PlotTop()), QPoint(plotLeft + 5 * xDivision, plotBottom))
        .adjusted(-kTraceReach, -kTraceReach, kTraceReach, kTraceReach);
}

QRect CHistoryGraphLayout::LabelRows() const
{
    const int legendTop = plotBottom + static_cast<int>(2.7f * charHeight);
    // The labels stand centred on the divisions; the row titles at the left keep as they are.
    const int right = std::max(width, client.width() + scrollPosition.x()) - 1;
    return QRect(QPoint(plotLeft - labelRoom, plotBottom + 1), QPoint(right, legendTop - 1));
}

QRect CHistoryGraphLayout::CurrentFrameMark() const
{
    if (!marked) return QRect();
    const int x = box.center().x();
    return QRect(QPoint(x - 2, PlotTop() - 2), QPoint(x + 2, box.bottom()))
        .united(box.adjusted(-labelRoom, -3, labelRoom, 3));
}

std::optional<QRegion> ChangedArea(const CHistoryGraphLayout& before, const CHistoryGraphLayout& now,
                                   const CHistoryGraphPaintedAreas& painted)
{
    if (!SameFrame(before, now)) return std::nullopt;
    QRegion changed;
    if (before.frameTexts != now.frameTexts || before.timeTexts != now.timeTexts ||
        before.labelRoom != now.labelRoom) {
        changed += now.LabelRows();
        changed += before.CurrentFrameMark();
        changed += now.CurrentFrameMark();
    } else if (before.currentFrame != now.currentFrame || before.marked != now.marked || before.box != now.box) {
        // The marker moved along the same labels: where it was and where it is.
        changed += before.CurrentFrameMark();
        changed += now.CurrentFrameMark();
    }
    if (!SameTraceFrame(before, now)) {
        // The window moved along the frames (a new frame scrolls it): every trace moves.
        changed += now.PlotArea();
    } else {
        // Frames added to or changed in the window draw between their neighbours.
        const size_t count = std::max(before.frameHashes.size(), now.frameHashes.size());
        int low = -1, high = -1;
        for (size_t k = 0; k < count; ++k) {
            const bool same = k < before.frameHashes.size() && k < now.frameHashes.size() &&
                              before.frameHashes[k] == now.frameHashes[k];
            if (same) continue;
            if (low < 0) low = static_cast<int>(k);
            high = static_cast<int>(k);
        }
        if (low >= 0) {
            const QRect span(QPoint(now.FrameX(low - 1) - kTraceReach, now.PlotArea().top()),
                             QPoint(now.FrameX(high + 1) + kTraceReach, now.PlotArea().bottom()));
            changed += span.intersected(now.PlotArea());
        }
    }
    if (before.greyChemical != now.greyChemical) {
        // The blink: the trace and the name that turn grey or back, where the last paint drew them.
        for (const std::string* name : {&before.greyChemical, &now.greyChemical}) {
            if (name->empty()) continue;
            const auto it = std::find(now.names.begin(), now.names.end(), *name);
            const size_t i = static_cast<size_t>(it - now.names.begin());
            if (it == now.names.end() || i >= painted.traces.size() || i >= painted.names.size()) return std::nullopt;
            changed += painted.traces[i];
            changed += painted.names[i];
        }
    }
    return changed;
}
