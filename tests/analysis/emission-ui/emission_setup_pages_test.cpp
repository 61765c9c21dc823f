// The emission-rate setup pages: receptors entered as compass bearings and stored for the plume
// model, the refusals in their order, the chemical lists and the tracer, the plume geometry
// taken over (or kept), and the sheet run through the setup's Edit.
#include "analysis/emission/ui/emission_setup_pages.h"

#include "analysis/emission/plume_model.h"
#include "processing/cls/cls_algorithm.h"

#include "tests/analysis/emission/emission_test_support.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support/shown_report.h"
#include "tests/support/help_recorder.h"
#include "tests/support/test_support.h"
#include "tests/views/view_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Works the emission-rate setup pages by filling their widgets and calling the button handlers,
// then compares the stored data, the shown lists and the messages. Message boxes go to the
// sandbox's recorder, so a refusal is checked by its exact text and a success by the absence of
// boxes. They add up within a test, which is why steps that compare them afresh clear the recorder
// first. A modal dialog holds up its caller, so the code that handles it is handed to
// WhenModalOpens before the call that opens it.
class EmissionPagesTest : public ::testing::Test {
protected:
    std::vector<std::string> Boxes() const { return box.recorder.BoxTexts(); }
    CTestSandbox box;
};

// Leaves exactly the given rows selected. The rows index the list as it stands now, so they shift
// after each add or delete, and each must exist because item() returns null beyond the end.
void Select(QListWidget* list, std::initializer_list<int> rows)
{
    list->clearSelection();
    for (int row : rows) list->item(row)->setSelected(true);
}

// Gives the texts in the order shown, so comparisons check the order as well as the content.
QStringList Items(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// A receptor page shown over the given receptors.
std::unique_ptr<CReceptorDialog> ReceptorPage(const std::vector<CReceptorData>& receptors = {})
{
    auto page = std::make_unique<CReceptorDialog>();
    CReceptor list;
    // The receptors go straight into the list without the checks of OnAdd, so a test can start
    // from a full list.
    for (size_t j = 0; j < receptors.size(); ++j) list.SetReceptor(static_cast<int>(j), receptors[j]);
    page->SetReceptors(list);
    page->show();
    return page;
}

// Only fills the fields; nothing is stored until OnAdd. The units are the combo's index, 0 for
// metres and 1 for kilometres.
void Type(CReceptorDialog& page, const QString& name, const QString& distance, int units, const QString& bearing)
{
    page.NameEdit()->setText(name);
    page.DistanceEdit()->setText(distance);
    page.UnitsCombo()->setCurrentIndex(units);
    page.BearingEdit()->setText(bearing);
}
} // namespace

