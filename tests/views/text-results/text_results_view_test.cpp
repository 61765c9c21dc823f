// The text results report: its sections, rows and values as drawn, the detailed-report option,
// printing, and screenshots of the summary, detailed and calibration gas reports.
#include "views/text-results/text_results_view.h"

#include "core/results/data_to_save.h"
#include "core/results/result_hdr.h"
#include "platform/settings_store.h"

#include "tests/support/test_support.h"
#include "tests/views/report_document.h"
#include "tests/views/view_test_support.h"
#include "tests/plotting/text/text_layout_checks.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {
// A weight file whose wavenumbers are 950.5 and 1210.25.
bool WriteWeightFile(const std::string& path)
{
    // The two floats take bytes 58 to 61 and 62 to 65 of a 76-byte block and keep the machine's
    // own byte order. Offset 58 is no multiple of 4, so they are copied bytewise with memcpy
    // instead of being written through a float pointer. The other bytes stay zero, and the string
    // carries its length, so those zeros do not end it.
    std::string block(76, '\0');
    const float start = 950.5f, end = 1210.25f;
    std::memcpy(&block[58], &start, 4);
    std::memcpy(&block[62], &end, 4);
    return WriteTextFile(path, block);
}

// Each test changes the document first, then calls Draw, and checks the texts recorded by the view
// or the pixels in image. A later change of the document needs a Redraw before the records show
// it.
class TextResultsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view options are static and outlive a single test, so they are reset here; otherwise
        // a choice made by an earlier test would change what this one draws.
        CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
        document.SetReport(ReportChemicals(), 3);
    }
    // A view on the document, drawn once on the screen.
    std::unique_ptr<CTextResultsView> Draw(int width = 900, int height = 700)
    {
        // The document is set and recording switched on before the view is shown and given its
        // initial update. Showing it may already paint and record, so the closing Redraw empties
        // the records and leaves those of a single drawing.
        auto view = std::make_unique<CTextResultsView>();
        view->SetViewTitle("Text Results");
        view->SetDocument(&document);
        view->SetRecordTextOutput(true);
        view->resize(width, height);
        view->show();
        view->OnInitialUpdate();
        Redraw(*view);
        return view;
    }
    // The old records must go first: FindRecord returns the first match, so a text left from the
    // drawing before would hide a changed value. The image is replaced by the same rendering that
    // fills the records, so both describe one state.
    void Redraw(CTextResultsView& view)
    {
        view.ClearRecordedText();
        image = view.RenderToImage();
    }
    // Declared first, so it is built before the document and destroyed after it.
    CTestSandbox box;
    CReportDocument document;
    QImage image;
};
} // namespace

TEST_F(TextResultsViewTest, GeneralDataRowsInOrderWithTheirValues)
{
    // The zone name has to be set here, because the row of an empty time zone is left out and its
    // label would be missing from the list below.
    document.Spectrum().GetSourceParameters().Acquisition().TimeZone().SetTimeZoneName("EST5EDT");
    auto view = Draw();
    const QStringList texts = RecordedTexts(*view);
    const QStringList labels = {"GENERAL DATA", "Results File:", "Results Data Date/Time:",
                                "Created by Sorvane version:", "Original Time Zone:", "Source Data File:",
                                "Source Data Type:", "Input Background File:", "Chemical Setup File:",
                                "Retro Location Name:", "Site Location:", "Temperature:", "Barometric Pressure:",
                                "Humidity:", "Wind Speed:", "Wind Direction:", "Water Line Alignment:", "CLS:",
                                "Advanced Signal Processing:", "Spectral Library Search:", "NEA Noise:",
                                "Emission Rate:", "Adaptive Background Filtering:"};
    // indexOf gives -1 for a missing label, which is not greater than the starting -1, so one
    // comparison catches both a missing label and one out of order. The first label may stand at
    // index 0.
    int last = -1;
    for (const QString& label : labels) {
        const int at = texts.indexOf(label);
        EXPECT_GT(at, last) << label.toStdString();
        last = at;
    }
    EXPECT_EQ(ValueRightOf(*view, "Results File:"), "/data/site/run1.rlt");
    EXPECT_EQ(ValueRightOf(*view, "Source Data Type:"), "Interferogram");
    EXPECT_EQ(ValueRightOf(*view, "Input Background File:"), "None");
    // Location, town, state or province and country are joined by bare commas, without blanks.
    EXPECT_EQ(ValueRightOf(*view, "Site Location:"), "North fence,Harlow,ON,CAN");
    EXPECT_EQ(ValueRightOf(*view, "Retro Location Name:"), "N/A");
    // A header of the current version without the water-line flag: alignment off, no box.
    EXPECT_EQ(ValueRightOf(*view, "Water Line Alignment:"), "Off");
    EXPECT_FALSE(texts.contains("WATER LINE ALIGNMENT"));
}

