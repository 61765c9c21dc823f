/*
 * Draws the text report of the current frame, on screen or on paper, as one long column of boxed
 * sections. Each paint builds a fresh Report that carries the painter, font metrics, document data
 * and the running position; the section methods take it in turn, and each starts where the one
 * before left r.y. Layout writes text, rules and row advances through references to r.y and
 * r.bottom, so a section's vertical borders must be drawn after its rows. Column positions are
 * worked out from measured text before anything in a table is drawn. Between paints the view keeps
 * only the detailed-report choice and a cache of weight-file wavenumbers.
 */
#include "views/text-results/text_results_view.h"

#include "views/text-results/report_values.h"

#include "view-document/data_view_document.h"
#include "core/results/arbitrated_result.h"
#include "core/results/data_to_save.h"
#include "core/results/neural_network_result.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/time/selected_time_zone.h"
#include "core/time/time_zone.h"
#include "core/time/zoned_time.h"
#include "core/util/number_format.h"
#include "core/util/path_utils.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"
#include "processing/alignment/water_line_alignment_records.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "processing/statistics/results_statistics_results.h"
#include "reports/lookups/results_lookups.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <initializer_list>

namespace {
const char* const kTimePattern = "%m/%d/%y %H:%M:%S %z";
const char* const kNoData = "No data";

QString OnOff(bool on) { return on ? "On" : "Off"; }

QString FormatZonedTime(int64_t time, const CProcessingSourceParameters& source, const CSelectedTimeZone* selection)
{
    // The zone comes from the user's selection together with the zone recorded in the data, so the
    // header and frame times of one report must both pass through here to agree.
    const CTimeZone zone = TimeZoneFor(selection, source.Acquisition().GetDataTimeZoneInfo());
    return QString::fromStdString(CZonedTime(time, zone).Format(kTimePattern));
}
} // namespace

// Everything one drawing of the report shares.
struct CTextResultsView::Report {
    QPainter& painter;
    QFont font;
    QFontMetrics metrics;
    bool printing = false;
    // Basic spacing unit for margins and rules: 3 on screen, scaled up by DrawView for a printer.
    // Box edges sit at 5 * u and text starts at 8 * u, so the left padding is 3 * u.
    int u = 3;
    // Height of one text row. Layout copies it together with u, so both must be set before a
    // section creates its Layout.
    int Y = 0;
    int hWidth = 0;
    // Top of the next row to draw. It moves on for rows off the printed page too, which gives
    // every page pass the same layout.
    int y = 0;
    // Lowest row end or horizontal rule that was really on the page; the vertical borders stop
    // here rather than at y.
    int bottom = 0;
    int pageHeight = 0;
    IDataViewDocument* document = nullptr;
    CResults* results = nullptr;
    // May be null even when there are results, so each use has to test it first.
    CResultHdr* header = nullptr;
    CSpectrum* spectrum = nullptr;
    // Set only after DrawView has found a spectrum; the section methods use it without a test.
    const CProcessingSourceParameters* source = nullptr;
    // Points at the document's own list rather than a copy, so its order is the order of the
    // chemicals in the tables.
    std::vector<std::string>* chemicals = nullptr;
    // True when the whole frame is to read "No data" because its statistics mark an anomaly and
    // the user has low-confidence data switched off.
    bool hiddenLowConfidence = false;
    QString unitText;
    QString unitFormat;
    int unitWidth = 0;
    int numberWidth = 0;

    // The metrics are taken for the painter's device, so that widths and heights on paper are in
    // printer units and match the text drawn there.
    Report(QPainter& p, const QFont& f) : painter(p), font(f), metrics(f, p.device()) {}
    int Width(const QString& text) const { return metrics.horizontalAdvance(text); }
    // The widest of "Chemical" and the record's chemical names.
    int WidestArbitratedName() const
    {
        int w = Width("Chemical");
        for (const CArbitratedResult& a : results->GetArbitratedResults())
            w = std::max(w, Width(QString::fromStdString(a.GetName())));
        return w;
    }
    int Widest(std::initializer_list<QString> texts) const
    {
        int w = 0;
        for (const QString& t : texts) w = std::max(w, Width(t));
        return w;
    }
};

CTextResultsView::CTextResultsView(QWidget* parent) : CChemicalSortFontScrollView(parent)
{
    // A missing profile entry counts as 1, so the first report a user sees is the detailed one.
    // Any nonzero value also means detailed.
    m_detailed = GetProfileInt(kSection, kDetailedKey, 1) != 0;
    SetWeatherUnitsOffered(true);
    SetViewStyleOffered(true);
    SetChemicalSource(kSourceClsParameters);
}

CTextResultsView::~CTextResultsView() = default;

CKavView* MakeTextResultsView(QWidget* parent) { return new CTextResultsView(parent); }

void CTextResultsView::OnDisplayMoreDetailedResults()
{
    m_detailed = !m_detailed;
    // In Qt, update() only queues a repaint; the new report is drawn later from m_detailed, after
    // the choice has been written to the profile.
    viewport()->update();
    WriteProfileInt(kSection, kDetailedKey, m_detailed ? 1 : 0);
}

bool CTextResultsView::HandleCommand(int id, ECommandSource source)
{
    if (id == ID_DETAILED_RESULTS) {
        OnDisplayMoreDetailedResults();
        return true;
    }
    // Returning true above ends the handling. Every other id must reach the base class, or its own
    // commands would stop working in this view.
    return CChemicalSortFontScrollView::HandleCommand(id, source);
}

