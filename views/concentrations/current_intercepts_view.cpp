/*
 * Charts the displayed chemicals, one slot each, as flat bars, 3-D bars, error ranges or
 * percent-of-trigger columns, on the screen or a printed page. BuildEntries turns results into
 * entries, LayOut turns entries and the carried scale into a finished geometry, and KeepScaleOf
 * stores that scale for the next frame to start from. On an update, RepaintChanges compares the
 * new layout with the last one for the screen and asks a paint of what differs. DrawView then lays
 * out again with the same inputs and draws from the result. CConcentrationsView supplies the
 * results and the list of chemicals from the document.
 */
#include "views/concentrations/current_intercepts_view.h"

#include "view-document/data_view_document.h"
#include "core/results/arbitrated_result.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "platform/settings_store.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/statistics/results_statistics_results.h"
#include "reports/lookups/results_lookups.h"
#include "core/util/number_format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {
// The dark shades serve the top and side faces of 3-D bars, and dark blue also the hatch of
// undetected entries. The light grey fills the plot area on the screen, while a printed page has
// white there.
const QColor kRed(255, 0, 0), kGreen(0, 130, 0), kBlue(0, 0, 255), kYellow(255, 255, 0), kDarkRed(110, 0, 0),
    kDarkGreen(0, 80, 0), kDarkBlue(0, 0, 80), kOlive(80, 80, 0), kLightGrey(192, 192, 192);

// The default branch takes kBarNotDetected as well as a value outside the enum, so an unexpected
// status still gets a colour.
QColor FaceColor(int status)
{
    switch (status) {
    case kBarBelowWarning: return kGreen;
    case kBarAboveWarning: return kYellow;
    case kBarAboveTrigger: return kRed;
    default: return kBlue;
    }
}
// Pairs case by case with FaceColor: the front of a 3-D bar takes that colour and its two other
// faces the dark one from here. A new status needs a case in both.
QColor ShadeColor(int status)
{
    switch (status) {
    case kBarBelowWarning: return kDarkGreen;
    case kBarAboveWarning: return kOlive;
    case kBarAboveTrigger: return kDarkRed;
    default: return kDarkBlue;
    }
}
// Same as FaceColor except above warning, where the mark is a thin line instead of a filled area
// and takes a darker yellow.
QColor TickColor(int status)
{
    switch (status) {
    case kBarBelowWarning: return kGreen;
    case kBarAboveWarning: return QColor(192, 192, 0);
    case kBarAboveTrigger: return kRed;
    default: return kBlue;
    }
}
// The hatch of a status class on a printer of two colours or fewer.
QBrush HatchBrush(int status)
{
    // Each class has its own pattern, so the classes stay distinguishable where the colours print
    // as greys. The legend in DrawView draws its samples with this function too, so a change here
    // shows in both places.
    switch (status) {
    case kBarBelowWarning: return QBrush(kGreen, Qt::HorPattern);
    case kBarAboveWarning: return QBrush(kYellow, Qt::BDiagPattern);
    case kBarAboveTrigger: return QBrush(kRed, Qt::DiagCrossPattern);
    default: return QBrush(kDarkBlue, Qt::CrossPattern);
    }
}
} // namespace

namespace {
// The cast gives null for a device that is not a QPrinter, such as the viewport, so hatching and
// the legend are limited to a printer set to GrayScale.
bool IsMonochromePrinter(const QPainter& painter)
{
    auto* printer = dynamic_cast<QPrinter*>(painter.device());
    return printer && printer->colorMode() == QPrinter::GrayScale;
}
} // namespace

