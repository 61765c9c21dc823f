// The library search views over a document whose frame holds the search of a synthesised
// absorbance: the detection rule at the program's magnitude, the graphic view's settings, the
// history view's updates, and the text view's columns, cells, ranking and printing.
#include "views/library-search/spectral_library_search_views.h"
#include "tests/support/no_progress.h"

#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/library-search/spectral_library_search_results.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "analysis/library-search/ui/spectral_library_search_dialogs.h"
#include "core/util/frequency_range.h"
#include "core/util/number_format.h"
#include "processing/statistics/results_statistics_results.h"

#include "tests/analysis/analysis_view_document.h"
#include "tests/analysis/library-search/library_search_fixture.h"
#include "tests/views/view_test_support.h"

#include <QHeaderView>

#include <gtest/gtest.h>

namespace {
// Runs a real library search on a synthesised ammonia absorbance and checks the graphic, history
// and text views built over its stored results. SetUp validates the algorithm on a reference, runs
// it and stores the outcome in the document's record. The results pointer leads into that record,
// so a test can alter an entry in place and the views see the change. Make then attaches the
// document and services to a view and refreshes it, which is why most tests alter entries or flags
// first. Views hold pointers to the fixture's members and, being locals of a test, are destroyed
// before them.
class LibrarySearchViewsTest : public LibrarySearchRoot {
protected:
    // Each step relies on the one before: validation prepares the algorithm for the run, and the
    // results can only be fetched from the record after StoreResults. The ASSERTs stop at the
    // first step that fails, so no test body works on a null results pointer.
    void SetUp() override
    {
        LibrarySearchRoot::SetUp();
        CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
        CAbsorbance reference = Absorbance({}, 40.0);
        const CDemoLibraryAxis axis = DemoLibraryAxis();
        // Spans the whole demo library axis; the last point has index count - 1.
        const CFrequencyRange range(axis.first, axis.Wavenumber(axis.count - 1));
        ASSERT_TRUE(algorithm.Validate(&reference, &range, NoProgress()));
        SetSpectralLibrarySearchParameters(*document.GetResultHdr(), algorithm.GetParameters());
        CAbsorbance a = Absorbance({{"Ammonia", 400.0}}, 40.0, 11);
        ASSERT_EQ(algorithm.RunConcentrationDetermination(&a, nullptr, nullptr, nullptr, &a, nullptr, nullptr), kRunSuccess);
        ASSERT_TRUE(algorithm.StoreResults(document.Record()));
        results = document.Record().GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
        ASSERT_NE(results, nullptr);
        // Sums over all sets, since the text view lists the entries of every set in a single list.
        for (int s = 0; s < results->GetSetCount(); ++s) entries += results->GetEntryCount(s);
        // The magnitude is read from the options at each call, not fixed here. A test can also
        // clear the callback later, because the view reads it through the services pointer it was
        // given.
        services.librarySearchMagnitude = [this] { return options.GetCurrentMagnitude(); };
    }
    // The set and entry of a named entry.
    std::pair<int, int> Find(const std::string& name) const
    {
        for (int s = 0; s < results->GetSetCount(); ++s)
            for (int j = 0; j < results->GetEntryCount(s); ++j)
                if (results->GetCellText(s, j) == name) return {s, j};
        // Marks a name that is in no set; a set and an entry index are otherwise zero or more.
        return {-1, -1};
    }
    // Returns a reference into the stored results, so assigning to it changes what the views read.
    // The name must exist, because the -1 from Find is not a usable index here.
    CClsResult& Entry(const std::string& name)
    {
        const auto [s, j] = Find(name);
        return results->GetRows()[static_cast<size_t>(s)][static_cast<size_t>(j)];
    }
    // Needs both steps: the anomaly makes the frame low-confidence, and the flag marks the
    // statistics block as present in the record.
    void SetLowConfidence()
    {
        document.Record().GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics)->output.anomaly = true;
        document.Record().SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
    }
    // Document and services are set before the first update, since the updates already search for
    // chemicals and read the results. The closing full refresh leaves the view in the state it has
    // after a new frame.
    template <class View>
    std::unique_ptr<View> Make(const char* title)
    {
        auto view = std::make_unique<View>();
        view->SetViewTitle(title);
        view->SetDocument(&document);
        view->SetServices(&services);
        view->resize(900, 500);
        view->show();
        view->OnInitialUpdate();
        view->OnUpdate(nullptr, EUpdateHint::kFullRefresh);
        return view;
    }

    CSpectralLibrarySearchAlgorithm algorithm;
    CAnalysisViewDocument document;
    CSpectralLibrarySearchResults* results = nullptr;
    CSpectralLibrarySearchOptions options;
    CViewServices services;
    int entries = 0;
};

