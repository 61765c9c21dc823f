/*
 * Shows the state of the signal or background spectrum as a panel of text lines, in two stages:
 * ReadPanel turns the document into a list of items, and DrawView lays that list out. OnUpdate and
 * RefreshView recompose the list through ComposePanel, then RepaintChanges compares it with the
 * previous one and invalidates the lines that differ. That comparison depends on the item places
 * and the look which DrawView stored at its last screen painting. Hardware gains arrive through a
 * callback and are cached for a later composition.
 */
#include "views/status/status_view.h"

#include "view-document/data_view_document.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/results/automatic_file_names.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/spectrum.h"
#include "core/time/selected_time_zone.h"
#include "core/time/time_zone.h"
#include "core/time/zoned_time.h"
#include "core/util/path_utils.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/display_element_colors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {
// Shared by the Time and Change lines, so both read in the same form.
const char* const kTimePattern = "%m/%d/%y %H:%M:%S %z";
} // namespace

CStatusView::CStatusView(QWidget* parent) : CConcentrationUnitsFontScrollView(parent)
{
    // The panel's items hold no concentrations, while its weather lines carry a text for either
    // unit system, so only the weather choice has an effect here.
    SetConcentrationUnitsOffered(false);
    SetLowConfidenceOffered(false);
    SetWeatherUnitsOffered(true);
    // The panel fills all it paints with its own background: Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}


// The panel takes the left fifth of the client area at full height. Integer division drops the
// remainder: 1003 pixels give a width of 200.
QRect CStatusView::PanelGeometry(const QRect& client)
{
    return QRect(client.left(), client.top(), client.width() / 5, client.height());
}

void CStatusView::PlaceInMainFrame()
{
    if (!m_sources || !m_sources->clientRect) return;
    const QRect place = PanelGeometry(m_sources->clientRect());
    // A surrounding CKavFrame is what has to move; a view without one moves itself.
    QWidget* frame = qobject_cast<CKavFrame*>(parentWidget()) ? parentWidget() : this;
    frame->setGeometry(place);
}

void CStatusView::OnInitialUpdate()
{
    if (auto* frame = qobject_cast<CKavFrame*>(parentWidget())) frame->SetViewName(kStatusViewName);
    else SetViewTitle(kStatusViewName);
    // The geometry is set before the base class's initial update, so that step already meets the
    // panel at its place.
    PlaceInMainFrame();
    CConcentrationUnitsFontScrollView::OnInitialUpdate();
}

// Widens the panel when the lines no longer fit in the new font. It never narrows it, so a width
// the user has chosen survives a smaller font.
void CStatusView::OnFontChanged()
{
    RenderToImage(); // measures the lines in the new font
    const int text = GetDrawnExtent().width();
    if (text <= 0) return;
    QWidget* panel = qobject_cast<CKavFrame*>(parentWidget()) ? parentWidget() : this;
    // What the panel needs beside the viewport, such as borders; it must be added because the
    // resize applies to the outer widget.
    const int around = std::max(0, panel->width() - viewport()->width());
    int wanted = text + around + verticalScrollBar()->sizeHint().width() + 4;
    // Growth stops at half the client area: for a 120-pixel panel in a 600-pixel client, a wanted
    // 330 becomes 300. A panel already wider than half has its own width as the limit, so the
    // resize below does nothing.
    if (m_sources && m_sources->clientRect)
        wanted = std::min(wanted, std::max(panel->width(), m_sources->clientRect().width() / 2));
    if (wanted > panel->width()) panel->resize(wanted, panel->height());
}

// Returns the cached figure as a suffix, or an empty text while the answer is outstanding. A
// failed answer for one gain sets m_hardwareGainUnavailable, and while that stands no gain is
// asked for or shown.
QString CStatusView::GetHardwareGainText(int gain)
{
    if (m_hardwareGainUnavailable) return {};
    auto known = m_hardwareGains.find(gain);
    if (known == m_hardwareGains.end()) {
        AskHardwareGain(gain);
        known = m_hardwareGains.find(gain); // a source in the same process answers at once
        if (m_hardwareGainUnavailable || known == m_hardwareGains.end()) return {};
    }
    return QString::asprintf(" (Hw: %.1f)", known->second);
}

// The panel is composed inside a live frame: the server's answer is not waited for.
void CStatusView::AskHardwareGain(int gain)
{
    // Without a source the flag is set at once, so later compositions return early instead of
    // trying again.
    if (!m_sources || !m_sources->hardwareGain) {
        m_hardwareGainUnavailable = true;
        return;
    }
    // insert reports false for a gain already in the set, so a gain has at most one request
    // outstanding however often the panel is composed. TakeHardwareGain removes it when the answer
    // comes.
    if (!m_hardwareGainsAsked.insert(gain).second) return;
    // The answer can come after the view is deleted; the QPointer then reads null and the answer
    // is dropped.
    QPointer<CStatusView> self(this);
    m_sources->hardwareGain(gain, [self, gain](std::optional<double> value) {
        if (self) self->TakeHardwareGain(gain, value);
    });
}

// Kept for the panel's next composition: a live run updates it every step, and a document closed
// meanwhile may have left its view waiting for deletion, so the answer reads no document.
void CStatusView::TakeHardwareGain(int gain, std::optional<double> value)
{
    m_hardwareGainsAsked.erase(gain);
    if (value)
        m_hardwareGains.emplace(gain, *value);
    else
        m_hardwareGainUnavailable = true;
}

// Uses the same line flags and font as the call at the end of DrawView; only the last argument
// differs, so the two calls have to stay in step.
int CStatusView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    return DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &GetTextFont(painter), false);
}

