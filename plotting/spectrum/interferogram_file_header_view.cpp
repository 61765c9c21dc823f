/*
 * Draws the acquisition header of a data document's processing source as a page of labelled rows.
 * DrawView asks GetHeader for the parameters; without them it paints just a notice in the lower
 * right corner. Otherwise FormatValues turns the parameters into a list of texts, which DrawView
 * pairs with the labels by position. The label table, the value list and kMemoLine therefore share
 * one order and have to change together. No header values are kept between drawings, so a paint
 * shows what the document holds at that moment.
 */
#include "plotting/spectrum/interferogram_file_header_view.h"

#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"

#include "view-document/data_view_document.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Entry i labels value i of FormatValues, so a new row needs an entry at the same place in both
// and a larger kLineCount. The trailing space of a label separates it from its value, as DrawView
// adds no gap of its own.
const char* const kLabels[CInterferogramFileHeaderView::kLineCount] = {
    "File name: ", "* Date: ", "* Start time: ", "* Stop time: ", "Stop scan: ", "Operator: ", "Location: ", "Town: ",
    "State/Province: ", "Country: ", "Retro location name: ", "Collect mode: ", "Integer type: ", "Scan size: ",
    "Resolution: ", "Scan speed: ", "Mirror velocity: ", "Sample frequency: ", "Start frequency: ",
    "Stop frequency: ", "Maximum wavenumber: ", "Zero crossing: ", "Coaddition count: ", "Data interval: ",
    "Round trip path length: ", "FTIR mode: ", "Ambient temperature: ", "Barometric pressure: ", "Humidity: ",
    "Wind speed: ", "Wind direction: ", "Sensor direction: ", "Precipitation: ", "Full scale count: ",
    "Full scale voltage: ", "Weather data valid: ", "Calibration gas defined: ", "Calibration gas concentration: ",
    "Gas cell path length: ", "Calibration gas concentration display units: ", "Use of positioner enabled: ",
    "Destination azimuth: ", "Destination elevation: ", "Memo: ", "Original time zone: "};
// Zero-based row of the memo: 43 values go into the list before it. Adding or removing a row above
// it shifts this number, and a wrong one would send the multi-line memo through the single-line
// path.
constexpr int kMemoLine = 43;

// Explains the asterisks on the date, start time and stop time labels.
const char* const kFootnotes[] = {"* These header components are populated for backward compatibility",
                                  "   and are not adjusted for the local time zone as with other times",
                                  "   handled by Sorvane."};

QString Number(int value) { return QString::number(value); }

// Looks a code up by its position in names, counting from 0. A code outside the list keeps its
// number: with the two FTIR modes, 1 gives "Active" and 2 gives "2 (Unrecognized value)".
QString Code(int code, const std::vector<const char*>& names)
{
    // The sign has to be tested before the cast to size_t, which would turn -1 into a huge index.
    if (code >= 0 && code < static_cast<int>(names.size())) return QString::fromLatin1(names[static_cast<size_t>(code)]);
    return QString::number(code) + " (Unrecognized value)";
}

QString Flag(int flag) { return flag != 0 ? "True" : "False"; }

// Going through c_str() ends the text at its first NUL, even where the string itself is longer.
QString Stored(const std::string& text) { return QString::fromLatin1(text.c_str()); }

// A 64-byte memo field up to its first NUL.
QString MemoText(const std::array<uint8_t, 64>& bytes)
{
    // Without a NUL, end is the end of the array and all 64 bytes are taken. The length is passed
    // explicitly, so the field needs no terminator.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(end - bytes.begin()));
}
} // namespace

CInterferogramFileHeaderView::CInterferogramFileHeaderView(QWidget* parent) : CFontScrollView(parent)
{
    for (const char* label : kLabels) m_labels.append(QString::fromLatin1(label));
}

CInterferogramFileHeaderView::~CInterferogramFileHeaderView() { m_labels.clear(); }