bool CTextResultsView::UpdateCommandUi(int id, CCommandUi& ui)
{
    if (id == ID_DETAILED_RESULTS) {
        // The command is enabled even when no results are shown, since it changes a stored
        // preference and not the data.
        ui.enabled = true;
        ui.checked = m_detailed;
        return true;
    }
    return CChemicalSortFontScrollView::UpdateCommandUi(id, ui);
}

QString CTextResultsView::FormatResultValue(double uncertainty, double concentration, double detectionLimit) const
{
    // The argument order is uncertainty, then concentration, then detection limit.
    // CDisplayedResult holds concentration first, so callers must swap the two; all are doubles
    // and the compiler would not notice a mix-up.
    return FormatReportValue(uncertainty, concentration, detectionLimit, GetViewStyle(), GetNotDetectedText());
}

std::vector<std::string>* CTextResultsView::GetDisplayedChemicals()
{
    // The cast gives null both for a missing document and for one of another type, and DrawView
    // takes a null list as having no results. Otherwise the pointer refers to the list held by the
    // document, so changes made through it are changes to the document's list.
    auto* data = dynamic_cast<IDataViewDocument*>(GetDocument());
    return data ? &data->GetDisplayedChemicals(kTextResultsDisplay) : nullptr;
}

int CTextResultsView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    return DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &GetTextFont(painter), false);
}

std::optional<std::pair<float, float>> CTextResultsView::WeightFileWavenumbers(const std::string& path,
                                                                                const Report& r)
{
    // The cache belongs to one results record and one frame. If either differs from the last call
    // everything is dropped, so entries do not pile up while the user steps through frames.
    const int frame = r.document->GetCurrentFrame();
    if (m_weightCacheRecord != r.results || m_weightCacheFrame != frame) {
        m_weightCache.clear();
        m_weightCacheRecord = r.results;
        m_weightCacheFrame = frame;
    }
    auto found = m_weightCache.find(path);
    // The file is read only when the path is not in the map. An empty optional is stored like any
    // other result, so a file that gave no wavenumbers is not read again at each repaint of the
    // same frame.
    if (found == m_weightCache.end()) found = m_weightCache.emplace(path, ReadWeightFileWavenumbers(path)).first;
    return found->second;
}

// --- drawing ----------------------------------------------------------------------------------

void CTextResultsView::DrawView(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    // The pen is put back on both ways out of this method, the early return included.
    QPen oldPen = painter.pen();
    QFont reportFont;
    int u = 3;
    int startY = 15;
    if (!printing) {
        PaintTextWindowBackground(painter);
        reportFont = GetScreenTextFont();
    } else {
        const QFont heading = GetHeadingFont(painter);
        const QString title = GetViewTitle();
        QFontMetrics hm(heading, painter.device());
        const int width = painter.device() ? painter.device()->width() : 0;
        OutputText(width / 2 - hm.horizontalAdvance(title), 0, title, heading, painter);
        reportFont = GetTextFont(painter);
        u = ScaleFontHeightForPrinter(3, painter);
        // Leaves room for the title above the first box. With a heading height of 40 and u at 12
        // the report starts at 3 * 40 + 5 * 12 = 180; on screen it starts at 15.
        startY = 3 * hm.height() + 5 * u;
    }

    Report r(painter, reportFont);
    r.printing = printing;
    r.u = u;
    r.y = startY;
    r.bottom = startY;
    // The page height is kept at 1 or more, so the page arithmetic never gets zero or a negative
    // height.
    r.pageHeight = std::max(1, GetPrintPageSize().height());
    r.document = dynamic_cast<IDataViewDocument*>(GetDocument());
    if (r.document) {
        r.results = r.document->GetResults();
        r.header = r.document->GetResultHdr();
        r.spectrum = r.document->GetProcessingSource();
    }
    r.chemicals = GetDisplayedChemicals();
    // The order of these tests matters: the document and the record are checked before the
    // record's lists are read. Past this point the sections rely on a document, a record, a
    // spectrum, at least one arbitrated result, CLS region results and a chemical list, and do not
    // check for them again.
    if (!r.document || !r.results || !r.spectrum || r.results->GetArbitratedResults().empty() ||
        r.results->GetClsRegionResults().empty() || !r.chemicals) {
        const QString text = "No Results Available";
        const QRect client = viewport()->rect();
        OutputText(client.width() - r.Width(text), client.height() - r.metrics.height(), text, reportFont, painter);
        painter.setPen(oldPen);
        return;
    }

    // Runs after the null checks and before any section walks r.chemicals, so that the tables use
    // the chosen sort order.
    ApplySortKind();
    r.Y = r.metrics.height();
    r.hWidth = r.Width("H");
    r.source = &r.spectrum->GetSourceParameters();
    // Three things must hold before values are hidden: the user has low-confidence data off, the
    // statistics block exists and is flagged, and its output reports an anomaly. In all other
    // cases the flag stays false and values are shown.
    if (!GetDisplayLowConfidenceData())
        if (const auto* statistics =
                r.results->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics))
            r.hiddenLowConfidence = r.results->IsBlockFlagged(EResultsRecordBlock::ResultsStatistics) &&
                                    statistics->output.anomaly;
    GetConcentrationUnitsText(GetConcentrationUnits(), true, true, false, r.unitText, r.unitFormat);
    r.unitWidth = r.Width(r.unitText);
    // One width serves all number columns: the wider of the unit label and a long sample number.
    // Columns therefore keep their width from frame to frame, whatever the values are.
    r.numberWidth = std::max(r.unitWidth, r.Width("8.88888e88"));

    DrawGeneralData(r);
    // A record that is not valid gets the general data box and nothing after it.
    if (r.results->GetValid() != 0) {
        // Records older than version 1.14 count as aligned-on even without the flag; with no
        // header the answer is off. DrawGeneralData repeats this test for its On/Off row, so
        // change both together or the row and the section will disagree.
        const bool wlaOn = r.header && (r.header->IsSubHeaderFlagged(EResultsSubHeader::WaterLineAlignment) ||
                                        !r.header->IsVersionAtLeast(1, 14));
        if (wlaOn) DrawWaterLineAlignment(r);
        DrawClsSummary(r);
        if (!r.results->GetNeuralNetworkResults().empty()) DrawAspSummary(r);
        const std::string gas = r.source->Acquisition().CalibrationGas().GetCalibrationGasName();
        // This test also protects DrawCalibrationGasSummary, which uses the found index without
        // checking it for -1.
        if (r.source->Acquisition().CalibrationGas().GetCalibrationGasDefined() && r.results->FindArbitratedChemical(gas) != -1)
            DrawCalibrationGasSummary(r);
        if (m_detailed) {
            DrawClsDetail(r);
            if (!r.results->GetNeuralNetworkResults().empty()) DrawAspDetail(r);
        }
        if (printing) DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &reportFont, true);
    }
    painter.setPen(oldPen);
}

