#pragma once
// Where the current results chart puts each of its parts, apart from painting them: a frame's
// layout is compared with the last one so that only what moved or changed is painted again.

#include "views/concentrations/bar_chart_model.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>

#include <optional>
#include <vector>

// A bar's number: its text, where the chart would write it, whether that is a row above its
// usual place, the bar's slot and the tip that names the chemical with the value.
struct CValueLabel {
    QString text;
    QRect place;
    int raised = 0;
    QRect slot;
    QString tip;
    bool operator==(const CValueLabel&) const = default;
};

// The numbers placed so that none crosses another: each where it was meant, else a row higher
// (or lower when it was raised), else with an empty place (left out; its tip stays).
std::vector<CValueLabel> PlaceValueLabels(std::vector<CValueLabel> labels, int rowHeight);

struct CInterceptsChartLayout {
    // --- what the whole chart is drawn with: any change paints all of it --------------------
    bool noResults = false;
    QFont font;
    QColor textColor, background;
    QRect client;
    int displayType = 0;
    bool numeric = false;
    bool signedValues = false;
    int top = 0, width = 0, height = 0;
    int charWidth = 0, lineHeight = 0;
    int left = 0, right = 0, plotTop = 0, plotBottom = 0;
    double slotWidth = 0.0;
    int dx = 0, dy = 0;
    // The rows the names under the plot are staggered over.
    int nameRows = 3;
    int axisTop = 10, axisBottom = 0;
    QString sortedTitle, axisTitle;
    // --- what each slot draws ---------------------------------------------------------------
    std::vector<CBarEntry> entries;
    int drawn = 0;
    // The numbers as placed (none when the numbers are off).
    std::vector<CValueLabel> labels;
    // The carried scale after this layout.
    int scaleMaximum = 10, carriedBottom = 0, scaleMinimum = 0;

    int YOf(double value) const;
    int SlotLeft(int slot) const { return left + static_cast<int>(slot * slotWidth); }
    // Everything that slot's bar, range or column can cover, its 3D faces and outlines included.
    QRect SlotArea(int slot) const;
};

// The part of the chart that differs between two layouts (contents coordinates); none when all
// of it must be painted again (the scale, the axes, the window, the chemicals or a font changed).
std::optional<QRegion> ChangedArea(const CInterceptsChartLayout& before, const CInterceptsChartLayout& now);
