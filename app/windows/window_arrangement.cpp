/*
 * Works out rectangles for frames without touching any window. The document, band and column
 * arrangements set aside a place for the status frame, let GridPlaces divide the rest among the
 * arrangeable frames, and record results through Place, which also sets moved. The frame version
 * of MakeRoomForCorner belongs after an arrangement, as it adjusts only frames marked moved;
 * nothing here clears that mark. PressLeftOf and CascadePlaces work on bare rectangles. The
 * arrangements take right and bottom edges as left plus width and top plus height, because
 * QRect::right() and bottom() lie one pixel short of that.
 */
#include "app/windows/window_arrangement.h"

#include <algorithm>

namespace {

int ArrangeableCount(const std::vector<CArrangedFrame>& frames)
{
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [](const CArrangedFrame& frame) {
        return !frame.minimised && frame.arrangeable;
    }));
}

void Place(CArrangedFrame& frame, int x, int y, int width, int height)
{
    frame.place = QRect(x, y, width, height);
    frame.moved = true;
}

} // namespace

// Example: 5 frames in 1000 x 600 fail with one column (rows of 120) and with two (200), but three
// columns of 333 give two rows of 300; the last row's two frames then get 500 each. Six frames in
// 700 x 400 do not fit: two columns need 3 * 260 = 780 and three would be too narrow, so the grid
// becomes 780 high.
std::vector<QRect> GridPlaces(int n, int x, int top, int width, int height, int* usedHeight)
{
    std::vector<QRect> places;
    // Set before the early return, so that with no frames the caller still reads the region's own
    // height.
    if (usedHeight) *usedHeight = height;
    if (n <= 0) return places;
    // The fewest columns whose rows keep the least height, while the columns keep the least
    // width; failing that, the columns that need the least extra height.
    int columns = 1;
    int bestNeeded = -1;
    for (int c = 1; c <= n; ++c) {
        // One column is tried whatever the width, so a region narrower than the least width still
        // gets places; ArrangeDocumentColumnAt tests for that afterwards.
        if (c > 1 && width / c < kMinArrangedWidth) break;
        const int rows = (n + c - 1) / c;
        if (height / rows >= kMinArrangedHeight) {
            columns = c;
            bestNeeded = height;
            break;
        }
        const int needed = rows * kMinArrangedHeight;
        // Strictly less, so a tie keeps the fewer, wider columns: 4 frames need two rows with 2
        // columns and with 3.
        if (bestNeeded < 0 || needed < bestNeeded) {
            bestNeeded = needed;
            columns = c;
        }
    }
    const int rows = (n + columns - 1) / columns;
    const int rowHeight = std::max(height / rows, kMinArrangedHeight);
    for (int k = 0; k < n; ++k) {
        const int row = k / columns;
        // A last row with fewer frames shares the whole width among them.
        const int inRow = row == rows - 1 ? n - row * columns : columns;
        const int columnWidth = std::max(width / inRow, std::min(width, kMinArrangedWidth));
        places.emplace_back(x + (k % columns) * columnWidth, top + row * rowHeight, columnWidth, rowHeight);
    }
    if (usedHeight) *usedHeight = std::max(height, rows * rowHeight);
    return places;
}

namespace {

// The status column: a fifth of the area (at least `least`), wider when the status frame's
// text needs it, but never more than a third.
int StatusColumnWidth(const std::vector<CArrangedFrame>& frames, int areaWidth, int least)
{
    int wanted = 0;
    for (const CArrangedFrame& frame : frames)
        if (frame.role == EFrameRole::Status && !frame.minimised) wanted = std::max(wanted, frame.wantedWidth);
    const int fifth = std::max(areaWidth / 5, least);
    // In an area 1200 wide, a text needing 300 gets 300 and one needing 500 gets 400; without a
    // status frame the column is still 240. The third limits only the text's need: in a narrow
    // area `least` can exceed it.
    return std::max(fifth, std::min(wanted, areaWidth / 3));
}

} // namespace

void ArrangeDocumentFrames(std::vector<CArrangedFrame>& frames, const QRect& client)
{
    const int L = client.left(), T = client.top(), R = client.left() + client.width(),
              B = client.top() + client.height();
    const int w5 = L + StatusColumnWidth(frames, R - L, 0);
    const std::vector<QRect> places = GridPlaces(ArrangeableCount(frames), w5, T, R - w5, B - T);
    size_t k = 0;
    for (CArrangedFrame& frame : frames) {
        if (!frame.visible || frame.minimised)
            continue;
        if (frame.role == EFrameRole::Status)
            Place(frame, L, T, w5 - L, B - 2 * T);
        else if (frame.arrangeable && k < places.size()) {
            const QRect& place = places[k++];
            Place(frame, place.x(), place.y(), place.width(), place.height());
        }
    }
}