namespace {
// Row, line and box helpers over the report state.
class Layout {
public:
    // y and bottom are bound by reference to the Report, so a section may set r.y directly and the
    // next call on the Layout sees it. The font and metrics are references as well, so a Layout
    // must not outlive its Report.
    Layout(CFontScrollView& view, int& y, int& bottom, QPainter& painter, const QFont& font, int u, int Y,
           bool printing, const QFontMetrics& metrics)
        : m_view(view), m_y(y), m_bottom(bottom), m_painter(painter), m_font(font), m_u(u), m_Y(Y),
          m_printing(printing), m_metrics(metrics)
    {
    }
    void Text(int x, int y, const QString& text) { m_view.OutputText(x, y, text, m_font, m_painter); }
    void Centred(int left, int right, int y, const QString& text)
    {
        // Half of the spare width goes on each side: for a column from 40 to 100 and a text 20
        // wide, x is 40 + (60 - 20) / 2 = 60. A text wider than the column makes the spare width
        // negative and sticks out on both sides.
        Text(left + (right - left - m_metrics.horizontalAdvance(text)) / 2, y, text);
    }
    void Line(int y, int x1, int x2)
    {
        // The bottom follows only a rule that DrawLine reports as drawn, so rules on other pages
        // do not stretch this page's borders.
        if (m_view.DrawLine(y, y, x1, x2, m_painter)) m_bottom = y;
    }
    // A row's y moves on by Y; the bottom follows when the row is on the page.
    void EndRow()
    {
        // The page test has to come before y moves on, because it asks about the row just written
        // and not the next one.
        const bool onPage = !m_printing || m_view.IsOnCurrentPage(m_y);
        m_y += m_Y;
        if (onPage) m_bottom = m_y;
    }
    // The line under a table's heading rows (two lines u apart for a double line), then u.
    void EndHeadings(int right, bool doubleLine)
    {
        // With y at 100 and u at 3, a double line is drawn at 100 and 103 and the first data row
        // starts at 106; a single line leaves y at 103.
        Line(m_y, 5 * m_u, right);
        m_y += m_u;
        if (!doubleLine) return;
        Line(m_y, 5 * m_u, right);
        m_y += m_u;
    }
    // A data row ends with a line under it and u below that.
    void EndDataRow(int right)
    {
        // With y at 100, a row height of 15 and u at 3, the rule is at 115 and the next row starts
        // at 118.
        EndRow();
        Line(m_y, 5 * m_u, right);
        m_y += m_u;
    }
    void Verticals(int top, int right, int innerTop, std::initializer_list<int> inner)
    {
        // Call this after the last row, when the bottom is final. The outer borders start at top;
        // the column dividers start at innerTop, which tables set below the title and frame rows
        // so that no divider cuts through them.
        m_painter.drawLine(5 * m_u, top, 5 * m_u, m_bottom);
        m_painter.drawLine(right, top, right, m_bottom);
        for (int x : inner) m_painter.drawLine(x, innerTop, x, m_bottom);
    }

private:
    CFontScrollView& m_view;
    int& m_y;
    int& m_bottom;
    QPainter& m_painter;
    const QFont& m_font;
    int m_u;
    int m_Y;
    bool m_printing;
    const QFontMetrics& m_metrics;
};
} // namespace

// Declares L for the section and needs r and this in scope. It copies u and the row height but
// refers to r.y and r.bottom, so it belongs at the start of a method that receives a finished
// Report.
#define LAYOUT Layout L(*this, r.y, r.bottom, r.painter, r.font, r.u, r.Y, r.printing, r.metrics)

