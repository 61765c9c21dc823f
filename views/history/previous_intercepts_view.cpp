/*
 * Shows the history of the displayed chemicals as a graph: it picks the frames and the value
 * range, converts units, and passes the layout on to be painted. LayOut is the centre, called both
 * by a paint and by RepaintChanges, which compares its result with the layout kept from the screen
 * to decide how much to repaint. LayOut also writes the frame window, scale and plot position back
 * into members, and the commands and mouse handling work from those. Zoom and scroll commands
 * alter these members and ask for a full repaint, whereas a blink tick goes through
 * RepaintChanges.
 */
#include "views/history/previous_intercepts_view.h"

#include "view-document/data_view_document.h"
#include "core/results/results.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/time/selected_time_zone.h"
#include "core/time/time_stamp.h"
#include "platform/user_report.h"
#include "platform/settings_store.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/colors_for_chemical_displays.h"
#include "plotting/widgets/data_tip_window.h"
#include "plotting/widgets/display_element_colors.h"
#include "core/results/concentration_history.h"
#include "views/history/history_graph_paint.h"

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
#include <cmath>

namespace {
// The paint's texts as the view writes, measures and shortens its texts.
class CHistoryViewCanvas : public IHistoryGraphCanvas {
public:
    // Borrows the view by reference, so it must not outlive it; DrawView makes one on its stack
    // for each paint.
    explicit CHistoryViewCanvas(CFontScrollView& view) : m_view(view) {}
    int Text(QPainter& painter, int x, int y, const QString& text, const QFont& font, EAlign align) override
    {
        // The alignment is a state of the view, so the previous one is put back after the text;
        // otherwise later texts would inherit it.
        const int previous = m_view.SetTextAlign(align == kCentre  ? CFontScrollView::kAlignCenter
                                                 : align == kRight ? CFontScrollView::kAlignRight
                                                                   : CFontScrollView::kAlignLeft);
        const int height = m_view.OutputText(x, y, text, font, painter);
        m_view.SetTextAlign(previous);
        return height;
    }
    int Advance(QPainter& painter, const QString& text, const QFont& font) const override
    {
        return m_view.TextAdvance(text, font, painter);
    }
    QString Elided(QPainter& painter, const QString& text, const QFont& font, int width) const override
    {
        return m_view.ElidedText(text, font, width, painter);
    }
    void Tip(const QRect& place, const QString& text) override { m_view.AddTextTip(place, text); }
    bool Meets(const QRect& rect) const override { return m_view.MeetsPaintArea(rect); }
    QRect Area() const override { return m_view.GetPaintArea(); }

private:
    CFontScrollView& m_view;
};
} // namespace

CPreviousInterceptsView::CPreviousInterceptsView(QWidget* parent) : CChemicalSortFontScrollView(parent)
{
    // The fallback of 1 turns the option on when no setting has been stored. HandleCommand writes
    // the same key when the user toggles it.
    m_showBdlAsZero = GetProfileInt(kSection, kShowBdlAsZeroKey, 1) != 0;
    SetWeatherUnitsOffered(true);
    // Runs over the enumerators as numbers, both ends included, so a sort kind inserted between
    // these two would be disabled as well.
    for (int kind = kSortConcentration; kind <= kSortConcentrationGof; ++kind) EnableSortKind(kind, false);
    m_weatherTip = std::make_unique<CDataTipWindow>();
    m_weatherTip->Create(this, kWeatherTitle, false, true, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 223));
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setInterval(kBlinkPeriod);
    // The timer is started by a click on a legend name and stopped by StopBlinking, so it does not
    // tick while nothing blinks. The view is its parent and deletes it.
    connect(m_blinkTimer, &QTimer::timeout, this, [this] { OnTimer(kBlinkTimerId); });
    CopyChemicalColors();
    setFocusPolicy(Qt::StrongFocus);
    // The graph fills all it paints with its own background: Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CPreviousInterceptsView::~CPreviousInterceptsView()
{
    // The timer is a child object and is deleted only in the QObject base's destructor, after this
    // class's members are gone, so it is stopped first.
    if (m_blinkTimer) m_blinkTimer->stop();
}

