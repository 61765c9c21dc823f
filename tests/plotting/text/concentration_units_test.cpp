/*
 * Checks the text of the concentration unit labels, and the view class that chooses among the
 * units. The label tests call GetConcentrationUnitsText directly and compare its text and format
 * strings with a table. The view tests send command ids to a small test view, then read the
 * outcome back through getters, command UI state and the settings store. Two option sets are in
 * play: a global one shared by the views, and one per view kind, stored under the view's title;
 * the switch between them decides which one a command changes. A view must get OnInitialUpdate
 * before stored options can be expected in it.
 */
#include "plotting/text/concentration_units.h"
#include "plotting/text/concentration_units_font_scroll_view.h"

#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include "core/util/number_format.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

namespace {
// One call of GetConcentrationUnitsText: the first four fields go in, the last two are expected
// back.
struct UnitCase {
    int code;
    bool shortForm;
    bool microSign;
    bool symbolFont;
    const char* text; // UTF-8
    // Runs parallel to the text, one character for each of its characters. A g marks the m that
    // stands for the micro sign in the symbol face; blanks are ordinary text. Codes 4 and 5 can
    // both give the same short label, and only the g in first place tells micrograms from
    // milligrams.
    const char* format;
};
} // namespace

TEST(ConcentrationUnitsText, LabelsOfEveryCodeAndForm)
{
    CTestSandbox box;
    // The micro sign and symbol font flags alter the label for codes 4 and 6 only; rows of other
    // codes set them to show that they have no effect there.
    const UnitCase cases[] = {
        {0, true, false, false, "ppm*m", "     "},
        {0, false, true, true, "ppm*meters", "          "},
        {1, true, true, false, "ppb*m", "     "},
        {1, false, false, false, "ppb*meters", "          "},
        {2, true, false, false, "ppm", "   "},
        {2, false, true, true, "ppm", "   "},
        {3, true, false, false, "ppb", "   "},
        {3, false, false, false, "ppb", "   "},
        {4, true, true, true, "mg/m\u00B3", "g    "},
        {4, true, true, false, "\u00B5g/m\u00B3", "     "},
        {4, true, false, false, "ug/m\u00B3", "     "},
        {4, true, false, true, "ug/m\u00B3", "     "}, // the symbol face only serves the micro sign
        {4, false, true, true, "mgram/meter\u00B3", "g           "},
        {4, false, true, false, "\u00B5gram/meter\u00B3", "            "},
        {4, false, false, false, "ugram/meter\u00B3", "            "},
        {5, true, true, true, "mg/m\u00B3", "     "},
        {5, false, false, false, "mgram/meter\u00B3", "            "},
        {6, true, true, true, "mg", "g "},
        {6, true, true, false, "\u00B5g", "  "},
        {6, true, false, false, "ug", "  "},
        {6, false, true, true, "mgram", "g    "},
        {6, false, true, false, "\u00B5gram", "     "},
        {6, false, false, false, "ugram", "     "},
        {7, true, true, true, "mg", "  "},
        {7, false, false, false, "mgram", "     "},
    };
    for (const UnitCase& c : cases) {
        QString text, format;
        ASSERT_TRUE(GetConcentrationUnitsText(c.code, c.shortForm, c.microSign, c.symbolFont, text, format)) << c.code;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.code << c.shortForm << c.microSign << c.symbolFont;
        EXPECT_EQ(format, QString::fromLatin1(c.format)) << c.code << c.shortForm << c.microSign << c.symbolFont;
        // Sizes are in QChars, not bytes: the short micro sign label of code 4 has 5 characters
        // but takes 7 bytes in UTF-8.
        EXPECT_EQ(format.size(), text.size());
    }
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(ConcentrationUnitsText, AnUnknownCodeIsAnInternalError)
{
    CTestSandbox box;
    // The nearest codes on either side of the known range, 0 to 7.
    for (int code : {8, -1}) {
        // Drops the box of the previous code, so that the count of one below holds for each code
        // by itself.
        box.recorder.Clear();
        // Filled beforehand, so that the empty checks prove the call clears both strings on
        // failure.
        QString text = "x", format = "x";
        EXPECT_FALSE(GetConcentrationUnitsText(code, true, true, true, text, format));
        EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(format.isEmpty());
        ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
        const std::string message = box.recorder.BoxTexts()[0];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(message.rfind("Internal application error.", 0), 0u) << message;
        EXPECT_NE(message.find("Concunit"), std::string::npos) << message;
        EXPECT_NE(message.find("237"), std::string::npos) << message;
    }
}

namespace {
// Serves as view title and as settings section, so views built with the default name share their
// stored options.
constexpr const char* kKind = "Concentrations Text";

class CUnitsView : public CConcentrationUnitsFontScrollView {
public:
    explicit CUnitsView(const char* name = kKind) { SetViewTitle(name); }
    void RefreshView() override
    {
        ++refreshes;
        CConcentrationUnitsFontScrollView::RefreshView();
    }
    void OfferWeather(bool on) { SetWeatherUnitsOffered(on); }
    void OfferStyle(bool on) { SetViewStyleOffered(on); }
    int refreshes = 0;
};

// Every test starts with the global options of a new program.
struct ConcentrationUnitsView : ::testing::Test {
    // The global options are static and would otherwise carry over from one test to the next. The
    // sandbox member is constructed before this body runs.
    ConcentrationUnitsView() { CConcentrationUnitsFontScrollView::ResetGlobalViewOptions(); }
    CTestSandbox box;
};

// Uses EXPECT because ASSERT cannot return from a function with a result; after a failure the
// caller still gets a state to compare.
CCommandUi CommandUi(CKavView& view, int id)
{
    CCommandUi ui;
    EXPECT_TRUE(view.UpdateCommandUi(id, ui)) << id;
    return ui;
}
} // namespace

TEST_F(ConcentrationUnitsView, GlobalOptionsChangeEveryViewAndKeepTheViewsOwn)
{
    CUnitsView a, b;
    a.OnInitialUpdate();
    b.OnInitialUpdate();
    ASSERT_TRUE(CConcentrationUnitsFontScrollView::GetGlobalViewOptions().useGlobal); // on from the start
    // Taken after both initial updates, so that only refreshes caused by the command count.
    const int before = b.refreshes;
    EXPECT_TRUE(a.HandleCommand(32827)); // "PP&B"
    EXPECT_EQ(GetProfileInt("GlobalViewOptions", "ConcentrationUnits", -1), 3);
    EXPECT_EQ(a.GetConcentrationUnits(), 3);
    EXPECT_EQ(b.GetConcentrationUnits(), 3);
    EXPECT_GT(b.refreshes, before); // every view was updated
    EXPECT_EQ(a.GetOwnConcentrationUnits(), 0);
    EXPECT_FALSE(UserValueExists(kKind, "ConcentrationUnits"));
    EXPECT_TRUE(CommandUi(b, 32827).checked);
    EXPECT_FALSE(CommandUi(b, 32814).checked);

    // Switched off: the view's own options are in force again, and a command changes that view
    // only, for later views of its kind.
    EXPECT_TRUE(a.HandleCommand(32923));
    EXPECT_EQ(GetProfileInt("GlobalViewOptions", "UseGlobalViewOptions", -1), 0);
    EXPECT_FALSE(CommandUi(a, 32923).checked);
    EXPECT_EQ(a.GetConcentrationUnits(), 0);
    EXPECT_TRUE(a.HandleCommand(32827));
    EXPECT_EQ(a.GetConcentrationUnits(), 3);
    // Although b is of the same kind, it keeps the value it already holds; the stored 3 reaches
    // only views initialised afterwards.
    EXPECT_EQ(b.GetConcentrationUnits(), 0);
    EXPECT_EQ(GetProfileInt(kKind, "ConcentrationUnits", -1), 3);
    CUnitsView later;
    later.OnInitialUpdate();
    EXPECT_EQ(later.GetConcentrationUnits(), 3);
    CUnitsView otherKind("Status");
    otherKind.OnInitialUpdate();
    EXPECT_EQ(otherKind.GetConcentrationUnits(), 0);

    // Switching back restores the global set; the view keeps its own value for later.
    EXPECT_TRUE(a.HandleCommand(32923));
    EXPECT_EQ(a.GetConcentrationUnits(), 3);
    EXPECT_EQ(a.GetOwnConcentrationUnits(), 3);
}

TEST_F(ConcentrationUnitsView, OptionsNotOfferedShowDisabledAndUnchecked)
{
    CUnitsView view;
    view.OnInitialUpdate();
    for (int id : {32906, 32909, 32985, 32986}) {
        const CCommandUi ui = CommandUi(view, id);
        EXPECT_FALSE(ui.enabled) << id;
        EXPECT_FALSE(ui.checked) << id;
    }
    view.OfferWeather(true);
    view.OfferStyle(true);
    EXPECT_TRUE(CommandUi(view, 32909).enabled);
    EXPECT_TRUE(CommandUi(view, 32909).checked); // metric
    EXPECT_FALSE(CommandUi(view, 32906).checked);
    EXPECT_TRUE(CommandUi(view, 32985).checked); // standard style
    EXPECT_TRUE(CommandUi(view, 32912).checked);  // low-confidence data shown
    EXPECT_TRUE(view.HandleCommand(32912));
    EXPECT_FALSE(CommandUi(view, 32912).checked);
    EXPECT_EQ(GetProfileInt("GlobalViewOptions", "DisplayLowConfidenceData", -1), 0);
}

TEST_F(ConcentrationUnitsView, FormatsConcentrationsInTheViewsStyle)
{
    CUnitsView view;
    view.OnInitialUpdate();
    EXPECT_EQ(view.FormatConcentration(0.0001234, 3).toStdString(), FormatEngineeringNotation(0.0001234, 3));
    view.HandleCommand(32986); // TO-16
    EXPECT_EQ(view.GetViewStyle(), 1);
    // Three significant digits, not three decimals, which would leave 0.000.
    EXPECT_EQ(view.FormatConcentration(0.0001234, 3), "0.000123");
    EXPECT_EQ(view.GetNotDetectedText(), "ND");
}

TEST_F(ConcentrationUnitsView, AUnitCodeOutsideTheOfferedOnesReadsAsPpmMeters)
{
    // One value above the range and one below, in different sections, so the global and the view's
    // own reading are each checked. Both must be stored before OnInitialUpdate.
    WriteProfileInt("GlobalViewOptions", "ConcentrationUnits", 9);
    WriteProfileInt(kKind, "ConcentrationUnits", -4);
    CUnitsView view;
    view.OnInitialUpdate();
    EXPECT_EQ(view.GetConcentrationUnits(), 0);
    EXPECT_EQ(view.GetOwnConcentrationUnits(), 0);
    QString text, format;
    // The replacement code has a label, so no internal error box appears, as it would for an
    // unknown code.
    EXPECT_TRUE(GetConcentrationUnitsText(view.GetConcentrationUnits(), true, true, true, text, format));
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}