void CTextResultsView::DrawGeneralData(Report& r)
{
    LAYOUT;
    const int u = r.u;
    const CDataToSave& save = r.document->GetDataToSave();
    std::vector<QString> savedLabels, savedValues;
    for (int kind = 0; kind < 5; ++kind) {
        savedLabels.push_back("Saved " + QString::fromStdString(save.GetKindName(kind)) + " File:");
        const std::string path = save.GetFilePath(kind);
        // A path is listed only if the kind is available and selected, the save policy is not 3
        // and the path is not empty. Anything else reads "None".
        const bool saved = save.IsAvailable(kind) && save.IsSelected(kind) && save.GetSavePolicy() != 3;
        savedValues.push_back(saved && !path.empty() ? QString::fromStdString(path) : QString("None"));
    }
    const CProcessingSourceParameters& src = *r.source;
    const QString resultsFile = QString::fromStdString(r.document->GetPathName());
    const QString sourceFile = r.header ? QString::fromStdString(r.header->GetSourceFileName()) : QString();
    QString background = r.header ? QString::fromStdString(r.header->GetBackgroundFileName()) : QString();
    if (background.isEmpty()) background = "None";
    const QString setup = r.header ? QString::fromStdString(r.header->GetChemicalSetupFileName()) : QString();
    // The commas are added whether or not the parts are filled in, so a site with four empty
    // fields shows as ",,,".
    const QString site = QString::fromStdString(src.Acquisition().Site().GetLocation() + "," + src.Acquisition().Site().GetTown() + "," +
                                                src.Acquisition().Site().GetStateOrProvince() + "," + src.Acquisition().Site().GetCountry());
    const QString created = r.header ? FormatZonedTime(r.header->GetCreationTime(), src, Services().timeZone) : QString();

    int labelWidth = r.Width("Adaptive Background Filtering:");
    // The labels of the saved files are built from kind names at run time, so they are measured
    // too and may widen the label column.
    for (const QString& l : savedLabels) labelWidth = std::max(labelWidth, r.Width(l));
    const int xv = 10 * u + labelWidth;
    // The value column is at least 30 "H" wide, which keeps the box from shrinking when the paths
    // are short or empty.
    int valueWidth = std::max({30 * r.hWidth, r.Widest({resultsFile, sourceFile, background, setup, site, created})});
    for (const QString& v : savedValues) valueWidth = std::max(valueWidth, r.Width(v));
    const int right = xv + u + valueWidth;

    const int y0 = r.y;
    L.Line(y0, 5 * u, right);
    L.Text(8 * u, y0 + u, "GENERAL DATA");
    L.Line(y0 + u + r.Y, 5 * u, right);
    L.Line(y0 + 2 * u + r.Y, 5 * u, right);
    // The title sits between a single rule above and a double rule below. With y0 at 15, u at 3
    // and a row height of 15, the rules are at 15, 33 and 36 and the first row starts at 39.
    r.y = y0 + 3 * u + r.Y;
    // Reads r.y at the time of each call, so the calls below produce rows from top to bottom in
    // the order they are written.
    auto row = [&](const QString& label, const QString& value) {
        L.Text(8 * u, r.y, label);
        L.Text(xv, r.y, value);
        L.EndRow();
    };
    auto blank = [&] { L.EndRow(); };
    const CSpectrum& s = *r.spectrum;
    const int weather = GetWeatherUnits();
    const bool wlaOn = r.header && (r.header->IsSubHeaderFlagged(EResultsSubHeader::WaterLineAlignment) ||
                                    !r.header->IsVersionAtLeast(1, 14));
    // Without a header every flag reads "Off".
    auto flag = [&](EResultsSubHeader kind) { return OnOff(r.header && r.header->IsSubHeaderFlagged(kind)); };

    row("Results File:", resultsFile);
    row("Results Data Date/Time:", created);
    row("Created by Sorvane version:", r.header ? QString::fromStdString(r.header->GetCreatorVersion()) : QString());
    if (!src.Acquisition().TimeZone().GetTimeZoneName().empty()) row("Original Time Zone:", QString::fromStdString(src.Acquisition().TimeZone().GetTimeZoneName()));
    blank();
    row("Source Data File:", sourceFile);
    row("Source Data Type:", QString::fromStdString(src.Acquisition().GetKindName()));
    blank();
    row("Input Background File:", background);
    row("Chemical Setup File:", setup);
    blank();
    for (int kind = 0; kind < 5; ++kind) row(savedLabels[kind], savedValues[kind]);
    blank();
    row("Retro Location Name:",
        src.Acquisition().Site().GetRetroLocationName().empty() ? QString("N/A") : QString::fromStdString(src.Acquisition().Site().GetRetroLocationName()));
    row("Site Location:", site);
    row("Temperature:", QString::fromStdString(s.FormatTemperature(weather, true, true)));
    row("Barometric Pressure:", QString::fromStdString(s.FormatPressure(weather, true, true)));
    row("Humidity:", QString::fromStdString(s.FormatHumidity(weather, true, true)));
    row("Wind Speed:", QString::fromStdString(s.FormatWindSpeed(weather, true, true)));
    row("Wind Direction:", QString::fromStdString(s.FormatWindDirection(weather, true, true, true, true, true)));
    blank();
    row("Water Line Alignment:", OnOff(wlaOn));
    row("CLS:", flag(EResultsSubHeader::Cls));
    row("Advanced Signal Processing:", OnOff(r.header && r.header->GetNeuralNetworkResultCount() > 0));
    row("Spectral Library Search:", flag(EResultsSubHeader::SpectralLibrarySearch));
    row("NEA Noise:", flag(EResultsSubHeader::NeaNoise));
    row("Emission Rate:", flag(EResultsSubHeader::EmissionRate));
    row("Adaptive Background Filtering:", flag(EResultsSubHeader::AdaptiveBackgroundFiltering));
    L.Line(r.y, 5 * u, right);
    L.Verticals(y0, right, y0, {});
}