bool CStatusView::IsConcernedBy(EUpdateHint hint) const
{
    // A raw scan changes only the frame under collection; the run's state follows every step of
    // a live run, the one that starts the next collection too; the panel shows no history.
    return hint != EUpdateHint::kRawScan && hint != EUpdateHint::kRunState && hint != EUpdateHint::kHistory;
}

// A step of playback (Step, Backstep, Rewind, Fast Forward, a frame chosen by number) reads a
// stored frame and reports only the run's state: the panel follows when the frame it shows is no
// longer the document's. A live run's collection is followed once its frame is processed.
bool CStatusView::IsStoredFrameMove(EUpdateHint hint) const
{
    // Before the first composition there is no shown frame to compare the document's with.
    if (hint != EUpdateHint::kRunState || !m_panel.composed) return false;
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    if (!document || (document->IsCollectingFromFtir() && !document->IsPlaybackMode())) return false;
    return document->GetCurrentFrame() != m_panel.frameCounter;
}

void CStatusView::OnUpdate(IDocumentObserver*, EUpdateHint hint)
{
    // IsConcernedBy refuses every run-state hint, so a playback step has to be recognised
    // separately to get past the test below.
    const bool storedFrameMove = IsStoredFrameMove(hint);
    if (!IsConcernedBy(hint) && !storedFrameMove) return;
    // Copied before ComposePanel replaces m_panel, because RepaintChanges needs both the old and
    // the new list.
    const CStatusPanel before = m_panel;
    // True lets the frame-bound lines move on to the document's frame. With any other hint
    // ComposePanel may hold them at the last finished one.
    ComposePanel(hint == EUpdateHint::kFrameProcessed || storedFrameMove);
    RepaintChanges(before);
}

void CStatusView::RefreshView()
{
    const CStatusPanel before = m_panel;
    ComposePanel(false);
    RepaintChanges(before);
}

// Gathers what shapes every line besides its own item: units, font, colours, resolution and width.
// If one of these differs from the last painting, the stored places or the pixels on screen no
// longer fit and RepaintChanges repaints everything.
CStatusView::CPaintedWith CStatusView::PaintedWithNow() const
{
    return {GetWeatherUnits() == 1,
            GetScreenTextFont(),
            ToQColor(DisplayColor(CDisplayElementColors::TextWindowText)),
            ToQColor(DisplayColor(CDisplayElementColors::TextWindowBackground)),
            logicalDpiY(),
            viewport()->width()};
}

