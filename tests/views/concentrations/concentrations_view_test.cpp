// The concentrations chart: commands and their stored options, the entries and the axis of a
// frame, texts and bar colours as drawn, printing, and a screenshot of each chart type.
#include "views/concentrations/current_intercepts_view.h"

#include "platform/settings_store.h"

#include "tests/support/test_support.h"
#include "tests/views/report_document.h"
#include "tests/views/view_test_support.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace {
class ConcentrationsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
        document.SetReport(ReportChemicals());
        document.Record().GetArbitratedResults()[2].detectionLimitTerm = 1.5;
    }
    std::unique_ptr<CConcentrationsView> Make()
    {
        auto view = std::make_unique<CConcentrationsView>();
        view->SetViewTitle("Concentrations Graphic");
        view->SetDocument(&document);
        view->SetRecordTextOutput(true);
        view->resize(700, 420);
        view->show();
        view->OnInitialUpdate();
        view->SetSortKind(kSortDefaultOrder);
        Redraw(*view);
        return view;
    }
    void Redraw(CConcentrationsView& view)
    {
        view.ClearRecordedText();
        image = view.RenderToImage();
    }
    // How many pixels of the colour the image holds.
    int Count(const QColor& colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        return n;
    }
    CTestSandbox box;
    CReportDocument document;
    QImage image;
};
} // namespace

TEST_F(ConcentrationsViewTest, CommandsKeepTheirOptionsAndTheErrorRangeTurnsNumbersOff)
{
    auto view = Make();
    EXPECT_EQ(view->GetDisplayType(), CCurrentInterceptsView::k3dBars);
    const std::string section = "Concentrations Graphic";
    ASSERT_TRUE(view->HandleCommand(ID_CHART_ERROR_RANGE));
    EXPECT_FALSE(view->GetNumericDisplay());
    EXPECT_EQ(GetProfileInt(section, "DisplayType", -1), 2);
    EXPECT_EQ(GetProfileInt(section, "NumDisp", -1), 0);
    EXPECT_EQ(GetProfileInt(section, "WasNum", -1), 1);
    CCommandUi ui;
    view->UpdateCommandUi(ID_CHART_NUMERIC_DISPLAY, ui);
    EXPECT_FALSE(ui.enabled);
    ASSERT_TRUE(view->HandleCommand(ID_CHART_NUMERIC_DISPLAY)); // ignored here
    EXPECT_FALSE(view->GetNumericDisplay());
    ASSERT_TRUE(view->HandleCommand(ID_CHART_2D_BARS));
    EXPECT_TRUE(view->GetNumericDisplay()); // restored

    ASSERT_TRUE(view->HandleCommand(ID_CHART_NUMERIC_DISPLAY)); // off
    ASSERT_TRUE(view->HandleCommand(ID_CHART_ERROR_RANGE));
    ASSERT_TRUE(view->HandleCommand(ID_CHART_PERCENT_OF_TRIGGER));
    EXPECT_FALSE(view->GetNumericDisplay()); // stays off
    view->UpdateCommandUi(ID_CHART_PERCENT_OF_TRIGGER, ui);
    EXPECT_TRUE(ui.enabled && ui.checked);

    // A new view reads the stored options.
    CConcentrationsView later;
    later.SetViewTitle("Concentrations Graphic");
    later.OnInitialUpdate();
    EXPECT_EQ(later.GetDisplayType(), CCurrentInterceptsView::kPercentOfTrigger);
    EXPECT_FALSE(later.GetNumericDisplay());
}

TEST_F(ConcentrationsViewTest, NumbersTitlesAndBarColours)
{
    auto view = Make();
    const QStringList texts = RecordedTexts(*view);
    EXPECT_TRUE(texts.contains("Sorted by: " + CChemicalSortFontScrollView::GetSortKindTitles()[kSortDefaultOrder]));
    EXPECT_TRUE(texts.contains("Ammonia"));
    EXPECT_TRUE(texts.contains("12"));   // ammonia, 2 digits
    EXPECT_TRUE(texts.contains("<1.5")); // ethylene below its limit
    // Names stagger over three rows.
    const int y0 = FindRecord(*view, "Ammonia")->y, y1 = FindRecord(*view, "Methane")->y,
              y2 = FindRecord(*view, "Ethylene")->y;
    EXPECT_LT(y0, y1);
    EXPECT_LT(y1, y2);
    // Yellow front of the ammonia bar (at or above warning), green methane.
    EXPECT_GT(Count(QColor(255, 255, 0)), 20);
    EXPECT_GT(Count(QColor(0, 130, 0)), 20);
    // Data maximum 40 over 10: n = 52, raised to 55, k = 11 made even: 60.
    EXPECT_EQ(view->GetAxisTop(), 60);
}