CCurrentInterceptsView::CCurrentInterceptsView(QWidget* parent) : CChemicalSortFontScrollView(parent)
{
    m_displayType = k3dBars;
    // One bit per display type, tested by UpdateCommandUi with a shift: 0xF has bits 0 to 3 set,
    // so types 0 to 3 are enabled.
    m_offeredTypes = 0xF;
    SetViewStyleOffered(true);
    // The chart fills all it paints with its own background: Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

// Both factories return the base pointer, so a caller can create a view without knowing its
// concrete class.
CKavView* MakeCurrentInterceptsView(QWidget* parent) { return new CCurrentInterceptsView(parent); }
CKavView* MakeConcentrationsView(QWidget* parent) { return new CConcentrationsView(parent); }

// Sets starting values first, then overwrites the display type and the two number flags with
// stored settings. The scale maximum of 10 and the minimum percent scale of 150 are not among the
// stored options, so they start afresh here.
void CCurrentInterceptsView::OnInitialUpdate()
{
    CChemicalSortFontScrollView::OnInitialUpdate();
    m_displayType = k3dBars;
    m_scaleMaximum = 10;
    m_numericDisplay = 1;
    m_wasNumeric = 1;
    m_minimumPercentScale = 150.0f;
    // The view title is the settings section, and WriteOptions builds it the same way. A changed
    // title therefore reads and writes a different set of options.
    const std::string section = GetViewTitle().toStdString();
    m_displayType = GetProfileInt(section, kDisplayTypeKey, 1);
    m_wasNumeric = GetProfileInt(section, kWasNumericKey, 1);
    m_numericDisplay = GetProfileInt(section, kNumericKey, 1);
}

// Must use the same section and keys as OnInitialUpdate, or a saved choice is not found when the
// view next opens.
void CCurrentInterceptsView::WriteOptions()
{
    const std::string section = GetViewTitle().toStdString();
    WriteProfileInt(section, kDisplayTypeKey, m_displayType);
    WriteProfileInt(section, kWasNumericKey, m_wasNumeric);
    WriteProfileInt(section, kNumericKey, m_numericDisplay);
}

// Error ranges are drawn without numbers. Choosing them copies the number flag to m_wasNumeric and
// clears it; choosing another type turns the numbers on again if m_wasNumeric is 1. When it is 0,
// the number flag is left as it stands.
void CCurrentInterceptsView::SetDisplayType(int type)
{
    if (type == kErrorRange) {
        m_wasNumeric = m_numericDisplay == 1 ? 1 : 0;
        m_numericDisplay = 0;
    } else if (m_wasNumeric == 1) {
        m_numericDisplay = 1;
    }
    m_displayType = type;
}

bool CCurrentInterceptsView::HandleCommand(int id, ECommandSource source)
{
    switch (id) {
    case ID_CHART_2D_BARS: SetDisplayType(k2dBars); break;
    case ID_CHART_3D_BARS: SetDisplayType(k3dBars); break;
    case ID_CHART_ERROR_RANGE: SetDisplayType(kErrorRange); break;
    case ID_CHART_PERCENT_OF_TRIGGER: SetDisplayType(kPercentOfTrigger); break;
    case ID_CHART_NUMERIC_DISPLAY:
        // Toggling has no effect in the error range display. Elsewhere m_wasNumeric follows the
        // flag, so that a later change of display type does not undo the user's choice.
        if (m_displayType != kErrorRange) {
            m_numericDisplay = m_numericDisplay ? 0 : 1;
            m_wasNumeric = m_numericDisplay;
        }
        break;
    // A command of another kind goes to the base class and returns at once, without the repaint
    // and the saving below.
    default: return CChemicalSortFontScrollView::HandleCommand(id, source);
    }
    // A changed option can alter the whole chart, so the full viewport is repainted instead of the
    // compared difference that RepaintChanges asks for.
    viewport()->update();
    WriteOptions();
    return true;
}

bool CCurrentInterceptsView::UpdateCommandUi(int id, CCommandUi& ui)
{
    // Shared by the four display types: the item is enabled if its bit is set in m_offeredTypes
    // and checked if it is the current type.
    auto typeUi = [&](int type) {
        ui.enabled = (m_offeredTypes >> type) & 1;
        ui.checked = m_displayType == type;
        return true;
    };
    switch (id) {
    case ID_CHART_2D_BARS: return typeUi(k2dBars);
    case ID_CHART_3D_BARS: return typeUi(k3dBars);
    case ID_CHART_ERROR_RANGE: return typeUi(kErrorRange);
    case ID_CHART_PERCENT_OF_TRIGGER: return typeUi(kPercentOfTrigger);
    case ID_CHART_NUMERIC_DISPLAY:
        // Matches HandleCommand, which ignores the number toggle in the error range display.
        ui.enabled = m_displayType != kErrorRange;
        ui.checked = m_numericDisplay == 1;
        return true;
    default: return CChemicalSortFontScrollView::UpdateCommandUi(id, ui);
    }
}

// Rebuilds m_entries from the document on each call and returns false when there is nothing to
// chart. LayOut turns false into the no-results layout. The list is cleared first, so a failure
// leaves no entries of an earlier frame behind.
bool CCurrentInterceptsView::BuildEntries()
{
    m_entries.clear();
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    std::vector<std::string>* chemicals = GetDisplayedChemicals();
    CResults* results = document ? document->GetResults() : nullptr;
    const CResultHdr* header = document ? document->GetResultHdr() : nullptr;
    const auto* definitions =
        header ? header->GetSubHeaderAs<CChemicalDefinitionsResultsFileHeader>(EResultsSubHeader::ChemicalDefinitions)
               : nullptr;
    // The later steps use these pointers unchecked, so this test has to stay ahead of them.
    // HasResults is the derived view's own condition and comes last.
    if (!results || !definitions || definitions->definitions.GetCount() == 0 || !chemicals || !HasResults())
        return false;
    // Has to run before the loop: entries take the order of the list as it stands then, and an
    // entry's index is its slot in the chart.
    ApplySortKind();
    if (chemicals->empty()) return false;
    // Decided once for the frame, not per chemical. With low-confidence data switched off, the
    // frame is hidden if its statistics block is flagged and reports an anomaly; without such a
    // block it stays visible.
    bool hidden = false;
    if (!GetDisplayLowConfidenceData())
        if (const auto* statistics = results->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics))
            hidden = results->IsBlockFlagged(EResultsRecordBlock::ResultsStatistics) && statistics->output.anomaly;
    const int units = GetConcentrationUnits();
    for (const std::string& name : *chemicals) {
        CBarInput in;
        in.name = name;
        const CArbitratedResult* result = GetChemicalResult(name);
        const CChemicalDefinition* definition = LookupChemicalDefinition(name, header);
        // A chemical without a result or definition still gets an entry, with its numbers left at
        // 0, so the slots keep matching the list of chemicals.
        in.missing = !result || !definition;
        if (!in.missing) {
            // Concentration, uncertainty, detection limit and both thresholds are converted to the
            // same units here, so later comparisons and axis positions need no conversion.
            in.concentration = ConvertConcentration(result->concentration, units, name);
            in.uncertainty = ConvertConcentration(result->uncertainty, units, name);
            in.detectionLimit = ConvertConcentration(result->detectionLimitTerm, units, name);
            in.warning = ConvertConcentration(GetWarningThreshold(name), units, name);
            in.trigger = ConvertConcentration(GetTriggerThreshold(name), units, name);
            in.invalid = result->invalid != 0;
            in.belowDetectionLimit = result->belowDetectionLimit != 0;
        }
        m_entries.push_back(MakeBarEntry(in, hidden));
    }
    return true;
}

