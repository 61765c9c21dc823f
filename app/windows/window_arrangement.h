#pragma once
// Where the arrangement commands put a document's frames in the document area (left L, top T,
// right R, bottom B; W5 = (R - L) / 5, divisions truncate).

#include <QRect>

#include <string>
#include <vector>

enum class EFrameRole { Other, Status, Concentrations, ConcentrationHistory };

struct CArrangedFrame {
    EFrameRole role = EFrameRole::Other;
    bool arrangeable = true;
    bool visible = true;
    bool minimised = false;
    bool moved = false; // set with place when the command moves the frame
    QRect place;
    // The width that shows the frame's content whole (0: not known); the status frame's column
    // widens to it, up to a third of the area.
    int wantedWidth = 0;
};

// Arrange Document Windows: the arrangeable frames share the right four fifths top to bottom,
// the status frame takes the left fifth.
void ArrangeDocumentFrames(std::vector<CArrangedFrame>& frames, const QRect& client);
// Original Document Windows: concentrations above history on the right, status on the left.
void ArrangeOriginalFrames(std::vector<CArrangedFrame>& frames, const QRect& client);
// Arrange All: the document's band k of bandCount equal bands; the left column at least 150.
void ArrangeDocumentBand(std::vector<CArrangedFrame>& frames, const QRect& client, int band, int bandCount);
// The same for a band from top of the height given; a band whose frames need more height (see
// GridPlaces) grows: the height it took is returned, and the next band starts below it.
int ArrangeDocumentBandAt(std::vector<CArrangedFrame>& frames, const QRect& client, int top, int height);

// Arrange All when the documents' bands do not fit the area's height: the document's column
// from x of the width given, its status frame at the top (as low as leaves the charts their
// least height, but at least kMinStatusHeight and at most a third), the other frames below it.
// False, and nothing placed, when its charts cannot keep their least size there.
bool ArrangeDocumentColumnAt(std::vector<CArrangedFrame>& frames, int x, int top, int width, int height);

// Below these an arranged chart's axis labels run into each other and its legend is cut.
constexpr int kMinArrangedWidth = 320;
constexpr int kMinArrangedHeight = 260;
// A status frame this high shows its first lines; it scrolls to the others.
constexpr int kMinStatusHeight = 120;
// Where n frames go in a region: one column of equal rows while each row keeps the least
// height; else side by side in the fewest columns that keep both least sizes; else at the
// least height, below the region when they must (the document area scrolls to them). A last row
// with fewer frames shares the width. usedHeight: the height taken (at least the region's).
std::vector<QRect> GridPlaces(int n, int x, int top, int width, int height, int* usedHeight = nullptr);

// A status frame this narrow still shows the start of its lines.
constexpr int kMinStatusWidth = 150;

// The frames placed (moved) in an area whose top-right corner other windows take: a frame that
// meets the corner is narrowed to end left of it or shortened to start below it, whichever
// keeps more of the frame, as long as the frame keeps its least size (a status frame
// kMinStatusWidth x kMinStatusHeight, the others kMinArrangedWidth x kMinArrangedHeight).
// False, and nothing changed, when a frame would get smaller than that.
bool MakeRoomForCorner(std::vector<CArrangedFrame>& frames, const QRect& corner);
// The same for places of one kind of frame.
bool MakeRoomForCorner(std::vector<QRect>& places, const QRect& corner, EFrameRole role = EFrameRole::Other);
// Where the places go when the full height of the corner's column is kept free: pressed
// sideways from the area's width into the part left of the corner.
void PressLeftOf(std::vector<QRect>& places, const QRect& client, const QRect& corner);

// Window > Cascade: n windows, each step lower and to the right of the one before, all of one
// size that keeps them readable (the area less the steps, but at least twice the least
// arranged size where the area allows); a column that would leave the area starts again at
// its top.
std::vector<QRect> CascadePlaces(int n, const QRect& client, int step);

// The document part of a frame title from the view-title options.
std::string FormatViewTitle(const std::string& fileName, const std::string& locationName, bool withFileName,
                            bool withLocation);