CConcentrationHistory* CPreviousInterceptsView::GetConcentrationHistory()
{
    // The cast gives null both for a missing document and for one of another type, so callers have
    // a single null to test.
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? document->GetConcentrationHistory() : nullptr;
}

int CPreviousInterceptsView::ComputeStep(int framesPerWindow)
{
    // The step is a power of ten that grows with the window, and at least 10. For 500 frames the
    // logarithm is 2.7, less 0.5 is 2.2, cut to 2, so the step is 100. For 200 frames it is 2.3,
    // then 1.8, cut to 1, so the step is 10. The max with 1 keeps the logarithm away from zero and
    // negative counts.
    const float logWidth = static_cast<float>(std::log10(static_cast<double>(std::max(1, framesPerWindow))));
    const double step = std::trunc(std::pow(10.0, std::trunc(static_cast<double>(logWidth) - 0.5)));
    return std::max(10, static_cast<int>(step));
}

void CPreviousInterceptsView::CopyChemicalColors()
{
    static const CColorsForChemicalDisplays colors;
    colors.CopyCurrentColors(m_chemicalColors);
    // The list must not be empty, because GetChemicalColor takes the index modulo its size; a
    // single black stands in.
    if (m_chemicalColors.empty()) m_chemicalColors.assign(1, MakeColorRef(0, 0, 0));
}

COLORREF CPreviousInterceptsView::GetChemicalColor(int index) const
{
    // Colours repeat after the end of the list, and after 32 even when it is longer: with 40
    // colours, index 33 gets colour 1.
    return m_chemicalColors[static_cast<size_t>(index) % std::min<size_t>(32, m_chemicalColors.size())];
}

// Clearing the flag also keeps DrawView from comparing layouts and asking for a further paint.
void CPreviousInterceptsView::Repaint()
{
    // The whole graph: a paint asked for in part is in it.
    m_partialPaintAsked = false;
    viewport()->update();
}

// --- fonts ---------------------------------------------------------------------------------------

bool CPreviousInterceptsView::CreateScreenFonts(const CLogFont& font)
{
    const bool made = CChemicalSortFontScrollView::CreateScreenFonts(font);
    CLogFont vertical = font;
    // As in a LOGFONT, a negative height is the character height and the escapement is in tenths
    // of a degree, so 900 turns the text to read upwards. A font height of -12 becomes -16 here,
    // whichever sign it came with.
    vertical.height = -(std::abs(font.height) + 4);
    vertical.width = 0;
    vertical.escapement = 900;
    m_verticalScreenFont = vertical.ToQFont();
    return made;
}

bool CPreviousInterceptsView::CreatePrinterFonts(const CLogFont& font, QPainter& printer)
{
    CChemicalSortFontScrollView::CreatePrinterFonts(font, printer);
    CLogFont vertical = font;
    vertical.height = ScaleFontHeightForPrinter(-(std::abs(font.height) + 4), printer);
    vertical.escapement = 900;
    m_verticalPrinterFont = vertical.ToQFont();
    CLogFont horizontal = font;
    // The printed labels start from a fixed height of 12 before scaling, whatever height the given
    // font has; its other properties are kept, except that the text is made level.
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
    // In mode 1 both ends of the axis move, each by 5% of the span: 10 and -10 become 9 and -9.
    // The test for a zero span must come before the division. Zooming stops once the span is down
    // to kMinimumSpan times the range of the data.
    if (m_valueAxisMode == 1) {
        const double span = m_top - m_bottom;
        if (std::abs(span) > 0 && 1.0 / kMinimumSpan > (m_dataMaximum - m_dataMinimum) / span) {
            m_top -= span * 0.05;
            m_bottom += span * 0.05;
        }
        // Applied even when the step above was refused, so the axis cannot stay narrower than
        // kMinimumSpan or upside down.
        if (kMinimumSpan > m_top - m_bottom) m_top = m_bottom + kMinimumSpan;
    } else {
        // In the other modes the bottom stays put and just the top moves, down to kMinimumSpan at
        // the least.
        m_top *= 0.9;
        if (kMinimumSpan > m_top) m_top = kMinimumSpan;
    }
}