TEST_F(EmissionPagesTest, BearingsAreEnteredAsCompassBearingsStoredForThePlumeModelAndShownBack)
{
    // The stored bearing is the entered one turned by 180 degrees and kept below 360: 45.5 gives
    // 225.5, and 360 gives 540 - 360 = 180. Turning it back gives the shown value, so an entered
    // 360 reads 0.00. A typed 0 is refused by OnAdd, which leaves 360 as the way to enter north.
    struct Case {
        const char* entered;
        float stored;
        const char* shown;
    } cases[] = {{"90", 270.0f, " 90.00 "}, {"270", 90.0f, " 270.00 "}, {"180", 0.0f, " 180.00 "},
                 {"45.5", 225.5f, " 45.50 "}, {"360", 180.0f, "  0.00 "}};
    for (const Case& c : cases) {
        // A new page for each case, so the receptor just added is at index 0.
        auto page = ReceptorPage();
        Type(*page, "Fence", "250", 0, c.entered);
        page->OnAdd();
        ASSERT_EQ(page->GetReceptors().GetCount(), 1) << c.entered;
        EXPECT_FLOAT_EQ(page->GetReceptors().GetReceptor(0)->bearing, c.stored) << c.entered;
        EXPECT_EQ(page->ReceptorList()->item(0)->text(),
                  QString("Fence: ") + " 250.00 " + " meters at " + c.shown + " degrees from the source")
            << c.entered;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EmissionPagesTest, AReceptorEnteredDownwindOfTheSourceGetsAPlumeValue)
{
    // The wind comes from the west (270): downwind is east, compass bearing 90.
    const double windFrom = 270.0;
    auto page = ReceptorPage();
    Type(*page, "East fence", "500", 0, "90");
    page->OnAdd();
    const CReceptorData& r = *page->GetReceptors().GetReceptor(0);
    // The entered 90 is stored as 270, equal to the direction the wind comes from, so the whole
    // distance lies along the plume axis: x = 500 and y = 0.
    const CPlumeCoordinates at = GetPlumeCoordinates(r.distance, r.bearing, windFrom);
    EXPECT_NEAR(at.x, 500.0, 1e-3);
    EXPECT_NEAR(at.y, 0.0, 1e-3);
    const int stability = GetStabilityClass(10.0);
    // The sigma functions take the downwind distance in kilometres, hence the division by 1000:
    // 500 m goes in as 0.5.
    const double c = GetReceptorConcentration(0.5, 3.0, at.y, GetPasquillGiffordSigmaY(stability, at.x / 1000.0),
                                              GetPasquillGiffordSigmaZ(stability, at.x / 1000.0));
    EXPECT_GT(c, 0.0);
    // The upwind one gets none.
    Type(*page, "West fence", "500", 0, "270");
    page->OnAdd();
    const CReceptorData& upwind = *page->GetReceptors().GetReceptor(1);
    // The entered 270 is stored as 90, opposite to the wind's 270, which puts the receptor behind
    // the source with a negative x.
    EXPECT_LT(GetPlumeCoordinates(upwind.distance, upwind.bearing, windFrom).x, 0.0);
}

TEST_F(EmissionPagesTest, OneAndAHalfKilometresAreStoredAs1500MetresWithTheirUnit)
{
    auto page = ReceptorPage();
    Type(*page, "School", "1.5", 1, "10");
    page->OnAdd();
    const CReceptorData& r = *page->GetReceptors().GetReceptor(0);
    // 1.5 km times 1000. The unit code is kept beside the metres so that the list can show the
    // distance as it was entered.
    EXPECT_FLOAT_EQ(r.distance, 1500.0f);
    EXPECT_EQ(r.units, 1);
    EXPECT_TRUE(page->ReceptorList()->item(0)->text().startsWith("School:   1.50  kilometers at "));
    // The focus is back on the name, its text selected, for the next receptor.
    EXPECT_TRUE(page->NameEdit()->hasSelectedText());
}

TEST_F(EmissionPagesTest, AddRefusesInTheFieldsOrderAndPutsTheFocusOnTheField)
{
    // One character over the limit of 32.
    std::string longName(33, 'x');
    // Several cases break more than one rule to pin down the order. An empty name with zero
    // distance and bearing reports the name alone, and "Gate" with both zero reports the distance
    // before the bearing. One box is expected per attempt, so checking stops at the first refusal.
    struct Case {
        QString name, distance, bearing;
        const char* message;
        int field;  // 0 name, 1 distance, 2 bearing
    } cases[] = {
        {"", "0", "0", "No Receptor Name Specified", 0},
        {"North fence", "0", "0", "Duplicate Receptor Name Specified", 0},
        {QString::fromStdString(longName), "10", "10", "The receptor name is too long.\nPlease limit it to 32 characters.", 0},
        {"[EMISSION_RATE_PARAMETERS]", "10", "10", "A receptor name cannot be enclosed in square brackets.", 0},
        {"Gate", "0", "0", "Please enter a Non-Zero Distance value", 1},
        {"Gate", "10", "0", "Please enter a Non-Zero Bearing value", 2},
        {"Gate", "ten", "10", "Please enter a number.", 1},
        {"Gate", "10", "361", "Please enter a number between 0 and 360.", 2},
        {"Gate", "1000000", "10", "Please enter a number between 0 and 999999.", 1},
    };
    for (const Case& c : cases) {
        // The receptor already there is what the duplicate case collides with. It also makes the
        // expected count 1 after each refusal.
        auto page = ReceptorPage({{"North fence", 100.0f, 0, 0.0f}});
        page->activateWindow();
        box.recorder.Clear();
        Type(*page, c.name, c.distance, 0, c.bearing);
        page->OnAdd();
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_EQ(page->GetReceptors().GetCount(), 1) << c.message;
        // The order has to match the numbering of Case::field.
        QLineEdit* fields[3] = {page->NameEdit(), page->DistanceEdit(), page->BearingEdit()};
        EXPECT_EQ(page->focusWidget(), fields[c.field]) << c.message;
    }
    // A name of exactly 32 bytes fits.
    auto page = ReceptorPage();
    // Each 'y' is one byte in UTF-8, so 32 characters are also 32 bytes.
    Type(*page, QString(32, 'y'), "10", 0, "10");
    page->OnAdd();
    EXPECT_EQ(page->GetReceptors().GetCount(), 1);
}

TEST_F(EmissionPagesTest, The257thReceptorIsRefusedAndDeleteNeedsAHighlightedLine)
{
    std::vector<CReceptorData> many;
    // Fills the list exactly to its limit of 256, R0 to R255, so the next add is the first one too
    // many.
    for (int j = 0; j < 256; ++j) many.emplace_back("R" + std::to_string(j), 100.0f, 0, 10.0f);
    auto page = ReceptorPage(many);
    EXPECT_EQ(page->ReceptorList()->count(), 256);
    Type(*page, "One more", "10", 0, "10");
    page->OnAdd();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to add the receptor.\nNo more than 256 receptors can be set up."});
    EXPECT_EQ(page->GetReceptors().GetCount(), 256);

    box.recorder.Clear();
    page->ReceptorList()->clearSelection();
    // QListWidget keeps the current row apart from the selection, so both are cleared to leave no
    // highlighted line.
    page->ReceptorList()->setCurrentRow(-1);
    page->OnDelete();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No Receptor Selected"});
    page->ReceptorList()->setCurrentRow(1);
    page->OnDelete();
    EXPECT_EQ(page->GetReceptors().GetCount(), 255);
    // Deleting row 1 takes out R1 and moves R2 up into its place. The stored receptors and the
    // shown lines have to move together, because a row number is used as the receptor index.
    EXPECT_EQ(page->GetReceptors().GetReceptor(1)->name, "R2");
    EXPECT_TRUE(page->ReceptorList()->item(1)->text().startsWith("R2: "));
}

// --- chemicals -------------------------------------------------------------------------------

namespace {
// Builds the page from a selection made directly, so the selected names may include ones that are
// not among the available analytes. The release rate is set even without a tracer and is what the
// tracer dialog offers first.
std::unique_ptr<CEmissionChemicalsDialog> ChemicalsPage(const std::vector<std::string>& available,
                                                        const std::vector<std::string>& selected,
                                                        const std::string& tracer = {})
{
    CChemicalsSelectedForEmission s;
    for (const std::string& name : available) s.AddAvailableChemical(name);
    for (size_t i = 0; i < selected.size(); ++i) s.SetChemicalName(static_cast<int>(i), selected[i]);
    s.SetTracerName(tracer);
    s.SetReleaseRate(0.5f);
    auto page = std::make_unique<CEmissionChemicalsDialog>();
    page->SetSelection(s);
    page->show();
    return page;
}
} // namespace

TEST_F(EmissionPagesTest, OpeningDropsSelectedNamesThatAreNoLongerAnalytesTwoInARowIncluded)
{
    // Butane and Hexane stand next to each other on purpose: a loop that steps on after removing
    // Butane would pass over Hexane, which has moved into its index.
    auto page = ChemicalsPage({"Ammonia", "Methane", "Ethylene", "Propane"}, {"Methane", "Butane", "Hexane", "Propane"});
    // With four analytes the limit is their number; NoMoreThan64ChemicalsCanBeSelected shows the
    // upper bound of 64.
    EXPECT_EQ(page->GetSelectionLimit(), 4);
    EXPECT_EQ(page->GetSelection().GetChemicalNames(), (std::vector<std::string>{"Methane", "Propane"}));
    EXPECT_EQ(Items(page->SelectedList()), (QStringList{"Methane", "Propane"}));
    EXPECT_EQ(Items(page->AvailableList()), (QStringList{"Ammonia", "Ethylene"}));
}

TEST_F(EmissionPagesTest, AddDeleteAndReplaceMoveNamesOrRefuseWithTheirMessages)
{
    auto page = ChemicalsPage({"Ammonia", "Methane", "Ethylene", "Propane"}, {"Methane"});
    // The steps share one page and each starts from the lists the previous one left, so their
    // order matters and the row numbers refer to that state. In "add two", rows 0 and 2 of
    // Ammonia, Ethylene, Propane are Ammonia and Propane, appended behind Methane. "replace one
    // for one" puts Ethylene into Ammonia's position instead of at the end. A refused step leaves
    // both lists as they were.
    struct Step {
        const char* what;
        std::function<void(CEmissionChemicalsDialog&)> act;
        std::vector<std::string> boxes;
        QStringList available, selected;
    } steps[] = {
        {"add nothing", [](auto& p) { p.AvailableList()->clearSelection(); p.OnAdd(); },
         {"Invalid number of chemicals selected"}, {"Ammonia", "Ethylene", "Propane"}, {"Methane"}},
        {"add two", [](auto& p) { Select(p.AvailableList(), {0, 2}); p.OnAdd(); }, {}, {"Ethylene"},
         {"Methane", "Ammonia", "Propane"}},
        {"delete nothing", [](auto& p) { p.SelectedList()->clearSelection(); p.OnDelete(); },
         {"No chemicals have been selected to delete."}, {"Ethylene"}, {"Methane", "Ammonia", "Propane"}},
        {"replace none", [](auto& p) { Select(p.SelectedList(), {1}); p.AvailableList()->clearSelection(); p.OnReplace(); },
         {"Please select a chemical from each list box."}, {"Ethylene"}, {"Methane", "Ammonia", "Propane"}},
        {"replace two", [](auto& p) { Select(p.SelectedList(), {0, 1}); Select(p.AvailableList(), {0}); p.OnReplace(); },
         {"Select only one chemical from both list boxes."}, {"Ethylene"}, {"Methane", "Ammonia", "Propane"}},
        {"replace one for one", [](auto& p) { Select(p.SelectedList(), {1}); Select(p.AvailableList(), {0}); p.OnReplace(); },
         {}, {"Ammonia"}, {"Methane", "Ethylene", "Propane"}},
        {"delete two", [](auto& p) { Select(p.SelectedList(), {0, 2}); p.OnDelete(); }, {},
         {"Ammonia", "Methane", "Propane"}, {"Ethylene"}},
    };
    for (const Step& step : steps) {
        box.recorder.Clear();
        step.act(*page);
        EXPECT_EQ(Boxes(), step.boxes) << step.what;
        EXPECT_EQ(Items(page->AvailableList()), step.available) << step.what;
        EXPECT_EQ(Items(page->SelectedList()), step.selected) << step.what;
        // The page's stored selection is compared too, since the list widgets could be right while
        // the data behind them is not.
        std::vector<std::string> names;
        for (const QString& s : step.selected) names.push_back(s.toStdString());
        EXPECT_EQ(page->GetSelection().GetChemicalNames(), names) << step.what;
    }
    // The invalid-number box offers OK and Cancel.
    box.recorder.Clear();
    page->AvailableList()->clearSelection();
    page->OnAdd();
    ASSERT_EQ(box.recorder.events.size(), 1u);
    EXPECT_EQ(box.recorder.events[0].buttons, MessageButtons::OkCancel);
}

TEST_F(EmissionPagesTest, NoMoreThan64ChemicalsCanBeSelected)
{
    std::vector<std::string> analytes;
    // More analytes than the 64 that may be selected, so the fixed bound decides and not the
    // number of analytes.
    for (int i = 0; i < 70; ++i) analytes.push_back("Gas" + std::to_string(i));
    auto page = ChemicalsPage(analytes, {});
    EXPECT_EQ(page->GetSelectionLimit(), 64);
    page->AvailableList()->selectAll();
    // Adding all 70 is refused as a whole: the count stays 0 and the list isn't filled up to 64.
    page->OnAdd();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid number of chemicals selected"});
    EXPECT_EQ(page->GetSelection().GetChemicalCount(), 0);
    page->AvailableList()->clearSelection();
    // Exactly 64 is still accepted, so the bound is inclusive.
    for (int i = 0; i < 64; ++i) page->AvailableList()->item(i)->setSelected(true);
    page->OnAdd();
    EXPECT_EQ(page->GetSelection().GetChemicalCount(), 64);
}

TEST_F(EmissionPagesTest, TheTracerComesFromOneHighlightedNameAndStaysAvailable)
{
    auto page = ChemicalsPage({"Sulfur hexafluoride", "Methane", "Ammonia"}, {"Methane"});
    // None highlighted without a tracer, or two highlighted: refused.
    page->AvailableList()->clearSelection();
    page->OnTracerGas();
    // Methane is selected and therefore not offered, so rows 0 and 1 are Sulfur hexafluoride and
    // Ammonia.
    Select(page->AvailableList(), {0, 1});
    page->OnTracerGas();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Invalid Tracer Gas Selection", "Invalid Tracer Gas Selection"}));

    Select(page->AvailableList(), {0});
    QString shownName, shownRate;
    // Registered before OnTracerGas, which doesn't return until the dialog closes. The shown texts
    // are copied out here because they are compared after the dialog is gone.
    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<CTracerDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shownName = dialog->NameText()->text();
        shownRate = dialog->RateEdit()->text();
        dialog->UnitsCombo()->setCurrentIndex(1);
        // Typed after the unit is chosen, so it counts as mg/sec: 2.5 / 1000 = 0.0025 g/s is
        // stored, while the page goes on showing 2.5.
        dialog->RateEdit()->setText("2.5");
        dialog->accept();
    });
    page->OnTracerGas();
    EXPECT_EQ(shownName, "Sulfur hexafluoride");
    EXPECT_EQ(shownRate, "0.5");
    const CChemicalsSelectedForEmission& s = page->GetSelection();
    EXPECT_EQ(s.GetTracerName(), "Sulfur hexafluoride");
    EXPECT_FLOAT_EQ(s.GetReleaseRate(), 0.0025f);
    EXPECT_EQ(s.GetReleaseRateUnits(), 1);
    EXPECT_EQ(page->TracerNameText()->text(), "Sulfur hexafluoride");
    EXPECT_EQ(page->TracerRateText()->text(), "2.5");
    EXPECT_EQ(page->TracerUnitsText()->text(), "mg/sec");
    // Unlike a selected chemical, the tracer is not taken out of the available list.
    EXPECT_EQ(Items(page->AvailableList()), (QStringList{"Sulfur hexafluoride", "Ammonia"}));
}

