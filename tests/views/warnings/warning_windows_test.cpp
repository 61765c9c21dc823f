// The saturation and detected-chemicals windows: which documents and chemicals qualify, bands,
// placement, sounds, texts as drawn, the options dialog and screenshots.
#include "views/warnings/detected_chemicals_window.h"
#include "views/warnings/saturation_warning_window.h"

#include "platform/settings_store.h"

#include "tests/support/test_support.h"
#include "tests/views/report_document.h"
#include "tests/plotting/text/text_test_support.h"

#include <QImage>
#include <QMainWindow>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {
// Live documents with the default chemicals: ammonia 12.3 (warning 10, trigger 50), methane 40
// (warning 100), ethylene below its detection limit.
class WarningWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three documents start out alike, and each then differs in one field, so a test can
        // tell which difference decides whether a document is listed.
        for (auto* d : {&live, &second, &fromFile}) {
            d->SetReport(ReportChemicals());
            d->collecting = true;
        }
        fromFile.collecting = false; // processes a data file
        second.pathName = "/data/site/run2.rlt";
        // The lambda copies the list at each call, so a test may assign open after the window is
        // made and the next Refresh sees the new documents.
        sources.openDocuments = [this] { return open; };
        // Only this one definition has a station name; any other key gives an empty string.
        sources.stationComputerName = [](const std::string& key) {
            return key == "/remote/east.rad" ? std::string("EASTSTATION") : std::string();
        };
        // Sounds are logged as event number, blank and name, for example "6 SaturationDetected",
        // so tests can check both what was played and how often.
        sources.playSoundEvent = [this](int event, const std::string& name) {
            sounds.push_back(std::to_string(event) + " " + name);
        };
        // The placements expected below follow from this size: a 500 x 300 window centred in 1000
        // x 700 stands at (250, 200).
        frame.resize(1000, 700);
        frame.show();
    }
    static QStringList Texts(const std::vector<CWarningTextRecord>& records)
    {
        QStringList texts;
        for (const auto& r : records) texts << r.text;
        return texts;
    }
    // The chemicals of all the documents run together into one list, in document order.
    static QStringList Names(const std::vector<CWarningDocument>& documents)
    {
        QStringList names;
        for (const auto& d : documents)
            for (const auto& c : d.chemicals) names << c.name;
        return names;
    }

    CTestSandbox box;
    // What the windows read of the station: the open documents below, a followed station, sounds.
    CWarningSources sources;
    CReportDocument live, second, fromFile;
    // The pointers are not owned; a document put in here must live as long as a window may still
    // read the list.
    std::vector<IDataViewDocument*> open;
    std::vector<std::string> sounds;
    QMainWindow frame;
};
} // namespace

TEST_F(WarningWindowsTest, DetectedChemicalsByOption)
{
    open = {&live, &fromFile};
    using W = CDetectedChemicalsWindow;
    EXPECT_TRUE(W::QualifyingDocuments(sources, W::kNever).empty());
    const auto any = W::QualifyingDocuments(sources, W::kAnyDetected);
    // Asserted, not just expected, because the lines below index the first document.
    ASSERT_EQ(any.size(), 1u); // the document processing a data file is never listed
    EXPECT_EQ(any[0].document, &live);
    // Ethylene is missing because it lies below its detection limit.
    EXPECT_EQ(Names(any), (QStringList{"Ammonia", "Methane"}));
    // Ammonia's 12.3 lies between its warning level of 10 and its trigger of 50, hence yellow;
    // methane's 40 is under its warning level of 100, hence green.
    EXPECT_EQ(any[0].chemicals[0].band, MakeColorRef(255, 255, 0)); // at or above warning
    EXPECT_EQ(any[0].chemicals[1].band, MakeColorRef(0, 128, 0));
    EXPECT_EQ(Names(W::QualifyingDocuments(sources, W::kAboveWarning)), QStringList{"Ammonia"});
    EXPECT_TRUE(W::QualifyingDocuments(sources, W::kAboveTrigger).empty());

    // Exactly at the warning level under option 1: listed, yellow.
    live.Record().GetArbitratedResults()[0].concentration = 10.0;
    // The concentration was changed in the record itself; each call works from the documents as
    // they are then, so no refresh is needed.
    const auto exact = W::QualifyingDocuments(sources, W::kAboveWarning);
    ASSERT_EQ(Names(exact), QStringList{"Ammonia"});
    EXPECT_EQ(exact[0].chemicals[0].band, MakeColorRef(255, 255, 0));
    // At the trigger: red.
    live.Record().GetArbitratedResults()[0].concentration = 50.0;
    // Reaching the level is enough: 50.0 against a trigger of 50 is already listed and red.
    EXPECT_EQ(W::QualifyingDocuments(sources, W::kAboveTrigger)[0].chemicals[0].band, MakeColorRef(255, 0, 0));
}