void CPreviousInterceptsView::ZoomOutVertically()
{
    if (m_valueAxisMode == 1) {
        // Not the exact inverse of zooming in: 10 and -10 go in to 9 and -9, and back out to 9.9
        // and -9.9, as the 5% is taken from the smaller span.
        const double d = (m_top - m_bottom) * 0.05;
        m_top += d;
        m_bottom -= d;
    } else {
        m_top *= 1.1;
    }
}

// --- drawing -------------------------------------------------------------------------------------

void CPreviousInterceptsView::FindValueRange(CConcentrationHistory& history, const std::vector<std::string>& displayed)
{
    const bool signedAxis = m_valueAxisMode == 1;
    // The read comes first, since the range below, and later the frame hashes and the trace
    // shapes, are taken from what it holds. The first and last frame must already be chosen.
    m_data.Read(history, m_firstFrame, m_lastFrame, displayed);
    const CHistoryGraphData::CFoundRange found =
        m_data.FindRange(signedAxis, GetDisplayLowConfidenceData() != 0, m_showBdlAsZero);
    double maximum = found.maximum, minimum = found.minimum;
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    const int units = GetConcentrationUnits();
    // The extremes are found before unit conversion and may belong to different chemicals, so each
    // is converted with the molecular mass of its own chemical. An empty name means that no
    // chemical supplied the value, which is then left as it is.
    if (source) {
        if (!found.maximumName.empty())
            maximum = source->Acquisition().ConvertConcentration(maximum, units, history.GetMolecularMass(found.maximumName),
                                                                 found.maximumName);
        if (!found.minimumName.empty())
            minimum = source->Acquisition().ConvertConcentration(minimum, units, history.GetMolecularMass(found.minimumName),
                                                                 found.minimumName);
    }
    const CHistoryValueAxis axis = ChooseValueAxis(signedAxis, maximum, minimum, m_verticallyZoomed, m_top, m_bottom);
    m_top = axis.top;
    m_bottom = axis.bottom;
    // Kept beside the axis ends because unzooming and rescaling set the top and bottom back to
    // them.
    m_dataMaximum = axis.dataMaximum;
    m_dataMinimum = axis.dataMinimum;
    m_divisionValue = axis.divisionValue;
}

bool CPreviousInterceptsView::NeedsBand(const QColor& color)
{
    const QRgb rgb = color.rgba();
    // Answers are remembered by colour, so repeated paints do not work them out again. A linear
    // search suits the few colours that traces have.
    for (const auto& [known, needs] : m_legendBands)
        if (known == rgb) return needs;
    const bool needs = NeedsLegendBand(color);
    m_legendBands.emplace_back(rgb, needs);
    return needs;
}