// Returns null when the document is absent or of another kind, or has no processing source. The
// pointer refers to the source's own parameters and is not owned here, so DrawView fetches it anew
// for a drawing.
const CProcessingSourceParameters* CInterferogramFileHeaderView::GetHeader() const
{
    const auto* d = dynamic_cast<const IDataViewDocument*>(GetDocument());
    const CSpectrum* source = d ? d->GetProcessingSource() : nullptr;
    return source ? &source->GetSourceParameters() : nullptr;
}

QStringList CInterferogramFileHeaderView::FormatValues(const CProcessingSourceParameters& p)
{
    // The header's second and third memo lines hold the original time zone record and the
    // calibration gas and time zone names, listed on their own lines; they show empty here.
    QStringList v;
    // The int16_t casts show those fields as signed 16-bit numbers: 65535 reads -1, and as an FTIR
    // mode "-1 (Unrecognized value)". The weather valid flag is the manual weather flag inverted,
    // so 0 there gives "True".
    v << Stored(p.Acquisition().GetFilePath()) << Stored(p.Acquisition().GetDate()) << Stored(p.Acquisition().GetStartTime()) << Stored(p.Acquisition().GetStopTime())
      << Number(p.Acquisition().GetStopScan()) << Stored(p.Acquisition().Site().GetOperator()) << Stored(p.Acquisition().Site().GetLocation()) << Stored(p.Acquisition().Site().GetTown())
      << Stored(p.Acquisition().Site().GetStateOrProvince()) << Stored(p.Acquisition().Site().GetCountry()) << Stored(p.Acquisition().Site().GetRetroLocationName())
      << Code(p.Acquisition().Instrument().GetCollectMode(), {"Laboratory", "Ground stationary", "Ground mobile", "Air stationary", "Air mobile"})
      << Code(p.Acquisition().Instrument().GetIntegerType(), {"8 bit", "16 bit", "32 bit", "64 bit"})
      << QString::number(static_cast<unsigned>(p.Axis().GetPointCount())) << QString::asprintf("%f", p.Axis().GetResolution())
      << QString::asprintf("%f", p.Acquisition().Instrument().GetScanSpeed()) << QString::asprintf("%f", p.Acquisition().Instrument().GetMirrorVelocity()) << QString::asprintf("%f", p.Acquisition().Instrument().GetSampleFrequency())
      << QString::asprintf("%f", p.Axis().GetFirstWavenumber()) << QString::asprintf("%f", p.Axis().GetLastWavenumber())
      << QString::asprintf("%f", p.Axis().GetMaximumWavenumber()) << Number(static_cast<int16_t>(p.Acquisition().Instrument().GetZeroCrossing()))
      << Number(static_cast<int16_t>(p.Acquisition().Instrument().GetCoadditionCount())) << QString::asprintf("%ld", static_cast<long>(p.Acquisition().Instrument().GetDataInterval()))
      << Number(p.Acquisition().Site().GetRoundTripPathLength()) << Code(static_cast<int16_t>(p.Acquisition().Instrument().GetFtirMode()), {"Passive", "Active"})
      << Number(p.Acquisition().Weather().GetAmbientTemperature()) << QString::asprintf("%f", p.Acquisition().Weather().GetBarometricPressure()) << Number(p.Acquisition().Weather().GetHumidity())
      << Number(p.Acquisition().Weather().GetWindSpeed()) << Number(p.Acquisition().Weather().GetWindDirection()) << Number(p.Acquisition().Weather().GetSensorDirection())
      << Code(p.Acquisition().Weather().GetPrecipitation(), {"No precipitation", "Light rain", "Moderate rain", "Heavy rain", "Thin fog",
                                     "Moderate fog", "Dense fog", "Light snow", "Moderate snow", "Heavy snow"})
      << QString::asprintf("%ld", static_cast<long>(p.Acquisition().Instrument().GetFullScaleCount())) << QString::asprintf("%f", p.Acquisition().Instrument().GetFullScaleVoltage())
      << Flag(p.Acquisition().Weather().GetUseManualWeather() == 0 ? 1 : 0) << Flag(p.Acquisition().CalibrationGas().GetCalibrationGasDefined())
      << QString::asprintf("%f", p.Acquisition().CalibrationGas().GetCalibrationGasConcentration()) << QString::asprintf("%f", p.Acquisition().CalibrationGas().GetGasCellPathLength())
      << Code(p.Acquisition().CalibrationGas().GetCalibrationGasUnits(), {"PPM", "PPB", "uMole/Mole"}) << Flag(p.Acquisition().Instrument().GetUsePositioner())
      << QString::asprintf("%f", p.Acquisition().Instrument().GetDestinationAzimuth()) << QString::asprintf("%f", p.Acquisition().Instrument().GetDestinationElevation());
    // Three line breaks between the two texts make four lines once DrawView splits at '\n', which
    // puts the fourth memo field on the last one.
    v << MemoText(p.Acquisition().GetMemoLine1Bytes()) + "\n\n\n" + MemoText(p.Acquisition().GetMemoLine4Bytes());
    v << Stored(p.Acquisition().TimeZone().GetTimeZoneName());
    return v;
}

