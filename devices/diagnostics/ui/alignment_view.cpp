/*
 * Paints the alignment readings afresh from the document on each call of DrawView; only the
 * reading flag and the meters carry over from one paint to the next. Raw header counts become
 * volts and percent, and these feed two groups of label, value and level meter set one under the
 * other. Each step takes its position from the rectangle of the step before, so the order of
 * drawing is also the layout: the legend hangs under the percent meter and the regional block
 * starts at its right edge. A printout stops after the two labels and values.
 */
#include "devices/diagnostics/ui/alignment_view.h"

#include "view-document/data_view_document.h"
#include "devices/diagnostics/ui/diagnostic_text.h"
#include "core/interferogram/alignment_noise.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

const QColor kCurrent(0, 255, 0);
const QColor kPeak(255, 0, 0);
const QColor kBackground(192, 192, 192);

// This is 1/512, so 512 raw counts make 1 V. The percent count in the header is scaled by the same
// factor: 25600 counts read as 50.0 %.
constexpr float kVoltsPerCount = 0.001953125f;

} // namespace

CAlignmentView::CAlignmentView(QWidget* parent) : CFontScrollView(parent) { SetViewTitle(kViewName); }

CAlignmentView::~CAlignmentView() = default;

CLogFont CAlignmentView::GetDefaultLogFont() const { return BoldArialLogFont(-37); }

// The small font for the legend and regional block keeps the chosen face and weight, but its
// height stays at 11 whatever size the user picks, and underlining is dropped. It is derived only
// after the base class has made the main font.
bool CAlignmentView::CreateScreenFonts(const CLogFont& font)
{
    if (!CFontScrollView::CreateScreenFonts(font)) return false;
    CLogFont small = font;
    small.height = -11;
    small.underline = 0;
    m_smallScreenFont = small.ToQFont();
    return true;
}

float CAlignmentView::RegionalFullScale(const std::array<double, 3>& averages)
{
    // Starting from at least 0 keeps the result from going negative: {-1, -2, -3} gives 0, {-1, 2,
    // 3} gives 3. A NaN average loses each comparison and is ignored.
    float full = std::max(0.0f, static_cast<float>(averages[0]));
    for (size_t k = 1; k < averages.size(); ++k)
        full = std::max(full, static_cast<float>(averages[k]));
    return full;
}