// Three lines below the previous section; on paper a section that would not fit moves to the
// next page.
void CTextResultsView::OpenSection(Report& r, int needed)
{
    // Callers must take their top edge y0 from r.y after this call, since on paper it may already
    // lie on the next page.
    r.y += 3 * r.Y;
    if (r.printing) r.y = MoveSectionToNextPage(r.y, needed, r.pageHeight, r.Y);
}

CTextResultsView::CDisplayedResult CTextResultsView::Displayed(const Report& r, const CArbitratedResult& result,
                                                                const std::string& name)
{
    const int units = GetConcentrationUnits();
    // All three numbers are converted with the same units and chemical name, so they can be
    // compared with one another. The initialiser follows the field order of CDisplayedResult, and
    // so do the callers that unpack it as noData, c, a, m.
    return {r.hiddenLowConfidence || result.invalid != 0, ConvertConcentration(result.concentration, units, name),
            ConvertConcentration(result.uncertainty, units, name),
            ConvertConcentration(result.detectionLimitTerm, units, name)};
}

void CTextResultsView::EndTable(Report& r, int right, int unitsBelow)
{
    // The width only grows, so it ends up covering the widest table, while the height is replaced
    // each time and follows the last table drawn. The extra 1 takes in the right border itself,
    // which lies at x = right.
    SetDrawnExtent(QSize(std::max(GetDrawnExtent().width(), right + 1), r.y + unitsBelow * r.u));
}

void CTextResultsView::DrawUnitLabel(Report& r, int left, int right, int y)
{
    QSize size;
    // The label is measured with its format string, because formatted text need not be as wide as
    // the same characters drawn plainly.
    MeasureFormattedText(size, r.unitText, r.unitFormat, r.font, r.painter);
    OutputFormattedText(left + (right - left - size.width()) / 2, y, r.unitText, r.unitFormat, r.font, r.painter);
}

void CTextResultsView::DrawSigmaHeading(Report& r, int left, int right, int y)
{
    OutputFormattedText(left + (right - left - r.Width("3s")) / 2, y, "3s", " s", r.font, r.painter);
}

void CTextResultsView::DrawWaterLineAlignment(Report& r)
{
    LAYOUT;
    const int u = r.u;
    // Must come before y0 is read below, as it moves r.y.
    OpenSection(r, 3 * r.Y);
    const int xv = 8 * u + r.Width("Signal Single Beam Aligned:") + 2 * u;
    // Sized for all three possible answers, so the box is equally wide whichever one is shown.
    const int right = xv + r.Widest({"Yes", "No", "Unknown"}) + 2 * u;
    const int y0 = r.y;
    L.Line(y0, 5 * u, right);
    L.Text(8 * u, y0 + u, "WATER LINE ALIGNMENT");
    L.Line(y0 + u + r.Y, 5 * u, right);
    r.y = y0 + 2 * u + r.Y;
    // Stays "Unknown" unless the block is both flagged and present. A record older than version
    // 1.14 can get here without the flag, because DrawView counts those as on.
    QString value = "Unknown";
    if (r.results->IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment))
        if (const auto* block = r.results->GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment))
            value = block->output.aligned ? "Yes" : "No";
    L.Text(8 * u, r.y, "Signal Single Beam Aligned:");
    L.Text(xv, r.y, value);
    L.EndRow();
    L.Line(r.y, 5 * u, right);
    L.Verticals(y0, right, y0, {});
}

namespace {
// The head every table shares; returns t0, the line under the frame rows.
int DrawTableHead(Layout& L, int& y, int u, int Y, int right, const QString& heading, const QString& frameText,
                  const QString& timeText, int xf)
{
    // y is only read here. The caller has to set r.y from the returned t0 before writing its
    // column headings, or they would land on the title.
    const int y0 = y;
    L.Line(y0, 5 * u, right);
    L.Text(8 * u, y0 + u, heading);
    L.Line(y0 + u + Y, 5 * u, right);
    L.Text(8 * u, y0 + 2 * u + Y, "Frame Number:");
    L.Text(xf, y0 + 2 * u + Y, frameText);
    L.Text(8 * u, y0 + 2 * u + 2 * Y, "Time:");
    L.Text(xf, y0 + 2 * u + 2 * Y, timeText);
    // Title row, two frame rows and 2 * u of spacing: with y0 at 100, u at 3 and a row height of
    // 15, t0 is 100 + 6 + 45 = 151.
    const int t0 = y0 + 2 * u + 3 * Y;
    L.Line(t0, 5 * u, right);
    return t0;
}
} // namespace

// Needs L, u, r and right in scope, so the columns must be laid out first. It declares y0, the top
// of the outer borders, and t0, the top of the column dividers, for the later Verticals call, and
// can therefore be used once per scope.
#define TABLE_HEAD(heading)                                                                                      \
    const int y0 = r.y;                                                                                          \
    const int t0 = DrawTableHead(L, r.y, u, r.Y, right, heading,                                                 \
                                 QString::asprintf("%d of %d", r.document->GetCurrentFrame(),                    \
                                                   static_cast<int>(r.source->Acquisition().GetStopScan())),                  \
                                 FormatZonedTime(r.spectrum->GetTime(Services().timeZone), *r.source, Services().timeZone),\
                                 8 * u + r.Widest({"Frame Number:", "Time:"}) + 2 * u)