// A frame changes a few of the panel's lines: only those are painted again (and sent to the
// screen), the rest of the panel stays as it is.
void CStatusView::RepaintChanges(const CStatusPanel& before)
{
    const std::vector<CStatusPanelItem>& now = m_panel.items;
    // Repainting by line needs the old list, the new list and the stored places to match one to
    // one. A panel without a spectrum draws a single message instead of items, so it also takes
    // the full repaint.
    bool sameLines = m_paintedWith && *m_paintedWith == PaintedWithNow() && before.composed &&
                     before.hasSpectrum && m_panel.hasSpectrum && before.items.size() == now.size() &&
                     m_itemPlaces.size() == now.size();
    QRegion changed;
    for (size_t i = 0; sameLines && i < now.size(); ++i) {
        // Kinds differ in height, so a changed kind could shift every line below it and make the
        // later places wrong.
        if (now[i].kind != before.items[i].kind) sameLines = false;
        else if (!now[i].DrawsAs(before.items[i])) changed += m_itemPlaces[i];
    }
    if (!sameLines) {
        viewport()->update();
        return;
    }
    // The places are held in content coordinates: with the view scrolled down by 120, a line at
    // 300 is updated at 180. When no line changed, no painting is requested.
    if (!changed.isEmpty()) viewport()->update(changed.translated(-GetScrollPosition()));
}

// Replaces m_panel with a fresh reading. While a live collection has moved on to a frame that is
// not yet done, the frame-bound items are taken from the old panel instead: with frame 11 shown
// and 12 being collected, those lines stay at 11 and the others follow the document.
void CStatusView::ComposePanel(bool frameDone)
{
    CStatusPanel panel = ReadPanel();
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const bool collectionUnderWay = !frameDone && m_panel.composed && document && document->IsCollectingFromFtir() &&
                                    panel.frameCounter != m_panel.frameCounter && panel.hasSpectrum &&
                                    m_panel.hasSpectrum;
    if (collectionUnderWay) {
        // The items of one kind stand in the same order in every composition of a panel.
        auto old = m_panel.items.begin();
        // The search resumes after the last match, so the nth frame-bound item receives the nth
        // old one. Lines that are not frame-bound, such as Stop, may come or go between them
        // without upsetting the pairing.
        for (CStatusPanelItem& item : panel.items) {
            if (!item.frameBound) continue;
            old = std::find_if(old, m_panel.items.end(), [](const CStatusPanelItem& i) { return i.frameBound; });
            if (old == m_panel.items.end()) break;
            item = *old++;
        }
        // The old number goes with the old lines. With the new number, the next call would find
        // equal counters and let the unfinished frame's values through.
        panel.frameCounter = m_panel.frameCounter;
    }
    m_panel = std::move(panel);
}