// After Options > Font... every table's columns fit the new font: no value runs into its label.
TEST_F(TextResultsViewTest, TheColumnsFitTheFontChosen)
{
    for (int height : {-24, -9}) {
        SCOPED_TRACE(height);
        auto view = Draw(1400, 2400);
        // The chooser stands in for the font dialog: it fills in the font and returns true, as
        // when the user accepts. The new font then reaches the view through the same command as
        // from the menu.
        view->SetFontChooser([&](CLogFont& font, QWidget*) {
            font.height = height;
            font.SetFaceName("DejaVu Serif");
            return true;
        });
        ASSERT_TRUE(view->HandleCommand(ID_FONT));
        view->SetFontChooser(nullptr);
        // The summary and the detailed report.
        for (int report = 0; report < 2; ++report) {
            // The command toggles, so the second pass draws the other kind of report, and the
            // choice is kept in the settings. With height -24 the view starts from the default and
            // goes from detailed to summary; with -9 the new view starts from the stored 0 and
            // goes from summary to detailed.
            if (report == 1) {
                ASSERT_TRUE(view->HandleCommand(ID_DETAILED_RESULTS));
            }
            Redraw(*view);
            ASSERT_FALSE(view->GetRecordedText().empty());
            // A negative height gives the character height in pixels, so -24 must come out as a
            // pixel size of 24.
            EXPECT_EQ(view->GetRecordedText().front().font.pixelSize(), std::abs(height));
            ExpectNoPiecesOverlapOnALine(view->GetRecordedText());
        }
        if (height == -24) {
            // The image is that of the last Redraw, and the copy keeps its upper 900 rows.
            EXPECT_TRUE(SaveArtifact(image.copy(0, 0, 1400, 900), "text-results-large-font.png"));
        }
    }
}

TEST_F(TextResultsViewTest, EmptyTimeZoneDropsItsRowAndEmptySiteTextsLeaveCommas)
{
    CProcessingSourceParameters& p = document.Spectrum().GetSourceParameters();
    p.Acquisition().Site().SetLocation("");
    p.Acquisition().Site().SetTown("");
    p.Acquisition().Site().SetStateOrProvince("");
    p.Acquisition().Site().SetCountry("");
    auto view = Draw();
    EXPECT_FALSE(RecordedTexts(*view).contains("Original Time Zone:"));
    // Four empty parts still leave the three separators between them.
    EXPECT_EQ(ValueRightOf(*view, "Site Location:"), ",,,");
    // The rows close up: "Source Data File:" is two lines below the version row.
    const int versionY = FindRecord(*view, "Created by Sorvane version:")->y;
    const int sourceY = FindRecord(*view, "Source Data File:")->y;
    // The line height is measured between two neighbouring rows of the same table, so the check
    // holds for whatever font the view starts with.
    const int lineHeight = FindRecord(*view, "Results Data Date/Time:")->y - FindRecord(*view, "Results File:")->y;
    EXPECT_EQ(sourceY - versionY, 2 * lineHeight);
}

