/*
 * Plots the concentrations of the displayed chemicals against frame number, with value axis, frame
 * and time labels, a marker for the current frame and a legend, and answers the zoom, scroll, sort
 * and mouse input that changes the plot. LayOut settles the frame window, value range and geometry
 * into members and a comparable layout record, so it has to run before the drawing methods that
 * read those members. ReadTraceCache copies the window's values out of the history, and its
 * generation number tells the ranges, columns, trace shapes and frame hashes derived from them
 * when they are stale. DrawView paints the whole from a fresh layout, while RepaintChanges
 * compares a new layout with the last one on the screen and asks for a paint of the differing
 * area.
 */
#include "plotting/graph/previous_intercepts_view.h"

#include "view-document/data_view_document.h"
#include "core/results/results.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/time/selected_time_zone.h"
#include "core/time/time_stamp.h"
#include "core/util/number_format.h"
#include "platform/user_report.h"
#include "platform/settings_store.h"
#include "plotting/graph/history_trace_shape.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/colors_for_chemical_displays.h"
#include "plotting/widgets/data_tip_window.h"
#include "plotting/widgets/display_element_colors.h"
#include "core/results/concentration_history.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>

namespace {

QString Engineering(double value) { return QString::fromStdString(FormatEngineeringNotation(value, 2)); }

// trunc(v + 0.5) of a pixel offset, held within the int range; a non-finite offset never
// reaches a pixel (callers skip such values), 0 is answered for safety.
int RoundPixel(double v)
{
    if (!std::isfinite(v)) return 0;
    // Adding a half before the cut rounds a positive offset to the nearest pixel: 3.4 becomes 3
    // and 3.5 becomes 4.
    const double r = std::trunc(v + 0.5);
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined in C++.
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

// Drops the fraction and holds the result within the int range, so infinities end at a limit. A
// NaN would pass both comparisons and reach the cast, so the caller must keep it out; in
// BuildTraceShape classify turns values that are not finite away before pixelY comes here.
int ClampToInt(double v)
{
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

CPreviousInterceptsView::CPreviousInterceptsView(QWidget* parent) : CChemicalSortFontScrollView(parent)
{
    // Any non-zero number counts as on; HandleCommand writes 1 or 0 back under the same key when
    // the option is switched.
    m_showBdlAsZero = GetProfileInt(kSection, kShowBdlAsZeroKey, 1) != 0;
    SetWeatherUnitsOffered(true);
    // Walks the sort kinds by number, so it relies on the concentration kinds standing next to
    // each other between these two enumerators: a kind inserted there would be switched off as
    // well.
    for (int kind = kSortConcentration; kind <= kSortConcentrationGof; ++kind) EnableSortKind(kind, false);
    // Made once here and afterwards shown or hidden, which is why ShowWeather and OnKillFocus use
    // it without a null test.
    m_weatherTip = std::make_unique<CDataTipWindow>();
    m_weatherTip->Create(this, kWeatherTitle, false, true, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 223));
    // A Qt child of the view, which owns it. It is set up but not started: a click on a legend
    // name starts it and StopBlinking stops it.
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setInterval(kBlinkPeriod);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] { OnTimer(kBlinkTimerId); });
    // Gives GetChemicalColor a list that is not empty before the first layout, since it divides by
    // the list's length.
    CopyChemicalColors();
    // The view has to take the focus by click or tab, for it is losing the focus that hides the
    // weather tip and ends the blink.
    setFocusPolicy(Qt::StrongFocus);
    // The graph fills all it paints with its own background: Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CPreviousInterceptsView::~CPreviousInterceptsView()
{
    // As a Qt child the timer is deleted by the base class, after this class's own members have
    // gone, so it is stopped while they still exist.
    if (m_blinkTimer) m_blinkTimer->stop();
}

// Answers null when there is no document or when the document is of another kind, so callers test
// the result before they use it.
CConcentrationHistory* CPreviousInterceptsView::GetConcentrationHistory()
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? document->GetConcentrationHistory() : nullptr;
}

// Gives a power of ten that grows with the window, and at least 10. For 300 frames the logarithm
// 2.48 less 0.5 is cut to 1, giving 10; for 400 frames 2.60 less 0.5 is cut to 2, giving 100. A
// count below 1 is taken as 1, which keeps the logarithm defined.
int CPreviousInterceptsView::ComputeStep(int framesPerWindow)
{
    const float logWidth = static_cast<float>(std::log10(static_cast<double>(std::max(1, framesPerWindow))));
    const double step = std::trunc(std::pow(10.0, std::trunc(static_cast<double>(logWidth) - 0.5)));
    return std::max(10, static_cast<int>(step));
}

void CPreviousInterceptsView::CopyChemicalColors()
{
    static const CColorsForChemicalDisplays colors;
    colors.CopyCurrentColors(m_chemicalColors);
    // One black entry stands in for an empty list, because GetChemicalColor takes the index modulo
    // the list's length and a length of zero would divide by zero.
    if (m_chemicalColors.empty()) m_chemicalColors.assign(1, MakeColorRef(0, 0, 0));
}

// Colours repeat after the list's end or after 32, whichever comes first: with 12 colours index 14
// takes colour 2, with 40 colours index 33 takes colour 1. The index must not be negative, as the
// cast would turn it into a huge number.
COLORREF CPreviousInterceptsView::GetChemicalColor(int index) const
{
    return m_chemicalColors[static_cast<size_t>(index) % std::min<size_t>(32, m_chemicalColors.size())];
}

// In the blink's second phase the chosen chemical gets the grey that fills the plot and the
// legend, so its trace and its name vanish together. The chemical is matched by name and not by
// index, so the blink stays with it when the order of the list changes.
QColor CPreviousInterceptsView::TraceColor(int index, const std::string& name) const
{
    if (m_blinking && m_blinkPhase && name == m_blinkingChemical) return ToQColor(kPlotGrey);
    return ToQColor(GetChemicalColor(index));
}

void CPreviousInterceptsView::Repaint()
{
    // The whole graph: a paint asked for in part is in it.
    m_partialPaintAsked = false;
    viewport()->update();
}

// --- fonts ---------------------------------------------------------------------------------------

bool CPreviousInterceptsView::CreateScreenFonts(const CLogFont& font)
{
    // Adds to the base class's fonts the larger one for the turned value-axis title.
    const bool made = CChemicalSortFontScrollView::CreateScreenFonts(font);
    CLogFont vertical = font;
    // A negative height asks for a character height rather than a line height, as in a Windows
    // LOGFONT. Both signs of the given height end up alike: 12 or -12 becomes -16.
    vertical.height = -(std::abs(font.height) + 4);
    vertical.width = 0;
    // Tenths of a degree in LOGFONT terms, a quarter turn. DrawView turns the painter itself by
    // -90 degrees when it draws with this font.
    vertical.escapement = 900;
    m_verticalScreenFont = vertical.ToQFont();
    return made;
}

bool CPreviousInterceptsView::CreatePrinterFonts(const CLogFont& font, QPainter& printer)
{
    CChemicalSortFontScrollView::CreatePrinterFonts(font, printer);
    CLogFont vertical = font;
    // The 4 units are added before the scaling, so the printed title stays larger than the text in
    // the same proportion as on the screen.
    vertical.height = ScaleFontHeightForPrinter(-(std::abs(font.height) + 4), printer);
    vertical.escapement = 900;
    m_verticalPrinterFont = vertical.ToQFont();
    CLogFont horizontal = font;
    // The labels are printed from a fixed height of 12 whatever size was chosen; the other
    // properties still come from the chosen font.
    horizontal.height = ScaleFontHeightForPrinter(-12, printer);
    horizontal.escapement = 0;
    m_horizontalPrinterFont = horizontal.ToQFont();
    return true;
}

void CPreviousInterceptsView::DeleteScreenFonts()
{
    CChemicalSortFontScrollView::DeleteScreenFonts();
    m_verticalScreenFont = QFont();
}

void CPreviousInterceptsView::DeletePrinterFonts()
{
    CChemicalSortFontScrollView::DeletePrinterFonts();
    m_verticalPrinterFont = QFont();
    m_horizontalPrinterFont = QFont();
}

// --- zoom ----------------------------------------------------------------------------------------

void CPreviousInterceptsView::ZoomInVertically()
{
    // The signed axis shrinks towards its middle: both ends move by a twentieth of the span, so 10
    // and -10 become 9 and -9. The caller sets m_verticallyZoomed afterwards, without which the
    // next FindValueRange would put the data's own ends back.
    if (m_valueAxisMode == 1) {
        const double span = m_top - m_bottom;
        // The data's range divided by the span shown is the magnification, and zooming stops once
        // it reaches 1 / kMinimumSpan. The test for a span of zero comes first and guards the
        // division.
        if (std::abs(span) > 0 && 1.0 / kMinimumSpan > (m_dataMaximum - m_dataMinimum) / span) {
            m_top -= span * 0.05;
            m_bottom += span * 0.05;
        }
        // Keeps the ends at least kMinimumSpan apart by lifting the top, while the bottom stays
        // where it is.
        if (kMinimumSpan > m_top - m_bottom) m_top = m_bottom + kMinimumSpan;
    } else {
        // Outside the signed mode the bottom stands at zero, so lowering the top is the whole
        // zoom.
        m_top *= 0.9;
        if (kMinimumSpan > m_top) m_top = kMinimumSpan;
    }
}

void CPreviousInterceptsView::ZoomOutVertically()
{
    if (m_valueAxisMode == 1) {
        // Worked out before either end moves, so that both move by the same amount. Zooming in and
        // out again does not return exactly: 10 and -10 go to 9 and -9, then to 9.9 and -9.9.
        const double d = (m_top - m_bottom) * 0.05;
        m_top += d;
        m_bottom -= d;
    } else {
        m_top *= 1.1;
    }
}

// --- drawing -------------------------------------------------------------------------------------