void CTextResultsView::DrawClsSummary(Report& r)
{
    LAYOUT;
    const int u = r.u;
    std::vector<std::string> listed;
    // Displayed chemicals without an arbitrated result are left out here, which is why the row
    // loop can use the found index without testing for -1.
    for (const std::string& name : *r.chemicals)
        if (r.results->FindArbitratedChemical(name) != -1) listed.push_back(name);
    const int n = static_cast<int>(listed.size());
    // Asks for more than the table uses, since each row is counted at 2 * u + Y while a data row
    // takes Y + u. For 4 chemicals, u at 3 and a row height of 15 this is 45 + 21 * 9 = 234.
    OpenSection(r, 3 * r.Y + (2 * u + r.Y) * (n + 5));

    const bool calGas = r.source->Acquisition().CalibrationGas().GetCalibrationGasDefined() != 0;
    const std::string gas = r.source->Acquisition().CalibrationGas().GetCalibrationGasName();
    int wc = r.Width("Chemical");
    for (const std::string& name : listed) wc = std::max(wc, r.Width(QString::fromStdString(name)));
    // Room for the asterisk is added to the widest name, so the label still fits if the
    // calibration gas is that name.
    if (calGas) wc += r.Width("*");
    const int wn = r.numberWidth;
    // Each number column has 3 * u of padding on either side. With u at 3, wc at 60 and wn at 70,
    // aa is 24 + 60 + 9 = 93 and x1 is 93 + 70 + 18 = 181; the later edges follow 88 apart.
    const int aa = 8 * u + wc + 3 * u, x1 = aa + wn + 6 * u, x2 = x1 + wn + 6 * u, x3 = x2 + wn + 6 * u,
              x4 = x3 + wn + 6 * u;
    const int right = x4 + r.Width("Trigger") + 10 * u;
    TABLE_HEAD("CLS ANALYSIS SUMMARY");
    (void)y0;

    r.y = t0 + u;
    L.Centred(x2, x3, r.y, "Warning");
    L.Centred(x3, x4, r.y, "Trigger");
    L.EndRow();
    L.Centred(aa, x1, r.y, "Conc");
    DrawSigmaHeading(r, x1, x2, r.y);
    L.Centred(x2, x3, r.y, "Level");
    L.Centred(x3, x4, r.y, "Level");
    L.Centred(x4, right, r.y, "Exceed");
    L.EndRow();
    L.Text(8 * u, r.y, "Chemical");
    DrawUnitLabel(r, aa, x1, r.y);
    DrawUnitLabel(r, x1, x2, r.y);
    DrawUnitLabel(r, x2, x3, r.y);
    DrawUnitLabel(r, x3, x4, r.y);
    L.Centred(x4, right, r.y, "Level");
    L.EndRow();
    L.EndHeadings(right, true);

    const int units = GetConcentrationUnits();
    for (const std::string& name : listed) {
        const CArbitratedResult& result = r.results->GetArbitratedResults()[r.results->FindArbitratedChemical(name)];
        // The names follow the field order: c is the concentration, a the uncertainty and m the
        // detection limit term.
        const auto [noData, c, a, m] = Displayed(r, result, name);
        const CChemicalDefinition* definition = LookupChemicalDefinition(name, r.header);
        QString label = QString::fromStdString(name);
        if (calGas && name == gas) label += "*";
        L.Text(8 * u, r.y, label);
        L.Centred(aa, x1, r.y, noData ? QString(kNoData) : FormatResultValue(a, c, m));
        L.Centred(x1, x2, r.y, noData ? QString(kNoData) : FormatConcentration(a, 2));
        if (definition) {
            // Thresholds are converted to the display units before use, so that the exceed test
            // below compares them with c on the same scale.
            const double warning = ConvertConcentration(GetWarningThreshold(name), units, name);
            const double trigger = ConvertConcentration(GetTriggerThreshold(name), units, name);
            L.Centred(x2, x3, r.y, FormatConcentration(warning, 2));
            L.Centred(x3, x4, r.y, FormatConcentration(trigger, 2));
            // A result shown as "No data" goes in as concentration 0.0, so its hidden value cannot
            // decide which level is reported.
            L.Centred(x4, right, r.y,
                      ExceedLevelText(result.belowDetectionLimit != 0, r.hiddenLowConfidence, noData ? 0.0 : c,
                                      warning, trigger));
        } else {
            // Without a definition there are no thresholds to show or compare with.
            L.Centred(x2, x3, r.y, "N/A");
            L.Centred(x3, x4, r.y, "N/A");
            L.Centred(x4, right, r.y, "N/A");
        }
        L.EndDataRow(right);
    }
    L.Verticals(y0, right, t0, {aa, x1, x2, x3, x4});
    if (calGas) {
        // The note is written after the borders and moves r.y without touching the bottom, so it
        // stays below the box and outside its lines.
        L.Text(aa, r.y, "*Calibration Gas  (Assumes all gas is within the Gas Cell)");
        r.y += r.Y;
    }
    EndTable(r, right, 4);
}

