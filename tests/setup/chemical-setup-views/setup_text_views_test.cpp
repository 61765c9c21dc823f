/*
 * Draws the two setup views into an image with text recording switched on and judges them by the
 * recorded pieces: what was written, where, in which font and on which page. One fixture fills a
 * document with regions and chemicals, and its Open template takes a view of either class from
 * title and document to one finished drawing. A test then looks at those records, or changes
 * something, clears the records and draws again. Units and the detailed switch reach a view
 * through the profile, so the tests write or read settings around the life of a view.
 */
#include "setup/chemical-setup-views/adaptive_background_filtering_setup_view.h"
#include "setup/chemical-setup-views/molecule_setup_view.h"

#include "platform/settings_store.h"
#include "tests/plotting/text/text_layout_checks.h"
#include "tests/plotting/text/text_test_support.h"
#include "tests/setup/setup_view_document.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"
#include "tests/views/view_test_support.h"

#include <gtest/gtest.h>

namespace {

// A role list has one entry for each region, in the order the regions are added, and that order is
// not sorted: 2050 comes before 1240. The table test reads its letters in the same order.
class SetupTextViews : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is built, so this comes before a
        // test body can make a view.
        TestApplication();
        document.AddRegion(2050, 2180);
        document.AddRegion(1240, 1360);
        document.AddRegion(2980, 3100);
        document.AddChemical("Carbon monoxide", {kRoleAnalyte, kRoleNotFitted, kRoleNotFitted});
        document.AddChemical("Methane", {kRoleNotFitted, kRoleAnalyte, kRoleAnalyte});
        // The last argument leaves this chemical without a definition. The table test needs that
        // difference: three names in the table, two detailed blocks.
        document.AddChemical("Nitrous oxide", {kRoleInterferent, kRoleNotFitted, kRoleNotFitted}, false);
    }

    // The view must have its title and document before the first update, and its size before the
    // render, since the layout is measured against them. The template is there because the two
    // view classes share these calls.
    template <class View>
    void Open(View& view, const char* name)
    {
        view.SetViewTitle(name);
        view.SetDocument(&document);
        document.AddObserver(&view);
        view.resize(900, 700);
        view.SetRecordTextOutput(true);
        view.OnInitialUpdate();
        view.OnUpdate(nullptr, EUpdateHint::kFullRefresh);
        // Whatever the updates recorded is dropped here, so the records left for the test come
        // from the single render below.
        view.ClearRecordedText();
        image = view.RenderToImage();
    }

    // Declared first, so it is made before the document and destroyed after it.
    CTestSandbox sandbox;
    CSetupViewDocument document;
    // Holds the latest render made through Open, for the tests that save it as an artifact.
    QImage image;
};

TEST_F(SetupTextViews, ChemicalSetupShowsTheTableAndTheDetailedBlocks)
{
    CMoleculeSetupView view;
    Open(view, CMoleculeSetupView::kViewName);
    const QStringList texts = RecordedTexts(view);
    // Guards the reads by index below; a shorter list would end the test here instead of reading
    // past its end.
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], "Chemical Setup Summary");
    EXPECT_EQ(texts[1], "Use TO-16 detection limits: No");
    EXPECT_TRUE(texts.contains("1240.00"));
    EXPECT_TRUE(texts.contains("Detailed Chemical Setup Summary"));
    // Table lines: the role letters stand on the name's line.
    const CTextOutputRecord* methane = FindRecord(view, "Methane");
    ASSERT_NE(methane, nullptr);
    QStringList letters;
    // Cells are told by position: the same y as the name and a larger x. Methane was added as not
    // fitted, analyte, analyte, which gives "-", "C", "C".
    for (const CTextOutputRecord& r : view.GetRecordedText())
        if (r.y == methane->y && r.x > methane->x) letters << r.text;
    EXPECT_EQ(letters, (QStringList{"-", "C", "C"}));
    // Nitrous oxide has no definition: a table line, no block.
    EXPECT_EQ(texts.count("Nitrous oxide"), 1);
    EXPECT_EQ(texts.count("Chemical Name:"), 2);
    EXPECT_EQ(ValueRightOf(view, "Molecular Mass:"), "28.01");
    EXPECT_TRUE(SaveArtifact(image, "chemical-setup-view.png"));
}

