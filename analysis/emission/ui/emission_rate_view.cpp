/*
 * Paints the emission rate report in one pass, from the title down to the receptor table. DrawView
 * first checks that the document holds a usable frame, then builds the rows and the cell texts,
 * measures them, and only then draws, because the columns of a table share a width that depends on
 * its widest text. The vertical positions chain: each block starts from the lowest line of the one
 * before it. Missing, invalid or withheld values become "No data" cells, so the layout stays the
 * same.
 */
#include "analysis/emission/ui/emission_rate_view.h"

#include "analysis/emission/emission_rate_results.h"
#include "analysis/emission/receptor_concentration.h"
#include "view-document/data_view_document.h"
#include "core/results/arbitrated_result.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/util/number_format.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"
#include "reports/lookups/results_lookups.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
QString Eng4(double value) { return QString::fromStdString(FormatEngineeringNotation(value, 4)); }
} // namespace

CEmissionRateView::CEmissionRateView(QWidget* parent) : CConcentrationUnitsFontScrollView(parent)
{
    SetWeatherUnitsOffered(true);
}

CKavView* MakeEmissionRateView(QWidget* parent) { return new CEmissionRateView(parent); }

int CEmissionRateView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    return DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &GetTextFont(painter), false);
}

// The loop bound is inclusive, so n = 0 still draws one line at x; DrawView uses that for the left
// edge of the second table.
void CEmissionRateView::DrawVerticalRules(int n, int spacing, int x, int top, int bottom, QPainter& painter)
{
    for (int i = 0; i <= n; ++i) painter.drawLine(x + i * spacing, top, x + i * spacing, bottom);
}

