// The averaging setup text and the concentration averages page over an averaging engine fed
// with frames.

#include "views/averaging/conc_history_view.h"
#include "views/averaging/concentration_averaging_setup_view.h"
#include "views/averaging/averaging_profile.h"

#include "core/util/number_format.h"
#include "tests/reports/averaging/averaging_fixture.h"
#include "tests/support-qt/fake_data_document.h"
#include "tests/plotting/text/text_test_support.h"

#include <QImage>
#include <QPainter>

#include <filesystem>

namespace {

// Feeds an averaging engine through a fake document to two views and checks the text they write.
// Each test configures windows on the fixture's engine, draws a view into an image, and looks up
// the recorded strings by exact match. The images are only saved as artifacts, so the recorded
// text carries the checks. Records from an earlier drawing are cleared before a second one is
// examined.
class CAveragingDocument : public CFakeDataDocument {
public:
    CConcentrationAverager* averaging = nullptr;
    CConcentrationAverager* GetAveraging() const override { return averaging; }
};

QImage Draw(CKavView& view, int width = 800, int height = 400)
{
    view.resize(width, height);
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the saved picture needs a defined background.
    image.fill(Qt::white);
    QPainter painter(&image);
    view.DrawContents(painter);
    return image;
}

// Returns the first record whose whole text matches, or null. The pointer refers into the view's
// own record list, so use it before the list is cleared or the view drawn again.
const CTextOutputRecord* Find(const CFontScrollView& view, const QString& text)
{
    for (const CTextOutputRecord& r : view.GetRecordedText())
        if (r.text == text) return &r;
    return nullptr;
}

class AveragingViewsTest : public AveragingFixture {
protected:
    AveragingViewsTest()
    {
        document.SetChemicals({{"Benzene", 1.0, 0.1, 0, 0, 0, 78.0f}, {"Toluene", 1.0, 0.1, 0, 0, 0, 92.0f}});
        document.averaging = &engine;
        setupView.SetDocument(&document);
        setupView.OnInitialUpdate();
        setupView.SetRecordTextOutput(true);
        averagesView.SetDocument(&document);
        averagesView.OnInitialUpdate();
        averagesView.SetRecordTextOutput(true);
    }
    // Declared before the views, so it is destroyed after them and their document pointer stays
    // valid throughout their lifetime.
    CAveragingDocument document;
    CConcentrationAveragingSetupView setupView;
    CConcHistoryView averagesView;
};

} // namespace

TEST_F(AveragingViewsTest, SetupSentences)
{
    Draw(setupView);
    EXPECT_NE(Find(setupView, "No concentration averaging has been specified"), nullptr);

    Window(CAvgSetup::kContinuous, {CAvgTimeSetup(0, 60, 0, 0)});
    CAvgSetup specified;
    specified.type = CAvgSetup::kInterval;
    specified.numberOfIntervals = 3;
    specified.intervals = {CAvgTimeSetup(1, 1, 47, 48), CAvgTimeSetup(0, 30, 2, 4), CAvgTimeSetup(2, 5, 10, 20)};
    // Page index 1 is shown to the user as window 2.
    StoreAveragingWindowPage(engine, 1, specified);
    setupView.ClearRecordedText();
    const QImage image = Draw(setupView);
    for (const char* text : {"Concentration averaging window 1:", "Continuously average every 60 minutes.",
                             "Concentration averaging window 2:", "Average every 1 hours from 23:30 to ??:??.",
                             "Average every 30 minutes from 01:00 to 02:00.",
                             "Average every 5 unknown units from 05:00 to 10:00."})
        EXPECT_NE(Find(setupView, text), nullptr) << text;
    EXPECT_NE(Find(setupView, QString::fromStdString("Data saved in file: " + box.Path("w1.avg"))), nullptr);
    SaveArtifact(image, "averaging_setup_view.png");
}

TEST_F(AveragingViewsTest, AveragesMessages)
{
    Draw(averagesView);
    EXPECT_NE(Find(averagesView, "Averaging Disabled"), nullptr);
    // A window now exists but no frame has been fed, which selects the other message.
    Window(CAvgSetup::kContinuous, {CAvgTimeSetup(0, 60, 0, 0)});
    averagesView.ClearRecordedText();
    Draw(averagesView);
    EXPECT_NE(Find(averagesView, "No Data Available"), nullptr);
}

TEST_F(AveragingViewsTest, AveragesTableWithOnlyTheSecondWindow)
{
    Window(CAvgSetup::kContinuous, {CAvgTimeSetup(0, 60, 0, 0)});
    Window(CAvgSetup::kContinuous, {CAvgTimeSetup(0, 30, 0, 0)}, "w2.avg");
    StoreAveragingWindowPage(engine, 0, CAvgSetup()); // the first window off
    engine.UpdateBothOn();
    Feed(At(3, 2, 10, 5), {{2.0}, {0.1, 0.5, 0.2, 1}});
    Feed(At(3, 2, 10, 15), {{4.0}, {0.1, 0.5, 0.2, 1}});
    // This frame stays out of the period checked below: the benzene mean is (2 + 4) / 2 = 3, where
    // including it would give 7 / 3.
    Feed(At(3, 2, 10, 35), {{1.0}, {3.0}});
    const QImage image = Draw(averagesView);
    SaveArtifact(image, "averages_view.png");
    ASSERT_EQ(Find(averagesView, "Averaging Disabled"), nullptr);
    EXPECT_NE(Find(averagesView, "30  Minute Averages"), nullptr);
    EXPECT_NE(Find(averagesView, " Average Continuously"), nullptr);
    const CTextOutputRecord* mean = Find(averagesView, "Mean");
    ASSERT_NE(mean, nullptr);
    const CTextOutputRecord* benzene = Find(averagesView, QString::fromStdString(FormatEngineeringNotation(3.0, 3)));
    ASSERT_NE(benzene, nullptr);
    EXPECT_EQ(benzene->x, mean->x); // in the first column set
    // The period's highest benzene value is written with the time of its frame.
    EXPECT_NE(Find(averagesView, QString::fromStdString(FormatEngineeringNotation(4.0, 3)) + " @ 10:15"), nullptr);
    // Toluene: both frames of the period below the limit.
    bool marked = false;
    for (const CTextOutputRecord& r : averagesView.GetRecordedText()) marked = marked || r.text.startsWith("<");
    EXPECT_TRUE(marked);
    EXPECT_NE(Find(averagesView, CConcHistoryView::kFootnote), nullptr);
}