void ArrangeOriginalFrames(std::vector<CArrangedFrame>& frames, const QRect& client)
{
    const int L = client.left(), T = client.top(), R = client.left() + client.width(),
              B = client.top() + client.height();
    const int w5 = L + StatusColumnWidth(frames, R - L, 0);
    for (CArrangedFrame& frame : frames) {
        // Hidden frames are placed here too, unlike in the other arrangements; frames of role
        // Other keep their place.
        if (frame.minimised)
            continue;
        if (frame.role == EFrameRole::Concentrations)
            Place(frame, w5, T, R - w5, (B - T) / 2 - T);
        else if (frame.role == EFrameRole::ConcentrationHistory)
            Place(frame, w5, (B - T) / 2, R - w5, B - (B - T) / 2);
        else if (frame.role == EFrameRole::Status)
            Place(frame, L, T, w5 - L, B - 2 * T);
    }
}

void ArrangeDocumentBand(std::vector<CArrangedFrame>& frames, const QRect& client, int band, int bandCount)
{
    if (bandCount <= 0)
        return;
    const int H = client.height() / bandCount;
    ArrangeDocumentBandAt(frames, client, client.top() + H * band, H);
}

// The status frame gets the height the grid really used, so it grows along with the charts. In an
// area 240 wide the least column of 150 is cut to half the area, 120.
int ArrangeDocumentBandAt(std::vector<CArrangedFrame>& frames, const QRect& client, int top, int height)
{
    const int L = client.left(), R = client.left() + client.width();
    // The left column is at least 150 wide, but never more than half the area, so that the
    // other frames stay inside it.
    const int G = std::min(StatusColumnWidth(frames, R - L, 150), (R - L) / 2);
    int used = height;
    const std::vector<QRect> places = GridPlaces(ArrangeableCount(frames), L + G, top, R - L - G, height, &used);
    size_t k = 0;
    for (CArrangedFrame& frame : frames) {
        if (!frame.visible || frame.minimised)
            continue;
        if (frame.role == EFrameRole::Status)
            Place(frame, L, top, G, used);
        else if (frame.arrangeable && k < places.size()) {
            const QRect& place = places[k++];
            Place(frame, place.x(), place.y(), place.width(), place.height());
        }
    }
    return used;
}

bool ArrangeDocumentColumnAt(std::vector<CArrangedFrame>& frames, int x, int top, int width, int height)
{
    const int charts = ArrangeableCount(frames);
    const bool hasStatus = std::any_of(frames.begin(), frames.end(), [](const CArrangedFrame& frame) {
        return frame.role == EFrameRole::Status && frame.visible && !frame.minimised;
    });
    // Reckons with the charts in one column. At height 900, three charts leave 900 - 780 = 120;
    // two would leave 380, cut to 300. The lower bound is itself held to a third because
    // std::clamp needs it not to exceed the upper one, as kMinStatusHeight would below a height of
    // 360.
    const int statusHeight =
        hasStatus ? std::clamp(height - charts * kMinArrangedHeight, std::min(kMinStatusHeight, height / 3), height / 3) : 0;
    int used = 0;
    const std::vector<QRect> places = GridPlaces(charts, x, top + statusHeight, width, height - statusHeight, &used);
    // This test and the next come before the first Place, so that a false return leaves the frames
    // as they were.
    if (used > height - statusHeight) return false;
    for (const QRect& place : places)
        if (place.width() < kMinArrangedWidth || place.height() < kMinArrangedHeight) return false;
    size_t k = 0;
    for (CArrangedFrame& frame : frames) {
        if (!frame.visible || frame.minimised)
            continue;
        if (frame.role == EFrameRole::Status)
            Place(frame, x, top, width, statusHeight);
        else if (frame.arrangeable && k < places.size()) {
            const QRect& place = places[k++];
            Place(frame, place.x(), place.y(), place.width(), place.height());
        }
    }
    return true;
}