TEST_F(TextResultsViewTest, SavedFilesReadNoneUnderPolicyThree)
{
    CDataToSave& save = document.DataToSave();
    save.SetAvailable(0, true);
    save.SetSelected(0, true);
    save.SetFilePath(0, "/data/site/saved.int");
    // The label is built from the kind's own name, so the test follows a renamed kind.
    const QString label = "Saved " + QString::fromStdString(save.GetKindName(0)) + " File:";
    auto view = Draw();
    EXPECT_EQ(ValueRightOf(*view, label), "/data/site/saved.int");
    // Kind 0 stays available and selected and keeps its path, so only the policy can turn its
    // value into None. The loop then asks the same of kinds 0 to 4.
    save.SetSavePolicy(3);
    Redraw(*view);
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(ValueRightOf(*view, "Saved " + QString::fromStdString(save.GetKindName(kind)) + " File:"), "None");
}

TEST_F(TextResultsViewTest, MissingPiecesShowNoResultsAndARecordWithoutResultsOnlyGeneralData)
{
    document.Record().SetValid(0);
    auto view = Draw();
    QStringList texts = RecordedTexts(*view);
    EXPECT_TRUE(texts.contains("GENERAL DATA"));
    EXPECT_FALSE(texts.contains("CLS ANALYSIS SUMMARY"));
    // No print band either.
    const std::string pdf = box.Path("no-results.pdf");
    EXPECT_EQ(PrintedPdfPages(*view, pdf), 1);
    // PrintedPdfPages has already printed once, and the screen was drawn before that. Clearing and
    // printing again leaves only the texts of one printing in the records.
    view->ClearRecordedText();
    view->PrintToPdf(pdf);
    // The texts are joined because contains on a list compares whole entries, while the file name
    // could stand inside a longer text of the band.
    EXPECT_FALSE(RecordedTexts(*view).join("|").contains("run1.dat"));

    document.DropSpectrum();
    Redraw(*view);
    // The whole list is compared, so a heading or row left over from the general data would fail
    // the test too.
    EXPECT_EQ(RecordedTexts(*view), QStringList{"No Results Available"});
}

TEST_F(TextResultsViewTest, OldFilesShowWaterLineAlignmentUnknown)
{
    // With a 1.13 header the report shows the alignment as On and adds a row for the signal single
    // beam; the unchanged header of the general data test gives Off and no such box.
    document.GetResultHdr()->SetVersion(1, 13);
    auto view = Draw();
    EXPECT_EQ(ValueRightOf(*view, "Water Line Alignment:"), "On");
    EXPECT_EQ(ValueRightOf(*view, "Signal Single Beam Aligned:"), "Unknown");
}

TEST_F(TextResultsViewTest, ClsSummaryRowsAndExceedLevels)
{
    auto view = Draw();
    const QStringList texts = RecordedTexts(*view);
    ASSERT_TRUE(texts.contains("CLS ANALYSIS SUMMARY"));
    EXPECT_TRUE(texts.contains("Warning"));
    EXPECT_EQ(ValueRightOf(*view, "Ammonia"), "12.300");
    // Exceed Level is the last text of each row.
    auto lastOnRow = [&](const QString& name) {
        const CTextOutputRecord* row = FindRecord(*view, name);
        const CTextOutputRecord* last = row;
        for (const CTextOutputRecord& r : view->GetRecordedText())
            if (r.y == row->y && r.x > last->x) last = &r;
        return last->text;
    };
    EXPECT_EQ(lastOnRow("Ammonia"), "Warning");
    EXPECT_EQ(lastOnRow("Methane"), "None");
    EXPECT_EQ(lastOnRow("Ethylene"), "N/A"); // below its detection limit
    // "3s" goes out as a formatted text whose s is the sigma.
    bool sigma = false;
    for (const CTextOutputRecord& r : view->GetRecordedText()) sigma |= r.text == CFontScrollView::SymbolCharacter('s');
    EXPECT_TRUE(sigma);
}

TEST_F(TextResultsViewTest, LowConfidenceFramesHideTheirValues)
{
    // The last argument makes the frames low in confidence. The stored 0 for the key is then
    // loaded by ReadGlobalViewOptions, which has to run before the view is drawn.
    document.SetReport(ReportChemicals(), 1, true);
    CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
    WriteProfileInt(CGlobalViewOptions::kSection, CConcentrationUnitsFontScrollView::kLowConfidenceKey, 0);
    CConcentrationUnitsFontScrollView::ReadGlobalViewOptions();
    auto view = Draw();
    EXPECT_EQ(ValueRightOf(*view, "Ammonia"), "No data");
    // The static options would otherwise keep the 0 for tests that do not reset them.
    CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
}