void CPreviousInterceptsView::ReadTraceCache(const CConcentrationHistory& history,
                                             const std::vector<std::string>& displayed)
{
    // Copies the window's values into one row per chemical, indexed by frame less m_firstFrame, so
    // that ranges, hashes and traces need not look up the history again. It returns at once while
    // the history, the window, the slot count and the names are the same. New values inside the
    // same window escape that comparison, which is why OnUpdate clears the valid flag.
    CTraceCache& c = m_cache;
    if (c.valid && c.history == &history && c.first == m_firstFrame && c.last == m_lastFrame &&
        c.slotCount == history.GetFrameSlotCount() && c.historyFirst == history.GetFirstFrame() && c.names == displayed)
        return;
    // Everything derived from the rows compares this number with the one it was made from. A
    // change to the rows without a new number would leave old ranges, columns, trace shapes and
    // hashes in use.
    ++m_cacheGeneration;
    c.history = &history;
    c.first = m_firstFrame;
    c.last = m_lastFrame;
    c.slotCount = history.GetFrameSlotCount();
    c.historyFirst = history.GetFirstFrame();
    c.names = displayed;
    // Both ends count, so frames 101 to 200 give 100 cells; a last frame before the first gives
    // none instead of wrapping to a huge size.
    const size_t frames = static_cast<size_t>(std::max(0, m_lastFrame - m_firstFrame + 1));
    c.frameValid.assign(frames, 0);
    for (int m = m_firstFrame; m <= m_lastFrame; ++m) {
        const CConcentrationHistoryFrameData* data = history.GetFrameData(m);
        // A frame the history has no data for counts as an invalid one.
        c.frameValid[static_cast<size_t>(m - m_firstFrame)] = data && data->valid != 0;
    }
    // Each new frame reads the window again: the rows keep their storage.
    c.entries.resize(displayed.size());
    for (size_t i = 0; i < displayed.size(); ++i) {
        std::vector<CCachedEntry>& entries = c.entries[i];
        const CConcentrationHistoryChemicalHistory* chemical = history.LookupChemical(displayed[i]);
        // An empty row means that the history does not know the chemical. DrawTraces skips such a
        // row and HashFrames gives it a mark of its own.
        if (!chemical) {
            entries.clear();
            continue;
        }
        // Resets each cell, because the storage still holds the previous window; a frame without
        // an entry keeps this default cell.
        entries.assign(frames, CCachedEntry{});
        for (int m = m_firstFrame; m <= m_lastFrame; ++m) {
            const CConcentrationHistoryChemicalInformation* entry = chemical->GetEntry(m);
            if (!entry) continue;
            CCachedEntry& e = entries[static_cast<size_t>(m - m_firstFrame)];
            e.concentration = entry->concentration;
            e.detectionLimit = entry->detectionLimit;
            // An excluded entry keeps its numbers but not its effect: FindChemicalRange counts it
            // as 0 and BuildTraceShape draws no point for it.
            e.state = entry->exclusion ? CCachedEntry::kExcluded : CCachedEntry::kEntry;
        }
    }
    c.valid = true;
}

// Gives each frame of the window one number that depends on its validity and on the values of the
// displayed chemicals. LayOut stores the numbers in the layout record, so that two layouts can be
// compared frame by frame without keeping the values.
const std::vector<uint64_t>& CPreviousInterceptsView::HashFrames()
{
    // Hashed once per reading of the window: a blink or a second layout of a frame reuses it.
    if (m_frameHashesGeneration == m_cacheGeneration && m_frameHashes.size() == m_cache.frameValid.size())
        return m_frameHashes;
    // Folds one more word into a running hash. The words have to be fed in a fixed order, as the
    // same words in another order give another result.
    const auto mix = [](uint64_t h, uint64_t word) {
        h ^= word + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h * 0xff51afd7ed558ccdull;
    };
    const size_t frames = m_cache.frameValid.size();
    m_frameHashes.assign(frames, 0);
    for (size_t k = 0; k < frames; ++k) m_frameHashes[k] = mix(0, static_cast<uint64_t>(m_cache.frameValid[k]));
    for (const std::vector<CCachedEntry>& entries : m_cache.entries) {
        // A chemical without any entry in the history has no row at all.
        for (size_t k = 0; k < frames; ++k) {
            // Rows are either empty or as long as the window, so this branch covers a chemical
            // without a row; it still folds in a word so that its place in the list counts.
            if (k >= entries.size()) {
                m_frameHashes[k] = mix(m_frameHashes[k], 3);
                continue;
            }
            const CCachedEntry& e = entries[k];
            uint32_t c = 0, d = 0;
            // Takes the raw bits of the floats, so any change of a value is a change of the word,
            // and a NaN compares like any other pattern.
            std::memcpy(&c, &e.concentration, sizeof c);
            std::memcpy(&d, &e.detectionLimit, sizeof d);
            // The concentration fills the upper 32 bits and the limit the lower 32, so both go in
            // as one word; the state follows, as an entry may be excluded without its numbers
            // changing.
            m_frameHashes[k] = mix(mix(m_frameHashes[k], (uint64_t(c) << 32) | d), e.state);
        }
    }
    m_frameHashesGeneration = m_cacheGeneration;
    return m_frameHashes;
}

// Works on the rows of ReadTraceCache, which must have run for the same list of names, as the
// index is the chemical's place in it.
bool CPreviousInterceptsView::FindChemicalRange(size_t index, bool includeInvalid, float& low, float& high) const
{
    // As the history's FindMinMax (below-limit values shown as zero) or
    // FindMinMaxWithDetectionLimit: an excluded entry, or an invalid frame's while such frames
    // are left out, counts as 0. Unlike them, a chemical without any entry in the window gives
    // no range at all, and values that are not finite are passed over.
    const std::vector<CCachedEntry>& entries = m_cache.entries[index];
    bool any = false;
    // Starts with the ends reversed, so the first value passed replaces both.
    low = 1e38f;
    high = -1e38f;
    for (size_t k = 0; k < entries.size(); ++k) {
        const CCachedEntry& e = entries[k];
        if (e.state == CCachedEntry::kNoEntry) continue;
        float a = e.concentration, b = e.concentration;
        if (e.state == CCachedEntry::kExcluded || (!includeInvalid && !m_cache.frameValid[k])) {
            a = b = 0.0f;
        } else if (!m_showBdlAsZero) {
            // With the limits shown, a frame may be drawn at its concentration or at its limit, so
            // both widen the range: a concentration of 2 with a limit of 5 asks for 2 to 5.
            a = std::min(e.concentration, e.detectionLimit);
            b = std::max(e.concentration, e.detectionLimit);
        }
        // One infinite value would otherwise stretch the axis without end and flatten the traces.
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        low = std::min(low, a);
        high = std::max(high, b);
        any = true;
    }
    // False tells the caller that low and high still hold their starting values and must not be
    // used.
    return any;
}

// Finds the lowest and highest value over all displayed chemicals, converts them to the units on
// display and sets the axis ends and the division value from them. The window's first and last
// frame must be settled before the call.
void CPreviousInterceptsView::FindValueRange(CConcentrationHistory& history, const std::vector<std::string>& displayed)
{
    const bool signedAxis = m_valueAxisMode == 1;
    // The signed axis starts with reversed ends so that any range replaces them. The other axis
    // starts both at 0, so its top is the largest positive value found.
    double maximum = signedAxis ? -2e38 : 0.0;
    double minimum = signedAxis ? 2e38 : 0.0;
    std::string maximumName, minimumName;
    const bool includeInvalid = GetDisplayLowConfidenceData() != 0;
    // Has to come before the test of the range cache, which compares its generation with the one
    // this call may have advanced.
    ReadTraceCache(history, displayed);
    // Each chemical's range is read once per reading of the window (a blink or the paint after
    // an update lays the graph out again on the same values).
    CRangeCache& ranges = m_rangeCache;
    if (!ranges.valid || ranges.generation != m_cacheGeneration || ranges.includeInvalid != includeInvalid ||
        ranges.showBdlAsZero != m_showBdlAsZero || ranges.ranges.size() != displayed.size()) {
        // An entry left without a value marks a chemical that gave no range and is passed over
        // below.
        ranges.ranges.assign(displayed.size(), std::nullopt);
        for (size_t i = 0; i < displayed.size(); ++i) {
            float low = 0, high = 0;
            if (FindChemicalRange(i, includeInvalid, low, high)) ranges.ranges[i] = std::make_pair(low, high);
        }
        ranges.valid = true;
        ranges.generation = m_cacheGeneration;
        ranges.includeInvalid = includeInvalid;
        ranges.showBdlAsZero = m_showBdlAsZero;
    }
    for (size_t i = 0; i < displayed.size(); ++i) {
        if (!ranges.ranges[i]) continue;
        const auto [low, high] = *ranges.ranges[i];
        if (high > maximum) {
            maximum = high;
            // The chemical's name is kept with its value because the conversion to the display
            // units needs its molecular mass.
            maximumName = displayed[i];
        }
        if (low < minimum) {
            minimum = low;
            minimumName = displayed[i];
        }
    }
    if (signedAxis && maximum < minimum) maximum = minimum = 0.0; // nothing found
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    const int units = GetConcentrationUnits();
    if (source) {
        // An empty name means that no chemical moved this end from its starting value, so there is
        // nothing to convert.
        if (!maximumName.empty())
            maximum = source->Acquisition().ConvertConcentration(maximum, units, history.GetMolecularMass(maximumName), maximumName);
        if (!minimumName.empty())
            minimum = source->Acquisition().ConvertConcentration(minimum, units, history.GetMolecularMass(minimumName), minimumName);
    }
    if (signedAxis) {
        // Identical values would give an axis of no height, and the division value that the pixel
        // scale divides by would be zero.
        if (kMinimumSpan > maximum - minimum) maximum = minimum + kMinimumSpan;
    } else if (maximum < kMinimumSpan) {
        maximum = kMinimumSpan;
    }
    // Kept up to date even while the axis is zoomed, so that the unzoom commands can return to the
    // data's present range.
    m_dataMaximum = maximum;
    // The shown top follows the data until the user zooms or scrolls the axis; from then on it is
    // held.
    if (!m_verticallyZoomed) m_top = maximum;
    if (signedAxis) {
        m_dataMinimum = minimum;
        if (!m_verticallyZoomed) m_bottom = minimum;
    } else {
        // This axis begins at zero in any case, so the bottom is set even when the axis is zoomed.
        m_dataMinimum = 0.0;
        m_bottom = 0.0;
    }
    // The axis has five divisions: a top of 50 over a bottom of 0 gives 10 for each.
    m_divisionValue = static_cast<float>((m_top - m_bottom) / 5.0);
}

// Keeps the shortened names and their widths for each combination of font, resolution, width and
// list of names. The reference it returns is good until the next call, which may erase or add an
// entry and so move the others.
const CPreviousInterceptsView::CLegendNames& CPreviousInterceptsView::LegendNames(const QFont& font,
                                                                                  const QPaintDevice* device,
                                                                                  const std::vector<std::string>& names,
                                                                                  int elideWidth)
{
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    for (const CLegendNames& e : m_legendNames)
        if (e.elideWidth == elideWidth && e.dpiX == dpiX && e.dpiY == dpiY && e.font == font && e.names == names) return e;
    // The screen's layout and paint, and a page being printed: a few entries at most.
    if (m_legendNames.size() >= 4) m_legendNames.erase(m_legendNames.begin());
    CLegendNames e{font, dpiX, dpiY, elideWidth, names, {}, {}};
    const QFontMetrics fm(font, device);
    for (const std::string& name : names) {
        e.shown.push_back(fm.elidedText(QString::fromStdString(name), Qt::ElideRight, elideWidth));
        // Measures the shortened text, as that is what takes up room in the row.
        e.advances.push_back(fm.horizontalAdvance(e.shown.back()));
    }
    m_legendNames.push_back(std::move(e));
    return m_legendNames.back();
}