namespace {
// The rows a window's names are staggered over: three, or as many more as the longest name needs
// to be read whole (a name may take the width up to the next name of its row).
int NameRowsOnScreen(const CInterceptsChartLayout& l, const std::function<int(const QString&)>& advance)
{
    constexpr int kRows = 3;
    // With three entries or fewer, three rows already give each name a row of its own. This return
    // also keeps the clamp below valid, since its upper bound l.drawn is then more than kRows.
    if (l.slotWidth <= 0.0 || l.drawn <= kRows) return kRows;
    int longest = 0;
    for (int i = 0; i < l.drawn; ++i) longest = std::max(longest, advance(QString::fromStdString(l.entries[i].name)));
    // A name repeats its row after as many slots as there are rows, so rows times slot width must
    // hold the longest name and one character of space. With a longest name of 70, a character of
    // 8 and slots of 20 pixels, 78 / 20 rounds up to 4 rows.
    const int needed = static_cast<int>(std::ceil((longest + l.charWidth) / l.slotWidth));
    return std::clamp(needed, kRows, l.drawn);
}
} // namespace

// Computes all positions for one chart without painting, so RepaintChanges and DrawView can share
// it. The caller passes the text measure, as widths differ between screen and printer. The carried
// scale is read from the members but written only to the layout; the caller stores it with
// KeepScaleOf. BuildEntries does refill m_entries on the way.
CInterceptsChartLayout CCurrentInterceptsView::LayOut(const QFont& font, const QFontMetrics& fm,
                                                      const std::function<int(const QString&)>& advance,
                                                      const QRect& client, int top, bool printing)
{
    CInterceptsChartLayout l;
    l.font = font;
    l.client = client;
    l.top = top;
    l.displayType = m_displayType;
    l.numeric = m_numericDisplay != 0;
    l.signedValues = m_signedValues != 0;
    // The scale rule gives the same top when applied again to the same data: every paint of a
    // frame draws the axis that the frame's update compared.
    l.scaleMaximum = m_scaleMaximum;
    l.carriedBottom = m_carriedBottom;
    l.scaleMinimum = m_scaleMinimum;
    if (!printing) {
        l.background = ToQColor(DisplayColor(CDisplayElementColors::PlotWindowBackground));
        l.textColor = ToQColor(DisplayColor(CDisplayElementColors::PlotWindowText));
    }
    // The width of "H" and the font's height are the units for the margins, rows and minimum sizes
    // below, so the chart scales with the chosen font.
    const int cw = advance("H"), ch = fm.height();
    l.charWidth = cw;
    l.lineHeight = ch;
    // The carried scale has been copied into the layout by now, so a layout without results still
    // holds valid scale values.
    if (!BuildEntries()) {
        l.noResults = true;
        return l;
    }
    l.entries = m_entries;

    // Scale.
    const bool percent = m_displayType == kPercentOfTrigger;
    // Starting at 0 keeps the zero level in the range: values that are all positive give a minimum
    // of 0, and values that are all negative a maximum of 0.
    double dataMax = 0.0, dataMin = 0.0, largestPercent = 0.0;
    for (CBarEntry& e : l.entries) {
        if (percent) {
            // Replaces the concentration in the layout's copy. KeepScaleOf later stores these
            // percentages in m_entries, but BuildEntries starts again from the results on the next
            // layout, so a value is not converted twice. A value of 12 with a trigger of 16
            // becomes 75.
            e.value = PercentOfTrigger(e.value, e.trigger);
            e.detectionLimit = 0.0;
            largestPercent = std::max(largestPercent, e.value);
        }
        if (e.notDetected || e.noData) continue;
        dataMax = std::max(dataMax, e.value);
        dataMin = std::min(dataMin, e.value);
    }
    if (percent) {
        // The percent axis follows the current data alone and leaves the carried concentration
        // scale untouched, so switching back to bars resumes the earlier scale. A largest percent
        // of 163 gives a top of 175.
        l.axisTop = PercentAxisTop(largestPercent, m_minimumPercentScale);
        l.axisBottom = 0;
    } else {
        // Starts from the carried top instead of from nothing, so the axis of one frame depends on
        // the frames before it.
        l.scaleMaximum = ApplyScaleRule(l.scaleMaximum, dataMax, 5, m_signedValues != 0);
        l.axisTop = l.scaleMaximum;
        l.axisBottom = 0;
        if (m_signedValues) {
            l.carriedBottom = SignedAxisBottom(l.carriedBottom, dataMin);
            const double step = (l.axisTop - l.carriedBottom) / 5.0;
            // Shift the bottom so that the division nearest to 0 lies at 0.
            const double nearest = l.carriedBottom + std::round(-l.carriedBottom / step) * step;
            l.axisBottom = static_cast<int>(std::lround(l.carriedBottom - nearest));
            l.scaleMinimum = l.axisBottom;
        }
    }

    // Titles and the plot's place.
    const int sortKind = GetSortKind();
    l.sortedTitle = "Sorted by: " + (sortKind >= 0 && sortKind < GetSortKindTitles().size()
                                         ? GetSortKindTitles()[sortKind]
                                         : QString());
    // At least five slots are reckoned, so one or two chemicals do not get bars as wide as the
    // window.
    const int slotCount = std::max(static_cast<int>(l.entries.size()), 5);
    // On the screen the chart keeps to its window down to three characters a slot (the names
    // shorten to fit); a printed page keeps six.
    l.width = std::max(((slotCount + 1) * (printing ? 6 : 3) + 10) * cw, client.width());
    // The height fills what remains below the heading but does not fall under nine text lines;
    // with three rows of names on the screen that leaves two lines for the plot.
    l.height = std::max(9 * ch, client.height() - top);
    l.axisTitle = "Percent of Trigger Level";
    if (!percent) {
        QString format;
        GetConcentrationUnitsText(GetConcentrationUnits(), false, true, false, l.axisTitle, format);
    }
    // Room for the widest scale label plus two text lines, the turned axis title taking its place
    // in them. DrawView reckons the same width when it shortens the sort title.
    l.left = advance(" 999e99 ") + 2 * ch;
    l.plotTop = top + 3 * ch;
    l.right = l.width - 2 * cw;
    // One slot more than the count is reckoned, which leaves spare width in the plot. With 5 slots
    // and 600 pixels a slot is 100 wide.
    l.slotWidth = double(l.right - l.left) / (slotCount + 1);
    // Slot widths come from the full number of entries and only the drawing is capped: with 300
    // entries the first 256 are drawn, in slots sized for 300.
    l.drawn = std::min(static_cast<int>(l.entries.size()), kMaxDrawnBars);
    // NameRowsOnScreen reads the entries, character width, slot width and drawn count from the
    // layout, so those must be set before this call.
    l.nameRows = printing ? 4 : NameRowsOnScreen(l, advance);
    // More rows of names than three keep the plot six lines high (its scale's labels apart): a
    // window too low for that scrolls, as one too narrow for the slots does.
    if (l.nameRows > 3) l.height = std::max(l.height, (10 + l.nameRows) * ch);
    // The rows of names and one spare line lie below the plot. With 5 rows the height is at least
    // 15 lines; 3 above the plot and 6 below it leave the plot 6.
    l.plotBottom = top + l.height - (printing ? 6 : l.nameRows + 1) * ch;
    const int rowHeight = (l.plotBottom - l.plotTop) / 5;
    const bool threeD = m_displayType == k3dBars;
    // The depth offsets of 3-D bars are a third of a slot to the right and a third of a grid row
    // up. They are 0 for the other displays, so shared formulas can use dy without a test.
    l.dx = threeD ? static_cast<int>(l.slotWidth / 3) : 0;
    l.dy = threeD ? rowHeight / 3 : 0;
    if (!l.numeric || m_displayType == kErrorRange) return l;

    // The numbers, placed once for all bars so that none is written over another.
    auto numberText = [&](const CBarEntry& e) {
        if (e.noData) return QString("NoData");
        if (e.notDetected)
            return GetViewStyle() == 1 && !percent ? GetNotDetectedText()
                                                   : "<" + FormatConcentration(e.detectionLimit, 2);
        return FormatConcentration(e.value, 2);
    };
    std::vector<CValueLabel> labels;
    auto addNumber = [&](int centreX, int y, const QString& text, int alternate, const QRect& slot,
                         const std::string& name) {
        const int w = advance(text);
        // The given y is the bottom of the number's line, and an alternate of 1 lifts it by one
        // line height. The tip carries the chemical's name because it may be shown without the
        // number beside it.
        labels.push_back({text, QRect(centreX - w / 2, y - ch * (1 + alternate), w, ch), alternate, slot,
                          QString::fromStdString(name) + ": " + text});
    };
    int alternate = 0;
    const double slotWidth = l.slotWidth;
    for (int i = 0; i < l.drawn; ++i) {
        const CBarEntry& e = l.entries[i];
        const int slotLeft = l.SlotLeft(i);
        const int barLeft = slotLeft + static_cast<int>(slotWidth / 6);
        const int barWidth = static_cast<int>(slotWidth * 2 / 3);
        const int zeroY = l.YOf(std::max(0.0, double(l.axisBottom)));
        const bool empty = e.notDetected || e.noData;
        // On paper the texts of empty bars all stand at the zero line and could run into each
        // other, so every second one is lifted a line. The counter advances for empty bars alone,
        // which keeps the alternation regular across detected ones between them.
        const int altStep = printing && empty ? (alternate++ % 2) : 0;
        if (m_displayType == k2dBars || m_displayType == k3dBars) {
            const int barTop = empty ? zeroY : l.YOf(e.value);
            // A negative value lies lower on the page than zero, so the two edges are put in order
            // to give QRect a valid height. The bottom is then below zeroY for a bar drawn
            // downwards and equal to it otherwise.
            const QRect bar(QPoint(barLeft, std::min(barTop, zeroY)), QPoint(barLeft + barWidth, std::max(barTop, zeroY)));
            // A bar drawn below the zero line has its number under it, clear of its front, where
            // the plot has room for it; any other (an empty bar at zero whatever its value, a
            // negative value the axis does not reach, a bar down to the plot's bottom) has it
            // above its top face, never among the names under the plot.
            const bool below = bar.bottom() > zeroY && bar.bottom() + 1 + ch <= l.plotBottom;
            addNumber(slotLeft + static_cast<int>(slotWidth * (threeD ? 0.55 : 0.30)),
                      below ? bar.bottom() + 1 + ch : bar.top() - l.dy, numberText(e), altStep,
                      QRect(QPoint(slotLeft, l.plotTop), QPoint(slotLeft + static_cast<int>(slotWidth), l.plotBottom)),
                      e.name);
        } else {
            const QRect column(QPoint(barLeft, l.YOf(l.axisTop)), QPoint(barLeft + barWidth, zeroY));
            const int level = l.YOf(empty ? 0.0 : e.value);
            // The cast cuts the fraction off, so 87.9 is written as 87%, while the mark in
            // DrawView is placed by the full value.
            const QString text = e.noData ? QString("NoData")
                               : e.notDetected ? QString("<0%")
                                               : QString::asprintf("%d", static_cast<int>(e.value)) + "%";
            const int w = advance(text);
            // addNumber centres its text, so half the width is added to make the number start 5
            // percent into the column, whatever its length. It sits a little above the level of
            // the mark.
            addNumber(barLeft + static_cast<int>(0.05 * barWidth) + w / 2, level - static_cast<int>(0.4 * ch), text, 0,
                      column, e.name);
        }
    }
    // Placing comes after all numbers are collected, since whether one fits depends on the others.
    // A number that finds no room comes back with an empty place, which DrawView turns into a tool
    // tip.
    l.labels = PlaceValueLabels(labels, ch);
    return l;
}