TEST_F(TextResultsViewTest, CalibrationGasRunMarksTheGasAndShowsMeasuredOverReference)
{
    std::vector<CFakeChemical> chemicals = ReportChemicals();
    chemicals[1].concentration = 40.0; // methane measured 40 against a reference of 50
    document.SetReport(chemicals, 1);
    document.SetCalibrationGas("Methane", 50.0f);
    auto view = Draw(1000, 900);
    const QStringList texts = RecordedTexts(*view);
    EXPECT_TRUE(texts.contains("Methane*"));
    EXPECT_TRUE(texts.contains("*Calibration Gas  (Assumes all gas is within the Gas Cell)"));
    ASSERT_TRUE(texts.contains("CALIBRATION GAS SUMMARY"));
    // Measured over reference is 40 / 50 = 80%. The division the other way round, 50 / 40, would
    // give 125%, which the next check rules out.
    EXPECT_TRUE(texts.contains(" 80%"));
    EXPECT_FALSE(texts.contains(" 125%"));
    EXPECT_TRUE(SaveArtifact(image, "text-results-calibration-gas.png"));
}

TEST_F(TextResultsViewTest, DetailedReportOptionTogglesAndIsKept)
{
    auto view = Draw(1000, 1400);
    EXPECT_TRUE(view->IsDetailedReport()); // default 1
    EXPECT_TRUE(RecordedTexts(*view).contains("CLS DETAILED ANALYSIS"));
    CCommandUi ui;
    ASSERT_TRUE(view->UpdateCommandUi(ID_DETAILED_RESULTS, ui));
    EXPECT_TRUE(ui.enabled && ui.checked);

    ASSERT_TRUE(view->HandleCommand(ID_DETAILED_RESULTS));
    // The fallback of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(GetProfileInt(CTextResultsView::kSection, CTextResultsView::kDetailedKey, -1), 0);
    Redraw(*view);
    EXPECT_FALSE(RecordedTexts(*view).contains("CLS DETAILED ANALYSIS"));
    EXPECT_TRUE(SaveArtifact(image, "text-results-summary.png"));
    // A new view starts with the stored choice.
    CTextResultsView later;
    EXPECT_FALSE(later.IsDetailedReport());
}

TEST_F(TextResultsViewTest, ClsDetailListsRegionsByRole)
{
    // Regions 1 and 3 of ammonia get role 1 and the middle one gets role 5. Only the role 1
    // regions are listed with (c), and they are numbered as they are listed: the third region
    // becomes "region 2 (c)" and there is no "region 3 (c)".
    document.SetRegionRoles(0, {1, 5, 1});
    auto view = Draw(1000, 1400);
    const QStringList texts = RecordedTexts(*view);
    const int detail = texts.indexOf("CLS DETAILED ANALYSIS");
    ASSERT_GE(detail, 0);
    // The search starts at the detail heading because the chemical names also stand in the summary
    // above it. The texts from Ammonia up to Methane are then ammonia's own rows.
    const int ammonia = texts.indexOf("Ammonia", detail);
    const int methane = texts.indexOf("Methane", detail);
    ASSERT_GT(methane, ammonia);
    const QStringList ammoniaRows = texts.mid(ammonia, methane - ammonia);
    EXPECT_TRUE(ammoniaRows.contains("  region 1 (c)"));
    EXPECT_TRUE(ammoniaRows.contains("  region 2 (c)"));
    EXPECT_FALSE(ammoniaRows.contains("  region 3 (c)"));
    EXPECT_EQ(ValueRightOf(*view, "  region 1 (c)"), "1000.00");
    // Region 2 of ammonia is the third region.
    int rows = 0;
    // Other chemicals can have a row with the same label, so only the first one counts, which is
    // ammonia's. The value is the nearest record to its right: 1200.00 belongs to the third
    // region, so the middle one was really skipped.
    for (const CTextOutputRecord& r : view->GetRecordedText())
        if (r.text == "  region 2 (c)" && ++rows == 1) {
            const CTextOutputRecord* best = nullptr;
            for (const CTextOutputRecord& v : view->GetRecordedText())
                if (v.y == r.y && v.x > r.x && (!best || v.x < best->x)) best = &v;
            ASSERT_NE(best, nullptr);
            EXPECT_EQ(best->text, "1200.00");
        }
}