TEST_F(WarningWindowsTest, AChemicalWithoutADefinitionIsListedOnlyUnderAnyDetected)
{
    std::vector<CFakeChemical> chemicals = ReportChemicals();
    chemicals[0].defined = false;
    // A thousand is far above both of ammonia's usual levels, so if it is missing under the
    // warning and trigger options, and green under the first, that comes from the missing
    // definition and not from the amount.
    chemicals[0].concentration = 1000.0;
    live.SetReport(chemicals);
    open = {&live};
    using W = CDetectedChemicalsWindow;
    const auto any = W::QualifyingDocuments(sources, W::kAnyDetected);
    ASSERT_FALSE(any.empty());
    EXPECT_EQ(any[0].chemicals[0].name, "Ammonia");
    EXPECT_EQ(any[0].chemicals[0].band, MakeColorRef(0, 128, 0));
    EXPECT_FALSE(Names(W::QualifyingDocuments(sources, W::kAboveWarning)).contains("Ammonia"));
    EXPECT_FALSE(Names(W::QualifyingDocuments(sources, W::kAboveTrigger)).contains("Ammonia"));
}

TEST_F(WarningWindowsTest, DetectedWindowShowsCentredHidesAndComesBack)
{
    // The option has to be stored before the window is constructed, which is when it is read: the
    // next check finds it before Create is called.
    WriteProfileInt(CDetectedChemicalsWindow::kSection, CDetectedChemicalsWindow::kOptionKey, 0);
    CDetectedChemicalsWindow window(sources);
    EXPECT_EQ(window.GetChemicalsToDisplay(), 0);
    window.Create(&frame);
    open = {&live};
    window.Refresh();
    ASSERT_FALSE(window.isHidden());
    EXPECT_EQ(window.geometry(), QRect(250, 200, 500, 300));
    // Grabbing paints the window, and the painting records its texts, so the grab comes before
    // GetDrawnText.
    const QImage image = window.viewport()->grab().toImage();
    const QStringList texts = Texts(window.GetDrawnText());
    EXPECT_TRUE(texts.contains("Detected Chemicals"));
    EXPECT_TRUE(texts.contains("Document"));
    EXPECT_TRUE(texts.contains("Chemical"));
    EXPECT_TRUE(texts.contains("run1.rlt"));
    EXPECT_TRUE(texts.contains("Ammonia"));
    EXPECT_TRUE(SaveArtifact(image, "detected-chemicals-window.png"));
    // The ammonia band is yellow.
    const auto& records = window.GetDrawnText();
    const auto ammonia = std::find_if(records.begin(), records.end(), [](auto& r) { return r.text == "Ammonia"; });
    ASSERT_NE(ammonia, records.end());
    // One pixel in from the text's corner is still background, so the sample shows the band and
    // not a letter.
    EXPECT_EQ(image.pixelColor(ammonia->x + 1, ammonia->y + 1), QColor(255, 255, 0));

    // Moved away first, since otherwise the position check at the end would pass even if the
    // window were not centred anew when it comes back.
    window.move(10, 10);
    open = {};
    window.Refresh();
    EXPECT_TRUE(window.isHidden());
    open = {&live};
    window.Refresh();
    EXPECT_EQ(window.pos(), QPoint(250, 200)); // centred again
}