TEST_F(ConcentrationsViewTest, AChemicalWithoutADefinitionIsANoDataEntry)
{
    std::vector<CFakeChemical> chemicals = ReportChemicals();
    chemicals[1].defined = false;
    document.SetReport(chemicals);
    auto view = Make();
    ASSERT_EQ(view->GetEntries().size(), 3u);
    EXPECT_TRUE(view->GetEntries()[1].noData);
    EXPECT_TRUE(RecordedTexts(*view).contains("NoData"));
    EXPECT_TRUE(RecordedTexts(*view).contains("Ammonia")); // the chart is still drawn
}

TEST_F(ConcentrationsViewTest, AHiddenLowConfidenceFrameShowsNoDataWithoutBars)
{
    document.SetReport(ReportChemicals(), 1, true);
    WriteProfileInt(CGlobalViewOptions::kSection, CConcentrationUnitsFontScrollView::kLowConfidenceKey, 0);
    CConcentrationUnitsFontScrollView::ReadGlobalViewOptions();
    auto view = Make();
    EXPECT_EQ(RecordedTexts(*view).count("NoData"), 3);
    EXPECT_EQ(Count(QColor(255, 255, 0)), 0);
    EXPECT_EQ(Count(QColor(0, 130, 0)), 0);
    CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
}

TEST_F(ConcentrationsViewTest, NoResultsText)
{
    document.DropResults();
    document.Record().SetValid(0);
    auto view = Make();
    EXPECT_EQ(RecordedTexts(*view), QStringList{" No Results Available"});
}

TEST_F(ConcentrationsViewTest, ThreeHundredChemicalsDrawTheFirst256AndScaleOverAll)
{
    std::vector<CFakeChemical> chemicals;
    for (int i = 0; i < 300; ++i)
        chemicals.push_back({"C" + std::to_string(i), i == 299 ? 1000.0 : 1.0, 0.1, 0, 2000.0f, 3000.0f, 20.0f});
    document.SetReport(chemicals);
    auto view = Make();
    EXPECT_EQ(view->GetEntries().size(), 300u);
    EXPECT_TRUE(RecordedTexts(*view).contains("C255"));
    EXPECT_FALSE(RecordedTexts(*view).contains("C256"));
    EXPECT_EQ(view->GetAxisTop(), 2000); // 1000 x 1.3 = 1300, k = 260 raised to 400
}

TEST_F(ConcentrationsViewTest, PercentOfTriggerAxis)
{
    std::vector<CFakeChemical> chemicals = ReportChemicals();
    chemicals[0].concentration = 75.5; // 151 % of 50
    chemicals[1].trigger = 0.0f;       // trigger 0 with a positive value: 100 %
    document.SetReport(chemicals);
    auto view = Make();
    view->HandleCommand(ID_CHART_PERCENT_OF_TRIGGER);
    Redraw(*view);
    EXPECT_EQ(view->GetAxisTop(), 175);
    EXPECT_EQ(view->GetEntries()[0].value, 151.0);
    EXPECT_EQ(view->GetEntries()[1].value, 100.0);
    EXPECT_TRUE(RecordedTexts(*view).contains("151%"));
}

TEST_F(ConcentrationsViewTest, EveryChartTypeDrawsAndPrints)
{
    auto view = Make();
    const struct {
        int command;
        const char* file;
    } types[] = {{ID_CHART_2D_BARS, "chart-2d-bars.png"},
                 {ID_CHART_3D_BARS, "chart-3d-bars.png"},
                 {ID_CHART_ERROR_RANGE, "chart-error-range.png"},
                 {ID_CHART_PERCENT_OF_TRIGGER, "chart-percent-of-trigger.png"}};
    for (const auto& type : types) {
        ASSERT_TRUE(view->HandleCommand(type.command));
        Redraw(*view);
        EXPECT_TRUE(RecordedTexts(*view).contains("Methane")) << type.file;
        EXPECT_TRUE(SaveArtifact(image, type.file));
        EXPECT_EQ(PrintedPdfPages(*view, box.Path("chart.pdf")), 1) << type.file;
    }
}