// Counts the rows the legend will need, so that ComputeLayout can keep room for them. It has to
// wrap by the same rule as DrawLegend, or the room reserved and the rows drawn would differ.
int CPreviousInterceptsView::LegendRowCount(const QFont& font, QPaintDevice* device,
                                            const std::vector<std::string>& names, int plotWidth)
{
    if (names.empty()) return 0;
    const int gap = TextAdvance("  ", font, device);
    // A name is shortened to a row less a gap at each side, but never to less than one gap.
    const CLegendNames& legend = LegendNames(font, device, names, std::max(gap, plotWidth - 2 * gap));
    int rows = 1;
    int sum = gap;
    for (size_t i = 0; i < names.size(); ++i) {
        const int w = legend.advances[i] + gap;
        sum += w;
        // The first name never starts a new row, however wide it is. With a row of 100, a gap of 6
        // and three names of 40, the sums are 52, 98 and 144, so the third wraps and the answer is
        // 2 rows.
        if (sum >= plotWidth && i > 0) {
            ++rows;
            sum = gap + w;
        }
    }
    return rows;
}

// Derives the size of a division, the plot's origin and the legend's limits from the space at
// hand, and returns the width the graph takes. Needs m_charWidth, m_charHeight and
// m_unitsTitleHeight, which LayOut sets before it calls.
int CPreviousInterceptsView::ComputeLayout(const QFont& font, const QFontMetrics& fm, QPaintDevice* device, const QString& lastFrameText,
                                           int margin, bool printing, const std::vector<std::string>& legendNames)
{
    // On the screen a narrow window keeps the plot inside it: divisions down to six
    // characters (the frame numbers still fit) before the view scrolls sideways.
    // The window's last frame moves on with every frame: measured once for a frame's update and
    // its paint.
    CLastFrameMeasure& measure = m_lastFrameMeasure;
    if (measure.text != lastFrameText || measure.font != font || measure.dpiY != device->logicalDpiY())
        measure = {lastFrameText, font, device->logicalDpiY(), fm.horizontalAdvance(lastFrameText)};
    // This first value is the least width of a division and serves only the minimum width below.
    // With characters 8 wide and a last frame number 30 wide the screen asks for the larger of 48
    // and 45.
    m_xDivision = std::max((printing ? 11 : 6) * m_charWidth, static_cast<int>(1.5 * measure.advance));
    // Room to the left of the plot for the turned title, a value label as wide as the sample text
    // and the margin.
    const int originX = m_unitsTitleHeight + TextAdvance(" 999e99 ", font, device) + margin;
    const int minimumWidth = 5 * m_xDivision + originX;
    const int minimumHeight = static_cast<int>(7 * m_charHeight * 1.8);
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // On the screen room for both scroll bars is set aside whether they show or not; a printed
    // page has none.
    const int cxv = printing ? 0 : barExtent;
    const int cyh = printing ? 0 : barExtent;
    QRect available;
    if (printing) {
        available = QRect(QPoint(0, m_charHeight), QPoint(device->width(), device->height() - m_charHeight));
    } else {
        QSize size = viewport()->size();
        // A visible bar makes the viewport smaller. Adding its extent back gives the same size
        // with and without bars, so a bar that appears does not change the layout that made it
        // appear.
        if (horizontalScrollBar()->isVisible()) size.rheight() += cyh;
        if (verticalScrollBar()->isVisible()) size.rwidth() += cxv;
        available = QRect(QPoint(0, 0), size);
    }
    int width = available.width() - 1 > minimumWidth ? available.width() - 1 : minimumWidth;
    int height = available.height() - 1 > minimumHeight ? available.height() - 1 : minimumHeight;
    width -= cxv;
    height -= cyh;
    if (printing)
        m_xDivision = (available.right() - 12 * m_charWidth - available.left() - margin) / 5;
    else
        m_xDivision = (width - 2 * m_charWidth - originX - cxv) / 5;
    // At least one pixel, since OnLButtonDown divides by the pixels per frame derived from this
    // width.
    m_xDivision = std::max(1, m_xDivision);
    m_yDivision = std::max(1, (height - static_cast<int>(1.5 * m_charHeight) - cyh) / 6);
    // The legend's rows keep to the plot's width, and to the part in sight of a window narrower
    // than the plot, which scrolls sideways: a name is never cut by the window's right edge.
    m_legendRowWidth = 5 * m_xDivision;
    // The part in sight ends before the bar's room; at least one pixel is left when the window is
    // narrower than the plot's left edge.
    if (!printing) m_legendRowWidth = std::max(1, std::min(m_legendRowWidth, available.width() - 1 - cxv - originX));
    // A window lower than the view's least height scrolls; the plot and the legend still keep to
    // the part in sight, so that the legend's rows show whole without scrolling.
    const int inSight = printing ? height : std::min(height, available.height() - 1 - cyh);
    if (!printing && !legendNames.empty()) {
        // Below the plot: the frame and time rows, then the legend's rows.
        const int below = static_cast<int>(2.7f * m_charHeight) + LegendRowCount(font, device, legendNames, m_legendRowWidth) * m_charHeight + margin;
        // What is left for one division after half a character above the plot, the rows below it
        // and the bar. With 400 in sight, a bar of 15, characters 16 high and two legend rows,
        // below is 43 + 32 + 3 = 78, and (400 - 15 - 8 - 78) / 5 gives 59.
        const int fitted = (inSight - cyh - static_cast<int>(0.5 * m_charHeight) - below) / 5;
        // A low window gives the plot down to a value label's height a division before the
        // legend loses rows.
        if (fitted >= m_charHeight + 2) m_yDivision = std::min(m_yDivision, fitted);
        else m_yDivision = std::min(m_yDivision, m_charHeight + 2);
    }
    // The legend keeps above the window's bottom; rows that do not fit are folded into one name.
    m_legendBottomLimit = printing ? 0 : inSight - margin;
    // Zero stands for no limit; DrawLegend tests for a value above zero before it uses either
    // limit.
    m_inSightBottom = printing ? 0 : inSight;
    // Half a character stays free above the plot for the top value label, one and a half on paper.
    // Characters 16 high and divisions of 59 put the bottom at 8 + 295 = 303.
    m_plotBottom = static_cast<int>(m_charHeight * (printing ? 1.5 : 0.5)) + 5 * m_yDivision;
    m_plotLeft = originX;
    // Also tells OnLButtonDown that there is a plot to click on: DrawView sets it to 0 when there
    // are no results.
    m_xDivisionCount = 5;
    return width;
}

void CPreviousInterceptsView::DrawAxes(QPainter& painter)
{
    const int top = m_plotBottom - 5 * m_yDivision;
    const int right = m_plotLeft + 5 * m_xDivision;
    painter.drawLine(m_plotLeft, m_plotBottom, m_plotLeft, top);
    painter.drawLine(m_plotLeft, m_plotBottom, right, m_plotBottom);
    // The marks grow with the plot but keep at least 2 pixels a side: a division 120 wide gives 4.
    const int dy = std::max(2, m_xDivision / 30);
    for (int k = 0; k <= 5; ++k) {
        const int y = m_plotBottom - k * m_yDivision;
        painter.drawLine(m_plotLeft - dy, y, m_plotLeft + dy + 1, y);
    }
    const int dx = std::max(2, m_yDivision / 30);
    for (int k = 0; k <= 5; ++k) {
        const int x = m_plotLeft + k * m_xDivision;
        // The marks reach three times as far below the axis as above it, towards the labels under
        // the plot.
        painter.drawLine(x, m_plotBottom - dx, x, m_plotBottom + 3 * dx + 1);
    }
}

void CPreviousInterceptsView::DrawValueLabels(QPainter& painter, const QFont& font)
{
    const int previous = SetTextAlign(kAlignRight);
    // Right-aligned labels end here, twice the length of a mark to the left of the axis, so the
    // marks stay clear of the digits.
    const int x = m_plotLeft - 2 * std::max(2, m_xDivision / 30);
    // Counts up from the axis's bottom by the division value, so the six labels belong to the same
    // lines as the grid: 0, 10 and so on to 50 for a top of 50.
    float value = static_cast<float>(m_bottom);
    for (int k = 0; k <= 5; ++k) {
        // Half a character up, so that the middle of the text lies on its grid line.
        OutputText(x, m_plotBottom - k * m_yDivision - m_charHeight / 2, Engineering(value), font, painter);
        value += static_cast<float>(m_divisionValue);
    }
    SetTextAlign(previous);
}

void CPreviousInterceptsView::DrawLabelRow(QPainter& painter, const QFont& font, int row,
                                           const std::vector<QString>& texts, const QRect& keepClear)
{
    const int previous = SetTextAlign(kAlignCenter);
    // Row 0 starts half a character under the plot and row 1 a full character lower: 8 and 24
    // pixels for characters 16 high.
    const int y = m_plotBottom + m_charHeight / 2 + row * m_charHeight;
    const QFontMetrics fm(font, painter.device());
    // A space's width apart, so that two numbers never read as one.
    const int gap = fm.horizontalAdvance(QLatin1Char(' '));
    for (size_t k = 0; k < texts.size(); ++k) {
        // A text's place in the list is its division, so the list may not skip one; LayOut puts an
        // empty text where a time is not known.
        const int x = m_plotLeft + static_cast<int>(k) * m_xDivision;
        const int width = TextAdvance(texts[k], font, painter);
        const QRect place(x - width / 2 - gap, y, width + 2 * gap, fm.height());
        // A label that would touch the area to keep clear is left out, not moved, as a shifted
        // number would stand under the wrong frame.
        if (!keepClear.isNull() && place.intersects(keepClear)) continue;
        OutputText(x, y, texts[k], font, painter);
    }
    SetTextAlign(previous);
}

// One frame's place on the plot while a trace is built. A point outside keeps its true height in
// y, which the crossing with the plot's edge is worked out from, and the height where its line was
// cut in endY, which the next line starts from. The kind kNone belongs to the state before the
// first frame.
struct CPreviousInterceptsView::CTracePoint {
    enum EKind { kNone, kNoValue, kBelowLimit, kValue };
    enum ESide { kInside, kAbove, kBelow };
    EKind kind = kNone;
    ESide side = kInside;
    int x = 0;
    int y = 0;     // unclipped
    int endY = 0;  // where the trace drawn to this point ended
};