void CTextResultsView::DrawAspSummary(Report& r)
{
    LAYOUT;
    const int u = r.u;
    const int m = static_cast<int>(r.results->GetNeuralNetworkResults().size());
    OpenSection(r, 3 * r.Y + (2 * u + r.Y) * (m + 4));
    int wa = r.WidestArbitratedName();
    const int aa = 8 * u + wa + 3 * u;
    // The second column is made as wide as the heading, since the heading would not fit over two
    // columns sized for their own contents.
    const int right = aa + r.Width("ADVANCED SIGNAL PROCESSING ANALYSIS SUMMARY") + 6 * u;
    TABLE_HEAD("ADVANCED SIGNAL PROCESSING ANALYSIS SUMMARY");
    r.y = t0 + u;
    L.Centred(aa, right, r.y, "Probability");
    L.EndRow();
    L.Text(8 * u, r.y, "Chemical");
    L.Centred(aa, right, r.y, "of Detection");
    L.EndRow();
    L.EndHeadings(right, false);
    for (const auto& nn : r.results->GetNeuralNetworkResults()) {
        L.Text(8 * u, r.y, QString::fromStdString(nn->GetName()));
        L.Centred(aa, right, r.y, FormatConcentration(nn->GetValue(), 3) + "%");
        L.EndDataRow(right);
    }
    L.Verticals(y0, right, t0, {aa});
    EndTable(r, right, 4);
}

void CTextResultsView::DrawCalibrationGasSummary(Report& r)
{
    LAYOUT;
    const int u = r.u;
    OpenSection(r, 8 * r.Y + 10 * u);
    const std::string gas = r.source->Acquisition().CalibrationGas().GetCalibrationGasName();
    const QString gasText = QString::fromStdString(gas);
    const int wn = r.numberWidth;
    const int aa = 8 * u + r.Widest({gasText, "Chemical"}) + 3 * u, x1 = aa + wn + 6 * u, x2 = x1 + wn + 6 * u;
    const int right = x2 + r.Width("8.88888e88") + 10 * u;
    TABLE_HEAD("CALIBRATION GAS SUMMARY");
    r.y = t0 + u;
    L.Centred(aa, x1, r.y, "Conc");
    L.Centred(x1, x2, r.y, "Ref Conc");
    L.Centred(x2, right, r.y, "Percent");
    L.EndRow();
    L.Text(8 * u, r.y, "Chemical");
    DrawUnitLabel(r, aa, x1, r.y);
    DrawUnitLabel(r, x1, x2, r.y);
    L.Centred(x2, right, r.y, "of Ref");
    L.EndRow();
    L.EndHeadings(right, true);

    // Relies on DrawView having found this gas among the arbitrated results; a call without that
    // check could index with -1.
    const CArbitratedResult& result = r.results->GetArbitratedResults()[r.results->FindArbitratedChemical(gas)];
    const int units = GetConcentrationUnits();
    const auto [noData, c, a, m] = Displayed(r, result, gas);
    // The reference is converted like the measured value, so the percentage is a ratio of two
    // numbers in the same units.
    const double reference = ConvertConcentration(r.source->Acquisition().CalibrationGas().GetCalibrationGasConcentration(), units, gas);
    L.Text(8 * u, r.y, gasText);
    L.Centred(aa, x1, r.y, noData ? QString(kNoData) : FormatResultValue(a, c, m));
    L.Centred(x1, x2, r.y, FormatConcentration(reference, 2));
    L.Centred(x2, right, r.y, QString::asprintf(" %d", PercentOfReference(c, reference, noData)) + "%");
    L.EndDataRow(right);
    L.Verticals(y0, right, t0, {aa, x1, x2});
    EndTable(r, right, 4);
}