// Fills the layout and updates the view's own state in a fixed order: the frame window, then the
// value range over those frames, then labels and factors, and last the geometry, which is copied
// back for the mouse. As it changes members, calling it is not a mere query.
CHistoryGraphLayout CPreviousInterceptsView::LayOut(const QFont& horizontal, const QFont& vertical,
                                                    QPaintDevice* device, int margin, bool printing)
{
    CHistoryGraphLayout l;
    // Colours are fetched again for each layout, so a changed palette shows up as a difference
    // between two layouts.
    CopyChemicalColors();
    l.font = horizontal;
    l.verticalFont = vertical;
    l.background = ToQColor(DisplayColor(0));
    l.textColor = ToQColor(DisplayColor(1));
    for (COLORREF color : m_chemicalColors) l.chemicalColors.push_back(ToQColor(color));
    l.client = viewport()->size();
    l.scrollPosition = GetScrollPosition();

    CHistoryGraphSurface surface;
    surface.device = device;
    surface.margin = margin;
    surface.printing = printing;
    surface.barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    surface.available = viewport()->size();
    // A visible scroll bar takes its extent from the viewport, so it is added back: a viewport 783
    // wide beside a bar of 17 counts as 800. The available size thus does not depend on whether
    // the bars are showing, which keeps the layout from changing merely because they appear or go.
    if (horizontalScrollBar()->isVisible()) surface.available.rheight() += surface.barExtent;
    if (verticalScrollBar()->isVisible()) surface.available.rwidth() += surface.barExtent;
    surface.visibleClient = GetVisibleClientRect();
    // Text is measured on the device it will be drawn on, since a printer's widths differ from the
    // screen's.
    surface.advance = [this, device](const QString& text, const QFont& font) { return TextAdvance(text, font, device); };

    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    CConcentrationHistory* history = GetConcentrationHistory();
    std::vector<std::string>* displayedList = GetDisplayedChemicals();
    const int T = history ? history->GetFrameSlotCount() : 0;
    const int n = std::min(m_framesPerWindow, T);
    // Without a history, frames, a displayed list or a source there is nothing to plot. This
    // return comes before the frame window and scale are touched, so they survive until results
    // are there again.
    if (!history || n < 1 || !displayedList || !source) {
        l.noResults = true;
        return LayOutHistoryGraph(std::move(l), surface, &m_measures);
    }
    // The frames shown.
    m_frameCount = T;
    const int F = history->GetFirstFrame();
    m_historyFirst = F;
    const int C = document->GetCurrentFrame();
    // Uses the previous first frame as input and replaces it, so successive layouts build on each
    // other. F is the first frame held, T the number of frame slots and C the current frame.
    const CHistoryFrameWindow window = ChooseFrameWindow(m_firstFrame, m_horizontallyPositioned, m_framesPerWindow, F, T, C);
    m_firstFrame = window.first;
    m_lastFrame = window.last;
    // An empty list is left to the sort kind to fill, before the reference below is used for the
    // value range and the names.
    if (displayedList->empty()) ApplySortKind();
    const std::vector<std::string>& displayed = *displayedList;
    if (QComboBox* combo = GetChemicalCombo(); combo && combo->count() == 0) FillChemicalCombo();

    // Needs the frame window from above and sets the scale members that are copied into the layout
    // further down.
    FindValueRange(*history, displayed);

    // The value-axis title.
    QString unitsFormat;
    GetConcentrationUnitsText(GetConcentrationUnits(), false, true, false, l.unitsText, unitsFormat);

    // Frame and time labels.
    const int framesPerDivision = std::max(1, m_framesPerWindow / 5);
    const CTimeZone zone = TimeZoneFor(Services().timeZone, source->Acquisition().GetDataTimeZoneInfo());
    // Five divisions have six edges, hence k up to 5. With 100 frames per window and a first frame
    // of 1 the labels are 1, 21, 41 and so on; if the last frame held is 70, they end at 61.
    for (int k = 0; k <= 5; ++k) {
        const int frame = m_firstFrame + k * framesPerDivision;
        if (frame > T + F - 1) break;
        l.frameTexts.push_back(QString::asprintf("%ld", static_cast<long>(frame)));
        // Stays empty for a frame without data but is still added, so that the times keep the same
        // indices as the frame numbers.
        QString time;
        if (const CConcentrationHistoryFrameData* data = history->GetFrameData(frame)) {
            const CTimeStamp local = CTimeStamp(data->time).ToLocalTime(zone);
            time = QString::asprintf("%d:%02d", local.GetHour(), local.GetMinute());
        }
        l.timeTexts.push_back(time);
    }
    // The document's current frame may lie beyond the last one the history holds, T + F - 1, so it
    // is capped there.
    l.currentFrame = std::min(C, T + F - 1);

    l.valueAxisMode = m_valueAxisMode;
    l.top = m_top;
    l.bottom = m_bottom;
    l.divisionValue = m_divisionValue;
    l.names = displayed;

    // What the traces draw: the frames' values (read for the value range), each trace's
    // conversion and the chemical in the blink's grey.
    l.firstFrame = m_firstFrame;
    l.lastFrame = m_lastFrame;
    l.framesPerWindow = m_framesPerWindow;
    l.showBdlAsZero = m_showBdlAsZero;
    l.lowConfidence = GetDisplayLowConfidenceData() != 0;
    // Converting 1.0 gives one factor per chemical, in the order of the names; the two lists must
    // stay parallel.
    const int units = GetConcentrationUnits();
    for (const std::string& name : displayed)
        l.factors.push_back(source->Acquisition().ConvertConcentration(1.0, units, history->GetMolecularMass(name), name));
    l.frameHashes = m_data.FrameHashes();
    // The grey phase is part of the layout, so a blink tick shows up as a difference when two
    // layouts are compared.
    if (m_blinking && m_blinkPhase) l.greyChemical = m_blinkingChemical;

    l = LayOutHistoryGraph(std::move(l), surface, &m_measures);
    // Kept so that a click can be turned back into a frame number with the geometry last laid out.
    m_plotLeft = l.plotLeft;
    m_plotBottom = l.plotBottom;
    m_xDivision = l.xDivision;
    m_yDivision = l.yDivision;
    // Also says that there is a plot to click on: DrawView sets it to 0 when there are no results.
    m_xDivisionCount = 5;
    return l;
}

