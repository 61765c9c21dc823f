// The emission rate report: the "No results" cases, the label block, both tables with their
// "No data" rules and unit conversions, and the receptor unit conversion of every code.
#include "analysis/emission/ui/emission_rate_view.h"

#include "analysis/emission/emission_rate_results.h"
#include "analysis/emission/receptor_concentration.h"
#include "core/util/number_format.h"
#include "processing/statistics/results_statistics_results.h"

#include "tests/analysis/analysis_view_document.h"
#include "tests/support/test_support.h"
#include "tests/views/view_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the receptor unit conversion on its own, then the drawn emission rate report. The fixture
// puts setup, results and weather into one document, a test alters what it needs, and the view
// renders to an image while recording each text with its position. Table cells are then found by
// position in that record, so a document or option changed after Draw needs a Redraw before the
// comparison. Expected numbers follow from the values that SetOutput stores and from the report's
// arbitrated results.
TEST(ReceptorConcentration, EveryUnitCodeFromGramsPerCubicMetre)
{
    // 2e-6 g/m³ of a gas of molecular mass 17: 2 µg/m³, 0.002 mg/m³, 2 / (41.171 x 17) ppm.
    const double ppm = 2.0 / (41.171 * 17.0);
    // Codes 2 and 3 are the ones that divide by the molecular mass, so a mass of 0 makes them
    // unavailable with a value of 0. Code 4 needs no mass and still gives 2.0. Codes without a
    // receptor unit of their own, 9 among them, are shown as 4.
    struct Case {
        int code;
        int shownAs;
        float mass;
        bool available;
        double value;
    } cases[] = {
        {0, 4, 17.0f, true, 2.0},        {1, 4, 17.0f, true, 2.0},         {2, 2, 17.0f, true, ppm},
        {3, 3, 17.0f, true, ppm * 1000}, {4, 4, 17.0f, true, 2.0},         {5, 5, 17.0f, true, 0.002},
        {6, 4, 17.0f, true, 2.0},        {7, 4, 17.0f, true, 2.0},         {2, 2, 0.0f, false, 0.0},
        {3, 3, 0.0f, false, 0.0},        {4, 4, 0.0f, true, 2.0},          {9, 4, 17.0f, true, 2.0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a conversion that returns false without writing 0
        // is noticed.
        double value = -1.0;
        EXPECT_EQ(GetReceptorConcentrationUnits(c.code), c.shownAs) << c.code;
        EXPECT_EQ(ConvertReceptorConcentration(2e-6, c.code, c.mass, value), c.available) << c.code;
        EXPECT_NEAR(value, c.value, 1e-9 * std::max(1.0, c.value)) << c.code;
    }
}

namespace {
// Expected cells are built with the formatter instead of being spelled out, so the table tests
// compare numbers and not a notation.
QString Eng4(double value) { return QString::fromStdString(FormatEngineeringNotation(value, 4)); }

// The members are public because the lambdas in NoDataCases reach them through an
// EmissionRateViewTest reference, which protected access would not allow.
class EmissionRateViewTest : public ::testing::Test {
public:
    // Also called by NoDataCases before each case, so it has to set everything that a case may
    // have changed.
    void SetUp() override
    {
        // Units or the low confidence option chosen in an earlier test or case must not carry over
        // into the next view.
        CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
        RegisterEmissionRateResultsParts();
        document.SetReport(ReportChemicals(), 1);
        CEmissionRateAlgorithmParameters setup;
        setup.chemicals.SetTracerName("Ethylene");
        setup.chemicals.SetReleaseRate(0.5f);
        setup.chemicals.SetChemicalName(0, "Methane");
        setup.chemicals.SetChemicalName(1, "Ammonia");
        setup.receptors.SetReceptor(0, {"School", 800.0f, 0, 90.0f});
        // The distance is in metres whatever the unit code says: 1500 with code 1 is 1.5 km.
        setup.receptors.SetReceptor(1, {"Farm", 1500.0f, 1, 45.0f});
        setup.receptors.SetReceptor(2, {"Gate", 200.0f, 0, 0.0f});
        SetEmissionRateParameters(*document.GetResultHdr(), setup);
        SetOutput(true, true);
        // This weather belongs to the scan header and is separate from the flag that SetOutput
        // gives each receptor; the "no weather" case changes the latter alone.
        document.Spectrum().GetScanHeader().SetWeatherValid(1);
        document.Spectrum().GetScanHeader().SetWindSpeedMph(6.0f);
    }
    // Methane 2e-3 g/s and ammonia 4e-4 g/s; every receptor computed when weather is there.
    void SetOutput(bool computed, bool weather)
    {
        CEmissionRateOutput output;
        output.SetComputed(computed);
        output.SetCapturePercentage(42.125f);
        CEmissionRateChemicalOutput methane, ammonia;
        methane.SetEmissionRate(2e-3);
        ammonia.SetEmissionRate(4e-4);
        for (int j = 0; j < 3; ++j) {
            // The concentration grows with the receptor index, 1, 2 and 3 µg/m³ for methane, so
            // swapped columns would show up.
            methane.SetReceptorOutput(j, {10.0, 5.0, 1e-6 * (j + 1), weather});
            ammonia.SetReceptorOutput(j, {10.0, 5.0, 2e-7 * (j + 1), weather});
        }
        output.SetChemicalOutput("Methane", methane);
        output.SetChemicalOutput("Ammonia", ammonia);
        SetEmissionRateResults(document.Record(), output);
    }
    std::unique_ptr<CEmissionRateView> Draw()
    {
        auto view = std::make_unique<CEmissionRateView>();
        view->SetViewTitle("Emission Rate");
        view->SetDocument(&document);
        // Recording has to be on before the rendering below, because the tests read the recorded
        // text and not the pixels.
        view->SetRecordTextOutput(true);
        view->resize(1000, 700);
        view->show();
        view->OnInitialUpdate();
        image = view->RenderToImage();
        return view;
    }
    void Redraw(CEmissionRateView& view)
    {
        // RowTexts counts the appearances of a name, so texts left from an earlier drawing would
        // shift its table index.
        view.ClearRecordedText();
        image = view.RenderToImage();
    }
    // The cells right of the chemical's name in the first and in the second table.
    static QStringList RowTexts(const CEmissionRateView& view, const QString& name, int table)
    {
        int seen = 0;
        for (const CTextOutputRecord& label : view.GetRecordedText()) {
            // The count goes up only where the name matches, since || stops at the first true
            // operand. Table 0 is thus the first appearance of the name and table 1 the second.
            if (label.text != name || seen++ != table) continue;
            QStringList texts;
            for (const CTextOutputRecord& r : view.GetRecordedText())
                if (r.y == label.y && r.x > label.x) texts << r.text;
            return texts;
        }
        // Tells a missing row from a row without further cells, which gives an empty list.
        return {"<no row>"};
    }

    CTestSandbox box;
    CAnalysisViewDocument document;
    QImage image;
};
} // namespace

TEST_F(EmissionRateViewTest, WithoutAnEmissionPartOrAValidRecordOnlyTheNoResultsTextIsDrawn)
{
    auto view = Draw();
    // Shows that the untouched document draws a report, so the checks below can't pass merely
    // because nothing is ever drawn.
    ASSERT_NE(RecordedTexts(*view), QStringList{CEmissionRateView::kNoResultsText});
    document.Record().SetValid(0);
    Redraw(*view);
    EXPECT_EQ(RecordedTexts(*view), QStringList{CEmissionRateView::kNoResultsText});
    // Made valid again so that the dropped spectrum is the only reason left for the text.
    document.Record().SetValid(1);
    document.DropSpectrum();
    Redraw(*view);
    EXPECT_EQ(RecordedTexts(*view), QStringList{CEmissionRateView::kNoResultsText});

    CAnalysisViewDocument without;
    view->SetDocument(&without);
    Redraw(*view);
    EXPECT_EQ(RecordedTexts(*view), QStringList{CEmissionRateView::kNoResultsText});
}

TEST_F(EmissionRateViewTest, AComputedFrameShowsCaptureRatesInMicrogramsAndReceptorValues)
{
    auto view = Draw();
    const QStringList texts = RecordedTexts(*view);
    EXPECT_EQ(texts.front(), CEmissionRateView::kTitle);
    EXPECT_EQ(ValueRightOf(*view, "Location: "), "North fence");
    EXPECT_EQ(ValueRightOf(*view, "Plume Capture: "), "42.125%");
    EXPECT_TRUE(texts.contains(CEmissionRateView::kRateUnits));
    // Rows in the setup's order: methane before ammonia.
    EXPECT_LT(texts.indexOf("Methane"), texts.indexOf("Ammonia"));
    // Methane: 40 ± 2 ppm*m, 2e-3 g/s = 2000 µg/s.
    EXPECT_EQ(RowTexts(*view, "Methane", 0), (QStringList{Eng4(40.0) + " ± " + Eng4(2.0), Eng4(2000.0)}));
    // The concentration comes from the arbitrated result, not from SetOutput; the rate does: 4e-4
    // g/s is 400 µg/s.
    EXPECT_EQ(RowTexts(*view, "Ammonia", 0), (QStringList{Eng4(12.3) + " ± " + Eng4(0.0345), Eng4(400.0)}));
    // Receptors in µg/m³ for the view's ppm*m: 1e-6 g/m³ = 1 µg/m³.
    EXPECT_EQ(RowTexts(*view, "Methane", 1), (QStringList{Eng4(1.0), Eng4(2.0), Eng4(3.0)}));
    for (const char* receptor : {"School", "Farm", "Gate"}) EXPECT_TRUE(texts.contains(receptor)) << receptor;
    // The receptor columns are labelled µg/m³, the concentration column ppm*m.
    EXPECT_TRUE(texts.contains("ppm*m"));
    ASSERT_TRUE(SaveArtifact(image, "emission_rate_view.png"));
}

TEST_F(EmissionRateViewTest, ReceptorCellsFollowTheViewsUnitWithTheMolecularMass)
{
    auto view = Draw();
    // The command at index 2 selects unit code 2, ppm, as the next line confirms before the cells
    // are compared.
    view->HandleCommand(CConcentrationUnitsFontScrollView::kIdUnits[2]);
    ASSERT_EQ(view->GetConcentrationUnits(), 2);
    Redraw(*view);
    // Methane (16): 1 µg/m³ is 1 / (41.171 x 16) ppm.
    EXPECT_EQ(RowTexts(*view, "Methane", 1).front(), Eng4(1.0 / (41.171 * 16.0)));
}

TEST_F(EmissionRateViewTest, NoDataCases)
{
    struct Case {
        const char* what;
        std::function<void(EmissionRateViewTest&)> set;
        QString capture;
        QStringList methaneFirst, ammoniaFirst, methaneReceptors;
    };
    const QString nd = CEmissionRateView::kNoData;
    const QString methaneConc = Eng4(40.0) + " ± " + Eng4(2.0);
    // Each case blanks only what depends on its cause. A failed run loses capture, rates and
    // receptor values but keeps the concentrations, missing weather loses the receptor values
    // alone, and the invalid arbitrated result at index 1 loses methane's concentration alone.
    // Hidden low confidence data blanks everything.
    const Case cases[] = {
        {"run failed", [](auto& t) { t.SetOutput(false, true); }, nd, {methaneConc, nd},
         {Eng4(12.3) + " ± " + Eng4(0.0345), nd}, {nd, nd, nd}},
        {"low confidence hidden", [](auto& t) {
             CResults& record = t.document.Record();
             record.GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics)->output.anomaly = true;
             record.SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
         }, nd, {nd, nd}, {nd, nd}, {nd, nd, nd}},
        {"no weather", [](auto& t) { t.SetOutput(true, false); }, "42.125%", {methaneConc, Eng4(2000.0)},
         {Eng4(12.3) + " ± " + Eng4(0.0345), Eng4(400.0)}, {nd, nd, nd}},
        {"invalid arbitrated result", [](auto& t) { t.document.Record().GetArbitratedResults()[1].invalid = 1; },
         "42.125%", {nd, Eng4(2000.0)}, {Eng4(12.3) + " ± " + Eng4(0.0345), Eng4(400.0)},
         {Eng4(1.0), Eng4(2.0), Eng4(3.0)}},
    };
    for (const Case& c : cases) {
        // The cases change the same document, so each starts from a fresh setup; the case's own
        // change has to come after it.
        SetUp();
        c.set(*this);
        auto view = Draw();
        // The option is switched by a command to the view, so it can be set only after Draw and
        // needs a second drawing.
        if (std::string(c.what) == "low confidence hidden") {
            view->HandleCommand(ID_LOW_CONFIDENCE);
            ASSERT_FALSE(view->GetDisplayLowConfidenceData()) << c.what;
            Redraw(*view);
        }
        EXPECT_EQ(ValueRightOf(*view, "Plume Capture: "), c.capture) << c.what;
        EXPECT_EQ(RowTexts(*view, "Methane", 0), c.methaneFirst) << c.what;
        EXPECT_EQ(RowTexts(*view, "Ammonia", 0), c.ammoniaFirst) << c.what;
        EXPECT_EQ(RowTexts(*view, "Methane", 1), c.methaneReceptors) << c.what;
    }
}

TEST_F(EmissionRateViewTest, WithoutReceptorsTheSecondTableHasTheChemicalColumnAlone)
{
    CEmissionRateAlgorithmParameters setup;
    setup.chemicals.SetTracerName("Ethylene");
    setup.chemicals.SetChemicalName(0, "Methane");
    SetEmissionRateParameters(*document.GetResultHdr(), setup);
    CEmissionRateOutput output;
    output.SetComputed(true);
    CEmissionRateChemicalOutput methane;
    methane.SetEmissionRate(1e-3);
    output.SetChemicalOutput("Methane", methane);
    SetEmissionRateResults(document.Record(), output);
    auto view = Draw();
    // An empty list and not "<no row>": the chemical's row is there, with nothing to the right of
    // its name.
    EXPECT_EQ(RowTexts(*view, "Methane", 1), QStringList());
    EXPECT_EQ(RecordedTexts(*view).count("Chemical"), 2);
    // The report is as wide as the first table (three columns) and a margin.
    EXPECT_EQ(view->GetDrawnExtent().width(), 15 + 3 * view->GetChemicalColumnWidth() + 15);
}