void CInterferogramFileHeaderView::DrawView(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    // Cleared first, so that GetNoticeText is empty again after a drawing that finds a header.
    m_notice.clear();
    if (!printing) PaintTextWindowBackground(painter);
    const CProcessingSourceParameters* p = GetHeader();
    if (!p) {
        const QFont system = font();
        const QFontMetrics fm(system, painter.device());
        const QRect client = viewport()->rect();
        m_notice = kNoHeaderText;
        // Right and bottom of a QRect lie one pixel inside its size, hence the + 1. A 400 by 300
        // viewport and a notice 250 wide and 15 high give (150, 285), the top left corner of the
        // text.
        m_noticePosition = QPoint(client.right() + 1 - fm.horizontalAdvance(m_notice) - client.left(),
                                  client.bottom() + 1 - fm.height() - client.top());
        painter.setFont(system);
        // drawText takes the baseline, so the ascent is added to the stored top edge.
        painter.drawText(m_noticePosition.x(), m_noticePosition.y() + fm.ascent(), m_notice);
        return;
    }
    const QFont& text = GetTextFont(painter);
    const QFont& heading = GetHeadingFont(painter);
    // Doubling the title's height leaves a gap as high as the title above the first row.
    int y = 2 * OutputText(10, 0, Stored(p->Acquisition().GetFilePath()) + " File Header", heading, painter);
    const QFontMetrics fm(text, painter.device());
    int widest = 0;
    for (const QString& label : m_labels) widest = std::max(widest, fm.horizontalAdvance(label));
    // Labels start at 10, so the value column begins exactly where the widest label ends: a widest
    // label of 300 puts it at 310. The widths come from the painter's device and hold for its
    // resolution.
    const int xValue = widest + 10;
    const QStringList values = FormatValues(*p);
    for (int i = 0; i < kLineCount; ++i) {
        const int labelHeight = OutputText(10, y, m_labels[i], text, painter);
        if (i == kMemoLine) {
            // The memo lines are stacked in the value column, and the row then takes the height of
            // the whole stack, or of the label if that is higher. Without this the time zone row
            // would overlap the memo.
            const QStringList memo = values[i].split('\n');
            int memoHeight = 0;
            for (const QString& line : memo) {
                const int h = OutputText(xValue, y + memoHeight, line, text, painter);
                memoHeight += h;
            }
            y += std::max(labelHeight, memoHeight);
            continue;
        }
        y += std::max(labelHeight, OutputText(xValue, y, values[i], text, painter));
    }
    // One blank text line sets the footnotes apart from the table.
    y += fm.height();
    for (const char* line : kFootnotes) y += OutputText(10, y, QString::fromLatin1(line), text, painter);
}