// Groups neighbouring frames that fall on the same pixel column and notes the lowest, highest and
// last value of those after the first. The positions in xs must not decrease. Positions 80, 81,
// 81, 82 give the columns 0 to 1, 1 to 3 and 3 to 4, the end not included.
template <typename IsValue>
const std::vector<CPreviousInterceptsView::CColumn>&
CPreviousInterceptsView::ColumnsOf(size_t index, const std::vector<int>& xs, double factor, const IsValue& isValue)
{
    CColumnCache& cache = m_columnCache;
    // The columns hold values and not heights, so the axis ends are not part of the key and a
    // vertical zoom reuses them. The first and last positions stand for the horizontal scale.
    const CColumnKey key{m_cacheGeneration, m_firstFrame, m_lastFrame, xs.empty() ? 0 : xs.back(),
                         xs.empty() ? 0 : xs.front(), m_showBdlAsZero, GetDisplayLowConfidenceData() != 0,
                         m_valueAxisMode, factor};
    if (cache.columns.size() <= index) cache.columns.resize(index + 1);
    if (cache.keys.size() <= index) cache.keys.resize(index + 1);
    if (cache.keys[index] && *cache.keys[index] == key) return cache.columns[index];
    std::vector<CColumn>& columns = cache.columns[index];
    columns.clear();
    size_t k = 0;
    while (k < xs.size()) {
        CColumn column;
        column.begin = k;
        size_t end = k + 1;
        while (end < xs.size() && xs[end] == xs[k]) ++end;
        column.end = end;
        for (size_t j = k + 1; j < end; ++j) {
            double v = 0.0;
            // One frame without a plain value rules out the short way for the column. The lowest,
            // highest and last are then incomplete and must not be read unless restAreValues
            // holds.
            if (!isValue(j, v)) {
                column.restAreValues = false;
                break;
            }
            column.restMin = std::min(column.restMin, v);
            column.restMax = std::max(column.restMax, v);
            column.restLast = v;
        }
        columns.push_back(column);
        k = end;
    }
    // Set once the columns are complete, so the key never describes a list still being filled.
    cache.keys[index] = key;
    return columns;
}

// Draws a trace for each displayed chemical and, when areas is given, reports the rectangle each
// one covers. Shapes are kept per place in the list and built again when their key differs.
void CPreviousInterceptsView::DrawTraces(QPainter& painter, CConcentrationHistory& history,
                                         const std::vector<std::string>& displayed, bool printing,
                                         std::vector<QRect>* areas)
{
    if (areas) areas->assign(displayed.size(), QRect());
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    const bool lowConfidence = GetDisplayLowConfidenceData() != 0;
    const int units = GetConcentrationUnits();
    const int r = printing ? 10 : 2;
    const int framesPerDivision = std::max(1, m_framesPerWindow / 5);
    // The count of frames per division is a whole number, so a window of 103 frames has 20 to a
    // division, and 120 pixels a division give 6 a frame. LayOut places the current frame's marker
    // with the same sum, which keeps it on the traces.
    const double pixelsPerFrame = static_cast<float>(m_xDivision) / static_cast<float>(framesPerDivision);

    // Returns at once when LayOut has just read the same window; either way the generation used in
    // the keys below is the present one.
    ReadTraceCache(history, displayed);
    const int first = m_firstFrame, last = m_lastFrame, plotLeft = m_plotLeft, plotBottom = m_plotBottom;
    const double top = m_top, bottom = m_bottom;
    const bool showBdlAsZero = m_showBdlAsZero;
    // Every trace puts frame m at the same x (worked out when a trace is computed again).
    std::vector<int> xs;
    const QRect area = GetPaintArea();
    for (size_t i = 0; i < displayed.size(); ++i) {
        const std::string& name = displayed[i];
        const std::vector<CCachedEntry>& entries = m_cache.entries[i];
        if (entries.empty()) continue;
        const float mass = history.GetMolecularMass(name);
        // The conversion is linear in the value: one factor for the whole trace.
        double factor = 1.0;
        if (source) factor = source->Acquisition().ConvertConcentration(1.0, units, mass, name);

        // The trace's pixels depend on these alone (not on its colour, which the blink turns).
        const CTraceShapeKey key{m_cacheGeneration, first,           last,           plotLeft,       plotBottom,
                                 m_xDivision,       m_yDivision,     m_framesPerWindow, top,          bottom,
                                 m_divisionValue,   showBdlAsZero,   lowConfidence,  m_valueAxisMode, factor, r};
        // Grown before the reference to the shape is taken, as growing the vector may move its
        // elements.
        if (m_traceShapes.keys.size() <= i) {
            m_traceShapes.keys.resize(i + 1);
            m_traceShapes.shapes.resize(i + 1);
        }
        CHistoryTraceShape& shape = m_traceShapes.shapes[i];
        if (!m_traceShapes.keys[i] || !(*m_traceShapes.keys[i] == key)) {
            if (xs.empty()) {
                xs.resize(static_cast<size_t>(std::max(0, last - first + 1)));
                for (int m = first; m <= last; ++m)
                    xs[static_cast<size_t>(m - first)] = plotLeft + RoundPixel((m - first) * pixelsPerFrame);
            }
            BuildTraceShape(shape, i, xs, factor, r);
            m_traceShapes.keys[i] = key;
        }
        // A pixel round for the pen and a rounding of the ellipse.
        if (areas && !shape.bounds.isNull()) (*areas)[i] = shape.bounds.adjusted(-2, -2, 2, 2);
        // This test comes after the area has been recorded: a trace outside the present paint is
        // still on the screen, and the next comparison has to know where.
        const int reach = shape.Reach();
        if (shape.ops.empty() || !MeetsPaintArea(shape.bounds.adjusted(-reach, -reach, reach, reach))) continue;
        const QColor color = TraceColor(static_cast<int>(i), name);
        painter.setPen(QPen(color, 1));
        painter.setBrush(color);
        DrawHistoryTraceShape(painter, shape, area);
    }
    // Leaves no filling brush behind for the outlines drawn later; the pen is put back by
    // DrawView.
    painter.setBrush(Qt::NoBrush);
}

// Turns one chemical's values into lines, dots and limit markers by walking the frames from left
// to right, with the previous point as the only memory. Neighbouring values are joined by lines
// cut at the plot's edges, a value with no neighbour to join becomes a dot, and a below-limit
// point becomes a marker that no line touches.
void CPreviousInterceptsView::BuildTraceShape(CHistoryTraceShape& shape, size_t i, const std::vector<int>& xs,
                                              double factor, int r)
{
    const bool signedAxis = m_valueAxisMode == 1;
    const bool lowConfidence = GetDisplayLowConfidenceData() != 0;
    const int framesPerDivision = std::max(1, m_framesPerWindow / 5);
    const double pixelsPerFrame = static_cast<float>(m_xDivision) / static_cast<float>(framesPerDivision);
    // Pixels for one unit of concentration: divisions 59 high and worth 10 give 5.9.
    const double pixelsPerUnit = m_divisionValue != 0 ? m_yDivision / m_divisionValue : 0.0;
    const int plotTop = m_plotBottom - 5 * m_yDivision;
    const std::vector<char>& frameValid = m_cache.frameValid;
    const std::vector<CCachedEntry>& entries = m_cache.entries[i];
    const int plotBottom = m_plotBottom;
    const double top = m_top, bottom = m_bottom;
    const bool showBdlAsZero = m_showBdlAsZero;
    shape.Clear(r);
    {
        // Its lines, and its point and limit markers.
        CHistoryTracePolylines lines(shape);
        CTracePoint previous;
        // Set while the previous point is a value inside the plot that no line has reached yet; it
        // becomes a dot if the next frame does not join it.
        bool pending = false;
        auto drawPending = [&] {
            if (!pending) return;
            // The lines collected so far go into the shape first, so that the dot comes after them
            // in the drawing order.
            lines.Flush();
            shape.AddDot(QPoint(previous.x, previous.y));
            pending = false;
        };
        // Finds where the line between two neighbouring frames meets a horizontal edge. From x 100
        // and y 200 to y 50, with 6 pixels a frame and the edge at 100, it answers 100 + 6 * 100 /
        // 150 = 104. It relies on the two points being exactly one frame apart.
        auto crossingX = [&](int fromX, int fromY, int toY, int edgeY) {
            // Two equal heights would divide by zero, so 1 takes the place of the difference.
            const int diff = toY - fromY != 0 ? toY - fromY : 1;
            return fromX + static_cast<int>(pixelsPerFrame * (static_cast<double>(edgeY) - fromY) / diff);
        };

        // One frame's point, k frames after the first shown.
        auto classify = [&](size_t k, double& v) {
            const CCachedEntry& entry = entries[k];
            v = 0.0;
            // Invalid frames break the trace unless low-confidence data is displayed.
            if (entry.state != CCachedEntry::kEntry || (!frameValid[k] && !lowConfidence)) return CTracePoint::kNoValue;
            const double c = entry.concentration, d = entry.detectionLimit;
            // On the signed axis the value of larger magnitude is drawn: -8 with a limit of 5
            // stays -8, while 3 with a limit of 5 gives 5. On the other axis any positive
            // concentration is drawn as it is, and the limit takes the place of one at or below
            // zero.
            v = (signedAxis ? std::abs(d) < std::abs(c) : c > 0) ? c : d;
            v *= factor;
            // On the unsigned axis a concentration of 2 with a limit of 5 is below the limit
            // though it is drawn at 2; one of 0 is below it and drawn at 5.
            const bool below = signedAxis ? std::abs(d) > std::abs(c) : (c < d || c <= 0);
            if (below && showBdlAsZero) {
                // Shown as zero, a below-limit frame counts as a plain value, so the line runs
                // through it instead of breaking.
                v = 0.0;
                return CTracePoint::kValue;
            }
            // A value that is not a number has no place on the plot.
            if (!std::isfinite(v)) return CTracePoint::kNoValue;
            return below ? CTracePoint::kBelowLimit : CTracePoint::kValue;
        };
        // Heights count downwards from the plot's bottom: with the bottom at 303, an axis from 0
        // and 5.9 pixels a unit, a value of 20 lies 118 up, at 185. The clamp keeps values far off
        // the scale within the int range.
        auto pixelY = [&](double v) { return ClampToInt(plotBottom - std::trunc((v - bottom) * pixelsPerUnit + 0.5)); };
        auto step = [&](size_t k) {
            CTracePoint point;
            point.x = xs[k];
            double v = 0.0;
            point.kind = classify(k, v);
            if (point.kind != CTracePoint::kNoValue) {
                point.y = pixelY(v);
                // Decided from the value and not from the pixel, so a value just over the top
                // counts as above even when it rounds to the edge's row.
                point.side = v > top ? CTracePoint::kAbove : v < bottom ? CTracePoint::kBelow : CTracePoint::kInside;
            }
            point.endY = point.y;

            if (point.kind == CTracePoint::kValue) {
                const bool prevValue = previous.kind == CTracePoint::kValue;
                if (point.side == CTracePoint::kInside) {
                    if (prevValue && previous.side == CTracePoint::kInside) {
                        // Starts where the trace really ended, which differs from the previous
                        // point's own height when its line was cut at an edge.
                        lines.Segment(QPoint(previous.x, previous.endY), QPoint(point.x, point.y));
                        pending = false;
                    } else if (prevValue && previous.side != CTracePoint::kInside) {
                        // The trace comes back from outside: the line starts where it crosses the
                        // edge that the previous point lay beyond.
                        const int edge = previous.side == CTracePoint::kAbove ? plotTop : plotBottom;
                        lines.Segment(QPoint(crossingX(previous.x, previous.y, point.y, edge), edge),
                                      QPoint(point.x, point.y));
                        pending = false;
                    } else {
                        // There is no value before to join to, so the point waits: the next frame
                        // decides between a line and a dot.
                        drawPending();
                        pending = true;
                    }
                } else {
                    const int edge = point.side == CTracePoint::kAbove ? plotTop : plotBottom;
                    if (prevValue && previous.side == CTracePoint::kInside) {
                        // When both points share a pixel row there is no crossing to work out and
                        // no line is needed.
                        if (previous.y != point.y)
                            lines.Segment(QPoint(previous.x, previous.endY),
                                          QPoint(crossingX(previous.x, previous.y, point.y, edge), edge));
                        pending = false;
                        // The trace was drawn no further than the edge.
                        point.endY = edge;
                    } else if (prevValue && previous.side != point.side) {
                        // The two points lie beyond opposite edges, so the line crosses the whole
                        // plot and is cut at both.
                        const int fromEdge = previous.side == CTracePoint::kAbove ? plotTop : plotBottom;
                        lines.Segment(QPoint(crossingX(previous.x, previous.y, point.y, fromEdge), fromEdge),
                                      QPoint(crossingX(previous.x, previous.y, point.y, edge), edge));
                    } else {
                        // Either both points lie beyond the same edge or nothing came before, so
                        // no part of a line is in sight.
                        drawPending();
                    }
                }
            } else {
                // A frame without a plain value ends the run, so a point still waiting has to be
                // drawn as a dot now.
                drawPending();
                if (point.kind == CTracePoint::kBelowLimit && point.side == CTracePoint::kInside) {
                    lines.Flush();
                    shape.AddMarker(QPoint(point.x, point.y));
                }
            }
            // Comes last, as all the cases above compare with the point before.
            previous = point;
        };

        // Frames that share a pixel column: after the column's first point, a run of values
        // that all lie inside the plot draws the same pixels as a line down to the column's
        // lowest, up to its highest and back to its last value, so only those are drawn.
        const std::vector<CColumn>& columns =
            ColumnsOf(i, xs, factor, [&](size_t k, double& v) { return classify(k, v) == CTracePoint::kValue; });
        for (const CColumn& column : columns) {
            // The column's first frame takes the full way, because the line from the previous
            // column may be cut at an edge or may not exist.
            step(column.begin);
            // The short way needs the first point and all the rest to be values inside the plot;
            // with anything else in the column, cuts, dots or markers could fall within it.
            if (column.end > column.begin + 1 && column.restAreValues && previous.kind == CTracePoint::kValue &&
                previous.side == CTracePoint::kInside && column.restMin >= bottom && column.restMax <= top) {
                const QPoint from(previous.x, previous.endY);
                const QPoint high(previous.x, pixelY(column.restMax));
                const QPoint low(previous.x, pixelY(column.restMin));
                const QPoint lastPoint(previous.x, pixelY(column.restLast));
                // The stroke goes up to the highest, down to the lowest and ends at the last
                // value. A column of 3, 9, 1, 4 runs from 3 to 9, to 1 and to 4.
                lines.Segment(from, high);
                lines.Segment(high, low);
                lines.Segment(low, lastPoint);
                pending = false;
                // Leaves the state as if the last frame had been stepped through, so the next
                // column's line starts from the right height.
                previous.y = previous.endY = lastPoint.y();
                continue;
            }
            for (size_t k = column.begin + 1; k < column.end; ++k) step(k);
        }
        // A value in the window's last frame has no successor to join it, so it may still be
        // waiting here.
        drawPending();
        lines.Flush();
    }
}

