#pragma once
// Where the history graph puts its parts and what they show, apart from painting them: the frames
// shown, the value axis, the plot, the labels round it and the legend's rows, computed from what
// the window read of the history and from the window's size and fonts. A frame's layout is
// compared with the one on the screen so that only what changed is painted again, the whole graph
// when its scale, axes, window, fonts, colours or chemicals change.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPaintDevice;

// The smallest value range of the axis: the float 1e-7.
inline constexpr double kHistoryMinimumSpan = static_cast<double>(1e-7f);
// The plot's and the legend's fill, which is also the blink's grey.
inline QColor HistoryGraphGrey() { return QColor(192, 192, 192); }

// trunc(v + 0.5) of a pixel offset, held within the int range; a non-finite offset never
// reaches a pixel (callers skip such values), 0 is answered for safety.
int RoundHistoryPixel(double v);

// The frames a window of the history shows, first to last.
struct CHistoryFrameWindow {
    int first = 1, last = 0;
};

// The window of frames over a history of slotCount frames from historyFirst: where the user put
// it (positioned; kept within the history), else following the current frame until the last full
// window.
CHistoryFrameWindow ChooseFrameWindow(int first, bool positioned, int framesPerWindow, int historyFirst,
                                      int slotCount, int current);

// The value axis: its ends, the data's own range and a division's value.
struct CHistoryValueAxis {
    double top = 5.0, bottom = 0.0;
    double dataMaximum = 0.0, dataMinimum = 0.0;
    double divisionValue = 1.0;
};

// The axis over the range found in the window (in the view's units): at least the smallest span;
// an unsigned axis starts at zero; a zoomed axis keeps its ends (top, bottom) while the data's
// range follows the data.
CHistoryValueAxis ChooseValueAxis(bool signedAxis, double maximum, double minimum, bool zoomed, double top,
                                  double bottom);

// The legend's rows under the frame and time rows: the names as shown (a name longer than a row
// shortened with an ellipsis), where each of those listed starts, and what ends a legend that has
// more rows than the window has room for.
struct CHistoryLegendLayout {
    // Two spaces: before a row's first name and after each name.
    int gap = 0;
    int top = 0, width = 0, rows = 0;
    // The box (its right and bottom edges included, as a click finds it).
    QRect rect;
    // Of the names listed: as shown, their whole names (to compare), where each starts and its advance.
    std::vector<QString> shown;
    std::vector<QPoint> at;
    std::vector<int> advances;
    // "+N more" after the last name listed and the names it stands for, one a line (empty: all listed).
    QString more, moreTip;
    QPoint moreAt;
    // Under its last row.
    int bottom = 0;
};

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

    // --- how the rest follows from the above (not compared) ---------------------------------
    bool printing = false;
    int margin = 3;
    // Where "No Results Available" is written: the part of the window in sight.
    QRect visibleClient;
    // The value axis's title, turned, and the labels at its six divisions, bottom to top.
    int unitsTitleWidth = 0, unitsTitleHeight = 0;
    std::vector<QString> valueTexts;
    // The width the legend's rows take (the plot's, or less in a window narrower than it) and
    // the bottom of the part of the window in sight (0 on a printed page).
    int legendRowWidth = 0, inSightBottom = 0;
    CHistoryLegendLayout legend;

    int PlotTop() const { return plotBottom - 5 * yDivision; }
    int PlotRight() const { return plotLeft + 5 * xDivision; }
    // The x of frame k of the window (k may run one past either end).
    int FrameX(int k) const;
    // The plot with what a trace may draw across its edges (point and limit markers).
    QRect PlotArea() const;
    // The frame and time rows, from under the plot to above the legend.
    QRect LabelRows() const;
    // The current frame's line and box, and the labels beside the box that give way to it.
    QRect CurrentFrameMark() const;
    // Where the value labels end on the left of the axis, and the top of division k's label.
    int ValueLabelRight() const;
    int ValueLabelTop(int k) const { return plotBottom - k * yDivision - charHeight / 2; }
    // The top of the frame row (0) and of the time row (1); the x of division k's labels, centred.
    int LabelRowTop(int row) const { return plotBottom + charHeight / 2 + row * charHeight; }
    int DivisionX(int k) const { return plotLeft + k * xDivision; }
    // The colour trace i is drawn in (the blink's grey for the blinking chemical).
    QColor TraceColor(size_t i) const;
};

// The device and window the graph is laid out for. The window fills the layout's fields of what
// it read (fonts, colours, client and scroll position, the units' title, the value axis, the names,
// the label texts, the current frame, the traces' fields); LayOutHistoryGraph adds the rest: the
// character size, the plot and its divisions, the width, the current frame's box, the labels'
// room and texts, and the legend.
struct CHistoryGraphSurface {
    // The device the graph is drawn on (the window's viewport, an image, a printer page).
    QPaintDevice* device = nullptr;
    int margin = 3;
    bool printing = false;
    // On the screen: the viewport with the room of the scroll bars it shows, the bars' extent and
    // the part of the window in sight (contents coordinates).
    QSize available;
    int barExtent = 0;
    QRect visibleClient;
    // How the window measures a text on the device (none: the font's metrics).
    std::function<int(const QString&, const QFont&)> advance;
};

// What a window keeps between its layouts to measure the same texts once: the legend's names
// as shown and the last frame's number.
struct CHistoryGraphMeasures {
    struct CLegendNames {
        QFont font;
        int dpiX = 0, dpiY = 0, elideWidth = 0;
        std::vector<std::string> names;
        std::vector<QString> shown;
        std::vector<int> advances;
    };
    std::vector<CLegendNames> legendNames;
    struct CLastFrame {
        QString text;
        QFont font;
        int dpiY = 0;
        int advance = 0;
    };
    CLastFrame lastFrame;
};

// Lays the graph out: from content (its fields the window sets, see CHistoryGraphSurface) the
// plot, its divisions, the labels' rows, the current frame's box and the legend on the surface.
// A content with noResults keeps its fonts, colours and client and is given its character size.
// measures (none: measured anew) keeps what the window measured before.
CHistoryGraphLayout LayOutHistoryGraph(CHistoryGraphLayout content, const CHistoryGraphSurface& surface,
                                       CHistoryGraphMeasures* measures = nullptr);

// What the last paint left on the screen, per displayed chemical: where its trace and its
// legend name were drawn (an empty rectangle: not drawn).
struct CHistoryGraphPaintedAreas {
    std::vector<QRect> traces, names;
};

// The part of the graph that differs between two layouts (contents coordinates); none when all
// of it must be painted again.
std::optional<QRegion> ChangedArea(const CHistoryGraphLayout& before, const CHistoryGraphLayout& now,
                                   const CHistoryGraphPaintedAreas& painted);
