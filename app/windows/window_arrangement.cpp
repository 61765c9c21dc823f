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

void ArrangeDocumentFrames(std::vector<CArrangedFrame>& frames, const QRect& client)
{
    const int L = client.left(), T = client.top(), R = client.left() + client.width(),
              B = client.top() + client.height();
    const int w5 = (R - L) / 5;
    const int n = ArrangeableCount(frames);
    const int h = n > 0 ? (B - T) / n : 0;
    int top = T;
    for (CArrangedFrame& frame : frames) {
        if (!frame.visible || frame.minimised)
            continue;
        if (frame.role == EFrameRole::Status)
            Place(frame, L, T, w5 - L, B - 2 * T);
        else if (frame.arrangeable) {
            Place(frame, w5, top, R - w5, h);
            top += h;
        }
    }
}

void ArrangeOriginalFrames(std::vector<CArrangedFrame>& frames, const QRect& client)
{
    const int L = client.left(), T = client.top(), R = client.left() + client.width(),
              B = client.top() + client.height();
    const int w5 = (R - L) / 5;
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
    const int h = n > 0 ? H / n : 0;
    const int G = std::max((R - L) / 5, 150);
    int offset = 0;
    for (CArrangedFrame& frame : frames) {
        if (!frame.visible || frame.minimised)
            continue;
        if (frame.role == EFrameRole::Status)
            Place(frame, L, H * band + T, G, H);
        else if (frame.arrangeable) {
            Place(frame, L + G, H * band + T + offset, R - L - G, h);
            offset += h;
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