TEST_F(EmissionPagesTest, TheTracerDialogRefusesARateOfZeroAndStoresGramsPerSecond)
{
    // The rate is passed in grams per second and shown in the given unit: with unit 2, 0.002
    // becomes 2000, a factor of a million.
    CTracerDialog dialog("Sulfur hexafluoride", 0.002f, 2, nullptr);
    EXPECT_EQ(dialog.RateEdit()->text(), "2000");
    EXPECT_EQ(dialog.UnitsCombo()->currentIndex(), 2);
    // Shown without exec, so the test goes on and can call accept itself.
    dialog.show();
    dialog.RateEdit()->setText("0");
    dialog.accept();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a Non-Zero Release Rate"});
    // A refused accept must leave the dialog open with its result still 0, so that the rate can be
    // corrected.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    dialog.UnitsCombo()->setCurrentIndex(0);
    dialog.RateEdit()->setText("1.25");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Unit 0 is grams per second, so the typed number is stored as it is.
    EXPECT_FLOAT_EQ(dialog.GetReleaseRate(), 1.25f);
    EXPECT_EQ(dialog.GetUnits(), 0);
    ASSERT_TRUE(SaveArtifact(dialog.grab().toImage(), "emission_tracer_dialog.png"));
}

// --- plume capture and the sheet ---------------------------------------------------------------