// The first view is gone before the second one is built, so the choice can pass between them only
// through the stored setting.
TEST_F(SetupTextViews, TheDetailedCommandTogglesAndIsRemembered)
{
    {
        CMoleculeSetupView view;
        Open(view, CMoleculeSetupView::kViewName);
        CCommandUi ui;
        ASSERT_TRUE(view.UpdateCommandUi(ID_DETAILED_CHEMICAL_SETUP, ui));
        EXPECT_TRUE(ui.checked);
        ASSERT_TRUE(view.HandleCommand(ID_DETAILED_CHEMICAL_SETUP));
        view.UpdateCommandUi(ID_DETAILED_CHEMICAL_SETUP, ui);
        EXPECT_FALSE(ui.checked);
        // The default asked for is 1, so a result of 0 shows that the command really wrote the
        // setting.
        EXPECT_EQ(GetProfileInt("TextChemicalSetup", "DetailedChemicalSetup", 1), 0);
    }
    // A new view (as after a restart) starts without the detailed part.
    CMoleculeSetupView again;
    Open(again, CMoleculeSetupView::kViewName);
    EXPECT_FALSE(again.IsDetailed());
    EXPECT_FALSE(RecordedTexts(again).contains("Detailed Chemical Setup Summary"));
}

// A setup has no path length: its products and alarm levels stay in ppm*m whichever unit the
// other views were switched to, globally or for this view kind, and the unit commands are off.
TEST_F(SetupTextViews, ConcentrationsStayInPpmMetresWhateverTheUnits)
{
    // The units number is the index stored under kUnitsKey. It goes to the global section or to
    // the view's own section, depending on useGlobal.
    struct Case {
        const char* what;
        bool useGlobal;
        int units;
    };
    const Case cases[] = {
        {"global ppm*m", true, 0}, {"global ppb", true, 3},   {"global ppm", true, 2},
        {"global ug/m3", true, 4}, {"own ppb*m", false, 1}, {"own mg/m3", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the choice of the previous case would still be in force for the next one.
        CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
        WriteProfileInt(CGlobalViewOptions::kSection, CConcentrationUnitsFontScrollView::kUseGlobalKey, c.useGlobal);
        // For "own mg/m3" the global switch is stored as 0 and the 5 goes under the view's name;
        // for "global ppb" the switch is 1 and the 3 goes to the global section. Both are written
        // before the view is built.
        WriteProfileInt(c.useGlobal ? CGlobalViewOptions::kSection : CMoleculeSetupView::kViewName,
                        CConcentrationUnitsFontScrollView::kUnitsKey, c.units);
        CMoleculeSetupView view;
        Open(view, CMoleculeSetupView::kViewName);
        EXPECT_EQ(ValueRightOf(view, "Concentration Path Product:"), "100.00  ppm*m");
        EXPECT_EQ(ValueRightOf(view, "TO-16 Detection Limit:"), "2.50  ppm*m");
        EXPECT_EQ(ValueRightOf(view, "Warning Alarm:"), "50.00  ppm*m");
        EXPECT_EQ(ValueRightOf(view, "Trigger Alarm:"), "200.00  ppm*m");
        for (int id : CConcentrationUnitsFontScrollView::kIdUnits) {
            CCommandUi ui;
            ASSERT_TRUE(view.UpdateCommandUi(id, ui));
            EXPECT_FALSE(ui.enabled);
            EXPECT_FALSE(ui.checked);
        }
    }
    // The options are shared by views through static state, so the last case must not reach into
    // later tests.
    CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
}

// After Options > Font... the detailed blocks' values stay right of their labels and the role
// letters in their columns, in the new font.
TEST_F(SetupTextViews, TheColumnsFitTheFontChosen)
{
    // A negative height is a character height in pixels, as in a Windows LOGFONT: -24 must come
    // out as a pixel size of 24. One size is large and one small, so columns of a fixed width
    // would not do for both.
    for (int height : {-24, -9}) {
        SCOPED_TRACE(height);
        CMoleculeSetupView view;
        Open(view, CMoleculeSetupView::kViewName);
        // Takes the place of the font dialog; returning true is the user's OK.
        view.SetFontChooser([&](CLogFont& font, QWidget*) {
            font.height = height;
            font.SetFaceName("DejaVu Serif");
            return true;
        });
        ASSERT_TRUE(view.HandleCommand(ID_FONT));
        view.SetFontChooser(nullptr);
        // Open has already recorded a drawing in the old font, and its label must not be the one
        // found below.
        view.ClearRecordedText();
        image = view.RenderToImage();
        const CTextOutputRecord* label = FindRecord(view, "Concentration Path Product:");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->font.pixelSize(), std::abs(height));
        ExpectNoPiecesOverlapOnALine(view.GetRecordedText());
    }
}