TEST_F(WarningWindowsTest, OptionsDialogAndEditOptions)
{
    CDetectedChemicalsWindowDialog dialog(nullptr, 1);
    EXPECT_EQ(dialog.GetRadio(1)->text(), "When a chemical is detected above its warning threshold");
    EXPECT_TRUE(dialog.GetRadio(1)->isChecked());
    EXPECT_EQ(dialog.GetRadio(3)->text(), "Never");
    dialog.GetRadio(2)->click();
    EXPECT_EQ(dialog.GetOption(), 2);

    CDetectedChemicalsWindow window(sources); // default: never
    EXPECT_EQ(window.GetChemicalsToDisplay(), CDetectedChemicalsWindow::kNever);
    window.Create(&frame);
    open = {&live};
    window.Refresh();
    EXPECT_TRUE(window.isHidden());
    // The editor stands in for the dialog: it changes the option through the reference and returns
    // true to accept it.
    window.SetOptionsEditor([](QWidget*, int& option) {
        option = 0;
        return true;
    });
    window.EditOptions();
    // EditOptions both stores the choice and applies it: the window appears without a further call
    // of Refresh. The -1 would show that nothing was stored.
    EXPECT_EQ(GetProfileInt(CDetectedChemicalsWindow::kSection, CDetectedChemicalsWindow::kOptionKey, -1), 0);
    EXPECT_FALSE(window.isHidden());
}

TEST_F(WarningWindowsTest, SaturationShowsPlacedSoundsOnRefreshAndHides)
{
    live.Record().GetArbitratedResults()[1].saturated = 1;
    fromFile.kind = kCollectionDocument;
    // Ammonia is saturated here and methane in the live document, so the absence of Ammonia from
    // the drawn texts later proves that this document was left out.
    fromFile.Record().GetArbitratedResults()[0].saturated = 1; // never qualifies
    open = {&fromFile};
    CSaturationWarningWindow window(sources);
    window.Create(&frame);
    EXPECT_FALSE(window.Evaluate(true));
    EXPECT_TRUE(sounds.empty());

    open = {&fromFile, &live};
    window.Refresh();
    ASSERT_FALSE(window.isHidden());
    EXPECT_EQ(sounds, std::vector<std::string>{"6 SaturationDetected"});
    EXPECT_EQ(window.size(), QSize(520, 200));
    // PlaceInParent works in screen coordinates, while the window's position is relative to the
    // frame, hence the mapping. The frame geometry includes the window's border, so a mapped
    // coordinate could fall below 0, and the expected position is cut off there.
    const QRect parent = frame.frameGeometry();
    const QPoint expected =
        frame.mapFromGlobal(CSaturationWarningWindow::PlaceInParent(parent, QSize(520, 200)));
    EXPECT_EQ(window.pos(), QPoint(std::max(0, expected.x()), std::max(0, expected.y())));

    const QImage image = window.grab().toImage();
    // The grab above painted the window, yet the count is still the one from Refresh.
    EXPECT_EQ(sounds.size(), 1u); // a repaint does not sound
    const QStringList texts = Texts(window.GetDrawnText());
    // The first five texts are compared in drawing order: title, two lines of message and the
    // column headings.
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"Saturation Warning", "A large amount of some chemical(s) has been detected.",
                                            "Any or all of the chemicals listed may be present.", "Document",
                                            "Chemical"}));
    EXPECT_TRUE(texts.contains("run1.rlt"));
    EXPECT_TRUE(texts.contains("Methane"));
    EXPECT_FALSE(texts.contains("Ammonia"));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_TRUE(SaveArtifact(image, "saturation-window.png"));

    window.Refresh(); // still saturated: sounds again
    EXPECT_EQ(sounds.size(), 2u);
    live.Record().GetArbitratedResults()[1].saturated = 0;
    window.Refresh();
    EXPECT_TRUE(window.isHidden());
}