// Builds the items in the order in which DrawView paints them. Without a document or spectrum it
// returns a panel that is composed but has no spectrum, which DrawView answers with a message.
CStatusPanel CStatusView::ReadPanel()
{
    CStatusPanel panel;
    panel.composed = true;
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const bool signal = IsSignalStatus();
    CSpectrum* spectrum = document ? (signal ? document->GetProcessingSource() : document->GetBackground()) : nullptr;
    if (!spectrum) return panel;
    panel.hasSpectrum = true;
    panel.frameCounter = document->GetCurrentFrame();
    const CProcessingSourceParameters& src = spectrum->GetSourceParameters();
    const CScanHdr& scan = spectrum->GetScanHeader();
    CResults* results = document->GetResults();
    std::optional<CStatusCollectionSetup> setup;
    // Left empty when nobody supplies the setup; the gain of live data then reads N/A and the Stop
    // line is left out.
    if (m_sources && m_sources->collectionSetup) setup = m_sources->collectionSetup(*document, signal);

    // The returned reference holds only until the next add, since push_back may move the items;
    // callers set their extra fields at once.
    auto add = [&](CStatusPanelItem::EKind kind, const QString& text, bool frameBound) -> CStatusPanelItem& {
        CStatusPanelItem item;
        item.kind = kind;
        item.text = text;
        item.frameBound = frameBound;
        panel.items.push_back(std::move(item));
        return panel.items.back();
    };
    auto line = [&](const QString& text, bool frameBound = false) { add(CStatusPanelItem::kLine, text, frameBound); };
    auto heading = [&](const QString& text) { add(CStatusPanelItem::kHeading, text, false); };
    auto separate = [&](const QString& next) {
        add(CStatusPanelItem::kSeparator, QString(), false);
        heading(next);
    };
    // Both unit texts are made here, so DrawView can switch units without another reading of the
    // document.
    auto weatherLine = [&](const QString& label, const std::function<std::string(int units)>& format) {
        CStatusPanelItem& item = add(CStatusPanelItem::kLine, label + QString::fromStdString(format(0)), true);
        item.englishText = label + QString::fromStdString(format(1));
    };

    heading(signal ? "SIGNAL STATUS" : "BACKGROUND STATUS");
    {
        const int level = results ? results->GetAlarmLevel() : 0;
        CStatusPanelItem& alarm = add(CStatusPanelItem::kAlarm, "Alarm: ", true);
        alarm.value = AlarmLevelText(results ? level : 0);
        // Without results the word is NONE and no colour is set, so DrawView paints no patch
        // behind it.
        if (results) {
            const CStatusWordColours colours = AlarmWordColours(level);
            alarm.colour = colours.fill;
            alarm.valueColour = colours.text;
        }
    }
    line(QString::asprintf("%s: %u", src.Acquisition().GetKindName().c_str(), static_cast<unsigned>(scan.GetScanNumber())), true);
    {
        // While a frame is collected or processed the header may not count it yet: the count
        // shown is never below the frame shown.
        const int frame = signal ? document->GetCurrentFrame() : 1;
        // A background always counts as frame 1. For a signal at frame 7 whose header still says
        // 6, the text is "Frame: 7 of 7".
        line(QString::asprintf("Frame: %d of %d", frame, std::max(frame, static_cast<int>(src.Acquisition().GetStopScan()))), true);
    }
    {
        const CTimeZone zone = TimeZoneFor(Services().timeZone, src.Acquisition().GetDataTimeZoneInfo());
        line("Time: " + QString::fromStdString(CZonedTime(spectrum->GetTime(Services().timeZone), zone).Format(kTimePattern)), true);
    }
    line("File: " + QString::fromStdString(GetPathFileName(src.Acquisition().GetFilePath())));
    const CAutomaticFileNameScheduler& scheduler = document->GetScheduler();
    if (scheduler.IsEnabled()) {
        if (!scheduler.IsStarted()) line("Change: N/A");
        else {
            int64_t nextTime = 0;
            int nextFrame = 0;
            // A result of 0 means the next change goes by time and nextTime applies; otherwise
            // nextFrame does.
            const bool timeMode = scheduler.GetNextRollover(nextTime, nextFrame) == 0;
            if (timeMode && nextTime <= 0) {
                // No change has been made yet, so there is no time to count from.
                line("Change: N/A");
            } else if (timeMode) {
                const std::time_t t = static_cast<std::time_t>(nextTime);
                std::tm local{};
                localtime_r(&t, &local);
                char text[64] = {};
                std::strftime(text, sizeof text, kTimePattern, &local);
                line(QString("Change: ") + text);
            } else {
                line(QString::asprintf("Change: Frame %d", nextFrame));
            }
        }
    }
    // This item has a colour but no value. Without results the reading keeps its defaults, so the
    // box is green.
    add(CStatusPanelItem::kDataBox, "Data:  ", true).colour = DataQualityColor(ReadStatusNea(results));
    line(QString::asprintf("ZPD Position: %d", scan.GetZpdPosition() + 1), true);
    // A full-scale voltage of 0 turns both figures into N/A. Otherwise the raw values are divided
    // by 512, so a raw peak-to-peak of 1280 reads 2.5 volts.
    const bool noFullScale = src.Acquisition().Instrument().GetFullScaleVoltage() == 0.0f;
    line(noFullScale ? QString("ZPD P-P: N/A")
                     : QString::asprintf("ZPD P-P: %.3g volts", scan.GetZpdPeakToPeakRaw() / 512.0),
         true);
    line(noFullScale ? QString("% Full Scale: N/A")
                     : QString::asprintf("ZPD %% Full Scale: %.3g", scan.GetZpdPercentFullScaleRaw() / 512.0),
         true);
    line("Gas Cell:  " + (src.Acquisition().CalibrationGas().GetCalibrationGasDefined() ? QString::fromStdString(src.Acquisition().CalibrationGas().GetCalibrationGasName())
                                                         : QString("None")));
    line(NeaNoiseText(ReadStatusNea(results), signal), true);
    {
        CGainLineInput gain;
        gain.storedData = document->IsStoredData();
        gain.collectingFromFtir = document->IsCollectingFromFtir();
        gain.scanGain = static_cast<int16_t>(scan.GetGain());
        gain.setup = setup;
        gain.currentFrame = document->GetCurrentFrame();
        // Composing this line can itself send the hardware request. An answer that arrives during
        // the call changes only the gain cache and flags, not the panel being built.
        line(GainLineText(gain, [this](int g) { return GetHardwareGainText(g); }), true);
    }
    if (!signal) {
        QString value = "N/A";
        if (results && results->GetHeader())
            value = results->GetHeader()->IsSubHeaderFlagged(EResultsSubHeader::AdaptiveBackgroundFiltering) ? "On"
                                                                                                              : "Off";
        line("Auto background: " + value, true);
    }
    line(QString::asprintf("Scans CoAdded: %d", scan.GetScansCoAdded()), true);
    line(QString::asprintf("Scans Discarded: %d", scan.GetScansDiscarded()), true);
    // The setup and site lines are not frame-bound, so they follow the document even while
    // ComposePanel holds other lines at the last finished frame.
    separate("FTIR SETUP");
    line(QString::asprintf("Scans to CoAdd: %d", static_cast<int16_t>(src.Acquisition().Instrument().GetCoadditionCount())));
    line(QString::asprintf("Coll. Interval: %ld Sec", static_cast<long>(src.Acquisition().Instrument().GetDataInterval())));
    // Each resolution class doubles the figure, starting from 0.5 for class 0: class 3 gives 0.5 *
    // 8 = 4 cm-1.
    line(QString::asprintf("Resolution: %.2g cm-1",
                           0.5 * std::pow(2.0, CFtirResolution(src.Axis().GetResolution()).GetResolutionClass())));
    line(QString::asprintf("Round Trip Path: %d m", src.Acquisition().Site().GetRoundTripPathLength()));
    if (signal && document->IsCollectingFromFtir() && setup) {
        if (!setup->valid) line("Stop: N/A");
        else if (setup->stopAfter) line(QString::asprintf("Stop: after %ld intfgms", setup->stopAfterCount));
        else line("Stop: via Stop button");
    }
    separate("SITE");
    line("Name: " + QString::fromStdString(src.Acquisition().Site().GetOperator()));
    line("Site: " + QString::fromStdString(src.Acquisition().Site().GetLocation()));
    line("City: " + QString::fromStdString(src.Acquisition().Site().GetTown()));
    line("State: " + QString::fromStdString(src.Acquisition().Site().GetStateOrProvince()));
    // The positioner takes two lines where the fixed direction takes one, so switching it changes
    // the item count and leads to a full repaint.
    if (src.Acquisition().Instrument().GetUsePositioner()) {
        line(QString::asprintf("Sensor azimuth: %.3f deg", src.Acquisition().Instrument().GetDestinationAzimuth()));
        line(QString::asprintf("Sensor elevation: %.3f deg", src.Acquisition().Instrument().GetDestinationElevation()));
    } else {
        line(QString::asprintf("Sensor Dir: %d deg", src.Acquisition().Weather().GetSensorDirection()));
    }
    line(src.Acquisition().Instrument().GetUseLiquidNitrogenController() ? "LN2 Controller: Enabled" : "LN2 Controller: Disabled");
    separate("WEATHER");
    if (src.Acquisition().Weather().GetUseManualWeather() || scan.GetWeatherValid()) line("Precip: " + PrecipitationText(src.Acquisition().Weather().GetPrecipitation()));
    weatherLine("Temp: ", [&](int units) { return spectrum->FormatTemperature(units, true, true); });
    weatherLine("Pressure: ", [&](int units) { return spectrum->FormatPressure(units, true, true); });
    weatherLine("Humidity: ", [&](int units) { return spectrum->FormatHumidity(units, true, true); });
    weatherLine("Wind Speed: ", [&](int units) { return spectrum->FormatWindSpeed(units, true, true); });
    weatherLine("Wind Dir: ",
                [&](int units) { return spectrum->FormatWindDirection(units, true, true, true, true, true); });
    return panel;
}