namespace {
// The dark band behind a legend name too light to read on the grey.
const QColor kLegendBand(48, 48, 48);

// The contrast ratio of two colours (1 to 21), from their relative luminances.
double ContrastRatio(const QColor& a, const QColor& b)
{
    // Relative luminance as WCAG defines it: each sRGB channel is made linear and then weighted.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter; white on
    // black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

bool CPreviousInterceptsView::NeedsLegendBand(const QColor& color) const
{
    // A light colour (yellow, white) cannot be read on the grey: its name gets a dark band,
    // when the band reads better. The blink's own grey is left as it is, so that the name
    // still disappears. Answered once per colour: the legend is drawn at every frame.
    const QRgb rgb = color.rgba();
    for (const auto& [known, needs] : m_legendBands)
        if (known == rgb) return needs;
    const QColor legendFill = ToQColor(kPlotGrey);
    // Both conditions have to hold: a colour that reads badly on the grey but no better on the
    // band stays without one.
    const bool needs = color != legendFill && ContrastRatio(color, legendFill) < 3.0 &&
                       ContrastRatio(color, kLegendBand) > ContrastRatio(color, legendFill);
    m_legendBands.emplace_back(rgb, needs);
    return needs;
}

// Wraps the names into rows, folds those that do not fit into one closing text, draws the rest and
// records each name's rectangle for clicks. Returns the height at which the legend ends, from
// which DrawView sets the extent to scroll.
int CPreviousInterceptsView::DrawLegend(QPainter& painter, const QFont& font, const std::vector<std::string>& displayed,
                                        std::vector<QRect>* nameAreas)
{
    if (nameAreas) nameAreas->assign(displayed.size(), QRect());
    const QFontMetrics fm(font, painter.device());
    const int gap = TextAdvance("  ", font, painter);
    const int plotWidth = m_legendRowWidth > 0 ? m_legendRowWidth : 5 * m_xDivision;
    // A name longer than a row is shortened with an ellipsis (the whole name in its tool tip).
    const bool printing = IsPrintingPage(painter);
    const CLegendNames& legend = LegendNames(font, painter.device(), displayed, std::max(gap, plotWidth - 2 * gap));
    const auto shown = [&](size_t i) { return legend.shown[i]; };
    // Holds the index of the last name in each row. Three names of 40 in a row of 100 with a gap
    // of 6 give 1 and 2.
    std::vector<int> rowEnds;
    int sum = gap;
    for (size_t i = 0; i < displayed.size(); ++i) {
        const int w = TextAdvance(shown(i), font, painter) + gap;
        sum += w;
        if (sum >= plotWidth && i > 0) {
            rowEnds.push_back(static_cast<int>(i) - 1);
            sum = gap + w;
        }
    }
    rowEnds.push_back(static_cast<int>(displayed.size()) - 1);
    // The frame and time rows end two and a half characters under the plot, so the legend starts
    // just after them.
    int legendTop = m_plotBottom + static_cast<int>(2.7f * m_charHeight);
    // A window too low for one whole row in sight: the legend starts at the edge of the part in
    // sight, whole and reached by scrolling, rather than cut by that edge.
    if (!printing && m_inSightBottom > 0 && !displayed.empty() && legendTop + m_charHeight > m_inSightBottom)
        legendTop = std::max(legendTop, m_inSightBottom);
    // More rows than the window has room for: the last row that fits ends with "+N more", whose
    // tip names the chemicals left out.
    size_t listed = displayed.size();
    QString more;
    QString moreTip;
    // Zero means no limit, as on paper; with a limit at least one row is kept, however low the
    // window.
    const int roomRows = m_legendBottomLimit > 0 ? std::max(1, (m_legendBottomLimit - legendTop) / m_charHeight) : 0;
    if (!printing && roomRows > 0 && static_cast<int>(rowEnds.size()) > roomRows) {
        rowEnds.resize(roomRows);
        // With rows ending at names 3, 7 and 11 and room for two, the last row kept begins at name
        // 4. It is filled anew below, as the closing text needs a part of it.
        const int firstOfLast = roomRows > 1 ? rowEnds[roomRows - 2] + 1 : 0;
        const auto moreText = [](size_t n) { return QString("+%1 more").arg(n); };
        int x = gap;
        listed = firstOfLast;
        for (size_t i = firstOfLast; i < displayed.size(); ++i) {
            const int w = TextAdvance(shown(i), font, painter) + gap;
            const int after = fm.horizontalAdvance(moreText(displayed.size() - i - 1)) + gap;
            // Each name is taken only if the closing text still fits after it, except for the very
            // last name, which needs none. The row's first name is taken in any case, so the row
            // is never without a name.
            if (x + w + (i + 1 < displayed.size() ? after : 0) > plotWidth && i > static_cast<size_t>(firstOfLast)) break;
            x += w;
            listed = i + 1;
        }
        if (listed < displayed.size()) {
            more = fm.elidedText(moreText(displayed.size() - listed), Qt::ElideRight, std::max(gap, plotWidth - x - gap));
            for (size_t i = listed; i < displayed.size(); ++i)
                moreTip += (moreTip.isEmpty() ? "" : "\n") + QString::fromStdString(displayed[i]);
        }
        // The shortened row now ends earlier, and the drawing loop below goes by these ends.
        rowEnds.back() = static_cast<int>(listed) - 1;
    }
    const int rows = displayed.empty() ? 0 : static_cast<int>(rowEnds.size());
    // In the graph's own coordinates, before scrolling; the click and tool tip handlers add the
    // scroll position before they test it.
    m_legendRect = QRect(QPoint(m_plotLeft, legendTop), QPoint(m_plotLeft + plotWidth, legendTop + rows * m_charHeight));
    painter.setBrush(ToQColor(kPlotGrey));
    painter.drawRect(QRect(m_plotLeft, legendTop, plotWidth, rows * m_charHeight));
    painter.setBrush(Qt::NoBrush);

    // Entry i belongs to name i of the displayed list, which is how OnLButtonDown finds the
    // chemical. Names folded away get no entry and cannot be clicked.
    m_legendNameRects.clear();
    int x = m_plotLeft + gap, y = legendTop;
    size_t row = 0;
    const QPen previousPen = painter.pen();
    for (size_t i = 0; i < listed; ++i) {
        const QString name = shown(i);
        if (!printing && name != QString::fromStdString(displayed[i]))
            AddTextTip(QRect(x, y, TextAdvance(name, font, painter), fm.height()), QString::fromStdString(displayed[i]));
        const QColor color = TraceColor(static_cast<int>(i), displayed[i]);
        painter.setPen(color);
        const int width = TextAdvance(name, font, painter);
        // The band goes down before the text, which would otherwise be covered.
        if (NeedsLegendBand(color)) painter.fillRect(QRect(x - gap / 4, y, width + gap / 2, fm.height()), kLegendBand);
        const int height = OutputText(x, y, name, font, painter);
        m_legendNameRects.emplace_back(QPoint(x, y), QPoint(x + width, y + height));
        // The name with its band, and the ink a glyph may put past its advance.
        if (nameAreas)
            (*nameAreas)[i] = m_legendNameRects.back().united(QRect(x - gap / 4, y, width + gap / 2, fm.height())).adjusted(-2, -1, 2, 1);
        x += width + gap;
        // A new row starts only when another listed name follows, so the closing text stays on the
        // last row.
        if (row < rowEnds.size() && static_cast<int>(i) == rowEnds[row] && i + 1 < listed) {
            ++row;
            x = m_plotLeft + gap;
            y += m_charHeight;
        }
    }
    // Each name set its own colour; the closing text is drawn in the caller's again.
    painter.setPen(previousPen);
    if (!more.isEmpty()) {
        OutputText(x, y, more, font, painter);
        AddTextTip(QRect(x, y, TextAdvance(more, font, painter), fm.height()), moreTip);
    }
    return legendTop + rows * m_charHeight;
}

// Works out all that a paint needs, for the screen or a printer, and leaves it both in members for
// the drawing methods and in the returned record. RepaintChanges and DrawView both come through
// here, so an update and the paint that follows it go by the same rules.
CHistoryGraphLayout CPreviousInterceptsView::LayOut(const QFont& horizontal, const QFont& vertical,
                                                    QPaintDevice* device, int margin, bool printing)
{
    CHistoryGraphLayout l;
    CopyChemicalColors();
    const QFontMetrics fm(horizontal, device);
    m_charWidth = fm.horizontalAdvance('H');
    m_charHeight = fm.height();
    l.font = horizontal;
    l.verticalFont = vertical;
    l.background = ToQColor(DisplayColor(0));
    l.textColor = ToQColor(DisplayColor(1));
    for (COLORREF color : m_chemicalColors) l.chemicalColors.push_back(ToQColor(color));
    l.client = viewport()->size();
    l.scrollPosition = GetScrollPosition();
    l.charWidth = m_charWidth;
    l.charHeight = m_charHeight;

    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    CConcentrationHistory* history = GetConcentrationHistory();
    std::vector<std::string>* displayedList = GetDisplayedChemicals();
    const int T = history ? history->GetFrameSlotCount() : 0;
    const int n = std::min(m_framesPerWindow, T);
    // Without results the record says only that, and the members keep the values of an earlier
    // layout; the caller must test noResults before it uses them.
    if (!history || n < 1 || !displayedList || !source) {
        l.noResults = true;
        return l;
    }
    // The frames shown.
    m_frameCount = T;
    const int F = history->GetFirstFrame();
    const int C = document->GetCurrentFrame();
    // Once the user has paged or scrolled, the first frame is held and only the end is limited.
    if (m_horizontallyPositioned) {
        m_lastFrame = std::min(m_firstFrame + n - 1, T);
    } else {
        // Otherwise the window goes along with the document's current frame, but stops where it
        // would run past the last one. With 500 frames from 1 and a window of 100, current frame
        // 500 shows 401 to 500, and current frame 50 shows 50 to 149.
        m_firstFrame = std::min(std::max(F, C), std::max(F, F + T - n));
        m_lastFrame = m_firstFrame + n - 1;
    }
    // Done before the names are used, so that the layout works with the list as the sort leaves
    // it.
    if (displayedList->empty()) ApplySortKind();
    const std::vector<std::string>& displayed = *displayedList;
    m_displayedCount = static_cast<int>(displayed.size());
    // The chemical box is filled here while it is still empty; the sort commands fill it again
    // later.
    if (QComboBox* combo = GetChemicalCombo(); combo && combo->count() == 0) FillChemicalCombo();

    // Reads the window settled above, so it may not move before it. HashFrames further down uses
    // the rows it leaves in the cache.
    FindValueRange(*history, displayed);

    // The value-axis title.
    QString unitsFormat;
    GetConcentrationUnitsText(GetConcentrationUnits(), false, true, false, l.unitsText, unitsFormat);
    m_unitsTitleWidth = TextAdvance(l.unitsText, vertical, device);
    // The title is drawn turned, so its text height is the width it takes beside the plot.
    // ComputeLayout, called next, reserves that much.
    m_unitsTitleHeight = QFontMetrics(vertical, device).height();

    l.width = ComputeLayout(horizontal, fm, device, QString::asprintf("%ld", static_cast<long>(m_lastFrame)), margin, printing,
                            displayed);
    const int framesPerDivision = std::max(1, m_framesPerWindow / 5);
    const double pixelsPerFrame = static_cast<float>(m_xDivision) / static_cast<float>(framesPerDivision);

    // Frame and time labels.
    const CTimeZone zone = TimeZoneFor(Services().timeZone, source->Acquisition().GetDataTimeZoneInfo());
    for (int k = 0; k <= 5; ++k) {
        const int frame = m_firstFrame + k * framesPerDivision;
        // Labels stop after the last frame held, so a short history gives fewer than six.
        if (frame > T + F - 1) break;
        l.frameTexts.push_back(QString::asprintf("%ld", static_cast<long>(frame)));
        QString time;
        if (const CConcentrationHistoryFrameData* data = history->GetFrameData(frame)) {
            const CTimeStamp local = CTimeStamp(data->time).ToLocalTime(zone);
            time = QString::asprintf("%d:%02d", local.GetHour(), local.GetMinute());
        }
        // Pushed even when empty, which keeps the times in step with the frame numbers above them.
        l.timeTexts.push_back(time);
    }
    // The frame numbers change at every frame: on the screen they are measured from the shaping
    // the paint draws them with, so each is shaped once.
    auto advance = [&](const QString& text) { return TextAdvance(text, horizontal, device); };
    {
        // As DrawLabelRow spaces them: a label and a space each side.
        const int gap = fm.horizontalAdvance(QLatin1Char(' '));
        for (const QString& text : l.frameTexts) l.labelRoom = std::max(l.labelRoom, advance(text) + 2 * gap + 2);
        // The document's current frame may lie past the last one in the history; it is held to
        // that one here and for the marker.
        const QString current = QString::asprintf("%ld", static_cast<long>(std::min(C, T + F - 1)));
        l.labelRoom = std::max(l.labelRoom, advance(current) + 2 * gap + 2);
    }
    // The current frame's marker: a box on the frame row, whose neighbours there give way to it.
    l.currentFrame = std::min(C, T + F - 1);
    l.marked = m_firstFrame <= l.currentFrame && l.currentFrame <= m_lastFrame;
    if (l.marked) {
        const QString text = QString::asprintf("%ld", static_cast<long>(l.currentFrame));
        const int w2 = advance(text) / 2, h2 = fm.height() / 2;
        const int x = m_plotLeft + RoundPixel((l.currentFrame - m_firstFrame) * pixelsPerFrame);
        const int y = m_plotBottom + m_charHeight;
        // The box reaches half the number's width and the margin to either side of the frame's
        // position.
        l.box = QRect(QPoint(x - w2 - margin, y - h2), QPoint(x + w2 + margin, y + h2));
    }

    // Copied by value, because the members will already hold the next layout when two records are
    // compared.
    l.valueAxisMode = m_valueAxisMode;
    l.top = m_top;
    l.bottom = m_bottom;
    l.divisionValue = m_divisionValue;
    l.plotLeft = m_plotLeft;
    l.plotBottom = m_plotBottom;
    l.xDivision = m_xDivision;
    l.yDivision = m_yDivision;
    l.legendBottomLimit = m_legendBottomLimit;
    l.names = displayed;

    // What the traces draw: the frames' values (from the window's cache FindValueRange read),
    // each trace's conversion and the chemical in the blink's grey.
    l.firstFrame = m_firstFrame;
    l.lastFrame = m_lastFrame;
    l.framesPerWindow = m_framesPerWindow;
    l.showBdlAsZero = m_showBdlAsZero;
    l.lowConfidence = GetDisplayLowConfidenceData() != 0;
    const int units = GetConcentrationUnits();
    // The same factor that DrawTraces uses, so a change of units shows up as a difference between
    // two records.
    for (const std::string& name : displayed)
        l.factors.push_back(source->Acquisition().ConvertConcentration(1.0, units, history->GetMolecularMass(name), name));
    l.frameHashes = HashFrames();
    // Named only during the grey phase, so each turn of the blink makes two records differ by this
    // one chemical.
    if (m_blinking && m_blinkPhase) l.greyChemical = m_blinkingChemical;
    return l;
}

// Lays the graph out for the painter's device and draws it from back to front: background, plot
// and grid, labels and marker, traces, then the legend.
void CPreviousInterceptsView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    // A paint onto another device than the viewport must not replace the record of what the window
    // shows.
    const bool screen = !printing && painter.device() == viewport();
    // The tips are recorded anew as the texts are drawn, so the old ones have to go first.
    if (!printing) ClearTextTips();
    int margin = 3;
    QFont horizontal = GetScreenTextFont();
    QFont vertical = m_verticalScreenFont;
    if (printing) {
        const QFont text = GetTextFont(painter);
        const QFontMetrics fm(text, painter.device());
        const QString title = GetViewTitle();
        painter.setFont(text);
        painter.drawText(painter.device()->width() / 2 - fm.horizontalAdvance(title), fm.ascent(), title);
        horizontal = m_horizontalPrinterFont;
        vertical = m_verticalPrinterFont;
        margin = 8;
    } else {
        painter.setPen(ToQColor(DisplayColor(1)));
    }
    painter.setFont(horizontal);
    const CHistoryGraphLayout l = LayOut(horizontal, vertical, painter.device(), margin, printing);
    if (!printing) {
        // Inside the plot its own grey is all there is to fill (a pixel short of its edges,
        // which its outline draws): a frame that moves the window paints the plot once.
        const QRect plot = l.noResults ? QRect()
                                       : QRect(m_plotLeft + 1, m_plotBottom - 5 * m_yDivision + 1, 5 * m_xDivision - 2,
                                               5 * m_yDivision - 2);
        FillBackgroundAround(painter, ToQColor(DisplayColor(0)), plot);
    }
    if (screen) {
        // A paint that lays out otherwise than the update compared (something changed in
        // between, a second notice of the frame left to it) paints what it missed once more.
        if (m_partialPaintAsked && m_screenLayout) RepaintMissed(ChangedArea(*m_screenLayout, l, m_painted));
        m_partialPaintAsked = false;
        // Stored after the comparison above; from here on RepaintChanges measures against what
        // this paint shows.
        m_screenLayout = l;
    }
    const QFontMetrics fm(horizontal, painter.device());

    CConcentrationHistory* history = GetConcentrationHistory();
    if (l.noResults) {
        const QRect client = GetVisibleClientRect();
        const QString text = "No Results Available";
        const int previous = SetTextAlign(kAlignLeft);
        OutputText(client.right() + 1 - TextAdvance(text, horizontal, painter), client.bottom() + 1 - fm.height(), text,
                   horizontal, painter);
        SetTextAlign(previous);
        // With no plot there is nothing to hit: the zero makes OnLButtonDown ignore the plot area,
        // and the empty legend rectangle ignores the legend.
        m_xDivisionCount = 0;
        m_legendRect = QRect();
        m_legendNameRects.clear();
        if (screen) m_painted = {};
        return;
    }
    // Only the width is known yet; the height follows once the legend has been drawn.
    SetDrawnExtent(QSize(l.width, GetDrawnExtent().height()));
    const std::vector<std::string>& displayed = l.names;
    const QFontMetrics vfm(vertical, painter.device());
    const QString& unitsText = l.unitsText;

    // The value-axis title, turned a quarter left and centred on the plot's height; beside a
    // plot lower than it, shortened with an ellipsis and whole in its tip.
    const QString unitsShown =
        printing || m_unitsTitleWidth <= m_plotBottom ? unitsText : ElidedText(unitsText, vertical, m_plotBottom, painter);
    const int unitsWidth = TextAdvance(unitsShown, vertical, painter);
    // The baseline's start, as the turned text runs upwards from it. A title 100 long beside a
    // plot bottom of 300 starts at 200 and ends at 100, centred on 150.
    const int unitsBaseY = static_cast<int>(0.5 * unitsWidth + 0.5 * m_plotBottom);
    // Turned, it runs up from its base along the left edge (a few pixels spare for its ink).
    if (MeetsPaintArea(QRect(margin, unitsBaseY - unitsWidth, vfm.height(), unitsWidth).adjusted(-4, -4, 4, 4))) {
        // The shift and the turn apply to the title alone and are undone by the restore.
        painter.save();
        painter.setFont(vertical);
        painter.translate(margin, unitsBaseY);
        painter.rotate(-90);
        painter.drawText(0, vfm.ascent(), unitsShown);
        painter.restore();
    }
    if (unitsShown != unitsText)
        AddTextTip(QRect(margin, (m_plotBottom - unitsWidth) / 2, m_unitsTitleHeight, unitsWidth), unitsText);

    // The plot area.
    const int plotTop = m_plotBottom - 5 * m_yDivision;
    const QRect plotRect(QPoint(m_plotLeft, plotTop), QPoint(m_plotLeft + 5 * m_xDivision, m_plotBottom));
    // A device with two colours or fewer cannot show the grey, so the plot stays white there.
    const bool monochrome = printing && painter.device()->colorCount() <= 2;
    const QColor plotFill = monochrome ? QColor(Qt::white) : ToQColor(kPlotGrey);
    painter.setBrush(plotFill);
    painter.drawRect(QRect(m_plotLeft, plotTop, 5 * m_xDivision, 5 * m_yDivision));
    painter.setBrush(Qt::NoBrush);
    DrawAxes(painter);

    // The grid.
    const QPen textPen = painter.pen();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (int k = 0; k <= 5; ++k)
        painter.drawLine(m_plotLeft, m_plotBottom - k * m_yDivision, plotRect.right(), m_plotBottom - k * m_yDivision);
    painter.setPen(textPen);

    DrawValueLabels(painter, horizontal);

    {
        const int previous = SetTextAlign(kAlignLeft);
        OutputText(0, m_plotBottom + m_charHeight / 2, " Frame: ", horizontal, painter);
        OutputText(0, m_plotBottom + static_cast<int>(1.5 * m_charHeight), " Time: ", horizontal, painter);
        SetTextAlign(previous);
    }
    const QRect& box = l.box;
    // One pixel more on each side, for the frame drawn round the box below.
    DrawLabelRow(painter, horizontal, 0, l.frameTexts, l.marked ? box.adjusted(-1, -1, 1, 1) : QRect());
    DrawLabelRow(painter, horizontal, 1, l.timeTexts);
    if (l.marked) {
        const QString text = QString::asprintf("%ld", static_cast<long>(l.currentFrame));
        const int x = box.center().x();
        painter.fillRect(box, ToQColor(kPlotGrey));
        // White above and to the left, darker below and to the right, so the box looks raised.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(QPen(QColor(128, 128, 128), 2));
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(box.adjusted(-1, -1, 1, 1));
        painter.setPen(textPen);
        const int previous = SetTextAlign(kAlignCenter);
        OutputText(x, m_plotBottom + static_cast<int>(0.5 * m_charHeight), text, horizontal, painter);
        SetTextAlign(previous);
        // Marks the current frame through the whole plot; drawn before the traces, so they stay on
        // top of it.
        painter.drawLine(x, box.top() - 1, x, plotTop);
    }

    // The zero line.
    const double pixelsPerUnit = m_divisionValue != 0 ? m_yDivision / m_divisionValue : 0.0;
    // The bottom edge already stands for zero on the plain axis, so the line is drawn when the
    // axis goes below zero or the signed one starts there.
    if (m_bottom < 0 || (m_bottom == 0 && m_valueAxisMode == 1)) {
        // An axis from -10 to 10 with divisions 40 high has 10 pixels a unit, which puts zero 100
        // above the bottom.
        const int y0 = m_plotBottom - RoundPixel(std::abs(m_bottom) * pixelsPerUnit);
        // With an axis that lies wholly below zero the line would fall above the plot, and it is
        // left out.
        if (y0 >= plotTop) {
            painter.drawLine(m_plotLeft, y0, m_plotLeft + m_xDivision / 30 + 5 * m_xDivision, y0);
            const int previous = SetTextAlign(kAlignLeft);
            OutputText(m_plotLeft + 2 * (m_xDivision / 30) + 5 * m_xDivision, y0 - m_charHeight / 2, Engineering(0.0),
                       horizontal, painter);
            SetTextAlign(previous);
        }
    }

    DrawTraces(painter, *history, displayed, printing, screen ? &m_painted.traces : nullptr);
    // The traces leave the pen in the last chemical's colour.
    painter.setPen(textPen);
    const int legendBottom = DrawLegend(painter, horizontal, displayed, screen ? &m_painted.names : nullptr);
    SetDrawnExtent(QSize(GetDrawnExtent().width(), legendBottom + margin));
    if (printing) DrawPrintHeader(painter, 3, true, nullptr, true);
}

void CPreviousInterceptsView::RefreshView() { RepaintChanges(); }

// A frame changes the traces at the frames it added or changed (all of the plot when the window
// moved along) and the labels under the plot when they read otherwise; the blink changes one
// trace and its name. A new scale, window, font, colour or set of chemicals paints the whole.
void CPreviousInterceptsView::RepaintChanges()
{
    // A window out of sight lays nothing out: it is painted whole when it shows.
    if (!viewport()->isVisible()) {
        // Without a record to compare with, the next update in sight asks for the whole.
        m_screenLayout.reset();
        Repaint();
        return;
    }
    // The second notice of a frame: the paint the first asked for lays the graph out.
    if (PaintAskedThisPass()) return;
    // The margin of 3 is the one DrawView uses on the screen; another value here would make each
    // update differ from the paint before it.
    CHistoryGraphLayout now = LayOut(GetScreenTextFont(), m_verticalScreenFont, viewport(), 3, false);
    // No answer at all means that the whole has to be painted; an empty region means that nothing
    // changed and no paint is asked for.
    const std::optional<QRegion> changed = m_screenLayout ? ChangedArea(*m_screenLayout, now, m_painted) : std::nullopt;
    m_screenLayout = std::move(now);
    if (!changed) {
        AskPaint();
    } else if (!changed->isEmpty()) {
        // One rectangle round the changes: a paint clipped to a region of several rectangles
        // takes Qt's slow clipping path and costs more than the whole window.
        AskPaint(QRegion(changed->boundingRect().translated(-GetScrollPosition())));
        // Tells DrawView to compare its own layout with this one and to paint again what the
        // partial area missed.
        m_partialPaintAsked = true;
    }
}

// --- input ---------------------------------------------------------------------------------------

void CPreviousInterceptsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event->position().toPoint());
        return;
    }
    CChemicalSortFontScrollView::mousePressEvent(event);
}

