// The disk space and beam-block windows over the main window: shown and hidden by their
// entries, one line per drive, one block per blocked document, the texts as drawn and the
// sounds of the disk states.

#include "devices/diagnostics/ui/beam_block_window.h"
#include "devices/diagnostics/ui/drive_full_window.h"

#include "core/util/system_utils.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Two warning windows run as children of a shown 1000 by 600 main window and are checked through
// their visibility, geometry and drawn texts. Each fixture creates its window on the frame and
// replaces what it would ask of the outside: free space and sound for the disk window, clock and
// document titles for the beam-block window. A test reports a state, calls Paint() to force a
// paint, and compares the text list recorded by that paint. The state has to be reported before
// Paint(), as the list describes the latest paint.
QStringList Texts(const std::vector<CDiagnosticText>& drawn)
{
    QStringList texts;
    for (const CDiagnosticText& d : drawn) texts << d.text;
    return texts;
}

class DiskWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The placement is worked out from the owner's size, so the frame gets its size before
        // Create. It is shown as well, because Qt counts a child as visible only while its
        // ancestors are.
        frame.resize(1000, 600);
        frame.show();
        window.Create(&frame);
        window.SetSoundPlayer([this](int event) { sounds.push_back(event); });
    }
    QStringList Paint()
    {
        window.grab(); // paints into a pixmap
        return Texts(window.GetDrawnText());
    }

    CTestSandbox box;
    std::map<std::string, uint64_t> freeBytes;
    std::vector<int> sounds;
    // The frame is declared before the window, so the window is destroyed first and detaches
    // itself from its parent. In the other order the frame would delete a child that was never
    // allocated with new.
    QMainWindow frame;
    // The disk the window asks for each line's free space.
    CDriveFullWindow window{[this](const std::string& path, uint64_t& f, uint64_t& t) {
        // The map is keyed by drive key, such as "/proc", and not by file path. A drive missing
        // from it reports 0 bytes free, and the query itself succeeds for any path.
        auto found = freeBytes.find(path);
        f = found == freeBytes.end() ? 0 : found->second;
        t = 4000000;
        return true;
    }};
};

TEST_F(DiskWindowTest, HiddenChildPlacedATenthIntoTheFreeRoom)
{
    EXPECT_EQ(window.parentWidget(), &frame);
    EXPECT_FALSE(window.isVisible());
    // The free room is the owner's size less the window's, so the corner is at 670 / 10 = 67 and
    // 500 / 10 = 50.
    EXPECT_EQ(window.geometry(), QRect((1000 - 330) / 10, (600 - 100) / 10, 330, 100));
}

TEST_F(DiskWindowTest, LowThenFullKeepsOneLineAndSoundsAtEveryReport)
{
    // Each line names the mount point of the path's file system.
    freeBytes["/proc"] = 1234567;
    window.SetDriveState("/proc/results/run.rlt", kDriveLow);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Paint(), (QStringList{"Disk drive space warning", "Drive /proc is LOW (1,234,567 bytes free)"}));
    window.SetDriveState("/proc/results/run.rlt", kDriveLow);
    freeBytes["/proc"] = 300000;
    // Another file on the same mount point replaces the state of the existing line instead of
    // adding one. The wording follows the reported state; the free bytes are only printed.
    window.SetDriveState("/proc/results/run.dat", kDriveFull);
    EXPECT_EQ(Paint(), (QStringList{"Disk drive space warning", "Drive /proc is FULL (300,000 bytes free)"}));
    // The repeated low report sounds again although nothing changed: 1 for each low report, 2 for
    // the full one.
    EXPECT_EQ(sounds, (std::vector<int>{1, 1, 2}));

    // A second drive gets a line of its own, in sorted order.
    freeBytes["/dev"] = 2000;
    window.SetDriveState("/dev/archive", kDriveFull);
    EXPECT_EQ(Paint(), (QStringList{"Disk drive space warning", "Drive /dev is FULL (2,000 bytes free)",
                                    "Drive /proc is FULL (300,000 bytes free)"}));

    // Space again: the line goes, the window stays for the other drive, then hides.
    window.SetDriveState("/proc/results/run.rlt", kDriveEnough);
    EXPECT_TRUE(window.isVisible());
    // What remains is the heading and the line of /dev.
    EXPECT_EQ(Paint().size(), 2);
    window.SetDriveState("/dev/archive", kDriveEnough);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(sounds.size(), 4u); // space again makes no sound
}