// The window's background is filled around the plot, whose own fill covers the rest: no pixel
// of a paint is left as it was, whatever the chart type, size or results.
TEST_F(ConcentrationsViewTest, TheBackgroundAndThePlotFillEveryPixel)
{
    auto view = Make();
    const QColor stale(255, 0, 255);
    const int types[] = {ID_CHART_2D_BARS, ID_CHART_3D_BARS, ID_CHART_ERROR_RANGE, ID_CHART_PERCENT_OF_TRIGGER};
    for (const QSize size : {QSize(700, 420), QSize(250, 140)})
        for (const bool results : {true, false})
            for (const int type : types) {
                SCOPED_TRACE(std::to_string(size.width()) + (results ? " results, type " : " no results, type ") +
                             std::to_string(type));
                document.Record().SetValid(results ? 1 : 0);
                view->resize(size);
                ASSERT_TRUE(view->HandleCommand(type));
                QImage drawn(view->viewport()->size(), QImage::Format_RGB32);
                drawn.fill(stale);
                {
                    QPainter painter(&drawn);
                    painter.translate(-view->GetScrollPosition());
                    view->DrawContents(painter);
                }
                image = drawn;
                EXPECT_EQ(Count(stale), 0);
            }
    document.Record().SetValid(1);
}

// Names longer than the room under their bars, in a window as narrow as an arranged one: each
// is shortened with an ellipsis, and the mouse resting on it shows the whole name.
// Three chemicals keep their names on three rows: in a narrow window a long one is shortened.
TEST_F(ConcentrationsViewTest, LongNamesShortenWithAnEllipsisAndATip)
{
    std::vector<CFakeChemical> chemicals;
    for (const char* name : {"Sulfur hexafluoride", "Methane", "Carbon monoxide"})
        chemicals.push_back({name, 2.0, 0.1, 0, 20.0f, 30.0f, 20.0f});
    document.SetReport(chemicals);
    auto view = Make();
    view->resize(260, 300);
    QApplication::processEvents();
    Redraw(*view);
    const CTextOutputRecord* shortened = nullptr;
    for (const CTextOutputRecord& r : view->GetRecordedText())
        if (r.text.startsWith("Sulfur") && !shortened) shortened = &r;
    ASSERT_NE(shortened, nullptr);
    EXPECT_TRUE(shortened->text.endsWith(QChar(0x2026))) << shortened->text.toStdString();
    EXPECT_NE(shortened->text, "Sulfur hexafluoride");
    // No two names of a row run into each other, and none leaves the drawing.
    for (const CTextOutputRecord& a : view->GetRecordedText())
        for (const CTextOutputRecord& b : view->GetRecordedText())
            if (&a != &b && a.y == b.y && a.y == shortened->y && a.left < b.left) {
                EXPECT_LE(a.left + a.width, b.left) << a.text.toStdString() << " / " << b.text.toStdString();
            }
    EXPECT_TRUE(RecordedTexts(*view).contains("Methane")) << "a short name stays whole";

    const QPoint over(shortened->left + shortened->width / 2, shortened->y + shortened->height / 2);
    const QPoint inViewport = over - view->GetScrollPosition();
    EXPECT_EQ(view->TextTipAt(inViewport), "Sulfur hexafluoride");
    QHelpEvent help(QEvent::ToolTip, inViewport, view->viewport()->mapToGlobal(inViewport));
    QApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "Sulfur hexafluoride");
    EXPECT_TRUE(view->TextTipAt(QPoint(1, 1)).isEmpty());
    EXPECT_TRUE(SaveArtifact(view->RenderToImage(), "concentrations-long-names.png"));
}