// A click on a legend name starts or stops its blink, a click elsewhere in the legend stops any
// blink, and a click in the plot shows the weather of the nearest frame.
void CPreviousInterceptsView::OnLButtonDown(const QPoint& client)
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CConcentrationHistory* history = GetConcentrationHistory();
    if (!document || !history) return;
    // The legend and plot positions were recorded unscrolled, so the scroll position is added
    // before any of them is tested.
    const QPoint point = client + GetScrollPosition();
    if (!m_legendRect.isEmpty() && m_legendRect.contains(point)) {
        const std::vector<std::string>* displayed = GetDisplayedChemicals();
        for (size_t i = 0; i < m_legendNameRects.size(); ++i) {
            if (!m_legendNameRects[i].contains(point) || !displayed || i >= displayed->size()) continue;
            const std::string& name = (*displayed)[i];
            if (m_blinking && m_blinkingChemical == name) {
                StopBlinking();
            } else {
                // Ends a blink of another chemical first, which also gives that trace its colour
                // back.
                StopBlinking();
                m_blinking = true;
                m_blinkingChemical = name;
                // Begins with the grey phase, so the click shows an effect at once and not only
                // after the first tick.
                m_blinkPhase = true;
                m_blinkTimer->start();
                RepaintChanges();
            }
            return;
        }
        StopBlinking();
        return;
    }
    // Fewer than 5 frames would make the whole-number division below zero, and the scale would be
    // divided by it.
    if (m_xDivisionCount == 0 || m_framesPerWindow < 5) return;
    const double pixelsPerFrame = static_cast<float>(m_xDivision) / static_cast<float>(m_framesPerWindow / 5);
    if (point.x() < m_plotLeft || point.x() > m_plotLeft + 5 * m_xDivision) return;
    // Rounds to the nearest frame: 32 pixels into the plot at 6 a frame is 5.33, so with the first
    // frame at 101 the click means 106.
    const int h = static_cast<int>(std::trunc((point.x() - m_plotLeft) / pixelsPerFrame + 0.5)) + m_firstFrame;
    const int F = history->GetFirstFrame();
    const int T = history->GetFrameSlotCount();
    if (h < F || h > F + T - 1) return;
    ShowWeather(h, viewport()->mapToGlobal(client));
}