TEST_F(DiskWindowTest, EndingAnyDocumentClearsEveryDrive)
{
    window.SetDriveState("a", kDriveLow);
    window.SetDriveState("b", kDriveFull);
    // No path is passed, so the entries of both drives go together and not only the one of the
    // document that ended.
    window.ClearAndHide();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.GetStates().IsEmpty());
    // An unknown state changes nothing.
    window.SetDriveState("a", 9);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DiskWindowTest, ALongMountPointWidensTheWindowSoEveryLineFitsAndItShrinksWhenItGoes)
{
    // A network share's root is its drive key: a name far longer than 330 pixels of bold text.
    const std::string share = "//archive-server.example/open-path-results";
    freeBytes[share] = 123456789;
    freeBytes["/proc"] = 300000;
    window.SetDriveState(share + "/run.rlt", kDriveLow);
    window.SetDriveState("/proc/run.rlt", kDriveFull);
    const QStringList drawn = Paint();
    ASSERT_EQ(drawn.size(), 3);
    EXPECT_EQ(drawn[1], QString::fromStdString("Drive " + share + " is LOW (123,456,789 bytes free)"));

    // The texts are measured in the window's own font, so the check holds for whatever font the
    // machine supplies.
    const QFontMetrics metrics(window.font());
    for (const CDiagnosticText& text : window.GetDrawnText()) {
        SCOPED_TRACE(text.text.toStdString());
        EXPECT_GE(text.x, 0);
        EXPECT_LE(text.x + metrics.horizontalAdvance(text.text), window.width());
        EXPECT_LE(text.y + metrics.height(), window.height());
    }
    EXPECT_GT(window.width(), CDriveFullWindow::kWidth);
    // The window takes the size its content asks for, and the position below is worked out again
    // from that new size. A window 600 pixels wide, for example, would stand at x = 40.
    EXPECT_EQ(window.size(), window.ContentSize());
    // Still a tenth of the free room from the owner's top left, and shown without activation.
    EXPECT_EQ(window.pos(), QPoint((1000 - window.width()) / 10, (600 - window.height()) / 10));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.isVisible());

    // The long line goes: the window narrows to the short one (330 wide or what it needs).
    const int wide = window.width();
    window.SetDriveState(share + "/run.rlt", kDriveEnough);
    EXPECT_EQ(Paint().size(), 2);
    EXPECT_LT(window.width(), wide);
    EXPECT_EQ(window.size(), window.ContentSize());
    // Index 0 is the heading and index 1 the drive line. The width is the text plus 20 pixels, but
    // at least 330: a text of 300 pixels gives 330, one of 350 gives 370.
    EXPECT_EQ(window.width(), std::max(330, 20 + metrics.horizontalAdvance(window.GetDrawnText()[1].text)));
    EXPECT_EQ(window.height(), 100);
}

TEST_F(DiskWindowTest, ManyDrivesMakeTheWindowTallerButNeverLargerThanItsOwner)
{
    for (int k = 0; k < 40; ++k) {
        const std::string share = "//server/share" + std::to_string(k);
        freeBytes[share] = 1000;
        window.SetDriveState(share + "/run.rlt", kDriveFull);
    }
    EXPECT_EQ(window.GetStates().GetCount(), 40);
    // Forty lines need more than the owner's 600 pixels, so the height stops there. No free room
    // is left vertically, which is why y below is (600 - 600) / 10 = 0.
    EXPECT_EQ(window.height(), 600);
    EXPECT_LE(window.width(), 1000);
    EXPECT_EQ(window.pos(), QPoint((1000 - window.width()) / 10, 0));
}

TEST_F(DiskWindowTest, Screenshot)
{
    freeBytes["/dev"] = 300000;
    freeBytes["/proc"] = 180000000;
    window.SetDriveState("/dev/data", kDriveFull);
    window.SetDriveState("/proc/home", kDriveLow);
    const QImage image = window.grab().toImage();
    // The pixel is tested whether or not an image is saved, so the painting is checked in builds
    // without the artifacts directory too.
    EXPECT_EQ(image.pixelColor(5, 95), QColor(255, 0, 0));
#ifdef SORVANE_ARTIFACTS_DIR
    // QImage::save does not create directories, so the path has to exist first.
    QDir().mkpath(SORVANE_ARTIFACTS_DIR);
    image.save(QString(SORVANE_ARTIFACTS_DIR) + "/drive_full_window.png");
#endif
}

class BeamBlockWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.resize(1000, 600);
        frame.show();
        window.Create(&frame);
        // The clock reads the fixture's member at each call, so a test moves time on by changing
        // now.
        window.SetClock([this] { return now; });
        // The title repeats the path it was asked for, which shows the spelling the window kept.
        window.SetDocumentTitle([](const std::string& path) { return "title of " + path; });
    }
    QStringList Paint()
    {
        window.grab();
        return Texts(window.GetDrawnText());
    }
    // Formats in the machine's own time zone, as the window does, so the expected text is right
    // wherever the test runs. The text takes 17 characters and fits the buffer.
    static QString Local(int64_t seconds)
    {
        const auto t = static_cast<time_t>(seconds);
        struct tm local {};
        localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
        return text;
    }

    CTestSandbox box;
    int64_t now = 1700000000;
    // Declared before the window for the same reason as in the disk fixture: the child has to be
    // destroyed before its parent.
    QMainWindow frame;
    CBeamBlockWindow window;
};

TEST_F(BeamBlockWindowTest, RepeatedBlocksKeepTheFirstStartAndTheLatestAmplitude)
{
    EXPECT_FALSE(window.isVisible());
    // Centred on the owner: (1000 - 500) / 2 = 250 and (600 - 150) / 2 = 225.
    EXPECT_EQ(window.geometry(), QRect(250, 225, 500, 150));
    window.ReportBeamBlock("/data/Run1.dat", 0.0123f, 0.05f, "");
    now += 60;
    // The path differs only in case, so this updates the first entry. Its start time and spelling
    // stay, and the amplitude drops from 0.0123 to 0.0042.
    window.ReportBeamBlock("/DATA/RUN1.DAT", 0.0042f, 0.05f, "");
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(window.GetCollection().GetCount(), 1);
    // Labels and values are drawn as separate texts, so one block gives eight after the heading.
    // The empty node name adds no pair.
    EXPECT_EQ(Paint(), (QStringList{"1 FTIR beam is blocked", "Document:  ", "title of /data/Run1.dat",
                                    "Beam block start time:  ", Local(1700000000), "ZPD peak to peak amplitude:  ",
                                    "0.0042 volts", "Beam block threshold:  ", "0.05 volts"}));
}

TEST_F(BeamBlockWindowTest, TitleCountsTheBlockedBeams)
{
    EXPECT_EQ(CBeamBlockWindow::TitleText(1), "1 FTIR beam is blocked");
    EXPECT_EQ(CBeamBlockWindow::TitleText(3), "3 FTIR beams are blocked");
    for (const char* path : {"/a.dat", "/b.dat", "/c.dat"})
        window.ReportBeamBlock(path, 0.01f, 0.05f, "");
    EXPECT_EQ(Paint().first(), "3 FTIR beams are blocked");
}

TEST_F(BeamBlockWindowTest, ClearingAnAbsentEntryNeitherHidesNorRepaints)
{
    window.ReportBeamBlock("/a.dat", 0.01f, 0.05f, "");
    // Delivers the paint still pending from the report. Otherwise it would arrive after the count
    // was taken and look like a repaint caused by ClearEntry.
    QApplication::processEvents();
    const int paints = window.GetPaintCount();
    ASSERT_GT(paints, 0);
    EXPECT_FALSE(window.ClearEntry("/b.dat"));
    // A repaint requested by ClearEntry would only be queued, so the events have to run before the
    // count can prove there was none.
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetPaintCount(), paints);
    // The key ignores case, and removing the last entry hides the window.
    EXPECT_TRUE(window.ClearEntry("/A.DAT"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.ClearEntry("/a.dat"));
}

TEST_F(BeamBlockWindowTest, OnlyAFollowedStationsEntryHasANodeLine)
{
    // An empty answer means the node is not known. EAST resolves to a station name, WEST does not.
    window.SetNodeLookup([](const std::string& node) { return node == "EAST" ? std::string("EASTSTATION") : std::string(); });
    window.SetEntry("/local.dat", now, 0.01f, 0.05f, "");
    window.SetEntry("/remote.dat", now - 5, 0.02f, 0.05f, "EAST");
    window.SetEntry("/unknown.dat", now - 5, 0.02f, 0.05f, "WEST");
    const QStringList texts = Paint();
    // The local entry has no node name and the name WEST resolves to nothing, so both get a block
    // without a node line.
    EXPECT_EQ(texts.count("Node:  "), 1);
    EXPECT_TRUE(texts.contains("EASTSTATION"));
    EXPECT_EQ(texts.count("Document:  "), 3);
}

} // namespace