// Reads the cells in row order, so an index in the returned list is also the row of that entry
// under the current ranking.
QStringList ItemColumn(CSpectralLibrarySearchTextView& view, int column)
{
    QStringList texts;
    for (int i = 0; i < view.GetListControl()->Model()->rowCount(); ++i) texts << view.GetCellText(i, column);
    return texts;
}
} // namespace

TEST_F(LibrarySearchViewsTest, DetectionAtTheProgramsMagnitude)
{
    auto view = Make<CSpectralLibrarySearchGraphicView>("Spectral Library Search");
    struct Case {
        double concentration, gof;
        // The rule compares the size of concentration / GOF with the magnitude: 10 / 2 = 5 is
        // detected, 9 / 2 = 4.5 is not, and -10 / 2 counts by its absolute value. A zero GOF is
        // never a detection, whatever the concentration.
        bool detected;
    } cases[] = {{10.0, 2.0, true}, {9.0, 2.0, false}, {-10.0, 2.0, true}, {10.0, 0.0, false}, {0.0, 0.0, false}};
    for (const Case& c : cases) {
        CClsResult& benzene = Entry("Benzene");
        benzene.m_concentration = c.concentration;
        benzene.m_uncertainty = c.gof;
        benzene.m_invalid = 0;
        std::vector<std::string> names;
        ASSERT_TRUE(view->FindAvailableChemicals(names));
        // Counting instead of searching also catches a name that is listed twice.
        EXPECT_EQ(std::count(names.begin(), names.end(), "Benzene"), c.detected ? 1 : 0)
            << c.concentration << " / " << c.gof;
    }
    // The synthesised gas is detected.
    std::vector<std::string> names;
    ASSERT_TRUE(view->FindAvailableChemicals(names));
    EXPECT_NE(std::find(names.begin(), names.end(), "Ammonia"), names.end());
    // Without the program's magnitude nothing is said and the list stays.
    services.librarySearchMagnitude = nullptr;
    // A seeded entry shows whether the refused call cleared or extended the list.
    names = {"kept"};
    EXPECT_FALSE(view->FindAvailableChemicals(names));
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST_F(LibrarySearchViewsTest, TheGraphicViewsOwnSettingsAndTheLowConfidenceOption)
{
    auto view = Make<CSpectralLibrarySearchGraphicView>("Spectral Library Search");
    EXPECT_EQ(view->GetSortKind(), kSortConcentrationGof);
    EXPECT_FALSE(view->IsSortKindOffered(kSortPercentOfTrigger));
    CCommandUi ui;
    // The command is still recognised, hence the true result; only its enabled state says that it
    // can't be used.
    ASSERT_TRUE(view->UpdateCommandUi(ID_CHART_PERCENT_OF_TRIGGER, ui));
    EXPECT_FALSE(ui.enabled);
    EXPECT_TRUE(view->HasResults());
    // A reference to the document's own list, which the refresh in Make has filled with the
    // detected chemicals.
    const std::vector<std::string>& displayed = document.GetDisplayedChemicals(kLibrarySearchDisplay);
    EXPECT_NE(std::find(displayed.begin(), displayed.end(), "Ammonia"), displayed.end());
    const CArbitratedResult* ammonia = view->GetChemicalResult("Ammonia");
    ASSERT_NE(ammonia, nullptr);
    EXPECT_EQ(ammonia->concentration, Entry("Ammonia").m_concentration);
    EXPECT_EQ(ammonia->uncertainty, Entry("Ammonia").m_uncertainty);
    ASSERT_TRUE(SaveArtifact(view->RenderToImage(), "library_search_graphic_view.png"));

    // A low-confidence frame with such data hidden shows no chemical.
    SetLowConfidence();
    // The command toggles the option, which SetUp has reset to showing such data; the ASSERT below
    // confirms that it is now off.
    view->HandleCommand(ID_LOW_CONFIDENCE);
    ASSERT_FALSE(view->GetDisplayLowConfidenceData());
    // The displayed list is rebuilt by an update, so the refresh must come before the checks.
    view->OnUpdate(nullptr, EUpdateHint::kFullRefresh);
    EXPECT_TRUE(document.GetDisplayedChemicals(kLibrarySearchDisplay).empty());
    EXPECT_EQ(view->GetChemicalConcentration("Ammonia"), 0.0);
    // A chemical without a result reads as zero concentration and below the detection limit.
    EXPECT_EQ(view->GetChemicalBelowDetectionLimit("Ammonia"), 1);
}

TEST_F(LibrarySearchViewsTest, TheHistoryViewBringsTheHistoryUpToDate)
{
    int loads = 0;
    // Must be in place before Make, whose updates already ask for the history. The counter shows
    // when the view loads, and setting changed reports new data to it.
    document.loadLibrarySearchHistory = [&](bool& changed) {
        ++loads;
        // The negative concentration does not keep Ammonia out of the displayed list checked
        // below.
        document.LibraryHistory().AddFrameResult("Ammonia", 1, 1700000000, 1, 17.0f, 0.0f,
                                                 CConcentrationHistoryChemicalInformation(-3.0, 1.0, 0.5, 0));
        changed = true;
        return true;
    };
    auto view = Make<CSpectralLibrarySearchHistoryGraphicView>(CSpectralLibrarySearchHistoryGraphicView::kViewName);
    EXPECT_EQ(view->GetValueAxisMode(), 1);
    // Only a lower bound, because Make updates the view more than once; the exact comparison
    // further down starts from the count reached here.
    EXPECT_GE(loads, 1);
    EXPECT_EQ(view->GetConcentrationHistory(), &document.LibraryHistory());
    EXPECT_EQ(document.GetDisplayedChemicals(kLibrarySearchHistoryDisplay), std::vector<std::string>{"Ammonia"});
    // Hint 1 and a frame without library search results leave the history alone.
    const int before = loads;
    view->OnUpdate(nullptr, EUpdateHint::kRawScan);
    document.Record().SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, 0);
    view->OnUpdate(nullptr, EUpdateHint::kFullRefresh);
    EXPECT_EQ(loads, before);
    // Puts the frame back as SetUp left it before the view is rendered.
    document.Record().SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, 1);
    ASSERT_TRUE(SaveArtifact(view->RenderToImage(), "library_search_history_view.png"));
}