void CAlignmentView::DrawView(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    const QColor ink = ToQColor(DisplayColor(4));
    if (!printing) painter.fillRect(GetVisibleClientRect(), ToQColor(DisplayColor(3)));
    painter.setPen(QPen(printing ? QColor(Qt::black) : ink, 1));
    // Cleared ahead of the early returns, so rectangles of an earlier drawing are not reported
    // when this one leaves the block out.
    m_regionalMeters = {};
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CInterferogram* interferogram = document ? document->GetSignalInterferogram() : nullptr;
    if (!interferogram) {
        const QFont system = QApplication::font();
        const QPoint at = LowerRightTextOrigin(painter, viewport()->size(), GetScrollPosition(), kNoDataText, system);
        OutputText(at.x(), at.y(), kNoDataText, system, painter);
        return;
    }
    const QFont& font = GetTextFont(painter);
    const QFontMetrics metrics(font, painter.device());
    // Labels are drawn from x = 10, so this is where the wider one ends. The space that closes
    // each label text makes the gap, and both values line up in one column.
    int valueX = std::max(metrics.horizontalAdvance(m_labels[0]), metrics.horizontalAdvance(m_labels[1])) + 10;
    const CScanHdr& header = interferogram->GetScanHeader();
    const float volts = static_cast<float>(header.GetZpdPeakToPeakRaw()) * kVoltsPerCount;
    const float percent = static_cast<float>(header.GetZpdPercentFullScaleRaw()) * kVoltsPerCount;
    const float fullScaleVolts = interferogram->GetSourceParameters().Acquisition().Instrument().GetFullScaleVoltage();
    // Before the first scan the header's zeros are no measurement: a 0 V reading would look like
    // a dead signal. A kept frame's reading stays while the next collection starts over.
    const int frame = document->GetCurrentFrame();
    // The flag latches: once true it stays true for the life of the view. Frame 1 on a busy
    // document with no scans counted is still no reading; the same frame on an idle document is
    // one.
    m_hasReading = m_hasReading || header.GetScansCoAdded() + header.GetScansDiscarded() > 0 || frame > 1 ||
                   (frame == 1 && !document->IsBusy());
    const QString voltsText = m_hasReading ? QString::asprintf("%6.3f V", volts) : QString();
    const QString percentText = m_hasReading ? QString::asprintf("%5.1f", percent) : QString();
    m_shownValues = {voltsText, percentText};
    m_zpdMeter.SetTextShown(m_hasReading);
    m_percentMeter.SetTextShown(m_hasReading);
    // Unlike the no-data case this does not return: the last readings and meters are still drawn
    // along with the notice.
    if (document->IsWaitingForFtir()) {
        const QFont system = QApplication::font();
        const QPoint at = LowerRightTextOrigin(painter, viewport()->size(), GetScrollPosition(), kWaitingText, system);
        OutputText(at.x(), at.y(), kWaitingText, system, painter);
    }
    std::array<QString, 2> labels = m_labels;
    // A window too narrow for a label and its value side by side (tiled) writes the value on
    // the line under its label, and a label too wide for the window on as many lines as its
    // words need: both stay whole. Only a word wider than the window is shortened.
    bool stacked = false;
    // Only the screen stacks. With valueX 300, a value 120 wide and a viewport of 400, 300 + 120 +
    // 10 exceeds 400, so values move to x = 10 and label lines get 380 pixels, a margin of 10 on
    // each side.
    if (!printing) {
        const int room = viewport()->width();
        const int valueWidth = std::max(TextAdvance(voltsText, font, painter), TextAdvance(percentText, font, painter));
        if (valueX + valueWidth + 10 > room) {
            stacked = true;
            valueX = 10;
            const int lineRoom = std::max(0, room - 20);
            for (QString& label : labels) {
                QStringList lines;
                // Greedy wrapping: a word joins the current line while the joined text fits,
                // otherwise it opens a new one. The first word always opens a line, which is why
                // the list is tested for empty before its last line is used.
                for (const QString& word : label.trimmed().split(u' ', Qt::SkipEmptyParts)) {
                    const QString longer = lines.isEmpty() ? word : lines.back() + u' ' + word;
                    if (!lines.isEmpty() && TextAdvance(longer, font, painter) <= lineRoom)
                        lines.back() = longer;
                    else
                        lines.push_back(ElidedText(word, font, lineRoom, painter));
                }
                label = lines.join(u'\n');
            }
        }
    }
    m_drawnLabels = labels;
    // A label with its value beside it or under it: the label's first line's height, and the
    // bottom of both.
    int below = 0;
    // Returns the height of the label's first line, which sets the thickness of the meter, and
    // leaves the value's bottom edge in the captured `below`, where the meter starts. Callers must
    // use `below` before the next call overwrites it.
    const auto labelAndValue = [&](int top, const QString& label, const QString& value) {
        int height = 0, lineTop = top;
        for (const QString& part : label.split(u'\n')) {
            const int line = OutputText(10, lineTop, part, font, painter);
            height = height > 0 ? height : line;
            lineTop += line;
        }
        const int valueTop = stacked ? lineTop : top;
        below = valueTop + OutputText(valueX, valueTop, value, font, painter);
        return height;
    };

    // Line 1 and the ZPD meter.
    int line = labelAndValue(0, labels[0], voltsText);
    // In print no meter follows, so the second label starts directly under the first value.
    int y = below;
    QRect zpd;
    if (!printing) {
        zpd = m_zpdMeter.Update(painter, false, 10, below, GetDrawnExtent().width() - 10, line, volts, fullScaleVolts,
                                kCurrent, kPeak, kBackground, false, Qt::black);
        GrowDrawnExtent(zpd.left(), zpd.top(), QSize(zpd.width(), zpd.height() + 10));
        y = std::max(zpd.bottom() + 1 + 10, GetDrawnExtent().height());
    }

    // Line 2 and the percent meter.
    line = labelAndValue(y, labels[1], percentText);
    if (printing) return;
    // The peak marker here is the maximum kept in the scan header, passed in with each call,
    // whereas the ZPD meter above is given only the current value and holds its own peak.
    const QRect meter = m_percentMeter.Draw(painter, false, 10, below, GetDrawnExtent().width() - 10, line, percent,
                                            header.GetMaximumPercentFullScale(), 100.0f, kCurrent, kPeak, kBackground,
                                            false, Qt::black);
    GrowDrawnExtent(meter.left(), meter.top(), QSize(meter.width(), meter.height() + 10));

    // Legend.
    // The legend and the regional block are drawn on the screen only.
    const QFont small = m_smallScreenFont;
    const QFontMetrics smallMetrics(small, painter.device());
    const int boxWidth = meter.height();
    const int boxHeight = smallMetrics.height() - 2;
    const int legendTop = meter.bottom() + 1;
    // Returns the text height so that the next entry can be placed below. The box is two pixels
    // lower than the text line and starts one pixel down, which leaves a gap between stacked
    // boxes. The pen is restored before the text, so the black outline does not colour it.
    const auto legend = [&](int top, const QColor& fill, const QString& text) {
        const QRect box(meter.left(), top + 1, boxWidth, boxHeight);
        painter.fillRect(box, fill);
        painter.save();
        painter.setPen(Qt::black);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.restore();
        return OutputText(box.right() + 1, top, text, small, painter);
    };
    const int first = legend(legendTop + 10, kCurrent, " - Current Value");
    legend(legendTop + 10 + first, kPeak, " - Peak Value");

    // The single beam's regional averages.
    CSingleBeam* singleBeam = document->GetSignalSingleBeam();
    // Without single beam points the regional rectangles stay empty, as cleared at the start.
    if (!singleBeam || singleBeam->GetPointCount() <= 0) return;
    const CAlignmentNoise& noise = singleBeam->GetAlignmentNoise();
    // The width of a four-digit wavenumber label sets the width of each meter, so the captions
    // below do not run into each other.
    const int sampleWidth = smallMetrics.horizontalAdvance(QString::asprintf("%4d cm-1 ", 8888));
    const int blockWidth = 3 * sampleWidth + 3;
    const int blockLeft = meter.right() + 1 + 20;
    // Centred text takes x as its middle. The alignment is kept by the view, so it has to go back
    // to left before the captions are written.
    SetTextAlign(kAlignCenter);
    const int titleHeight = OutputText(blockLeft + blockWidth / 2, 0, "Single Beam Regional", small, painter);
    OutputText(blockLeft + blockWidth / 2, titleHeight, "Average Amplitudes", small, painter);
    SetTextAlign(kAlignLeft);
    std::array<double, 3> averages{};
    for (int k = 0; k < 3; ++k)
        averages[static_cast<size_t>(k)] = noise.GetOutput(k).current;
    // All three meters share this one scale, so their levels can be compared with each other; it
    // must be known before the first is drawn.
    m_regionalFullScale = RegionalFullScale(averages);
    const int meterTop = 2 * titleHeight;
    // Used as the y of the lower edge, not as a height. With the percent meter's bottom at 200 and
    // title lines of 15, the meters run from 30 to 190 and are 160 tall.
    const int meterHeight = meter.bottom() - 10;
    int x = blockLeft;
    for (int k = 0; k < 3; ++k) {
        const float current = static_cast<float>(averages[static_cast<size_t>(k)]);
        // The current value is passed as the peak too, so no separate maximum is shown for a
        // region. One meter object can serve all three because level, peak and scale come with
        // each call.
        const QRect regional = m_regionMeter.Draw(painter, true, x, meterTop, sampleWidth, meterHeight - meterTop, current,
                                                  current, m_regionalFullScale, kCurrent, kPeak, kBackground, false,
                                                  Qt::black, &small);
        m_regionalMeters[static_cast<size_t>(k)] = regional;
        GrowDrawnExtent(regional.left(), regional.top(), QSize(regional.width() + 10, regional.height() + 10));
        const CAlignmentNoiseRegion& region = noise.GetRegion(k);
        const int below = OutputText(regional.left(), regional.bottom() + 1,
                                     QString::asprintf("%4d -", static_cast<int>(region.GetStart())), small, painter);
        OutputText(regional.left(), regional.bottom() + 1 + below, QString::asprintf("%4d cm-1", static_cast<int>(region.GetEnd())),
                   small, painter);
        // right() is the last pixel inside, so + 2 leaves a gap of one pixel between neighbours.
        x = regional.right() + 2;
    }
}