// The demo run's eight chemicals in the windows Window > Tile leaves at 1280x800 (ten windows,
// three documents' windows, four): every name is written whole, on as many staggered rows as it
// takes, crossing no other text; the numbers read as in a wide window.
TEST_F(ConcentrationsViewTest, NamesStayWholeWhenTiled)
{
    const char* const names[] = {"Carbon monoxide", "Nitrous oxide",     "Methane",          "Ammonia",
                                 "Ethylene",        "Sulfur hexafluoride", "Hydrogen chloride", "Nitric oxide"};
    std::vector<CFakeChemical> chemicals;
    double value = 3.0;
    for (const char* name : names) chemicals.push_back({name, value += 7.0, 0.1, 0, 20.0f, 100.0f, 20.0f});
    document.SetReport(chemicals);
    auto view = Make();
    const QStringList wide = RecordedTexts(*view);
    for (const QSize size : {QSize(310, 205), QSize(300, 240), QSize(388, 230), QSize(630, 340)}) {
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        view->resize(size);
        QApplication::processEvents();
        Redraw(*view);
        const auto& texts = view->GetRecordedText();
        for (const char* name : names) {
            EXPECT_TRUE(RecordedTexts(*view).contains(name)) << what << ": " << name << " is not written whole";
        }
        for (const CTextOutputRecord& r : texts) {
            EXPECT_FALSE(r.text.endsWith(QChar(0x2026))) << what << ": " << r.text.toStdString();
        }
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                const QRect ra(texts[a].left, texts[a].y, texts[a].width, texts[a].height);
                const QRect rb(texts[b].left, texts[b].y, texts[b].width, texts[b].height);
                EXPECT_FALSE(ra.intersects(rb)) << what << ": \"" << texts[a].text.toStdString() << "\" crosses \""
                                                << texts[b].text.toStdString() << "\"";
            }
        for (const CTextOutputRecord& r : texts)
            if (!r.text.isEmpty() && r.text[0].isDigit()) {
                EXPECT_TRUE(wide.contains(r.text)) << what << ": the number " << r.text.toStdString() << " reads otherwise";
            }
        if (size == QSize(310, 205)) {
            EXPECT_TRUE(SaveArtifact(view->RenderToImage(), "concentrations-tiled-310x205.png"));
        }
    }
}

// The demo run's eight chemicals, five of them below their detection limits, in windows as
// small as three documents leave at 1280x800 and as the least arranged window: no number is
// written over another text, and each number is either drawn or shown in the tip of its bar,
// the chemical named.
TEST_F(ConcentrationsViewTest, NumbersNeverRunIntoEachOther)
{
    std::vector<CFakeChemical> chemicals;
    const struct {
        const char* name;
        double value;
        double limit;
    } run[] = {{"Carbon monoxide", 20.0, 0.0},  {"Nitrous oxide", 0.1, 0.64},     {"Methane", 90.0, 0.0},
               {"Ammonia", 9.5, 0.0},           {"Ethylene", 0.1, 5.6},           {"Sulfur hexafluoride", 0.1, 5.3},
               {"Hydrogen chloride", 0.1, 1.1}, {"Nitric oxide", 0.1, 0.89}};
    for (const auto& c : run) chemicals.push_back({c.name, c.value, 0.1, int16_t(c.limit > 0 ? 1 : 0), 20.0f, 100.0f, 20.0f});
    document.SetReport(chemicals);
    for (size_t i = 0; i < std::size(run); ++i) document.Record().GetArbitratedResults()[i].detectionLimitTerm = run[i].limit;
    auto view = Make();
    const std::vector<QString> numbers = {"20", "<640e-3", "90", "9.5", "<5.6", "<5.3", "<1.1", "<890e-3"};
    for (const QSize size : {QSize(388, 230), QSize(300, 240), QSize(700, 420)})
        for (const unsigned type : {ID_CHART_3D_BARS, ID_CHART_2D_BARS}) {
            const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                                     (type == ID_CHART_3D_BARS ? " 3D" : " 2D");
            ASSERT_TRUE(view->HandleCommand(type));
            view->resize(size);
            QApplication::processEvents();
            Redraw(*view);
            const auto& texts = view->GetRecordedText();
            for (size_t a = 0; a < texts.size(); ++a)
                for (size_t b = a + 1; b < texts.size(); ++b) {
                    const QRect ra(texts[a].left, texts[a].y, texts[a].width, texts[a].height);
                    const QRect rb(texts[b].left, texts[b].y, texts[b].width, texts[b].height);
                    EXPECT_FALSE(ra.intersects(rb)) << what << ": \"" << texts[a].text.toStdString() << "\" crosses \""
                                                    << texts[b].text.toStdString() << "\"";
                }
            int drawn = 0;
            for (size_t i = 0; i < numbers.size(); ++i) {
                const QString tip = QString(run[i].name) + ": " + numbers[i];
                bool tipped = false;
                const QSize drawing = view->GetDrawnExtent();
                for (int y = 0; y < drawing.height() && !tipped; y += 3)
                    for (int x = 0; x < drawing.width() && !tipped; x += 3) tipped = view->TextTipAt(QPoint(x, y)) == tip;
                EXPECT_TRUE(tipped) << what << ": no tip says " << tip.toStdString();
                drawn += RecordedTexts(*view).contains(numbers[i]) ? 1 : 0;
            }
            if (size.width() >= 700) {
                EXPECT_EQ(drawn, 8) << what << ": room for every number";
            }
            EXPECT_GE(drawn, 4) << what;
            if (size == QSize(388, 230) && type == ID_CHART_3D_BARS) {
                EXPECT_TRUE(SaveArtifact(image, "concentrations-numbers-388x230.png"));
            }
        }
}