// Carries a layout's entries and scale over to the view. Without results the scale is left as it
// was, so a frame without data does not reset the axis for the next one.
void CCurrentInterceptsView::KeepScaleOf(const CInterceptsChartLayout& layout)
{
    m_entries = layout.entries;
    if (layout.noResults) return;
    m_axisTop = layout.axisTop;
    m_axisBottom = layout.axisBottom;
    m_scaleMaximum = layout.scaleMaximum;
    m_carriedBottom = layout.carriedBottom;
    m_scaleMinimum = layout.scaleMinimum;
}

void CCurrentInterceptsView::OnUpdate(IDocumentObserver*, EUpdateHint hint)
{
    if (IsConcernedBy(hint)) RefreshView();
}

void CCurrentInterceptsView::RefreshView() { RepaintChanges(); }

// A frame changes a few bars and numbers: only those (and the numbers they pushed aside) are
// painted again; a new scale, window, font or set of chemicals paints the whole chart.
void CCurrentInterceptsView::RepaintChanges()
{
    // The second notice of a frame: the paint the first asked for lays the chart out.
    if (PaintAskedThisPass()) return;
    // Font, viewport rectangle and a top of 0 have to match what DrawView passes for the screen;
    // otherwise the two layouts differ with unchanged data and the comparison reports false
    // changes.
    const QFont& font = GetScreenTextFont();
    const QFontMetrics fm(font, viewport());
    CInterceptsChartLayout now =
        LayOut(font, fm, [&](const QString& text) { return TextAdvanceOnScreen(text, font); }, viewport()->rect(), 0, false);
    KeepScaleOf(now);
    // Compared before m_screenLayout is replaced below. No value, as on the first update, means
    // the whole chart has to be painted; an empty region means nothing changed and no paint is
    // asked.
    const std::optional<QRegion> changed = m_screenLayout ? ChangedArea(*m_screenLayout, now) : std::nullopt;
    m_screenLayout = std::move(now);
    if (!changed) {
        AskPaint();
    } else if (!changed->isEmpty()) {
        // Layout positions are relative to the whole chart, while a paint request is relative to
        // the window, so the scroll position is taken off. The flag makes the next screen paint
        // check that its own layout still matches.
        AskPaint(changed->translated(-GetScrollPosition()));
        m_partialPaintAsked = true;
    }
}