TEST_F(EmissionPagesTest, ThePlumePageShowsItsValuesAndKeepsThemUnchanged)
{
    // The retro distance has more decimals than the page shows, and the telescope distance is 2500
    // m with the kilometre unit. Both would betray a value that is read back from its rounded or
    // converted text.
    const CPlumeCaptureData stored(1234.567f, 2500.0f, 0, 1, 123.4f, 10.0f, 1);
    CPlumeCaptureDialog page;
    page.SetGeometry(stored);
    // Never shown: kept without a word.
    EXPECT_EQ(page.TakeOverGeometry(stored), stored);
    page.show();
    EXPECT_EQ(page.RetroDistanceEdit()->text(), "1234.57");
    EXPECT_EQ(page.TelescopeDistanceEdit()->text(), "2.50");
    EXPECT_EQ(page.TelescopeUnitsCombo()->currentIndex(), 1);
    // Bearings are turned by 180 degrees for display, as on the receptor page: 123.4 reads 303.40
    // and 10 reads 190.00.
    EXPECT_EQ(page.RetroBearingEdit()->text(), "303.40");
    EXPECT_EQ(page.TelescopeBearingEdit()->text(), "190.00");
    EXPECT_TRUE(page.UrbanButton()->isChecked());
    // The field reads 1234.57, yet 1234.567 has to come back: a field the user left alone keeps
    // its stored value and isn't parsed again.
    EXPECT_EQ(page.TakeOverGeometry(stored), stored);
    EXPECT_TRUE(Boxes().empty());

    // Changed values are converted and stored.
    page.TelescopeDistanceEdit()->setText("3");
    page.TelescopeBearingEdit()->setText("90");
    page.RuralButton()->setChecked(true);
    const CPlumeCaptureData changed = page.TakeOverGeometry(stored);
    // The unit is still kilometres, so 3 becomes 3000 m; the bearing of 90 is stored as 90 + 180 =
    // 270.
    EXPECT_FLOAT_EQ(changed.telescopeDistance, 3000.0f);
    EXPECT_FLOAT_EQ(changed.telescopeBearing, 270.0f);
    // Changing other fields must not round the untouched retro distance to the 1234.57 on show.
    EXPECT_FLOAT_EQ(changed.retroDistance, stored.retroDistance);
    EXPECT_EQ(changed.environment, 0);
}