void CStatusView::DrawView(QPainter& painter)
{
    // A painting can come before the first update; the panel is then composed from the document's
    // frame as it stands.
    if (!m_panel.composed) ComposePanel(true);
    const bool printing = IsPrinting(painter);
    const QColor textColor = ToQColor(DisplayColor(CDisplayElementColors::TextWindowText));
    if (!printing) PaintTextWindowBackground(painter);
    const QFont font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    const int h = fm.height();
    const int w = TextAdvance("H", font, painter);
    // Half the font's leading, rounded up, by which text lines are drawn closer together: a
    // leading of 3 gives 2.
    const int s = (fm.leading() + 1) / 2;

    if (!m_panel.hasSpectrum) {
        const QFont system = QApplication::font();
        const QFontMetrics sm(system, painter.device());
        const QString text = "No status data available";
        const QRect client = viewport()->rect();
        OutputText(client.width() - sm.horizontalAdvance(text), client.height() - sm.height(), text, system, painter);
        return;
    }
    const bool english = GetWeatherUnits() == 1;

    int y = 0;
    std::vector<int> separators;
    // Places are recorded only when painting on the viewport. A printer or an image may have other
    // metrics, and its places would mislead RepaintChanges.
    const bool screen = !printing && painter.device() == viewport();
    std::vector<QRect> places;
    const int placeWidth = 1 << 20;  // the whole width, wherever the panel is scrolled to
    for (const CStatusPanelItem& item : m_panel.items) {
        const int top = y;
        // y advances by less than the text's height, so the bottom is tracked separately;
        // otherwise a repaint could miss the lowest pixels of a line.
        int bottom = y + fm.height();
        switch (item.kind) {
        case CStatusPanelItem::kHeading: y += OutputText(4 * w, y, item.text, font, painter); break;
        case CStatusPanelItem::kLine:
            y += OutputText(2, y, english && !item.englishText.isEmpty() ? item.englishText : item.text, font,
                            painter) -
                 s;
            break;
        case CStatusPanelItem::kAlarm: {
            const int x = 2 + TextAdvance(item.text, font, painter);
            const int height = OutputText(2, y, item.text, font, painter);
            const QPen saved = painter.pen();
            if (printing) {
                painter.setPen(Qt::black);
            } else if (item.colour) {
                // Filled before the word is written, and one pixel wider than it on either side.
                painter.fillRect(QRect(x - 1, y, TextAdvance(item.value, font, painter) + 2, fm.height()),
                                 ToQColor(*item.colour));
                painter.setPen(ToQColor(item.valueColour));
            }
            OutputText(x, y, item.value, font, painter);
            painter.setPen(saved);
            y += height - s;
            break;
        }
        case CStatusPanelItem::kDataBox: {
            const int cw = TextAdvance(item.text, font, painter), ch = fm.height();
            // The box starts half a line lower to stand clear of the line above, and the advance
            // below adds the same half line after it.
            y += ch / 2;
            const QRect box(cw, y, 50, ch);
            if (!printing && item.colour) painter.fillRect(box.adjusted(1, 1, -1, -1), ToQColor(*item.colour));
            const QPen saved = painter.pen();
            painter.setPen(printing ? QColor(Qt::black) : textColor);
            painter.setBrush(Qt::NoBrush);
            // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size,
            // so the size is reduced by one to keep the border within the box.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.setPen(saved);
            const int height = OutputText(2, y, item.text, font, painter);
            // The box is not drawn by OutputText, so its size is added to the drawn extent here;
            // OnFontChanged takes the panel's needed width from that extent.
            GrowDrawnExtent(cw, y, QSize(50, ch));
            bottom = y + std::max(height, ch);
            y += height + h / 2 - s;
            break;
        }
        case CStatusPanelItem::kSeparator:
            y += s; // the last line's full height
            separators.push_back(static_cast<int16_t>(y));
            y += h / 4;
            break;
        }
        // The whole width: a wider or narrower text leaves nothing of the old one behind.
        if (screen) places.push_back(QRect(0, top, placeWidth, std::max(bottom, y) - top + 1));
    }
    // Stored together, so the places and the look they were painted with belong to the same
    // painting.
    if (screen) {
        m_itemPlaces = std::move(places);
        m_paintedWith = PaintedWithNow();
    }

    // The separators wait until all items are drawn, because only then is the widest line known.
    // They span the text or the viewport, whichever is wider.
    const int right = std::max(viewport()->width(), GetDrawnExtent().width());
    for (int separator : separators) {
        const QPen saved = painter.pen();
        // Width 0 makes a cosmetic pen, one device pixel wide at any scale.
        painter.setPen(QPen(printing ? QColor(Qt::black) : textColor, 0));
        painter.drawLine(0, separator, right, separator);
        painter.setPen(saved);
    }
    if (printing) DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &font, true);
}