void CPreviousInterceptsView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    // Only a paint into the viewport itself may update the kept layout and painted areas. A print
    // or a drawing onto another device has its own geometry, and later comparisons with it would
    // be meaningless.
    const bool screen = !printing && painter.device() == viewport();
    // Tips are added again through the canvas while texts are shortened, so the old ones go first
    // or they would pile up.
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
                                       : QRect(l.plotLeft + 1, l.PlotTop() + 1, 5 * l.xDivision - 2, 5 * l.yDivision - 2);
        FillBackgroundAround(painter, ToQColor(DisplayColor(0)), plot);
    }
    // The comparison needs the areas of the previous paint, so it has to run before m_screenLayout
    // and m_painted are replaced.
    if (screen) {
        // A paint that lays out otherwise than the update compared (something changed in
        // between, a second notice of the frame left to it) paints what it missed once more.
        if (m_partialPaintAsked && m_screenLayout) RepaintMissed(ChangedArea(*m_screenLayout, l, m_painted));
        m_partialPaintAsked = false;
        m_screenLayout = l;
    }

    CHistoryViewCanvas canvas(*this);
    if (l.noResults) {
        PaintHistoryGraph(painter, l, {}, canvas);
        // With these reset, clicks find neither a plot nor a legend, and no hint is shown over the
        // place where the legend was.
        m_xDivisionCount = 0;
        m_legendRect = QRect();
        m_legendNameRects.clear();
        if (screen) m_painted = {};
        return;
    }
    // The width is known from the layout, but the height depends on where the legend ends, so it
    // is set after the painting.
    SetDrawnExtent(QSize(l.width, GetDrawnExtent().height()));
    CHistoryGraphTraces traces;
    // Dots and markers get a radius of 10 in print against 2 on the screen.
    traces.shapes = m_data.TraceShapes(l, printing ? 10 : 2);
    for (size_t i = 0; i < l.names.size(); ++i) traces.nameBands.push_back(NeedsBand(l.TraceColor(i)) ? 1 : 0);
    CHistoryGraphPainted painted = PaintHistoryGraph(painter, l, traces, canvas);
    m_legendRect = l.legend.rect;
    m_legendNameRects = std::move(painted.nameRects);
    if (screen) m_painted = std::move(painted.areas);
    SetDrawnExtent(QSize(GetDrawnExtent().width(), painted.bottom + margin));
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
        // Without a kept layout, the next comparison has nothing to go by and the window is
        // painted whole.
        m_screenLayout.reset();
        Repaint();
        return;
    }
    // The second notice of a frame: the paint the first asked for lays the graph out.
    if (PaintAskedThisPass()) return;
    // The fonts, the device and the margin of 3 must be the ones DrawView uses for the screen;
    // otherwise its layout would differ from this one and cause extra paints.
    CHistoryGraphLayout now = LayOut(GetScreenTextFont(), m_verticalScreenFont, viewport(), 3, false);
    const std::optional<QRegion> changed = m_screenLayout ? ChangedArea(*m_screenLayout, now, m_painted) : std::nullopt;
    m_screenLayout = std::move(now);
    // No value means that the whole must be painted, while an empty region means that nothing
    // differs and no paint is asked for. A region is in contents coordinates and is moved by the
    // scroll position to those of the window.
    if (!changed) {
        AskPaint();
    } else if (!changed->isEmpty()) {
        // One rectangle round the changes: a paint clipped to a region of several rectangles
        // takes Qt's slow clipping path and costs more than the whole window.
        AskPaint(QRegion(changed->boundingRect().translated(-GetScrollPosition())));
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

void CPreviousInterceptsView::OnLButtonDown(const QPoint& client)
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CConcentrationHistory* history = GetConcentrationHistory();
    if (!document || !history) return;
    // The legend and plot rectangles are in contents coordinates, so the click is moved into them
    // by the scroll position.
    const QPoint point = client + GetScrollPosition();
    if (!m_legendRect.isEmpty() && m_legendRect.contains(point)) {
        const std::vector<std::string>* displayed = GetDisplayedChemicals();
        for (size_t i = 0; i < m_legendNameRects.size(); ++i) {
            // The rectangles date from the last paint and the displayed list may have become
            // shorter since, so the index is checked before it is used.
            if (!m_legendNameRects[i].contains(point) || !displayed || i >= displayed->size()) continue;
            const std::string& name = (*displayed)[i];
            if (m_blinking && m_blinkingChemical == name) {
                StopBlinking();
            } else {
                // Ends the blinking of another chemical first, which also repaints that one in its
                // own colour. The phase then starts as grey, so the click shows at once instead of
                // after the first timer period.
                StopBlinking();
                m_blinking = true;
                m_blinkingChemical = name;
                m_blinkPhase = true;
                m_blinkTimer->start();
                RepaintChanges();
            }
            return;
        }
        // A click in the legend beside the names just ends the blinking and does not go on to the
        // plot.
        StopBlinking();
        return;
    }
    // Fewer than 5 frames would make the integer division by 5 below zero, and the pixels per
    // frame would then come from a division by it.
    if (m_xDivisionCount == 0 || m_framesPerWindow < 5) return;
    const double pixelsPerFrame = static_cast<float>(m_xDivision) / static_cast<float>(m_framesPerWindow / 5);
    if (point.x() < m_plotLeft || point.x() > m_plotLeft + 5 * m_xDivision) return;
    // Rounds to the nearest frame. With divisions 100 pixels wide and 100 frames per window, a
    // frame takes 5 pixels; a click 43 pixels from the left edge gives 8.6, rounded to 9, so the
    // ninth frame after the first.
    const int h = static_cast<int>(std::trunc((point.x() - m_plotLeft) / pixelsPerFrame + 0.5)) + m_firstFrame;
    const int F = history->GetFirstFrame();
    const int T = history->GetFrameSlotCount();
    // The window may reach past the frames held, so a place on the plot need not have a frame.
    if (h < F || h > F + T - 1) return;
    ShowWeather(h, viewport()->mapToGlobal(client));
}

