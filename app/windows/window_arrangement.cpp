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

// Below this a frame is little more than its title bar.
constexpr int kUsableHeight = 100;

// The k-th of n frames sharing a column of the given height: equal parts while each part is
// usable, else usable frames cascading down the column so that none leaves it.
QRect StackedPlace(int k, int n, int x, int top, int width, int height)
{
    if (n <= 0) return {};
    const int share = height / n;
    if (share >= kUsableHeight || n == 1) return QRect(x, top + k * share, width, share);
    const int h = std::min(height, kUsableHeight);
    const int step = (height - h) / (n - 1);
    return QRect(x, top + k * step, width, h);
}

// The status column: a fifth of the area (at least `least`), wider when the status frame's
// text needs it, but never more than a third.
int StatusColumnWidth(const std::vector<CArrangedFrame>& frames, int areaWidth, int least)
{
    int wanted = 0;
    for (const CArrangedFrame& frame : frames)
        if (frame.role == EFrameRole::Status && !frame.minimised) wanted = std::max(wanted, frame.wantedWidth);
    const int fifth = std::max(areaWidth / 5, least);
    return std::max(fifth, std::min(wanted, areaWidth / 3));
}

} // namespace

void ArrangeDocumentFrames(std::vector<CArrangedFrame>& frames, const QRect& client)
{
    const int L = client.left(), T = client.top(), R = client.left() + client.width(),
              B = client.top() + client.height();
    const int w5 = L + StatusColumnWidth(frames, R - L, 0);
    const int n = ArrangeableCount(frames);
    int k = 0;
    for (CArrangedFrame& frame : frames) {
        if (!frame.visible || frame.minimised)
            continue;
        if (frame.role == EFrameRole::Status)
            Place(frame, L, T, w5 - L, B - 2 * T);
        else if (frame.arrangeable) {
            const QRect place = StackedPlace(k++, n, w5, T, R - w5, B - T);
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
    const int L = client.left(), T = client.top(), R = client.left() + client.width(),
              B = client.top() + client.height();
    const int H = (B - T) / bandCount;
    const int n = ArrangeableCount(frames);
    // The left column is at least 150 wide, but never more than half the area, so that the
    // other frames stay inside it.
    const int G = std::min(StatusColumnWidth(frames, R - L, 150), (R - L) / 2);
    int k = 0;
    for (CArrangedFrame& frame : frames) {
        if (!frame.visible || frame.minimised)
            continue;
        if (frame.role == EFrameRole::Status)
            Place(frame, L, H * band + T, G, H);
        else if (frame.arrangeable) {
            const QRect place = StackedPlace(k++, n, L + G, H * band + T, R - L - G, H);
            Place(frame, place.x(), place.y(), place.width(), place.height());
        }
    }
}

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