TEST_F(TextResultsViewTest, NeuralNetworkDetailReadsWeightFilesAndShowsNAForBadOnes)
{
    ASSERT_TRUE(WriteWeightFile(box.Path("ammonia.pnn")));
    // Five bytes end long before offset 58, where the first wavenumber would be read.
    ASSERT_TRUE(WriteTextFile(box.Path("short.pnn"), "short"));
    document.AddNeuralNetworkResult("Ammonia", 0.875f, {box.Path("ammonia.pnn"), box.Path("short.pnn")});
    auto view = Draw(1100, 1800);
    const QStringList texts = RecordedTexts(*view);
    EXPECT_TRUE(texts.contains("ADVANCED SIGNAL PROCESSING ANALYSIS SUMMARY"));
    ASSERT_TRUE(texts.contains("ADVANCED SIGNAL PROCESSING DETALED ANALYSIS"));
    EXPECT_TRUE(texts.contains("950.50"));
    EXPECT_TRUE(texts.contains("1210.25"));
    EXPECT_TRUE(texts.contains("ammonia.pnn"));
    EXPECT_TRUE(texts.contains("short.pnn"));
    int na = 0;
    // Counting starts at the detail heading because the general data above has N/A values of its
    // own, such as the retro location name.
    const int detail = texts.indexOf("ADVANCED SIGNAL PROCESSING DETALED ANALYSIS");
    for (int i = detail; i < texts.size(); ++i) na += texts[i] == "N/A";
    EXPECT_EQ(na, 2); // both frequency columns of the short file
    EXPECT_TRUE(SaveArtifact(image, "text-results-detailed.png"));
}

TEST_F(TextResultsViewTest, PrintingDrawsTheTitleOnceAndEverySection)
{
    auto view = Draw();
    const std::string pdf = box.Path("report.pdf");
    const int pages = PrintedPdfPages(*view, pdf);
    EXPECT_GE(pages, 2); // general data, summary and details do not fit one page
    // The page count came from a first printing, so the records are emptied to hold exactly one;
    // otherwise each heading would be counted twice below.
    view->ClearRecordedText();
    ASSERT_TRUE(view->PrintToPdf(pdf));
    const CTextOutputRecord* title = FindRecord(*view, "Text Results");
    ASSERT_NE(title, nullptr);
    // Pages are numbered from 1, and y 0 is the top of the page.
    EXPECT_EQ(title->page, 1);
    EXPECT_EQ(title->y, 0);
    // Every table heading is printed exactly once, whatever page it falls on.
    const QStringList texts = RecordedTexts(*view);
    for (const char* heading : {"GENERAL DATA", "CLS ANALYSIS SUMMARY", "CLS DETAILED ANALYSIS"})
        EXPECT_EQ(texts.count(heading), 1) << heading;
}

TEST_F(TextResultsViewTest, WeightFilesAreReadOncePerFrame)
{
    ASSERT_TRUE(WriteWeightFile(box.Path("ammonia.pnn")));
    document.AddNeuralNetworkResult("Ammonia", 0.875f, {box.Path("ammonia.pnn")});
    auto view = Draw(1100, 1800);
    EXPECT_TRUE(RecordedTexts(*view).contains("950.50"));
    // With the file gone from the disk, the value can only come from what the view kept of the
    // first reading.
    std::remove(box.Path("ammonia.pnn").c_str());
    Redraw(*view); // the same frame: the values read before
    EXPECT_TRUE(RecordedTexts(*view).contains("950.50"));
    // The changed frame makes the view read the file again, and as it no longer exists the
    // wavenumber disappears from the report.
    document.currentFrame = 2; // the next frame reads again
    Redraw(*view);
    EXPECT_FALSE(RecordedTexts(*view).contains("950.50"));
}