// The caller must have made sure that the document is an IDataViewDocument, as it is used here
// without a test.
void CPreviousInterceptsView::ShowWeather(int frame, const QPoint& globalPoint)
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CSpectrum spectrum;
    CUserReport report;
    // When the weather of the frame cannot be read, the method ends here and the tip keeps its
    // former state.
    if (!ShowUserReportAndPass(document->ReadResultsFrameWeather(frame, spectrum, report), report)) return;
    const int units = GetWeatherUnits();
    // One value per line, matched against the separate text kWeatherLabels by position, so a line
    // added or moved here needs the same change there.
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
    // The blinking chemical may have been taken off the display since the last tick. There would
    // be nothing left to recolour, so the blinking ends.
    if (displayed && std::find(displayed->begin(), displayed->end(), m_blinkingChemical) != displayed->end()) {
        m_blinkPhase = !m_blinkPhase;
        RepaintChanges();
    } else {
        StopBlinking();
    }
}

void CPreviousInterceptsView::StopBlinking()
{
    // Makes the call harmless when nothing blinks, so callers need not test first, and no repaint
    // is asked for in that case.
    if (!m_blinking) return;
    m_blinking = false;
    m_blinkingChemical.clear();
    m_blinkTimer->stop();
    // Reset together with the name before the repaint, because LayOut reads them to choose the
    // grey chemical; the trace then returns to its own colour.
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
    // The weather tip stays while the focus remains in the view, its children, the tip itself, the
    // window or the parent. A null widget, as when another application takes over, hides it. The
    // blinking ends in either case.
    const bool kept = gaining && (gaining == this || isAncestorOf(gaining) || gaining == m_weatherTip.get() ||
                                  gaining == window() || gaining == parentWidget());
    if (!kept) m_weatherTip->Hide(true);
    StopBlinking();
}

