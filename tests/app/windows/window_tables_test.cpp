// The tables of the document windows: names to commands, display-command enabling, the
// arrangement geometry and the frame titles.

#include "app/windows/display_commands.h"
#include "app/windows/window_arrangement.h"
#include "app/windows/window_names.h"

#include <algorithm>

#include <gtest/gtest.h>

TEST(WindowNames, TableOrderAndCommandIds)
{
    const auto& table = WindowNameTable();
    ASSERT_EQ(table.size(), 31u);
    EXPECT_STREQ(table.front().name, "Concentrations");
    EXPECT_STREQ(table[7].name, "Timer");
    EXPECT_STREQ(table.back().name, "Spectral Library Search History");

    const std::pair<const char*, unsigned> cases[] = {
        {"Concentrations", 32788}, {"concentrations", 0}, {"Timer", 0},      {"LN2 Status", 32915},
        {"Status", 32797},         {"NEA Noise", 32866}, {"Unknown", 0},     {"", 0},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(GetWindowCommandId(name), id) << name;
}

TEST(DisplayCommands, EnablingByKindPlaybackSpectraAndRawScan)
{
    struct Case {
        unsigned id;
        int kind;
        bool playback;
        int computedKind; // -1 none
        bool openedFromFile;
        bool signalIfg;
        bool rawScan;
        bool enabled;
    };
    const Case cases[] = {
        {32797, 0, false, -1, false, false, false, true},  // status: any kind
        {32797, 6, true, -1, true, false, false, true},
        {32788, 1, false, -1, false, false, false, false}, // concentrations: kind 2 only
        {32788, 2, true, -1, true, false, false, true},
        {32792, 2, false, -1, false, false, false, true},  // rule A: live kind 2
        {32792, 1, false, -1, false, false, false, false},
        {32792, 2, true, -1, true, false, false, false},   // rule A: playback needs the computed spectrum
        {32792, 2, true, 3, true, false, false, true},
        {32844, 2, true, 3, true, false, false, false},    // another spectrum computed does not count
        {32844, 2, true, 1, true, false, false, true},
        {32794, 2, false, -1, false, false, false, true},  // rule B: new processing document
        {32794, 2, false, -1, true, false, false, false},  // opened from a file, not playing back
        {32794, 1, false, -1, false, true, true, true},    // raw-scan mode
        {32794, 1, false, -1, false, true, false, false},
        {32794, 2, true, 2, true, false, false, true},
        {32795, 1, false, -1, false, true, false, true},   // signal interferogram present
        {32795, 0, false, -1, false, true, false, false},
        {32795, 2, false, -1, false, false, false, false},
        {32882, 6, true, -1, true, false, false, true},
        {32882, 2, true, -1, true, false, false, false},
        {32960, 2, false, -1, false, false, false, true},  // rule C outside playback
        {32960, 2, true, -1, true, false, false, false},
        {32878, 0, false, -1, false, false, false, true},  // always
    };
    for (const Case& c : cases) {
        CDisplayFacts facts;
        facts.dataDocument = true;
        facts.kind = c.kind;
        facts.playback = c.playback;
        facts.openedFromFile = c.openedFromFile;
        if (c.computedKind >= 0)
            facts.spectrumComputed[c.computedKind] = true;
        facts.hasSignalInterferogram = c.signalIfg;
        facts.rawScanMode = c.rawScan;
        const CDisplayCommand* command = FindDisplayCommand(c.id);
        ASSERT_NE(command, nullptr) << c.id;
        EXPECT_EQ(IsDisplayCommandEnabled(*command, facts), c.enabled) << c.id << " kind " << c.kind;
    }
    // Without a data document only the "always" commands are enabled.
    EXPECT_FALSE(IsDisplayCommandEnabled(*FindDisplayCommand(32797), CDisplayFacts{}));
    EXPECT_TRUE(IsDisplayCommandEnabled(*FindDisplayCommand(32876), CDisplayFacts{}));
    EXPECT_STREQ(FindDisplayCommand(32854)->windowName, "Chemical Region Info");
}

TEST(WindowArrangement, DocumentWindowsOnThousandBySixHundred)
{
    std::vector<CArrangedFrame> frames(5);
    frames[0].role = EFrameRole::Status;
    frames[0].arrangeable = false;
    frames[4].visible = false; // a hidden arrangeable frame counts but is not moved
    frames[4].arrangeable = false;
    ArrangeDocumentFrames(frames, QRect(0, 0, 1000, 600));
    // Three charts of 200 each would be too low to read: two side by side, the third below.
    EXPECT_EQ(frames[0].place, QRect(0, 0, 200, 600));
    EXPECT_EQ(frames[1].place, QRect(200, 0, 400, 300));
    EXPECT_EQ(frames[2].place, QRect(600, 0, 400, 300));
    EXPECT_EQ(frames[3].place, QRect(200, 300, 800, 300));
    EXPECT_FALSE(frames[4].moved);

    // A minimised frame is neither counted nor moved.
    std::vector<CArrangedFrame> two(3);
    two[2].minimised = true;
    ArrangeDocumentFrames(two, QRect(0, 0, 1000, 600));
    EXPECT_EQ(two[1].place, QRect(200, 300, 800, 300));
    EXPECT_FALSE(two[2].moved);
}

TEST(WindowArrangement, AllDocumentsInBands)
{
    // Three open documents (the third a chemical setup): bands of 200; left column 150 at 500.
    // Two frames would be 100 high each and too narrow side by side: the band grows to keep
    // them at the least height, and the status column goes down with it.
    for (int band = 0; band < 2; ++band) {
        std::vector<CArrangedFrame> frames(3);
        frames[0].role = EFrameRole::Status;
        frames[0].arrangeable = false;
        EXPECT_EQ(ArrangeDocumentBandAt(frames, QRect(0, 0, 500, 600), 520 * band, 200), 520);
        EXPECT_EQ(frames[0].place, QRect(0, 520 * band, 150, 520));
        EXPECT_EQ(frames[1].place, QRect(150, 520 * band, 350, 260));
        EXPECT_EQ(frames[2].place, QRect(150, 520 * band + 260, 350, 260));
    }
    // Wide enough: the two frames stand side by side in the band's own height.
    std::vector<CArrangedFrame> sideBySide(3);
    sideBySide[0].role = EFrameRole::Status;
    sideBySide[0].arrangeable = false;
    ArrangeDocumentBand(sideBySide, QRect(0, 0, 1000, 600), 1, 2);
    EXPECT_EQ(sideBySide[0].place, QRect(0, 300, 200, 300));
    EXPECT_EQ(sideBySide[1].place, QRect(200, 300, 400, 300));
    EXPECT_EQ(sideBySide[2].place, QRect(600, 300, 400, 300));
    std::vector<CArrangedFrame> wide(2);
    wide[0].role = EFrameRole::Status;
    wide[0].arrangeable = false;
    ArrangeDocumentBand(wide, QRect(0, 0, 1000, 600), 0, 1);
    EXPECT_EQ(wide[0].place, QRect(0, 0, 200, 600));
    EXPECT_EQ(wide[1].place, QRect(200, 0, 800, 600));
}

// Many frames in a small band keep a size their charts can be read at: side by side while the
// columns stay wide enough, else the band grows below the area (which scrolls); no frame covers
// another, and none leaves the area's width when the area is wide enough for one.
TEST(WindowArrangement, CrowdedBandsKeepTheLeastSize)
{
    const auto check = [](const std::vector<CArrangedFrame>& frames, const QRect& client, const char* what) {
        for (size_t i = 0; i < frames.size(); ++i) {
            const QRect& place = frames[i].place;
            EXPECT_GE(place.height(), kMinArrangedHeight) << what << " frame " << i;
            if (frames[i].arrangeable) {
                EXPECT_GE(place.width(), std::min(kMinArrangedWidth, client.width() / 2)) << what;
            }
            EXPECT_GE(place.left(), client.left()) << what;
            EXPECT_LE(place.right(), client.right()) << what << " frame " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(place.intersects(frames[j].place)) << what << " frames " << j << " and " << i;
        }
    };
    for (const QRect client : {QRect(0, 0, 1280, 700), QRect(0, 0, 240, 300)}) {
        const int bands = 2;
        int top = client.top();
        std::vector<CArrangedFrame> all;
        for (int band = 0; band < bands; ++band) {
            std::vector<CArrangedFrame> frames(9);
            frames[0].role = EFrameRole::Status;
            frames[0].arrangeable = false;
            const int used = ArrangeDocumentBandAt(frames, client, top, client.height() / bands);
            EXPECT_GE(used, client.height() / bands);
            for (const CArrangedFrame& frame : frames) {
                EXPECT_GE(frame.place.top(), top);
                EXPECT_LE(frame.place.bottom(), top + used - 1);
            }
            top += used;
            all.insert(all.end(), frames.begin(), frames.end());
        }
        check(all, client, "bands");
        std::vector<CArrangedFrame> frames(12);
        frames[0].role = EFrameRole::Status;
        frames[0].arrangeable = false;
        ArrangeDocumentFrames(frames, client);
        check(frames, client, "one document");
    }
    // Eight frames at 1280 wide: three columns (each above the least width) and three rows.
    const std::vector<QRect> places = GridPlaces(8, 256, 0, 1024, 350);
    ASSERT_EQ(places.size(), 8u);
    EXPECT_EQ(places[0], QRect(256, 0, 341, kMinArrangedHeight));
    EXPECT_EQ(places[7], QRect(256 + 512, 2 * kMinArrangedHeight, 512, kMinArrangedHeight))
        << "the last row's two share the width";
}

// Documents side by side when their bands are too low: each column holds its status frame at
// the top and its charts below at their least size or more; a column too low for the charts
// places nothing.
TEST(WindowArrangement, DocumentColumnsWhenBandsAreTooLow)
{
    struct Case {
        int width, height;
        bool fits;
        int statusHeight; // when it fits
    };
    const Case cases[] = {
        {353, 715, true, 715 - 2 * kMinArrangedHeight}, // 1280x800 with the status strip, three documents
        {353, 900, true, 900 / 3},                       // taller: the status frame stops at a third
        {353, 555, false, 0},                            // 1280x640: the charts would go below
        {300, 715, false, 0},                            // narrower than a chart's least width
    };
    for (const Case& c : cases) {
        std::vector<CArrangedFrame> frames(3);
        frames[0].role = EFrameRole::Status;
        frames[0].arrangeable = false;
        EXPECT_EQ(ArrangeDocumentColumnAt(frames, 700, 0, c.width, c.height), c.fits) << c.width << "x" << c.height;
        if (!c.fits) {
            for (const CArrangedFrame& frame : frames) EXPECT_FALSE(frame.moved);
            continue;
        }
        EXPECT_EQ(frames[0].place, QRect(700, 0, c.width, c.statusHeight));
        for (size_t i = 1; i < frames.size(); ++i) {
            const QRect& place = frames[i].place;
            EXPECT_GE(place.height(), kMinArrangedHeight) << c.height;
            EXPECT_EQ(place.width(), c.width);
            EXPECT_GE(place.top(), frames[i - 1].place.bottom() + 1) << "below the frame before";
            EXPECT_LE(place.bottom(), c.height - 1) << "inside the column";
        }
    }
}

// The status column widens to the width its text wants, up to a third of the area; a status
// frame that wants less keeps the fifth.
TEST(WindowArrangement, TheStatusColumnFitsItsText)
{
    struct Case {
        int wanted;
        int column;
    };
    for (const Case& c : {Case{0, 256}, Case{200, 256}, Case{300, 300}, Case{900, 426}}) {
        std::vector<CArrangedFrame> frames(3);
        frames[0].role = EFrameRole::Status;
        frames[0].arrangeable = false;
        frames[0].wantedWidth = c.wanted;
        ArrangeDocumentFrames(frames, QRect(0, 0, 1280, 700));
        EXPECT_EQ(frames[0].place, QRect(0, 0, c.column, 700)) << c.wanted;
        EXPECT_EQ(frames[1].place.left(), c.column) << c.wanted;
        EXPECT_EQ(frames[1].place.right(), 1279) << c.wanted;
        std::vector<CArrangedFrame> band = frames;
        ArrangeDocumentBand(band, QRect(0, 0, 1280, 700), 0, 2);
        EXPECT_EQ(band[0].place.width(), c.column) << c.wanted;
        EXPECT_EQ(band[1].place.left(), c.column) << c.wanted;
    }
}

TEST(WindowArrangement, OriginalDocumentWindows)
{
    std::vector<CArrangedFrame> frames(4);
    frames[0].role = EFrameRole::Concentrations;
    frames[1].role = EFrameRole::ConcentrationHistory;
    frames[2].role = EFrameRole::Status;
    ArrangeOriginalFrames(frames, QRect(0, 0, 1000, 600));
    EXPECT_EQ(frames[0].place, QRect(200, 0, 800, 300));
    EXPECT_EQ(frames[1].place, QRect(200, 300, 800, 300));
    EXPECT_EQ(frames[2].place, QRect(0, 0, 200, 600));
    EXPECT_FALSE(frames[3].moved) << "other views keep their place";
}

TEST(ViewTitles, FileNameAndLocationOptions)
{
    struct Case {
        const char* location;
        bool withFile, withLocation;
        const char* title;
    };
    const Case cases[] = {
        {"L1", true, true, "R1 (L1)"}, {"L1", true, false, "R1"}, {"L1", false, true, "L1"},
        {"", true, true, "R1"},        {"", false, true, "R1"},   {"", true, false, "R1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatViewTitle("R1", c.location, c.withFile, c.withLocation), c.title)
            << c.location << c.withFile << c.withLocation;
}

// Cascade keeps every window at a readable size: the area less the steps, or twice the least
// arranged size when many windows would shrink them; more windows than fit so get smaller, down
// to the least size, so that every title shows; past that a new column starts at the top.
TEST(WindowArrangement, CascadeKeepsTheWindowsReadable)
{
    struct Case {
        int n;
        QRect client;
        QSize size;
        int lastOffset;
    } cases[] = {
        {3, QRect(0, 0, 1200, 700), QSize(1148, 648), 52},
        {7, QRect(0, 0, 1200, 700), QSize(1044, 544), 156},
        {12, QRect(0, 0, 1200, 700), QSize(914, 414), 286}, // smaller than twice the least: all 12 fit
        {20, QRect(0, 0, 1200, 700), QSize(706, 260), 52},  // 17 fit at the least size: the 20th is the 3rd anew
        {2, QRect(0, 0, 500, 300), QSize(474, 274), 26},     // a small area: both titles show
    };
    for (const Case& c : cases) {
        const std::vector<QRect> places = CascadePlaces(c.n, c.client, 26);
        ASSERT_EQ(places.size(), static_cast<size_t>(c.n));
        for (const QRect& place : places) {
            EXPECT_EQ(place.size(), c.size) << c.n;
            EXPECT_TRUE(c.client.contains(place)) << c.n;
        }
        EXPECT_EQ(places.back().topLeft(), QPoint(c.lastOffset, c.lastOffset)) << c.n;
    }
}

// Frames that meet the corner other windows take at the area's top-right: each is narrowed to
// end left of it or shortened to start below it, whichever keeps more of it; one that would
// get smaller than its least size refuses the lot, and nothing is changed.
TEST(WindowArrangement, FramesMakeRoomForTheCorner)
{
    const QRect corner(QPoint(1000, 0), QPoint(1279, 199));
    struct Case {
        const char* name;
        EFrameRole role;
        QRect place;
        QRect expected; // null: refused
    } const cases[] = {
        {"clear of it", EFrameRole::Other, QRect(0, 0, 1000, 700), QRect(0, 0, 1000, 700)},
        {"below it", EFrameRole::Other, QRect(800, 200, 480, 300), QRect(800, 200, 480, 300)},
        {"a wide chart narrowed", EFrameRole::Other, QRect(600, 0, 680, 360), QRect(600, 0, 400, 360)},
        {"a tall chart shortened", EFrameRole::Other, QRect(900, 100, 380, 600), QRect(900, 200, 380, 500)},
        {"a status frame narrowed to its least width", EFrameRole::Status, QRect(850, 0, 430, 200), QRect(850, 0, 150, 200)},
        {"a chart neither narrow nor low enough", EFrameRole::Other, QRect(850, 150, 430, 300), QRect()},
        {"a status frame too narrow", EFrameRole::Status, QRect(851, 0, 429, 200), QRect()},
    };
    for (const Case& c : cases) {
        CArrangedFrame frame;
        frame.role = c.role;
        frame.moved = true;
        frame.place = c.place;
        CArrangedFrame elsewhere;
        elsewhere.moved = true;
        elsewhere.place = QRect(0, 0, 400, 400);
        std::vector<CArrangedFrame> frames{elsewhere, frame};
        const bool made = MakeRoomForCorner(frames, corner);
        EXPECT_EQ(made, !c.expected.isNull()) << c.name;
        EXPECT_EQ(frames[1].place, c.expected.isNull() ? c.place : c.expected) << c.name;
        EXPECT_EQ(frames[0].place, elsewhere.place) << c.name;
        if (made) {
            EXPECT_FALSE(frames[1].place.intersects(corner)) << c.name;
        }
    }
    // No corner: nothing to make room for.
    std::vector<CArrangedFrame> frames(1);
    frames[0].moved = true;
    frames[0].place = QRect(0, 0, 1280, 700);
    EXPECT_TRUE(MakeRoomForCorner(frames, QRect()));
    EXPECT_EQ(frames[0].place, QRect(0, 0, 1280, 700));
}

// Tiles that cannot make room for the corner are pressed into the part left of its column,
// side by side as before and still meeting edge to edge.
TEST(WindowArrangement, TilesPressedLeftOfTheCorner)
{
    std::vector<QRect> places{QRect(0, 0, 640, 400), QRect(640, 0, 640, 400), QRect(0, 400, 1280, 300)};
    PressLeftOf(places, QRect(0, 0, 1280, 700), QRect(QPoint(1080, 0), QPoint(1279, 150)));
    EXPECT_EQ(places[0], QRect(0, 0, 540, 400));
    EXPECT_EQ(places[1], QRect(540, 0, 540, 400));
    EXPECT_EQ(places[2], QRect(0, 400, 1080, 300));
}