// The document is not tested here, as OnLButtonDown has done so before the call. If the frame
// cannot be read the report is shown and the tip stays as it was.
void CPreviousInterceptsView::ShowWeather(int frame, const QPoint& globalPoint)
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CSpectrum spectrum;
    CUserReport report;
    if (!ShowUserReportAndPass(document->ReadResultsFrameWeather(frame, spectrum, report), report)) return;
    const int units = GetWeatherUnits();
    // One value a line, to stand beside kWeatherLabels: a line added or moved here needs the same
    // change in the labels.
    QString values = QString::asprintf("%ld", static_cast<long>(frame));
    values += "\n" + QString::fromStdString(spectrum.FormatTemperature(units, true, true));
    values += "\n" + QString::fromStdString(spectrum.FormatPressure(units, true, true));
    values += "\n" + QString::fromStdString(spectrum.FormatHumidity(units, true, true));
    values += "\n" + QString::fromStdString(spectrum.FormatWindSpeed(units, true, true));
    values += "\n" + QString::fromStdString(spectrum.FormatWindDirection(units, true, true, true, true, true));
    m_weatherValues = values;
    m_weatherTip->Show(globalPoint.x(), globalPoint.y(), kWeatherLabels, values);
}

void CPreviousInterceptsView::OnTimer(int id)
{
    if (id != kBlinkTimerId || !m_blinking) return;
    const std::vector<std::string>* displayed = GetDisplayedChemicals();
    // The blinking chemical may have left the display since the last tick; the blink then ends
    // instead of repainting for nothing.
    if (displayed && std::find(displayed->begin(), displayed->end(), m_blinkingChemical) != displayed->end()) {
        m_blinkPhase = !m_blinkPhase;
        RepaintChanges();
    } else {
        StopBlinking();
    }
}

// Does nothing when no blink is on, so callers need not test first and cause no needless repaint.
void CPreviousInterceptsView::StopBlinking()
{
    if (!m_blinking) return;
    m_blinking = false;
    m_blinkingChemical.clear();
    m_blinkTimer->stop();
    // Cleared before the repaint, so that the trace and the name come back in their own colour.
    m_blinkPhase = false;
    RepaintChanges();
}