// Numbers beside bars of every sign: a chemical below its detection limit whose reading is
// negative (its bar empty at zero), one whose reading is positive, bars above and below zero.
// With the axis signed or not, in 3D and 2D, in a large and a small window: no number is written
// on its own bar (its front or its 3D faces), and none falls under the plot among the names.
TEST_F(ConcentrationsViewTest, ANumberStaysClearOfItsBar)
{
    const struct {
        const char* name;
        double value;
        double limit;
    } run[] = {{"Carbon monoxide", 20.0, 0.0}, {"Nitrous oxide", -0.3, 0.85}, {"Ethylene", 0.2, 1.1},
               {"Methane", -8.0, 0.0},         {"Ammonia", 9.5, 0.0}};
    std::vector<CFakeChemical> chemicals;
    for (const auto& c : run) chemicals.push_back({c.name, c.value, 0.1, int16_t(c.limit > 0 ? 1 : 0), 20.0f, 100.0f, 20.0f});
    document.SetReport(chemicals);
    for (size_t i = 0; i < std::size(run); ++i) document.Record().GetArbitratedResults()[i].detectionLimitTerm = run[i].limit;
    auto view = Make();
    int checked = 0;
    for (const bool signedAxis : {false, true})
        for (const unsigned type : {ID_CHART_3D_BARS, ID_CHART_2D_BARS})
            for (const QSize size : {QSize(700, 420), QSize(388, 230)}) {
                const std::string what = std::string(signedAxis ? "signed " : "unsigned ") +
                                         (type == ID_CHART_3D_BARS ? "3D " : "2D ") + std::to_string(size.width()) + "x" +
                                         std::to_string(size.height());
                view->SetSignedValues(signedAxis);
                ASSERT_TRUE(view->HandleCommand(type));
                view->resize(size);
                QApplication::processEvents();
                Redraw(*view);
                (void)view->grab();
                const CInterceptsChartLayout* l = view->GetScreenLayout();
                ASSERT_NE(l, nullptr) << what;
                ASSERT_EQ(l->labels.size(), std::size(run)) << what;
                for (size_t i = 0; i < l->labels.size(); ++i) {
                    const CValueLabel& label = l->labels[i];
                    if (label.place.isEmpty()) continue;
                    const CBarEntry& e = l->entries[i];
                    const int barLeft = l->SlotLeft(static_cast<int>(i)) + static_cast<int>(l->slotWidth / 6);
                    const int barWidth = static_cast<int>(l->slotWidth * 2 / 3);
                    const int zeroY = l->YOf(std::max(0.0, double(l->axisBottom)));
                    const int barTop = e.notDetected ? zeroY : l->YOf(e.value);
                    const QRect bar(QPoint(barLeft, std::min(barTop, zeroY)), QPoint(barLeft + barWidth, std::max(barTop, zeroY)));
                    // The front, and the top and side faces drawn up and to the right of it.
                    const QRect drawn = bar.adjusted(0, -l->dy, l->dx, 0);
                    EXPECT_FALSE(label.place.intersects(drawn))
                        << what << ": \"" << label.text.toStdString() << "\" of " << run[i].name << " at (" << label.place.x()
                        << "," << label.place.y() << " " << label.place.width() << "x" << label.place.height()
                        << ") on its bar (" << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height() << ")";
                    EXPECT_LE(label.place.bottom(), l->plotBottom)
                        << what << ": \"" << label.text.toStdString() << "\" of " << run[i].name << " under the plot";
                    ++checked;
                }
            }
    EXPECT_GE(checked, 20) << "most numbers are drawn";
    EXPECT_TRUE(SaveArtifact(view->RenderToImage(), "concentrations-numbers-clear-of-bars-388x230.png"));
}

