#pragma once
// Where the history graph puts its parts and what they show, apart from painting them: a
// frame's layout is compared with the one on the screen so that only what changed is painted
// again, the whole graph when its scale, axes, window, fonts, colours or chemicals change.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CHistoryGraphLayout {
    // --- what the whole graph is drawn with: any change paints all of it --------------------
    bool noResults = false;
    QFont font, verticalFont;
    QColor background, textColor;
    std::vector<QColor> chemicalColors;
    QSize client;
    QPoint scrollPosition;
    int width = 0;
    int charWidth = 0, charHeight = 0;
    QString unitsText;
    int valueAxisMode = 0;
    double top = 0.0, bottom = 0.0, divisionValue = 0.0;
    int plotLeft = 0, plotBottom = 0, xDivision = 0, yDivision = 0, legendBottomLimit = 0;
    std::vector<std::string> names;

    // --- the frame and time rows under the plot and the current frame's marker -------------
    std::vector<QString> frameTexts, timeTexts;
    int currentFrame = 0;
    bool marked = false;
    // The current frame's box on the frame row (its line runs up from it through the plot).
    QRect box;
    // The room a frame label takes on its row, its spacing included.
    int labelRoom = 0;

    // --- the traces -------------------------------------------------------------------------
    int firstFrame = 1, lastFrame = 0, framesPerWindow = 0;
    bool showBdlAsZero = true, lowConfidence = false;
    // Each trace's unit conversion factor.
    std::vector<double> factors;
    // What each frame shown holds of every displayed chemical, as a hash.
    std::vector<uint64_t> frameHashes;
    // The chemical whose trace and name are drawn in the blink's grey (none: empty).
    std::string greyChemical;

    int PlotTop() const { return plotBottom - 5 * yDivision; }
    // The x of frame k of the window (k may run one past either end).
    int FrameX(int k) const;
    // The plot with what a trace may draw across its edges (point and limit markers).
    QRect PlotArea() const;
    // The frame and time rows, from under the plot to above the legend.
    QRect LabelRows() const;
    // The current frame's line and box, and the labels beside the box that give way to it.
    QRect CurrentFrameMark() const;
};

// What the last paint left on the screen, per displayed chemical: where its trace and its
// legend name were drawn (an empty rectangle: not drawn).
struct CHistoryGraphPaintedAreas {
    std::vector<QRect> traces, names;
};

// The part of the graph that differs between two layouts (contents coordinates); none when all
// of it must be painted again.
std::optional<QRegion> ChangedArea(const CHistoryGraphLayout& before, const CHistoryGraphLayout& now,
                                   const CHistoryGraphPaintedAreas& painted);