void CEmissionRateView::DrawView(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    const QPen oldPen = painter.pen();
    if (!printing) PaintTextWindowBackground(painter);
    const QFont& font = GetTextFont(painter);
    const QFont& heading = GetHeadingFont(painter);
    const QFontMetrics fm(font, painter.device());
    // Both ways out of DrawView have to call this: a printed page gets its closing header call
    // here, and a screen drawing gets back the pen it started with.
    const auto finish = [&] {
        if (printing)
            DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &font, true);
        else
            painter.setPen(oldPen);
    };

    // 1. What the report needs.
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    // Each pointer is null when the one it comes from is null, so the single test below covers the
    // whole chain.
    CResults* record = document ? document->GetResults() : nullptr;
    CSpectrum* spectrum = document ? document->GetProcessingSource() : nullptr;
    const CEmissionRateResults* part = record ? GetEmissionRateResults(*record) : nullptr;
    // The order matters: the null tests come first and stop the evaluation before record or part
    // is dereferenced.
    if (!record || !spectrum || !part || !part->IsPresent() || record->GetValid() == 0 ||
        record->GetArbitratedResults().empty() || part->GetParameters().chemicals.GetChemicalCount() == 0) {
        const QFont system;
        const QFontMetrics sm(system, painter.device());
        // On paper the area is that of the print device, since the viewport only describes the
        // window on screen.
        const QRect client = printing ? QRect(0, 0, painter.device()->width(), painter.device()->height())
                                      : viewport()->rect();
        OutputText(client.width() - sm.horizontalAdvance(kNoResultsText), client.height() - sm.height(), kNoResultsText,
                   system, painter);
        finish();
        // The column widths of the last full drawing stay in the members on this path.
        return;
    }
    const CResultHdr* header = document->GetResultHdr();
    const CEmissionRateAlgorithmParameters& setup = part->GetParameters();
    const CEmissionRateOutput& output = part->GetOutput();
    const CProcessingSourceParameters& source = spectrum->GetSourceParameters();
    const int h = fm.height();
    const int units = GetConcentrationUnits();
    const int weather = GetWeatherUnits();

    // A low confidence frame is withheld unless the user asked to see such data. Concentrations
    // depend on this flag alone; the capture share, the rates and the receptor values also need a
    // valid output.
    const bool mayShow = GetDisplayLowConfidenceData() || !IsLowConfidenceFrame(*record);
    const bool outputShown = output.IsValid() && mayShow;

    // 2. Title.
    const int titleHeight = OutputText(5, 10, kTitle, heading, painter);

    // 3. Labels.
    const QString labels[5] = {"Location: ", "Temperature: ", "Wind Speed: ", "Wind Direction: ", "Plume Capture: "};
    const QString values[5] = {
        QString::fromStdString(source.Acquisition().Site().GetLocation()),
        QString::fromStdString(spectrum->FormatTemperature(weather, true, true)),
        QString::fromStdString(spectrum->FormatWindSpeed(weather, true, true)),
        QString::fromStdString(spectrum->FormatWindDirection(weather, true, true, true, true, true)),
        outputShown ? QString::asprintf("%.3f%%", output.GetCapturePercentage()) : QString(kNoData)};
    // The widest label sets the start of the value column, so that all five values line up.
    int labelWidth = 0;
    for (const QString& label : labels) labelWidth = std::max(labelWidth, fm.horizontalAdvance(" " + label + " "));
    const int y0 = titleHeight + QFontMetrics(heading, painter.device()).height() + 10;
    for (int i = 0; i < 5; ++i) {
        OutputText(20, y0 + i * h, labels[i], font, painter);
        OutputText(labelWidth + 20, y0 + i * h, values[i], font, painter);
    }
    const int captureY = y0 + 4 * h;

    // The rows: the setup's chemicals that have an output, in the setup's order.
    std::vector<std::pair<std::string, const CEmissionRateChemicalOutput*>> rows;
    for (const std::string& name : setup.chemicals.GetChemicalNames())
        if (const CEmissionRateChemicalOutput* chemical = output.GetChemicalOutput(name)) rows.emplace_back(name, chemical);
    // An output whose chemical is not among the setup's names still gets a row, after the others.
    // The init capture gives the lambda a variable of its own, as a structured binding cannot be
    // captured portably.
    for (const auto& [name, chemical] : output.GetChemicalOutputs())
        if (std::none_of(rows.begin(), rows.end(), [&name = name](const auto& row) { return row.first == name; }))
            rows.emplace_back(name, &chemical);

    // Value and uncertainty go through the same conversion with the same mass, so both sides of
    // the ± are in the view's unit. A chemical missing from the arbitrated results, or marked
    // invalid there, gives "No data".
    const auto concentrationCell = [&](const std::string& name) -> QString {
        if (!mayShow) return kNoData;
        const int index = record->FindArbitratedChemical(name);
        if (index < 0) return kNoData;
        const CArbitratedResult& result = record->GetArbitratedResults()[static_cast<size_t>(index)];
        if (result.invalid != 0) return kNoData;
        const float mass = static_cast<float>(GetChemicalMolecularMass(name, header));
        return Eng4(source.Acquisition().ConvertConcentration(result.concentration, units, mass, name)) + " ± " +
               Eng4(source.Acquisition().ConvertConcentration(result.uncertainty, units, mass, name));
    };
    // Converting a rate of 1 gives the factor for all rows: a stored 0.0025 g/s is shown as 2500
    // µg/sec.
    const double rateFactor = ConvertReleaseRateToDisplayUnits(1.0f, 2);
    const auto rateCell = [&](const CEmissionRateChemicalOutput& chemical) -> QString {
        return outputShown ? Eng4(chemical.GetEmissionRate() * rateFactor) : QString(kNoData);
    };
    // The index j is the receptor's position in the setup, the same one that picks the column
    // heading. A failed unit conversion, as for ppm without a molecular mass, also ends in "No
    // data".
    const auto receptorCell = [&](const std::string& name, const CEmissionRateChemicalOutput& chemical, int j) -> QString {
        const CEmissionRateReceptorOutput* receptor = chemical.GetReceptorOutput(j);
        if (!outputShown || !receptor || !receptor->valid) return kNoData;
        double value = 0.0;
        if (!ConvertReceptorConcentration(receptor->concentration, units,
                                          static_cast<float>(GetChemicalMolecularMass(name, header)), value))
            return kNoData;
        return Eng4(value);
    };

    // 4. Widths.
    const QString S = Eng4(-8.88888888e-23);
    QString unitText, unitFormat, receptorUnitText, receptorUnitFormat;
    GetConcentrationUnitsText(units, true, true, false, unitText, unitFormat);
    GetConcentrationUnitsText(GetReceptorConcentrationUnits(units), true, true, false, receptorUnitText,
                              receptorUnitFormat);
    QSize unitSize, receptorUnitSize;
    // The unit texts carry a format string, so their size is measured with it; centredUnits needs
    // this size to place them.
    MeasureFormattedText(unitSize, unitText, unitFormat, font, painter);
    MeasureFormattedText(receptorUnitSize, receptorUnitText, receptorUnitFormat, font, painter);
    // The first table uses one width for its three columns. It starts from a long sample value
    // with a sign and a two-digit exponent, so ordinary numbers do not change the layout.
    int W = fm.horizontalAdvance(" " + S + " ± " + S + " ");
    for (const char* text : {" Chemical ", " Concentration ", " Emission Rate "}) W = std::max(W, fm.horizontalAdvance(text));
    W = std::max({W, fm.horizontalAdvance(QString(" ") + kRateUnits + " "), unitSize.width()});
    std::vector<QString> concentrationCells;
    for (const auto& [name, chemical] : rows) {
        W = std::max(W, fm.horizontalAdvance(QString::fromStdString(name) + "  "));
        // The texts are kept, so the table draws exactly what was measured here; entry i belongs
        // to rows[i].
        concentrationCells.push_back(concentrationCell(name));
        if (concentrationCells.back() != kNoData)
            W = std::max(W, fm.horizontalAdvance("  " + concentrationCells.back() + "  "));
    }
    // Without receptors the second table shrinks to its chemical column, as R becomes 15 + W.
    const int m = setup.receptors.GetCount();
    int Wr = std::max(fm.horizontalAdvance(S), receptorUnitSize.width());
    for (int j = 0; j < m; ++j)
        Wr = std::max(Wr, fm.horizontalAdvance(" " + QString::fromStdString(setup.receptors.GetReceptor(j)->name) + " "));
    m_width = W;
    m_receptorWidth = Wr;

    const auto centred = [&](int left, int width, int y, const QString& text) {
        OutputText(left + (width - fm.horizontalAdvance(text)) / 2, y, text, font, painter);
    };
    const auto centredUnits = [&](int left, int width, int y, const QString& text, const QString& format,
                                  const QSize& size) {
        OutputFormattedText(left + (width - size.width()) / 2, y, text, format, font, painter);
    };
    const auto rule = [&](int y, int x1, int x2) { DrawLine(y, y, x1, x2, painter); };

    // 5. First table.
    const int right1 = 15 + 3 * W;
    // With a line height of 16 the heading text is at y1 + 4, its rule at y1 + 20, the units at y1
    // + 24, the double rule at y1 + 44 and y1 + 46, and the first row at y1 + 50.
    const int y1 = captureY + h + 30;
    rule(y1, 15, right1);
    centred(15, W, y1 + 4, "Chemical");
    centred(15 + W, W, y1 + 4, "Concentration");
    centred(15 + 2 * W, W, y1 + 4, "Emission Rate");
    rule(y1 + h + 4, 15, right1);
    centredUnits(15 + W, W, y1 + h + 8, unitText, unitFormat, unitSize);
    centred(15 + 2 * W, W, y1 + h + 8, kRateUnits);
    rule(y1 + 2 * h + 12, 15, right1);
    rule(y1 + 2 * h + 14, 15, right1);
    // Holds the lowest rule drawn so far. With no rows the vertical lines end at the double rule.
    int last = y1 + 2 * h + 14;
    int y = y1 + 2 * h + 18;
    for (size_t i = 0; i < rows.size(); ++i) {
        centred(15, W, y, QString::fromStdString(rows[i].first));
        centred(15 + W, W, y, concentrationCells[i]);
        centred(15 + 2 * W, W, y, rateCell(*rows[i].second));
        last = y + h + 4;
        rule(last, 15, right1);
        y += h + 8;
    }
    // Drawn after the rows because only then is the bottom of the table known.
    DrawVerticalRules(3, W, 15, y1, last, painter);

    // 6. Second table.
    const int R = 15 + W + m * Wr;
    const int y2 = last + 34;
    rule(y2, 15, R);
    centred(15, W, y2 + 4, "Chemical");
    for (int j = 0; j < m; ++j)
        centred(15 + W + j * Wr, Wr, y2 + 4, QString::fromStdString(setup.receptors.GetReceptor(j)->name));
    // The gap under this heading is h + 8, not h + 4 as in the first table, so everything below
    // sits 4 lower relative to the top.
    rule(y2 + h + 8, 15, R);
    for (int j = 0; j < m; ++j)
        centredUnits(15 + W + j * Wr, Wr, y2 + h + 12, receptorUnitText, receptorUnitFormat, receptorUnitSize);
    rule(y2 + 2 * h + 16, 15, R);
    rule(y2 + 2 * h + 18, 15, R);
    last = y2 + 2 * h + 18;
    y = y2 + 2 * h + 22;
    for (const auto& [name, chemical] : rows) {
        centred(15, W, y, QString::fromStdString(name));
        for (int j = 0; j < m; ++j) centred(15 + W + j * Wr, Wr, y, receptorCell(name, *chemical, j));
        last = y + h + 4;
        rule(last, 15, R);
        y += h + 8;
    }
    // Two calls, because the chemical column is W wide and the receptor columns Wr: for three
    // receptors this draws one line and then four.
    DrawVerticalRules(0, W, 15, y2, last, painter);
    DrawVerticalRules(m, Wr, 15 + W, y2, last, painter);

    // 7. The extent.
    SetDrawnExtent(QSize(std::max(right1, R) + 15, std::max(GetDrawnExtent().height(), last) + 30));
    finish();
}