bool CPreviousInterceptsView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event's position is relative to the view, so it is taken to the viewport first and
        // then to contents coordinates, where the legend rectangle is.
        const QPoint point = help->pos() - viewport()->pos() + GetScrollPosition();
        if (!m_legendRect.isEmpty() && m_legendRect.contains(point)) {
            QToolTip::showText(help->globalPos(), kBlinkHint, this);
        } else {
            QToolTip::hideText();
        }
        // Reported as handled in both cases, so the base class does not see tool tip events.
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
    // In alphabetical order the list offers just the displayed chemicals; for the other sort kinds
    // it offers the available ones.
    if (GetSortKind() == kSortAlphabetical) {
        if (const std::vector<std::string>* displayed = GetDisplayedChemicals()) names = *displayed;
    } else {
        GetAvailableChemicals(names);
    }
    for (const std::string& name : names) combo->addItem(QString::fromStdString(name));
    // Adding to an empty combo box makes its first entry current, so the selection is cleared to
    // show that no single chemical is chosen.
    combo->setCurrentIndex(-1);
}

void CPreviousInterceptsView::OnSelectSingleChemical()
{
    QComboBox* combo = GetChemicalCombo();
    std::vector<std::string>* displayed = GetDisplayedChemicals();
    // An index below zero means that nothing is selected, and the displayed list must then be left
    // alone.
    if (!GetDocument() || !displayed || !combo || combo->count() == 0 || combo->currentIndex() < 0) return;
    // The list belonging to the view is changed in place: the chosen chemical replaces all others,
    // and the sort kind is set to match.
    displayed->clear();
    displayed->push_back(combo->currentText().toStdString());
    SetSortKind(kSortSelected);
    setFocus();
    Repaint();
}

void CPreviousInterceptsView::OnUpdate(IDocumentObserver* sender, EUpdateHint hint)
{
    if (!IsConcernedBy(hint))
        return;
    // The values read earlier are dropped before the base class handles the update, so that a
    // layout made on its account reads the history afresh.
    m_data.Forget();
    CChemicalSortFontScrollView::OnUpdate(sender, hint);
}