void CPreviousInterceptsView::focusOutEvent(QFocusEvent* event)
{
    OnKillFocus(QApplication::focusWidget());
    CChemicalSortFontScrollView::focusOutEvent(event);
}

void CPreviousInterceptsView::OnKillFocus(QWidget* gaining)
{
    // The tip stays while the focus remains in the view, its children, the tip, the window or the
    // parent. A null widget, as when no widget of the application gains the focus, hides it.
    const bool kept = gaining && (gaining == this || isAncestorOf(gaining) || gaining == m_weatherTip.get() ||
                                  gaining == window() || gaining == parentWidget());
    if (!kept) m_weatherTip->Hide(true);
    // The blink ends in any case, even where the tip is kept.
    StopBlinking();
}

bool CPreviousInterceptsView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event's position counts from the view's own corner, so the viewport's offset is
        // taken off before the scroll position is added.
        const QPoint point = help->pos() - viewport()->pos() + GetScrollPosition();
        if (!m_legendRect.isEmpty() && m_legendRect.contains(point)) {
            QToolTip::showText(help->globalPos(), kBlinkHint, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return CChemicalSortFontScrollView::event(event);
}

void CPreviousInterceptsView::FillChemicalCombo()
{
    QComboBox* combo = GetChemicalCombo();
    if (!combo) return;
    combo->clear();
    std::vector<std::string> names;
    // The alphabetical sort offers the chemicals now on display, the other sorts offer the
    // available ones.
    if (GetSortKind() == kSortAlphabetical) {
        if (const std::vector<std::string>* displayed = GetDisplayedChemicals()) names = *displayed;
    } else {
        GetAvailableChemicals(names);
    }
    for (const std::string& name : names) combo->addItem(QString::fromStdString(name));
    // No chemical is chosen after a refill; OnSelectSingleChemical does nothing at this index.
    combo->setCurrentIndex(-1);
}

// Replaces the displayed list with the one chemical chosen in the box and marks the sort as a
// selection, so the kind of sort agrees with the list.
void CPreviousInterceptsView::OnSelectSingleChemical()
{
    QComboBox* combo = GetChemicalCombo();
    std::vector<std::string>* displayed = GetDisplayedChemicals();
    if (!GetDocument() || !displayed || !combo || combo->count() == 0 || combo->currentIndex() < 0) return;
    displayed->clear();
    displayed->push_back(combo->currentText().toStdString());
    SetSortKind(kSortSelected);
    // Takes the focus back from the box to the graph.
    setFocus();
    Repaint();
}

void CPreviousInterceptsView::OnUpdate(IDocumentObserver* sender, EUpdateHint hint)
{
    if (!IsConcernedBy(hint))
        return;
    // The values may have changed within the same window, which ReadTraceCache cannot tell from
    // its own comparison.
    m_cache.valid = false;
    // Makes the derived ranges, columns, shapes and hashes stale as well. Both steps come before
    // the base class, whose handling may already lay the graph out.
    ++m_cacheGeneration;
    CChemicalSortFontScrollView::OnUpdate(sender, hint);
}

void CPreviousInterceptsView::OnInitialUpdate()
{
    CChemicalSortFontScrollView::OnInitialUpdate();
    // Tips then also show while the window is not the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

// Changes the window, the axis or the list for a command and asks for a full repaint; the next
// layout works out what follows from the change. True means that the command was handled here,
// even when it had no effect.
bool CPreviousInterceptsView::HandleCommand(int id, ECommandSource source)
{
    const int step = GetStep();
    switch (id) {
    case ID_SHOW_BDL_AS_ZERO:
        // No cache has to be cleared: this flag is part of the range, column and shape keys.
        m_showBdlAsZero = !m_showBdlAsZero;
        WriteProfileInt(kSection, kShowBdlAsZeroKey, m_showBdlAsZero ? 1 : 0);
        Repaint();
        return true;
    case ID_CONTRACT_HORIZONTALLY:
        if (m_framesPerWindow < m_frameCount) {
            // Contracting shows more frames in the same width. The count may pass the number held,
            // as LayOut limits it.
            m_framesPerWindow += step;
            // Pulls the start back when the wider window would run past the end: with 500 frames,
            // a window of 200 and a start at 350, the start becomes 300.
            if (m_firstFrame + m_framesPerWindow > m_frameCount)
                m_firstFrame = std::max(1, m_frameCount - m_framesPerWindow);
            Repaint();
        }
        return true;
    case ID_EXPAND_HORIZONTALLY:
        m_framesPerWindow = std::max(kMinimumFramesPerWindow, m_framesPerWindow - step);
        Repaint();
        return true;
    case ID_UNZOOM:
        m_top = m_dataMaximum;
        m_bottom = m_dataMinimum;
        // With both flags down the axis follows the data again and the window follows the current
        // frame.
        m_verticallyZoomed = m_horizontallyPositioned = false;
        m_framesPerWindow = kDefaultFramesPerWindow;
        Repaint();
        return true;
    case ID_SCALE_VERTICALLY:
        m_top = m_dataMaximum;
        m_bottom = m_dataMinimum;
        m_verticallyZoomed = false;
        Repaint();
        return true;
    case ID_PAGE_LEFT:
        m_firstFrame = std::max(1, m_firstFrame - step);
        // Without this flag the next layout would move the window back to the current frame.
        m_horizontallyPositioned = true;
        Repaint();
        return true;
    case ID_PAGE_RIGHT:
        if (!IsLastPageShown()) {
            m_firstFrame = std::min(m_firstFrame + step, m_frameCount);
            m_horizontallyPositioned = true;
            Repaint();
        }
        return true;
    case ID_SCROLL_LEFT:
        m_firstFrame = std::max(1, m_firstFrame - 1);
        m_horizontallyPositioned = true;
        Repaint();
        return true;
    case ID_SCROLL_RIGHT:
        if (!IsLastPageShown()) {
            m_firstFrame = std::min(m_firstFrame + 1, m_frameCount);
            m_horizontallyPositioned = true;
            Repaint();
        }
        return true;
    case ID_EXPAND_VERTICALLY:
        ZoomInVertically();
        // Holds the new ends against the next FindValueRange.
        m_verticallyZoomed = true;
        Repaint();
        return true;
    case ID_CONTRACT_VERTICALLY:
        ZoomOutVertically();
        m_verticallyZoomed = true;
        Repaint();
        return true;
    case ID_SCROLL_DOWN:
    case ID_SCROLL_UP:
        // The other axis is fixed at zero and cannot be moved along its scale.
        if (m_valueAxisMode == 1) {
            // A tenth of the span: an axis from -10 to 10 moves by 2, up to -8 to 12 or down to
            // -12 to 8.
            const double shift = std::abs(m_top - m_bottom) * 0.1 * (id == ID_SCROLL_DOWN ? -1 : 1);
            m_top += shift;
            m_bottom += shift;
            m_verticallyZoomed = true;
            Repaint();
        }
        return true;
    case ID_SORT_SELECTED_CHEMICALS: {
        const bool handled = CChemicalSortFontScrollView::HandleCommand(id, source);
        // The box is refilled only if the selection really changed, so a cancelled choice leaves
        // it as it was.
        if (IsSelectionChanged()) {
            FillChemicalCombo();
            if (QComboBox* combo = GetChemicalCombo()) combo->setCurrentIndex(-1);
        }
        return handled;
    }
    case ID_SORT_ALPHABETICAL:
    case ID_SORT_DEFAULT_ORDER: {
        const bool handled = CChemicalSortFontScrollView::HandleCommand(id, source);
        FillChemicalCombo();
        if (QComboBox* combo = GetChemicalCombo()) combo->setCurrentIndex(-1);
        return handled;
    }
    case ID_HISTORY_CHEMICAL_LIST:
        OnSelectSingleChemical();
        return true;
    case ID_PREVIOUS_CHEMICAL:
    case ID_NEXT_CHEMICAL:
        if (QComboBox* combo = GetChemicalCombo(); combo && combo->count() > 0) {
            const int count = combo->count(), current = combo->currentIndex();
            // Wraps round at both ends: of 5 chemicals, the one before index 0 is 4 and the one
            // after 4 is 0. With none chosen, previous takes the last and next the first.
            int next;
            if (id == ID_PREVIOUS_CHEMICAL)
                next = current <= 0 ? count - 1 : current - 1;
            else
                next = current < 0 || current >= count - 1 ? 0 : current + 1;
            combo->setCurrentIndex(next);
            OnSelectSingleChemical();
        }
        return true;
    default:
        return CChemicalSortFontScrollView::HandleCommand(id, source);
    }
}

// Enables each command under much the same conditions as HandleCommand acts on, so a change to one
// usually needs the other changed too. Commands not listed go to the base class.
bool CPreviousInterceptsView::UpdateCommandUi(int id, CCommandUi& ui)
{
    switch (id) {
    case ID_SHOW_BDL_AS_ZERO:
        ui.enabled = true;
        ui.checked = m_showBdlAsZero;
        return true;
    case ID_CONTRACT_HORIZONTALLY: ui.enabled = m_framesPerWindow < m_frameCount; return true;
    case ID_EXPAND_HORIZONTALLY: ui.enabled = m_framesPerWindow > kMinimumFramesPerWindow && m_frameCount > 1; return true;
    case ID_UNZOOM:
        // Enabled when any of the three things the command resets differs from its default.
        ui.enabled = m_verticallyZoomed || m_horizontallyPositioned || m_framesPerWindow != kDefaultFramesPerWindow;
        return true;
    case ID_SCALE_VERTICALLY: ui.enabled = m_verticallyZoomed; return true;
    case ID_PAGE_LEFT:
    // Frame 1 is the lower limit the scroll commands hold the start to, so there is nothing
    // further left.
    case ID_SCROLL_LEFT: ui.enabled = m_firstFrame > 1; return true;
    case ID_PAGE_RIGHT:
    case ID_SCROLL_RIGHT: ui.enabled = !IsLastPageShown(); return true;
    case ID_EXPAND_VERTICALLY: ui.enabled = std::abs(m_top) >= kMinimumSpan && m_frameCount > 0; return true;
    case ID_CONTRACT_VERTICALLY: ui.enabled = m_frameCount > 0; return true;
    case ID_SCROLL_DOWN:
    case ID_SCROLL_UP: ui.enabled = m_valueAxisMode == 1 && m_frameCount > 0; return true;
    case ID_HISTORY_CHEMICAL_LIST: {
        const CConcentrationHistory* history = GetConcentrationHistory();
        // Offered once the history knows at least one chemical.
        ui.enabled = history && !history->GetNames().empty();
        return true;
    }
    case ID_PREVIOUS_CHEMICAL:
    case ID_NEXT_CHEMICAL: {
        // Stepping needs another chemical to step to.
        QComboBox* combo = GetChemicalCombo();
        ui.enabled = combo && combo->count() > 1;
        return true;
    }
    default: return CChemicalSortFontScrollView::UpdateCommandUi(id, ui);
    }
}