namespace {

// The place kept clear of the corner, or an empty one when the frame would get too small.
QRect ClearOfCorner(const QRect& place, const QRect& corner, EFrameRole role)
{
    if (!place.intersects(corner)) return place;
    const bool status = role == EFrameRole::Status;
    const int leastWidth = status ? kMinStatusWidth : kMinArrangedWidth;
    const int leastHeight = status ? kMinStatusHeight : kMinArrangedHeight;
    QRect narrowed = place;
    // QRect edges are inclusive, hence the - 1 here and the + 1 below. A place that starts at or
    // right of the corner's left edge gets no positive width here and so fails the least size.
    narrowed.setRight(corner.left() - 1);
    QRect shortened = place;
    shortened.setTop(corner.bottom() + 1);
    const bool narrowFits = narrowed.width() >= leastWidth && narrowed.height() >= leastHeight;
    const bool shortFits = shortened.width() >= leastWidth && shortened.height() >= leastHeight;
    // For a chart at 300, 0 of 900 x 800 and a corner from x 1000, 150 high, narrowing keeps 700 x
    // 800 = 560000 and shortening 900 x 650 = 585000, so it is shortened. A tie is narrowed.
    if (narrowFits && (!shortFits || narrowed.width() * narrowed.height() >= shortened.width() * shortened.height()))
        return narrowed;
    return shortFits ? shortened : QRect();
}

} // namespace

bool MakeRoomForCorner(std::vector<CArrangedFrame>& frames, const QRect& corner)
{
    if (corner.isEmpty()) return true;
    std::vector<QRect> places;
    for (const CArrangedFrame& frame : frames) {
        places.push_back(frame.moved ? ClearOfCorner(frame.place, corner, frame.role) : frame.place);
        if (places.back().isNull()) return false;
    }
    for (size_t k = 0; k < frames.size(); ++k) frames[k].place = places[k];
    return true;
}

bool MakeRoomForCorner(std::vector<QRect>& places, const QRect& corner, EFrameRole role)
{
    if (corner.isEmpty()) return true;
    std::vector<QRect> cleared;
    for (const QRect& place : places) {
        cleared.push_back(ClearOfCorner(place, corner, role));
        if (cleared.back().isNull()) return false;
    }
    places = cleared;
    return true;
}

void PressLeftOf(std::vector<QRect>& places, const QRect& client, const QRect& corner)
{
    if (corner.isEmpty() || client.width() <= 0) return;
    const int width = client.width();
    const int kept = std::max(corner.left() - client.left(), 1);
    // Both edges of a place go through this, rather than its width, so neighbours that share an
    // edge still share it after truncation. With width 1200 and the corner at 900, a place from
    // 300 to 1200 becomes 225 to 900.
    const auto x = [&](int at) { return client.left() + (at - client.left()) * kept / width; };
    for (QRect& place : places) {
        const int left = x(place.left());
        const int right = x(place.left() + place.width());
        place = QRect(left, place.top(), std::max(right - left, 1), place.height());
    }
}

std::vector<QRect> CascadePlaces(int n, const QRect& client, int step)
{
    std::vector<QRect> places;
    if (n <= 0 || step <= 0) return places;
    // Twice the least size while every window fits so; more windows get smaller, down to the least
    // size, before a new column at the top would cover the titles of the first ones.
    const auto sizeFor = [&](int floor, int area) { return std::min(area, std::max(area - (n - 1) * step, floor)); };
    const auto fitting = [&](int width, int height) {
        return std::max(1, std::min((client.width() - width) / step, (client.height() - height) / step) + 1);
    };
    int width = sizeFor(2 * kMinArrangedWidth, client.width());
    int height = sizeFor(2 * kMinArrangedHeight, client.height());
    // In 1000 x 700 with step 30, ten windows of 730 x 520 fit only 7 deep; the lower floor makes
    // them 730 x 430 and all ten fit.
    if (fitting(width, height) < n) {
        width = sizeFor(kMinArrangedWidth, client.width());
        height = sizeFor(kMinArrangedHeight, client.height());
    }
    const int fit = fitting(width, height);
    for (int k = 0; k < n; ++k) {
        // Wraps back to the client's top-left corner: twenty windows in that area are 430 x 260
        // and fit 15 deep, so the sixteenth has offset 0.
        const int offset = (k % fit) * step;
        places.emplace_back(client.left() + offset, client.top() + offset, width, height);
    }
    return places;
}

// For file "run" at location "Stack", both options give "run (Stack)", one option gives its name
// alone and neither gives an empty title. With an empty location the file name appears whatever
// the options.
std::string FormatViewTitle(const std::string& fileName, const std::string& locationName, bool withFileName,
                            bool withLocation)
{
    std::string title;
    if (withFileName || locationName.empty())
        title += fileName;
    if (!locationName.empty()) {
        if (withFileName && withLocation)
            title += " (" + locationName + ")";
        else if (withLocation)
            title += locationName;
    }
    return title;
}