void CPreviousInterceptsView::OnInitialUpdate()
{
    CChemicalSortFontScrollView::OnInitialUpdate();
    // Lets the legend's hint appear even while the window is not the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

bool CPreviousInterceptsView::HandleCommand(int id, ECommandSource source)
{
    const int step = GetStep();
    switch (id) {
    case ID_SHOW_BDL_AS_ZERO:
        m_showBdlAsZero = !m_showBdlAsZero;
        WriteProfileInt(kSection, kShowBdlAsZeroKey, m_showBdlAsZero ? 1 : 0);
        Repaint();
        return true;
    case ID_CONTRACT_HORIZONTALLY:
        if (m_framesPerWindow < m_frameCount) {
            // When the wider window would pass the last frame, its start moves back, though not
            // before the first frame held. From frame 80 with 50 frames and a step of 10, a last
            // frame of 120 gives 60 frames starting at 60.
            m_framesPerWindow += step;
            if (m_firstFrame + m_framesPerWindow > LastHistoryFrame())
                m_firstFrame = std::max(m_historyFirst, LastHistoryFrame() - m_framesPerWindow);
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
        // Clears both flags that ChooseValueAxis and ChooseFrameWindow are given, so the scale and
        // the frames are no longer held to the user's choice.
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
        m_firstFrame = std::max(m_historyFirst, m_firstFrame - step);
        // Passed to ChooseFrameWindow with the new first frame, to tell a position chosen by the
        // user from one that was not. It stays set until the unzoom command.
        m_horizontallyPositioned = true;
        Repaint();
        return true;
    case ID_PAGE_RIGHT:
        if (!IsLastPageShown()) {
            m_firstFrame = std::min(m_firstFrame + step, LastHistoryFrame());
            m_horizontallyPositioned = true;
            Repaint();
        }
        return true;
    case ID_SCROLL_LEFT:
        m_firstFrame = std::max(m_historyFirst, m_firstFrame - 1);
        m_horizontallyPositioned = true;
        Repaint();
        return true;
    case ID_SCROLL_RIGHT:
        if (!IsLastPageShown()) {
            m_firstFrame = std::min(m_firstFrame + 1, LastHistoryFrame());
            m_horizontallyPositioned = true;
            Repaint();
        }
        return true;
    case ID_EXPAND_VERTICALLY:
        ZoomInVertically();
        // The flag travels with the new top and bottom to ChooseValueAxis at the next layout.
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
        if (m_valueAxisMode == 1) {
            // Both ends move by a tenth of the span, so the scale is unchanged: 10 and -10
            // scrolled up become 12 and -8. Outside mode 1 the command is accepted but does
            // nothing.
            const double shift = std::abs(m_top - m_bottom) * 0.1 * (id == ID_SCROLL_DOWN ? -1 : 1);
            m_top += shift;
            m_bottom += shift;
            m_verticallyZoomed = true;
            Repaint();
        }
        return true;
    case ID_SORT_SELECTED_CHEMICALS: {
        // The base class acts first, because the combo box is refilled from the sort kind and the
        // displayed list that it may change.
        const bool handled = CChemicalSortFontScrollView::HandleCommand(id, source);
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
            // Stepping wraps round. With 5 entries, going back from the first or from no selection
            // leads to index 4, and going on from the last or from no selection leads to index 0.
            const int count = combo->count(), current = combo->currentIndex();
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

bool CPreviousInterceptsView::UpdateCommandUi(int id, CCommandUi& ui)
{
    // The conditions follow those in HandleCommand and rest on members set by the last layout,
    // such as the frame count and the first frame held, so they can lag behind the history until
    // it is laid out again.
    switch (id) {
    case ID_SHOW_BDL_AS_ZERO:
        ui.enabled = true;
        ui.checked = m_showBdlAsZero;
        return true;
    case ID_CONTRACT_HORIZONTALLY: ui.enabled = m_framesPerWindow < m_frameCount; return true;
    case ID_EXPAND_HORIZONTALLY: ui.enabled = m_framesPerWindow > kMinimumFramesPerWindow && m_frameCount > 1; return true;
    case ID_UNZOOM:
        // Enabled as soon as one of the three things that the command resets differs from its
        // default.
        ui.enabled = m_verticallyZoomed || m_horizontallyPositioned || m_framesPerWindow != kDefaultFramesPerWindow;
        return true;
    case ID_SCALE_VERTICALLY: ui.enabled = m_verticallyZoomed; return true;
    case ID_PAGE_LEFT:
    case ID_SCROLL_LEFT: ui.enabled = m_firstFrame > m_historyFirst; return true;
    case ID_PAGE_RIGHT:
    case ID_SCROLL_RIGHT: ui.enabled = !IsLastPageShown(); return true;
    case ID_EXPAND_VERTICALLY: ui.enabled = std::abs(m_top) >= kMinimumSpan && m_frameCount > 0; return true;
    case ID_CONTRACT_VERTICALLY: ui.enabled = m_frameCount > 0; return true;
    case ID_SCROLL_DOWN:
    case ID_SCROLL_UP: ui.enabled = m_valueAxisMode == 1 && m_frameCount > 0; return true;
    case ID_HISTORY_CHEMICAL_LIST: {
        const CConcentrationHistory* history = GetConcentrationHistory();
        // Needs names in the history, not a finished paint, so the list can be used before the
        // graph has been drawn.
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