TEST_F(EmissionPagesTest, DistancesOfZeroAreReportedAndKeepTheGeometry)
{
    const CPlumeCaptureData stored(400.0f, 400.0f, 0, 0, 60.0f, 120.0f, 0);
    // With both distances zero only the retro array is reported, so it is checked first and one
    // message is given at a time.
    struct Case {
        const char* retro;
        const char* telescope;
        const char* message;
    } cases[] = {{"0", "0", "Please enter a non-zero Retro Array Distance value"},
                 {"100", "0", "Please enter a non-zero Telescope Distance value"}};
    for (const Case& c : cases) {
        box.recorder.Clear();
        CPlumeCaptureDialog page;
        page.SetGeometry(stored);
        page.show();
        page.RetroDistanceEdit()->setText(c.retro);
        page.TelescopeDistanceEdit()->setText(c.telescope);
        // The geometry is kept as a whole: in the second case the valid retro distance of 100
        // isn't taken over either.
        EXPECT_EQ(page.TakeOverGeometry(stored), stored) << c.message;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    }
}

namespace {
// The setup's Edit through the pages; the sheet is handled by act once it is open.
bool RunEdit(CEmissionRateAlgorithmParameters& parameters, const CCLSAlgorithm* cls,
             std::function<void(CEmissionRateSheet&)> act)
{
    static CEmissionRateSetupPages pages;
    // Has to be set up before Edit, which returns only after the sheet has closed. The handler
    // keeps its own copy of act because it runs later.
    WhenModalOpens([act](QWidget* modal) {
        auto* sheet = qobject_cast<CEmissionRateSheet*>(modal);
        // A modal window of another type is left alone, so act never gets a null sheet.
        if (!sheet) return;
        act(*sheet);
    });
    return parameters.Edit(cls, &pages, CShownReport());
}
} // namespace