// The edges in the sum are x + width and y + height, not QRect::right() and bottom(), which are
// one less. So x = 100 + 480 / 5 = 196 and y = 750 - 500 / 5 - 200 = 450.
TEST(SaturationPlace, AFifthOfTheFreeWidthAndHeight)
{
    // Parent 1000 x 700 at (100, 50): x = 100 + (1100 - 520 - 100) / 5, y = 750 - (750 - 200 - 50) / 5 - 200.
    EXPECT_EQ(CSaturationWarningWindow::PlaceInParent(QRect(100, 50, 1000, 700), QSize(520, 200)), QPoint(196, 450));
    // The window is larger than its owner, so centring would give (-50, -50); both coordinates are
    // held at 0.
    EXPECT_EQ(CDetectedChemicalsWindow::CentreOnOwner(QSize(400, 200), QSize(500, 300)), QPoint(0, 0));
    EXPECT_EQ(CDetectedChemicalsWindow::CentreOnOwner(QSize(1000, 700), QSize(500, 300)), QPoint(250, 200));
}

TEST_F(WarningWindowsTest, DocumentsOfOneStationShareOneStationLine)
{
    CReportDocument east1, east2;
    for (auto* d : {&east1, &east2}) {
        d->SetReport(ReportChemicals());
        d->remote = true;
        // Both documents carry the same definition, so they resolve to the same station name and
        // are grouped under it.
        d->remoteDefinition = "/remote/east.rad";
        d->Record().GetArbitratedResults()[0].saturated = 1;
    }
    // The first document keeps its path and so shares the label run1.rlt with the local one; only
    // the five leading blanks tell the two apart.
    east2.pathName = "/data/east/run9.rlt";
    live.Record().GetArbitratedResults()[0].saturated = 1;
    open = {&east1, &east2, &live};
    CSaturationWarningWindow window(sources);
    window.Create(&frame);
    window.Refresh();
    // The texts are recorded while painting, so the window is painted once before they are read.
    window.grab();
    const auto& records = window.GetDrawnText();
    const QStringList texts = Texts(records);
    EXPECT_EQ(texts.count("EASTSTATION"), 1);
    EXPECT_TRUE(texts.contains("     run1.rlt")); // remote labels stand five blanks in
    EXPECT_TRUE(texts.contains("     run9.rlt"));
    EXPECT_TRUE(texts.contains("run1.rlt"));      // the local document
    // Returns the y of the first record with exactly this text, blanks included. The text must
    // have been drawn, which the checks above look at first.
    auto yOf = [&](const QString& t) {
        return std::find_if(records.begin(), records.end(), [&](auto& r) { return r.text == t; })->y;
    };
    // The distance from the station line to its first document serves as the unit, so the checks
    // do not depend on the font. Each document has one saturated chemical and takes one line: with
    // a line of 16, the second document follows 24 lower and the local one another 32 lower.
    const int line = yOf("     run1.rlt") - yOf("EASTSTATION");
    // Half a line between the station's documents, a whole line before the local one.
    EXPECT_EQ(yOf("     run9.rlt") - yOf("     run1.rlt"), line + line / 2);
    EXPECT_EQ(yOf("run1.rlt") - yOf("     run9.rlt"), 2 * line);

    // The detected-chemicals window lists them the same way.
    const auto detected = CDetectedChemicalsWindow::QualifyingDocuments(sources, 0);
    // The results keep the order of the open documents, so the first is from the station and the
    // third is the local one, marked by an empty station name.
    ASSERT_EQ(detected.size(), 3u);
    EXPECT_EQ(detected[0].station, "EASTSTATION");
    EXPECT_TRUE(detected[2].station.isEmpty());
}