void CTextResultsView::DrawClsDetail(Report& r)
{
    LAYOUT;
    const int u = r.u;
    // The height asked for is fixed and does not depend on the number of regions: with u at 3 and
    // a row height of 15 it is 42 + 150 = 192. It keeps the headings together with the first rows,
    // and a long table carries on over the following pages.
    OpenSection(r, 14 * u + 10 * r.Y);
    const CClsAlgorithmParameters* cls = r.document->GetClsAlgorithmParameters();
    std::vector<std::string> listed;
    // Without CLS parameters the list stays empty, so the table has headings but no rows and the
    // loop below never reaches the null pointer.
    if (cls)
        for (const std::string& name : *r.chemicals)
            if (cls->FindChemicalIndex(name) != -1) listed.push_back(name);
    int wd = r.Width("Chemical");
    for (const std::string& name : *r.chemicals)
        if (r.results->FindArbitratedChemical(name) != -1) wd = std::max(wd, r.Width(QString::fromStdString(name)));
    if (r.source->Acquisition().CalibrationGas().GetCalibrationGasDefined()) wd += r.Width("*");
    for (const std::string& name : listed) wd = std::max(wd, r.Width(QString::fromStdString(name)));
    // Region labels share the first column with the names, so a long sample label sets its least
    // width.
    wd = std::max(wd, r.Width("  region 99 (c)"));
    const int wn = r.numberWidth, wf = r.Width("Frequency");
    const int aa = 8 * u + wd + 3 * u, x1 = aa + wf + 6 * u, x2 = x1 + wf + 6 * u, x3 = x2 + wn + 6 * u;
    const int right = x3 + wn + 6 * u;
    TABLE_HEAD("CLS DETAILED ANALYSIS");
    r.y = t0 + (r.printing ? 3 * u : u);
    L.Centred(aa, x1, r.y, "Start");
    L.Centred(x1, x2, r.y, "End");
    L.Centred(x2, x3, r.y, "Conc");
    DrawSigmaHeading(r, x3, right, r.y);
    L.EndRow();
    L.Text(8 * u, r.y, "Chemical");
    L.Centred(aa, x1, r.y, "Frequency");
    L.Centred(x1, x2, r.y, "Frequency");
    DrawUnitLabel(r, x2, x3, r.y);
    DrawUnitLabel(r, x3, right, r.y);
    L.EndRow();
    L.EndHeadings(right, true);

    const int units = GetConcentrationUnits();
    for (const std::string& name : listed) {
        const int index = cls->FindChemicalIndex(name);
        L.Text(8 * u, r.y, QString::fromStdString(name));
        // The chemical name has a row to itself; its regions follow, and an empty ruled row closes
        // the group.
        L.EndDataRow(right);
        for (const CListedClsRegion& region : ListClsRegions(*r.results, index, *cls)) {
            // The chemical's index in the CLS parameters selects the outer list and the region
            // number the inner one, so the results must be in the same order as the parameters.
            // The same region number also picks the frequency limits.
            const CClsResultRecord& result =
                r.results->GetClsRegionResults()[static_cast<size_t>(index)][static_cast<size_t>(region.region)];
            const CClsRegionAlgorithmParameters* limits = cls->GetRegionParameters(region.region);
            const bool noData = r.hiddenLowConfidence || result.GetInvalid() != 0;
            const double c = ConvertConcentration(result.GetConcentration(), units, name);
            const double a = ConvertConcentration(result.GetUncertainty(), units, name);
            // The digits follow the uncertainty only when both numbers are above zero; otherwise
            // two are used.
            const int digits = (a > 0.0 && c > 0.0) ? DigitsForUncertainty(a, c, true) : 2;
            L.Text(8 * u, r.y, ClsRegionLabel(region));
            L.Centred(aa, x1, r.y, QString::asprintf("%6.2f", limits->start));
            L.Centred(x1, x2, r.y, QString::asprintf("%6.2f", limits->end));
            L.Centred(x2, x3, r.y, noData ? QString(kNoData) : FormatConcentration(c, digits));
            L.Centred(x3, right, r.y, noData ? QString(kNoData) : FormatConcentration(a, 2));
            L.EndDataRow(right);
        }
        L.EndDataRow(right);
    }
    L.Verticals(y0, right, t0, {aa, x1, x2, x3});
    EndTable(r, right, 3);
}

void CTextResultsView::DrawAspDetail(Report& r)
{
    LAYOUT;
    const int u = r.u;
    const int m = static_cast<int>(r.results->GetNeuralNetworkResults().size());
    OpenSection(r, 3 * r.Y + (2 * u + r.Y) * (m + 5));
    int wa = r.WidestArbitratedName();
    wa = std::max(wa, r.Width("  region 100"));
    const int wf = r.Width("Frequency");
    const int aa = 8 * u + wa + 3 * u, x1 = aa + wf + 6 * u, x2 = x1 + wf + 6 * u,
              x3 = x2 + r.Width("of Detection") + 6 * u;
    const int right = x3 + r.Width("ASP Weight Files") + 6 * u;
    TABLE_HEAD("ADVANCED SIGNAL PROCESSING DETALED ANALYSIS");
    r.y = t0 + u;
    L.Centred(aa, x1, r.y, "Start");
    L.Centred(x1, x2, r.y, "End");
    L.Centred(x2, x3, r.y, "Probability");
    L.EndRow();
    L.Text(8 * u, r.y, "Chemical");
    L.Centred(aa, x1, r.y, "Frequency");
    L.Centred(x1, x2, r.y, "Frequency");
    L.Centred(x2, x3, r.y, "of Detection");
    L.Centred(x3, right, r.y, "ASP Weight Files");
    L.EndRow();
    L.EndHeadings(right, false);
    for (const auto& nn : r.results->GetNeuralNetworkResults()) {
        L.Text(8 * u, r.y, QString::fromStdString(nn->GetName()));
        L.EndDataRow(right);
        // Numbering starts again for each chemical, and the increment comes before use, so the
        // first region is 1.
        int number = 0;
        for (const CNeuralNetworkRegionResult& region : nn->GetRegionResults()) {
            const std::string& path = region.GetWeightFileName();
            // Goes through the cache, so repainting or scrolling the same frame does not read the
            // weight files again. An empty result shows "N/A" in both frequency columns, while the
            // probability and file name are still printed.
            const auto wavenumbers = WeightFileWavenumbers(path, r);
            L.Text(8 * u, r.y, QString::asprintf("  region %d", ++number));
            L.Centred(aa, x1, r.y, wavenumbers ? QString::asprintf("%6.2f", wavenumbers->first) : QString("N/A"));
            L.Centred(x1, x2, r.y, wavenumbers ? QString::asprintf("%6.2f", wavenumbers->second) : QString("N/A"));
            L.Centred(x2, x3, r.y, QString::fromStdString(FormatEngineeringNotation(region.GetValue(), 3)) + "%");
            L.Centred(x3, right, r.y, QString::fromStdString(GetPathFileName(path)));
            L.EndDataRow(right);
        }
        L.EndDataRow(right);
    }
    L.Verticals(y0, right, t0, {aa, x1, x2, x3});
    EndTable(r, right, 4);
}