TEST_F(LibrarySearchViewsTest, TextViewColumnsFollowTheUnits)
{
    auto view = Make<CSpectralLibrarySearchTextView>("Spectral Library Search Text");
    EXPECT_EQ(view->GetColumnTitles(), (QStringList{"Chemical Name", "Detected", "Conc/GOF", "Concentration (ppm*m)",
                                                    "Goodness of Fit (ppm*m)"}));
    const QFontMetrics fm(view->GetListControl()->font());
    // The name column is sized for the widest name, not for its title. Every width is the text's
    // advance plus 13 pixels, so a text of 60 pixels gives a column of 73.
    EXPECT_EQ(view->GetColumnWidths()[0], fm.horizontalAdvance(CSpectralLibrarySearchTextView::kWidestName) + 13);
    EXPECT_EQ(view->GetColumnWidths()[1], fm.horizontalAdvance("Detected") + 13);
    EXPECT_EQ(view->GetListControl()->columnWidth(3), fm.horizontalAdvance("Concentration (ppm*m)") + 13);
    view->HandleCommand(CConcentrationUnitsFontScrollView::kIdUnits[1]);
    // The titles carry the unit, so they are checked after a refresh, both in the view and in the
    // list's own header.
    view->OnUpdate(nullptr, EUpdateHint::kFullRefresh);
    EXPECT_EQ(view->GetColumnTitles()[3], "Concentration (ppb*m)");
    EXPECT_EQ(view->GetListControl()->Model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Goodness of Fit (ppb*m)");
    // Copy is never offered here.
    CCommandUi ui;
    ASSERT_TRUE(view->UpdateCommandUi(CKavView::kIdEditCopy, ui));
    EXPECT_FALSE(ui.enabled);
}

TEST_F(LibrarySearchViewsTest, TextViewListsEveryEntryWithItsCells)
{
    // Both entries are altered before the view exists, so its first ranking already meets a zero
    // GOF and an invalid entry.
    Entry("Benzene").m_uncertainty = 0.0;
    Entry("Ethylene").m_invalid = 1;
    auto view = Make<CSpectralLibrarySearchTextView>("Spectral Library Search Text");
    EXPECT_EQ(view->GetListControl()->Model()->rowCount(), entries);
    EXPECT_EQ(entries, 13);
    // Rows follow the ranking, so each entry is located by name instead of by a fixed row.
    const QStringList names = ItemColumn(*view, 0);
    const int benzene = names.indexOf("Benzene"), ethylene = names.indexOf("Ethylene"), ammonia = names.indexOf("Ammonia");
    ASSERT_GE(benzene, 0);
    ASSERT_GE(ethylene, 0);
    ASSERT_GE(ammonia, 0);
    // With a GOF of zero the ratio has no value, so the cell shows a text instead of the result of
    // a division.
    EXPECT_EQ(view->GetCellText(benzene, 2), "N/A");
    for (int column = 1; column <= 4; ++column) EXPECT_EQ(view->GetCellText(ethylene, column), "No data") << column;
    const CClsResult& a = Entry("Ammonia");
    EXPECT_EQ(view->GetCellText(ammonia, 1), a.m_belowDetectionLimit ? "No" : "Yes");
    EXPECT_EQ(view->GetCellText(ammonia, 2), QString::fromStdString(FormatEngineeringNotation(a.m_concentration / a.m_uncertainty, 3)));
    EXPECT_EQ(view->GetCellText(ammonia, 3), QString::fromStdString(FormatEngineeringNotation(a.m_concentration, 3)));
    EXPECT_EQ(view->GetCellText(ammonia, 4), QString::fromStdString(FormatEngineeringNotation(a.m_uncertainty, 3)));
    // The columns run from 0 to 4 and the rows from 0 to entries - 1, so column 7 and row 13 are
    // both out of range and give a text instead of an invalid access.
    EXPECT_EQ(view->GetCellText(ammonia, 7), "Error");
    EXPECT_EQ(view->GetCellText(entries, 1), "Error");
    // Ranked by concentration / GOF, the synthesised gas comes first.
    EXPECT_EQ(names.front(), "Ammonia");
    ASSERT_TRUE(SaveArtifact(view->grab().toImage(), "library_search_text_view.png"));

    // Hidden low-confidence data: "No data" in every value column.
    SetLowConfidence();
    view->HandleCommand(ID_LOW_CONFIDENCE);
    // No update is sent here: the cells must follow the option after the command alone.
    for (int column = 1; column <= 4; ++column) EXPECT_EQ(view->GetCellText(ammonia, column), "No data") << column;
}

TEST_F(LibrarySearchViewsTest, AFreshGofColumnRanksInDirectionOneThenZero)
{
    auto view = Make<CSpectralLibrarySearchTextView>("Spectral Library Search Text");
    // Collects the GOF of each entry in ranked order, through the set and entry pairs kept by the
    // sort. Absolute values are taken, so the sign plays no part in the order checked.
    const auto gofs = [&] {
        std::vector<double> values;
        for (const auto& [s, j] : view->GetSort().GetRows()) values.push_back(std::fabs(results->GetResult(s, j)->m_uncertainty));
        return values;
    };
    // The first click on a column not yet sorted gives direction 1, smallest first; a second click
    // on the same column reverses it.
    view->OnColumnClick(4);
    EXPECT_EQ(view->GetSort().GetCurrentColumn(), 4);
    EXPECT_EQ(view->GetSort().GetDirection(4), 1);
    std::vector<double> first = gofs();
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    view->OnColumnClick(4);
    EXPECT_EQ(view->GetSort().GetDirection(4), 0);
    std::vector<double> second = gofs();
    // Read from the back, a falling sequence rises: 3, 2, 1 becomes 1, 2, 3. Equal neighbours pass
    // in both directions.
    EXPECT_TRUE(std::is_sorted(second.rbegin(), second.rend()));
}

TEST_F(LibrarySearchViewsTest, WithoutResultsTheListIsEmptyAndSaysSo)
{
    // Clearing the flag is enough to make the results count as absent, even though the block
    // itself stays in the record.
    document.Record().SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, 0);
    auto view = Make<CSpectralLibrarySearchTextView>("Spectral Library Search Text");
    EXPECT_EQ(view->GetListControl()->Model()->rowCount(), 0);
    const QImage image = view->GetListControl()->grab().toImage();
    // Text was drawn near the bottom-right corner of the list.
    bool inked = false;
    // The bottom-left corner serves as the background colour, so the test does not depend on the
    // palette in use.
    const QColor background = image.pixelColor(5, image.height() - 5);
    // Scans a strip near the corner, leaving out the last two columns and the last row of pixels,
    // and stops at the first pixel that differs from the background.
    for (int x = image.width() - 60; x < image.width() - 2 && !inked; ++x)
        for (int y = image.height() - 15; y < image.height() - 1 && !inked; ++y) inked = image.pixelColor(x, y) != background;
    EXPECT_TRUE(inked);
    EXPECT_TRUE(SaveArtifact(image, "library_search_text_view_empty.png"));
}

TEST_F(LibrarySearchViewsTest, PrintingPutsEveryEntryOnThePages)
{
    auto view = Make<CSpectralLibrarySearchTextView>("Spectral Library Search Text");
    // Recording must be on before printing, because the names are looked up in the text written to
    // the pages.
    view->SetRecordTextOutput(true);
    const int pages = PrintedPdfPages(*view, sandbox.Path("list.pdf"));
    EXPECT_GE(pages, 1);
    // The page count of the written PDF must agree with the view's own count.
    EXPECT_EQ(pages, view->GetTotalPages());
    EXPECT_GE(view->GetRowsPerPage(), 1);
    QStringList printed = RecordedTexts(*view);
    for (const QString& name : ItemColumn(*view, 0)) EXPECT_TRUE(printed.contains(name)) << name.toStdString();
    EXPECT_TRUE(printed.contains("Chemical Name"));
}