// Two ways to the same single text: no CLS parameters at all, or parameters whose only chemical
// has no definition. Open is not used, because the document here is a local one.
TEST_F(SetupTextViews, WithoutDefinitionsOrClsParametersNoChemicalsAreSelected)
{
    for (bool withCls : {false, true}) {
        SCOPED_TRACE(withCls);
        CSetupViewDocument empty;
        empty.withCls = withCls;
        if (withCls) empty.AddChemical("Methane", {}, false);
        CMoleculeSetupView view;
        view.SetDocument(&empty);
        view.resize(400, 300);
        view.SetRecordTextOutput(true);
        view.RenderToImage();
        EXPECT_EQ(RecordedTexts(view), QStringList{CMoleculeSetupView::kNoChemicalsText});
    }
}

TEST_F(SetupTextViews, PrintingGivesTheComputedPagesWithBlocksWhole)
{
    // With the three from SetUp this makes 153 table lines. The new ones have definitions, so
    // there are 152 blocks of twelve lines, and both parts run over several pages.
    for (int i = 0; i < 150; ++i)
        document.AddChemical("Chemical " + std::to_string(100 + i), {kRoleAnalyte, kRoleInterferent, kRoleAnalyte});
    CMoleculeSetupView view;
    Open(view, CMoleculeSetupView::kViewName);
    const int pages = PrintedPdfPages(view, sandbox.Path("setup.pdf"));
    const CChemicalSetupPages& computed = view.GetPages();
    EXPECT_EQ(pages, computed.pageCount);
    EXPECT_GT(computed.tablePages, 1);
    EXPECT_GT(computed.pageCount, computed.tablePages);
    // Every block of twelve lines lies on one page.
    for (const auto& [page, line] : computed.blocks) EXPECT_LE(line + kDetailedBlockLines, std::max(computed.linesPerPage, kDetailedBlockLines));
    // The title stands on page 1 only.
    int titles = 0;
    // The screen drawing made in Open recorded the title as well, so a count of one also shows
    // that its records are gone by now.
    for (const CTextOutputRecord& r : view.GetRecordedText())
        if (r.text == "Chemical Setup Summary") {
            ++titles;
            EXPECT_EQ(r.page, 1);
        }
    EXPECT_EQ(titles, 1);
    // Each table line is printed once, on its own page; each name once more in its block.
    EXPECT_EQ(std::count_if(view.GetRecordedText().begin(), view.GetRecordedText().end(),
                            [](const CTextOutputRecord& r) { return r.text == "Chemical 149"; }),
              2);
}

TEST_F(SetupTextViews, AbfSetupListsTheChemicalsAndTheSector)
{
    struct Case {
        std::vector<std::string> chemicals;
        QStringList texts;
    };
    const Case cases[] = {
        {{}, {CAdaptiveBackgroundFilteringSetupView::kLabel, "None", "Upwind direction: From 300.0 to 60.0 degrees."}},
        {{"Methane", "Ammonia"},
         {CAdaptiveBackgroundFilteringSetupView::kLabel, "Methane", "Ammonia",
          "Upwind direction: From 300.0 to 60.0 degrees."}},
    };
    for (const Case& c : cases) {
        // A fresh object for each case. The view of the previous pass was destroyed at the end of
        // the loop body, before its parameters are replaced here.
        document.abf = std::make_unique<CAdaptiveBackgroundFilteringAlgorithmParameters>();
        document.abf->chemicalsToSubtract = c.chemicals;
        // The lower limit may be the larger number: the sector from 300 to 60 degrees runs through
        // north, and the text keeps the limits as they are.
        document.abf->upwindDirectionLowerLimit = 300.0f;
        document.abf->upwindDirectionUpperLimit = 60.0f;
        CAdaptiveBackgroundFilteringSetupView view;
        Open(view, CAdaptiveBackgroundFilteringSetupView::kViewName);
        EXPECT_EQ(RecordedTexts(view), c.texts);
        // The first name stands on the label's line, the sector two lines below the last name.
        const auto& records = view.GetRecordedText();
        const int line = QFontMetrics(view.GetScreenTextFont()).height();
        EXPECT_EQ(records[1].y, records[0].y);
        // The record before the last is the last name, or "None" when the list is empty, so the
        // same check serves both cases.
        EXPECT_EQ(records.back().y, records[records.size() - 2].y + 2 * line);
        if (!c.chemicals.empty()) {
            EXPECT_TRUE(SaveArtifact(image, "abf-setup.png"));
        }
    }
    // Without a parameter object the view shows the one text for filtering that is not enabled.
    document.abf.reset();
    CAdaptiveBackgroundFilteringSetupView view;
    Open(view, CAdaptiveBackgroundFilteringSetupView::kViewName);
    EXPECT_EQ(RecordedTexts(view), QStringList{CAdaptiveBackgroundFilteringSetupView::kNotEnabledText});
}

} // namespace