// A frame paints again only the bars and numbers it changed (and the numbers they pushed
// aside); whatever it paints, the screen then shows the chart of the new frame as a paint of
// all of it draws it.
TEST_F(ConcentrationsViewTest, AFramePaintsOnlyWhatItChanged)
{
    const std::vector<CFakeChemical> chemicals = {
        {"Carbon monoxide", 20.0, 0.1, 0, 20.0f, 100.0f, 20.0f},   {"Nitrous oxide", 0.1, 0.1, 1, 20.0f, 100.0f, 20.0f},
        {"Methane", 20.0, 0.1, 0, 20.0f, 100.0f, 20.0f},           {"Ammonia", 9.5, 0.1, 0, 20.0f, 100.0f, 20.0f},
        {"Ethylene", 0.1, 0.1, 1, 20.0f, 100.0f, 20.0f},           {"Sulfur hexafluoride", 0.1, 0.1, 1, 20.0f, 100.0f, 20.0f},
        {"Hydrogen chloride", 0.1, 0.1, 1, 20.0f, 100.0f, 20.0f}, {"Nitric oxide", 0.1, 0.1, 1, 20.0f, 100.0f, 20.0f}};
    const double limits[] = {0.0, 0.64, 0.0, 0.0, 5.6, 5.3, 1.1, 0.89};
    auto report = [&](std::vector<CFakeChemical> list) {
        document.SetReport(list);
        for (size_t i = 0; i < list.size(); ++i) document.Record().GetArbitratedResults()[i].detectionLimitTerm = limits[i];
    };
    report(chemicals);
    auto view = Make();
    view->resize(388, 230);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
    Settle();
    const QRect whole = view->viewport()->rect();
    auto value = [&](int i) -> double& { return document.Record().GetArbitratedResults()[i].concentration; };
    auto labelPlace = [&](int i) { return view->GetScreenLayout()->labels.at(i).place; };

    enum ERepaint { kNothing, kPart, kAll };
    struct Case {
        const char* what;
        std::function<void()> change;
        ERepaint repaint;
    };
    QRect neighbourBefore;
    const Case cases[] = {
        {"nothing changed", [] {}, kNothing},
        {"one value, its number moving down its bar", [&] { value(3) = 5.0; }, kPart},
        {"a number that pushes its neighbour's aside",
         [&] {
             neighbourBefore = labelPlace(1);
             value(0) = 1.0;
         },
         kPart},
        {"the scale", [&] { value(2) = 90.0; }, kAll},
        {"a chemical removed", [&] { report({chemicals.begin(), chemicals.end() - 1}); }, kAll},
        {"a chemical added", [&] { report(chemicals); }, kAll},
        // A live frame is told twice (processed, then saved): the paint the first notice asked
        // for still shows what changed before the second.
        {"a frame told twice, another value changed in between",
         [&] {
             value(3) = 8.0;
             view->OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
             value(0) = 18.0;
         },
         kPart},
        {"a frame told twice, its first notice bringing nothing",
         [&] {
             view->OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
             value(3) = 7.0;
         },
         kPart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPaintRegions paints(view->viewport());
        c.change();
        view->OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        Settle();
        const QRect painted = paints.painted.boundingRect();
        switch (c.repaint) {
        case kNothing: EXPECT_TRUE(paints.painted.isEmpty()); break;
        case kAll: EXPECT_EQ(painted, whole); break;
        case kPart:
            EXPECT_FALSE(paints.painted.isEmpty());
            EXPECT_LT(painted.width() * painted.height(), whole.width() * whole.height() / 2) << "not the chart";
            break;
        }
        if (!neighbourBefore.isNull()) {
            EXPECT_NE(labelPlace(1), neighbourBefore) << "the neighbour's number moved";
            neighbourBefore = QRect();
        }
        view->ClearRecordedText();
        const QImage full = view->RenderToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(ShownOnScreen(*view), full) << "the screen shows the chart of the last frame whole";
    }
}