// Lays the chart out anew and paints it back to front: background, titles, plot and grid, names,
// entries, then numbers. A partial paint still goes through every drawn entry, because the tool
// tips are cleared at the start and have to be registered again.
void CCurrentInterceptsView::DrawView(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    const bool mono = IsMonochromePrinter(painter);
    // Painting to some other device that is not a printer must not count as the window's content,
    // so the stored screen layout is touched only when the viewport itself is painted.
    const bool screen = !printing && painter.device() == viewport();
    if (!printing) ClearTextTips();
    QFont font = GetTextFont(painter);
    const QRect client = printing ? QRect(0, 0, painter.device()->width(), GetPrintPageSize().height())
                                  : viewport()->rect();
    int top = 0;
    QColor textColor = Qt::black;
    if (printing) {
        QFont title = GetHeadingFont(painter);
        title.setUnderline(true);
        // The printed heading is centred, and the chart starts at the position OutputText returns,
        // which LayOut receives as its top.
        top = OutputText(client.width() / 2 - QFontMetrics(title, painter.device()).horizontalAdvance(GetViewTitle()) / 2,
                         0, GetViewTitle(), title, painter);
    } else {
        textColor = ToQColor(DisplayColor(CDisplayElementColors::PlotWindowText));
    }
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(textColor);
    const QFontMetrics fm(font, painter.device());
    const CInterceptsChartLayout l = LayOut(
        font, fm, [&](const QString& text) { return TextAdvance(text, font, painter); }, client, top, printing);
    KeepScaleOf(l);
    if (!printing) {
        // Inside the plot's wall its own grey is all there is to fill (a pixel short of its
        // edges, which the wall's outline draws).
        QRect wall;
        if (!l.noResults && m_displayType == k3dBars)
            wall = QRect(QPoint(l.left + l.dx + 1, l.plotTop + 1), QPoint(l.right - 2, l.plotBottom - l.dy - 2));
        else if (!l.noResults)
            wall = QRect(QPoint(l.left + 1, l.plotTop + 1), QPoint(l.right - 1, l.plotBottom - 1));
        // With WA_OpaquePaintEvent set, Qt clears nothing, so old pixels would remain wherever
        // this fill did not reach. Without results the wall is a null rectangle and the background
        // covers the window.
        FillBackgroundAround(painter, ToQColor(DisplayColor(CDisplayElementColors::PlotWindowBackground)), wall);
    }
    if (screen) {
        // A paint that lays out otherwise than the update compared (something changed in
        // between, a second notice of the frame left to it) paints what it missed once more.
        if (m_partialPaintAsked && m_screenLayout) RepaintMissed(ChangedArea(*m_screenLayout, l));
        m_partialPaintAsked = false;
        m_screenLayout = l;
    }
    const int cw = l.charWidth, ch = l.lineHeight;

    if (l.noResults) {
        m_entries.clear();
        const QString text = " No Results Available";
        const QRect visible = printing ? client : GetVisibleClientRect();
        OutputText(visible.right() - TextAdvance(text, font, painter), visible.bottom() - ch, text, font, painter);
        return;
    }

    const int width = l.width, height = l.height;
    {
        // The title keeps to the right of the value axis's labels.
        const int room = width - cw - (TextAdvance(" 999e99 ", font, painter) + 2 * ch);
        // The floor of one character width keeps the room positive in a very narrow chart, where
        // the axis labels would use up the width.
        const QString title = ElidedText(l.sortedTitle, font, std::max(cw, room), painter);
        const int x = width - TextAdvance(title, font, painter) - cw;
        OutputText(x, top, title, font, painter);
        if (!printing && title != l.sortedTitle)
            AddTextTip(QRect(x, top, TextAdvance(title, font, painter), ch), l.sortedTitle);
    }
    const int left = l.left, plotTop = l.plotTop, plotBottom = l.plotBottom, right = l.right;
    {
        // Turned, the title runs up from its base along the left edge (a few pixels spare for
        // its ink); a paint of the bars leaves it as it is.
        const int titleWidth = TextAdvance(l.axisTitle, font, painter);
        const int base = (plotTop + plotBottom) / 2 + titleWidth / 2;
        if (MeetsPaintArea(QRect(ch / 2, base - titleWidth, ch, titleWidth).adjusted(-4, -4, 4, 4))) {
            painter.save();
            // The origin moves to the title's lower end and the turn makes text run upwards, so
            // the ascent now shifts it to the right. The title then lies in the strip from ch / 2
            // to ch / 2 + ch, the one tested above.
            painter.translate(ch / 2, base);
            painter.rotate(-90);
            painter.drawText(0, fm.ascent(), l.axisTitle);
            painter.restore();
        }
    }
    if (mono) {
        static const char* const kLegend[4] = {"Below Warning Threshold", "Above Warning Threshold",
                                               "Above Trigger Threshold", "Below Detection Level"};
        // Runs parallel to kLegend: the two arrays share an index, so an entry must be moved or
        // added in both.
        static const int kStatus[4] = {kBarBelowWarning, kBarAboveWarning, kBarAboveTrigger, kBarNotDetected};
        int x = left;
        for (int i = 0; i < 4; ++i) {
            painter.setBrush(HatchBrush(kStatus[i]));
            painter.drawRect(x, top + ch, 2 * cw, ch);
            x += 3 * cw;
            OutputText(x, top + ch, kLegend[i], font, painter);
            x += TextAdvance(kLegend[i], font, painter) + 2 * cw;
        }
    }

    const double slotWidth = l.slotWidth;
    const bool threeD = m_displayType == k3dBars;
    const int dx = l.dx, dy = l.dy;
    const int span = l.axisTop - l.axisBottom;
    auto yOf = [&l](double v) { return l.YOf(v); };

    // Plot area and grid.
    const QColor plotFill = printing ? QColor(Qt::white) : kLightGrey;
    painter.setPen(Qt::black);
    if (threeD) {
        // The back wall is moved right by dx and ends dy above the plot's bottom; the floor
        // polygon joins it to the front edge. A level y at the front therefore meets the wall at y
        // - dy, as the grid lines below do.
        QPolygon wall({QPoint(left + dx, plotTop), QPoint(right, plotTop), QPoint(right, plotBottom - dy),
                       QPoint(left + dx, plotBottom - dy)});
        painter.setBrush(plotFill);
        painter.drawPolygon(wall);
        QPolygon floor({QPoint(left, plotBottom), QPoint(left + dx, plotBottom - dy), QPoint(right, plotBottom - dy),
                        QPoint(right - dx, plotBottom)});
        painter.drawPolygon(floor);
    } else {
        painter.fillRect(QRect(QPoint(left, plotTop), QPoint(right, plotBottom)), plotFill);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(left, plotTop), QPoint(right, plotBottom)));
    }
    const int tick = std::max(2, static_cast<int>(slotWidth / 30));
    for (int i = 0; i <= 5; ++i) {
        // Five equal divisions give six lines. A percent axis of 150 is labelled 0, 30, 60, 90,
        // 120 and 150; a top that is a multiple of 25 gives whole steps.
        const double level = l.axisBottom + span * i / 5.0;
        const int y = yOf(level);
        QPen pen(Qt::black);
        // The level comes from a floating-point division, so zero is tested with a small
        // tolerance. On a signed axis a line at zero is dotted to set it apart from the others.
        if (m_signedValues && std::abs(level) < 1e-9) pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        if (threeD) {
            painter.drawLine(left, y, left + dx, y - dy);
            painter.drawLine(left + dx, y - dy, right, y - dy);
        } else {
            painter.drawLine(left - tick, y, left + tick, y);
            painter.drawLine(left, y, right, y);
        }
        const int labelValue = static_cast<int>(std::lround(level));
        // Labels of one digit are written plainly; from 10 in magnitude they use engineering
        // notation, so large values keep to the left margin.
        const QString label = std::abs(labelValue) > 9
                                  ? QString::fromStdString(FormatEngineeringNotation(labelValue, 2))
                                  : QString::asprintf("%d", labelValue);
        painter.setPen(textColor);
        OutputText(left - tick - TextAdvance(label + " ", font, painter), y - ch / 2, label, font, painter);
    }

    // Names under their slots, staggered: a name may take the width up to the next name of its
    // row; a longer one is shortened with an ellipsis and shown whole in a tool tip.
    const int rows = l.nameRows;
    const int drawn = l.drawn;
    const int nameTop = plotBottom + static_cast<int>((printing ? 0.6 : 0.4) * ch) + (printing ? 8 : 3);
    // The reverse of the reckoning in NameRowsOnScreen: 4 rows of 20 pixels less a character of 8
    // leave 72, enough for the name of 70 that asked for 4 rows. Names are still shortened where
    // the row count was limited, as on a printed page.
    const int nameRoom = std::max(cw, static_cast<int>(rows * slotWidth) - cw);
    for (int i = 0; i < drawn; ++i) {
        const QString whole = QString::fromStdString(l.entries[i].name);
        const QString name = ElidedText(whole, font, nameRoom, painter);
        const int centre = left + static_cast<int>((i + 0.5) * slotWidth);
        // The remainder picks the row, so with 3 rows the names of slots 0, 3 and 6 share the top
        // one.
        const int x = centre - TextAdvance(name, font, painter) / 2, y = nameTop + (i % rows) * ch;
        OutputText(x, y, name, font, painter);
        if (!printing && name != whole) AddTextTip(QRect(x, y, TextAdvance(name, font, painter), ch), whole);
    }

    // Entries.
    for (int i = 0; i < drawn; ++i) {
        const CBarEntry& e = l.entries[i];
        const int slotLeft = l.SlotLeft(i);
        const int barLeft = slotLeft + static_cast<int>(slotWidth / 6);
        const int barWidth = static_cast<int>(slotWidth * 2 / 3);
        const QBrush face = mono ? HatchBrush(e.status) : QBrush(FaceColor(e.status));
        const int zeroY = yOf(std::max(0.0, double(l.axisBottom)));
        // Entries without a measured value have no height: their bar is drawn flat at zero and
        // their percent mark stands at 0.
        const bool empty = e.notDetected || e.noData;
        if (m_displayType == k2dBars || m_displayType == k3dBars) {
            const int barTop = empty ? zeroY : yOf(e.value);
            const QRect bar(QPoint(barLeft, std::min(barTop, zeroY)), QPoint(barLeft + barWidth, std::max(barTop, zeroY)));
            painter.setPen(Qt::black);
            painter.setBrush(face);
            // An entry without data leaves its slot bare, whereas a chemical that was not detected
            // still shows a flat bar at zero, so the two cases can be told apart even without
            // numbers.
            if (!e.noData) painter.drawRect(bar);
            if (threeD && !e.noData) {
                painter.setBrush(mono ? face : QBrush(ShadeColor(e.status)));
                // The top and right faces are the front edges shifted by (dx, -dy), the same
                // offset that the wall and grid use, so bars and grid share one perspective.
                painter.drawPolygon(QPolygon({bar.topLeft(), bar.topLeft() + QPoint(dx, -dy),
                                              bar.topRight() + QPoint(dx, -dy), bar.topRight()}));
                painter.drawPolygon(QPolygon({bar.topRight(), bar.topRight() + QPoint(dx, -dy),
                                              bar.bottomRight() + QPoint(dx, -dy), bar.bottomRight()}));
            }
            if (!empty) {
                // Marks the detection limit across the front of a detected bar, and in 3-D along
                // its right face too. Drawn after the faces, which would otherwise cover it.
                const int limitY = yOf(e.detectionLimit);
                painter.setPen(QPen(kBlue, 2));
                painter.drawLine(barLeft, limitY, barLeft + barWidth, limitY);
                if (threeD) painter.drawLine(barLeft + barWidth, limitY, barLeft + barWidth + dx, limitY - dy);
            }
        } else if (m_displayType == kErrorRange) {
            const int h = yOf(e.value);
            // Turns the uncertainty into pixels by the ratio of plot height to axis span: 2 on a
            // span of 20 in a plot of 300 gives 30, which the next step makes 31. Being made odd,
            // 0 becomes 1, so a zero uncertainty still leaves a short line.
            int u = static_cast<int>(std::lround(e.uncertainty / span * (plotBottom - plotTop)));
            if (u % 2 == 0) ++u;
            const int centre = slotLeft + static_cast<int>(slotWidth / 2);
            painter.setPen(QPen(TickColor(e.status), 3));
            painter.drawLine(centre - static_cast<int>(slotWidth / 4), h, centre + static_cast<int>(slotWidth / 4), h);
            painter.setPen(QPen(QColor(0, 70, 255), 1));
            // The line is cut at the plot's edges. An end inside the plot gets a cap; one that
            // reaches or passes the top gets an arrowhead instead, showing that the range may go
            // on.
            const int low = std::min(plotBottom, h + u), high = std::max(plotTop, h - u);
            painter.drawLine(centre, low, centre, high);
            const int cap = static_cast<int>(slotWidth * 0.15);
            if (h + u < plotBottom) painter.drawLine(centre - cap, h + u, centre + cap, h + u);
            if (h - u > plotTop) painter.drawLine(centre - cap, h - u, centre + cap, h - u);
            else {
                painter.drawLine(centre, plotTop, centre - 6, plotTop + 6);
                painter.drawLine(centre, plotTop, centre + 6, plotTop + 6);
            }
        } else {
            // Percent of trigger: a banded column behind the mark.
            const QRect column(QPoint(barLeft, yOf(l.axisTop)), QPoint(barLeft + barWidth, zeroY));
            auto band = [&](double from, double to, int status) {
                // Skips a band without height, which lets the calls below pass limits in any order
                // without testing them first.
                if (to <= from) return;
                const QRect r(QPoint(barLeft, yOf(to)), QPoint(barLeft + barWidth, yOf(from)));
                painter.fillRect(r, mono ? HatchBrush(status) : QBrush(FaceColor(status)));
            };
            // A warning level of 0 cannot divide the column, so a single band fills it; an entry
            // without data is drawn the same way.
            if (e.warning == 0.0 || e.noData) {
                band(0, l.axisTop, kBarAboveTrigger);
            } else {
                // With a warning of 8 and a trigger of 10 the bands are 0 to 80, 80 to 100 and 100
                // to the axis top. A warning above the trigger, or a trigger of 0, leaves the
                // middle band empty and the lowest one ends at 100.
                const double warningPercent = e.trigger > 0 ? e.warning / e.trigger * 100.0 : 100.0;
                band(0, std::min(warningPercent, 100.0), kBarBelowWarning);
                band(warningPercent, 100.0, kBarAboveWarning);
                band(100.0, l.axisTop, kBarAboveTrigger);
            }
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(column);
            const int level = yOf(empty ? 0.0 : e.value);
            const int half = static_cast<int>(0.19891229271888733 * barWidth);
            painter.setBrush(printing ? QColor(Qt::black) : QColor(Qt::white));
            // The mark is a triangle whose tip, 40 percent into the column, points left at the
            // value's level; its base lies on the column's right edge.
            painter.drawPolygon(QPolygon({QPoint(barLeft + static_cast<int>(0.4 * barWidth), level),
                                          QPoint(barLeft + barWidth, level - half),
                                          QPoint(barLeft + barWidth, level + half)}));
        }
    }
    // Text in the same light grey as the plot area would vanish on it, so the numbers turn black
    // in that case. They are drawn after all the bars, so a neighbour's 3-D face cannot cover
    // them.
    painter.setPen(textColor == kLightGrey && !printing ? QColor(Qt::black) : textColor);
    for (const CValueLabel& label : l.labels) {
        if (label.place.isEmpty()) {
            // No room for it: the value shows when the mouse rests on its bar.
            if (!printing) AddTextTip(label.slot, label.tip);
            continue;
        }
        OutputText(label.place.left(), label.place.top(), label.text, font, painter);
        if (!printing) AddTextTip(label.place, label.tip);
    }
    // Reports the size of the whole chart, which may exceed the window when slots or rows of names
    // reach their minimum size.
    GrowDrawnExtent(0, 0, QSize(width, top + height));
    if (printing) DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &font, true);
}

// --- the concentrations graphic window ---------------------------------------------------------

bool CConcentrationsView::HasResults()
{
    // BuildEntries asks this before reading any result, so invalid results or an empty list lead
    // to the no-results text instead of a chart of empty slots.
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CResults* results = document ? document->GetResults() : nullptr;
    return results && results->GetValid() != 0 && !results->GetArbitratedResults().empty();
}

const CArbitratedResult* CConcentrationsView::GetChemicalResult(const std::string& name)
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CResults* results = document ? document->GetResults() : nullptr;
    if (!results) return nullptr;
    // A linear search by exact name that returns the first match. Null tells BuildEntries to make
    // a missing entry, and the pointer refers to the element itself, not to a copy.
    for (const CArbitratedResult& result : results->GetArbitratedResults())
        if (result.GetName() == name) return &result;
    return nullptr;
}

std::vector<std::string>* CConcentrationsView::GetDisplayedChemicals()
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    // Hands out the address of the document's list instead of a copy, so a change made through it
    // reaches the document. Null without a document, which BuildEntries tests for.
    return document ? &document->GetDisplayedChemicals(kConcentrationsDisplay) : nullptr;
}