TEST_F(EmissionPagesTest, TheSheetTakesThePagesOverOnOkAndCancelKeepsTheSetup)
{
    // Edit refuses to open the sheet without a concentration setup, so these runs need an
    // algorithm that has its analytes.
    auto cls = ClsWithAnalytes();
    ASSERT_NE(cls, nullptr);
    CEmissionRateAlgorithmParameters p = EmissionSetup({{"Fence", 300.0f, 0, 10.0f}});
    // 1500 m with the kilometre unit, 750 m in metres and the urban setting: values that differ
    // from one another, so a mixed-up or reconverted field shows.
    p.plume = CPlumeCaptureData(1500.0f, 750.0f, 1, 0, 60.0f, 120.0f, 1);
    const CEmissionRateAlgorithmParameters before = p;

    // Cancel: nothing changes (the offered chemicals aside).
    EXPECT_FALSE(RunEdit(p, cls.get(), [](CEmissionRateSheet& sheet) {
        sheet.ReceptorPage()->NameEdit()->setText("Gate");
        sheet.ReceptorPage()->DistanceEdit()->setText("50");
        sheet.ReceptorPage()->BearingEdit()->setText("90");
        sheet.ReceptorPage()->OnAdd();
        sheet.reject();
    }));
    // The receptor was added on the page before the cancel, so the count of 1 shows that the pages
    // work on their own data until OK.
    EXPECT_EQ(p.receptors.GetCount(), 1);
    EXPECT_FALSE(p.confirmed);

    // OK without visiting the plume page: the geometry is kept and nothing is said.
    box.recorder.Clear();
    EXPECT_TRUE(RunEdit(p, cls.get(), [](CEmissionRateSheet& sheet) {
        sheet.ReceptorPage()->NameEdit()->setText("Gate");
        sheet.ReceptorPage()->DistanceEdit()->setText("50");
        sheet.ReceptorPage()->BearingEdit()->setText("90");
        sheet.ReceptorPage()->OnAdd();
        sheet.accept();
    }));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(p.confirmed);
    EXPECT_EQ(p.receptors.GetCount(), 2);
    // The plume page was never shown in this run, and its geometry then passes through without
    // being read from the fields.
    EXPECT_EQ(p.plume, before.plume);

    // OK after looking at every page without changes (kilometres, urban): all kept.
    CEmissionRateAlgorithmParameters again = p;
    QStringList captions;
    // The sheet is made without a parent: its Help reaches the window it is shown over.
    CHelpRecorder owner;
    EXPECT_TRUE(RunEdit(again, cls.get(), [&captions, &owner](CEmissionRateSheet& sheet) {
        // Comes before the first OnHelp, so that the recorder receives the help request of every
        // page.
        owner.Owns(sheet);
        for (int i = 0; i < 3; ++i) {
            // Showing each page matters here: the plume page now takes its values from its fields
            // on OK, and unchanged ones still have to come back equal.
            sheet.SetActivePage(i);
            sheet.OnHelp();
            QApplication::processEvents();
            captions << sheet.Tabs()->tabText(i);
            SaveArtifact(sheet.grab().toImage(), "emission_page_" + std::to_string(i + 1) + ".png");
        }
        sheet.accept();
    }));
    EXPECT_EQ(captions, (QStringList{"Receptors", "Emission Rate Chemical Selection", "Plume Capture"}));
    // One help topic per page, in the order of the tabs.
    EXPECT_EQ(owner.topics, (std::vector<unsigned>{100, 101, 102}));
    EXPECT_EQ(again.plume, before.plume);
    EXPECT_EQ(again.chemicals.GetChemicalNames(), p.chemicals.GetChemicalNames());
    EXPECT_EQ(again.receptors.GetCount(), 2);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EmissionPagesTest, WithoutTheConcentrationSetupTheSheetDoesNotOpen)
{
    CEmissionRateAlgorithmParameters p = EmissionSetup();
    // An algorithm without its setup and a null one are refused alike, with the same message. No
    // modal handler is installed, as no sheet is expected to open.
    CCLSAlgorithm noSetup;
    static CEmissionRateSetupPages pages;
    EXPECT_FALSE(p.Edit(&noSetup, &pages, CShownReport()));
    EXPECT_FALSE(p.Edit(nullptr, &pages, CShownReport()));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Cannot setup the Emission Rate algorithm before the concentration determination algorithms.",
                           "Cannot setup the Emission Rate algorithm before the concentration determination algorithms."}));
}
