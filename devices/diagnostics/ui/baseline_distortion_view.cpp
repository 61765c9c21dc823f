/*
 * Shows a single pass or fail verdict, read from the document's results at each paint, in a
 * coloured box under a heading. The font travels a separate path: the profile string is parsed
 * when the view is initialised, CreateFonts derives a screen set and a print set from it, and
 * drawing picks one of the sets. A font chosen by the user goes through CreateFonts as well and is
 * written back to the profile section named after the view title, so the title has to be set
 * before either step.
 */
#include "devices/diagnostics/ui/baseline_distortion_view.h"

#include "view-document/data_view_document.h"
#include "core/results/results.h"
#include "platform/settings_store.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <cstdlib>

namespace {

constexpr const char* kFontKey = "Font";
const QColor kWithinLimitsColor(0, 255, 0);
const QColor kOutsideLimitsColor(255, 0, 0);

} // namespace

CBaselineDistortionView::CBaselineDistortionView(QWidget* parent) : CKavView(parent), m_logFont(DefaultLogFont())
{
    SetViewTitle(kViewName);
    // Builds the default fonts at once, so the view can be drawn even before OnInitialUpdate has
    // read the profile.
    CreateFonts(m_logFont);
}

CLogFont CBaselineDistortionView::DefaultLogFont() { return BoldArialLogFont(-12); }

// Example: "-16,0,0,0,700,0,0,0,0,0,0,0,0,Arial" gives height -16, weight 700 and the face Arial.
// Fewer than 14 parts, a part that is not an integer among the first 13, or an empty face rejects
// the whole value.
bool CBaselineDistortionView::ParseFontSetting(const QString& value, CLogFont& font)
{
    const QStringList parts = value.split(',');
    if (parts.size() < 14) return false;
    int numbers[13];
    for (int k = 0; k < 13; ++k) {
        bool ok = false;
        numbers[k] = parts[k].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    const QString face = parts.last();
    if (face.isEmpty()) return false;
    CLogFont parsed;
    // The order of these pointers is the order of the numbers in the stored string; changing it
    // would misread fonts already saved.
    int* fields[] = {&parsed.height,    &parsed.width,        &parsed.escapement,    &parsed.orientation, &parsed.weight,
                     &parsed.italic,    &parsed.underline,    &parsed.strikeOut,     &parsed.charSet,     &parsed.outPrecision,
                     &parsed.clipPrecision, &parsed.quality, &parsed.pitchAndFamily};
    for (int k = 0; k < 13; ++k)
        *fields[k] = numbers[k];
    parsed.SetFaceName(face);
    // Assigned only after every part has been accepted, so the caller's default survives a bad
    // value whole.
    font = parsed;
    return true;
}

// Slots 0 to 3 serve the screen and 4 to 7 hold the same styles for print at three times the base
// size. For a height of -12, slot 1 is 16 high and underlined, slot 4 is 36 and slot 5 is 40. The
// absolute value is taken because a stored height may have either sign.
void CBaselineDistortionView::CreateFonts(const CLogFont& font)
{
    m_logFont = font;
    const int h = std::abs(font.height);
    const auto make = [&font](int height, bool underline, const QString& face) {
        CLogFont f = font;
        f.height = height;
        f.underline = underline ? 1 : 0;
        if (!face.isEmpty()) f.faceName = face;
        return f.ToQFont();
    };
    m_fonts[0] = font.ToQFont();
    m_fonts[1] = make(-(h + 4), true, {});
    m_fonts[2] = make(-(h + 4), false, {});
    m_fonts[3] = make(-(h + 4), false, "Symbol");
    m_fonts[4] = make(-3 * h, false, {});
    m_fonts[5] = make(-(3 * h + 4), true, {});
    m_fonts[6] = make(-(3 * h + 4), false, {});
    m_fonts[7] = make(-(3 * h + 4), false, "Symbol");
}

void CBaselineDistortionView::OnInitialUpdate()
{
    CKavView::OnInitialUpdate();
    // A placeholder extent: the first screen drawing that has results sets the real one.
    SetScrollSizes(QSize(1, 1));
    CLogFont font = DefaultLogFont();
    const QString value = QString::fromStdString(GetProfileString(GetViewTitle().toStdString(), kFontKey, ""));
    // The result of parsing can be ignored because a rejected value leaves the default in `font`.
    if (!value.isEmpty()) ParseFontSetting(value, font);
    CreateFonts(font);
}

void CBaselineDistortionView::OnFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_logFont.ToQFont(), this);
    // Cancel leaves both the fonts and the profile as they were.
    if (!ok) return;
    CLogFont font = CLogFont::FromQFont(chosen);
    CreateFonts(font);
    WriteProfileString(GetViewTitle().toStdString(), kFontKey, font.Format().toStdString());
    viewport()->update();
}

bool CBaselineDistortionView::HandleCommand(int id, ECommandSource source)
{
    if (id == ID_FONT) {
        OnFont();
        return true;
    }
    return CKavView::HandleCommand(id, source);
}

bool CBaselineDistortionView::UpdateCommandUi(int id, CCommandUi& ui)
{
    if (id == ID_FONT) {
        ui.enabled = true;
        return true;
    }
    return CKavView::UpdateCommandUi(id, ui);
}

void CBaselineDistortionView::OnUpdate(IDocumentObserver*, EUpdateHint) { viewport()->update(); }

// y is the top of the text; the ascent is added because QPainter places text by its baseline. Each
// call is recorded for GetDrawnText, but only screen text widens the scroll extent, since the
// larger print fonts would distort it.
int CBaselineDistortionView::OutputText(int x, int y, const QString& text, const QFont& font, QPainter& painter)
{
    const QFontMetrics metrics(font, painter.device());
    painter.save();
    painter.setFont(font);
    painter.drawText(x, y + metrics.ascent(), text);
    painter.restore();
    m_drawn.push_back({x, y, text});
    if (!IsPrinting(painter)) m_widestX = std::max(m_widestX, x + metrics.horizontalAdvance(text));
    return metrics.height();
}

void CBaselineDistortionView::DrawContents(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    // Text and box are emptied before the data check, so a drawing without results does not keep
    // the previous verdict's box.
    m_drawn.clear();
    m_verdictBox = QRect();
    const QColor ink = ToQColor(DisplayColor(4));
    if (!printing) painter.fillRect(GetVisibleClientRect(), ToQColor(DisplayColor(3)));
    painter.setPen(QPen(printing ? QColor(Qt::black) : ink, 1));
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const CResults* results = document ? document->GetResults() : nullptr;
    if (!results || !document->GetSignalInterferogram() ||
        results->GetBaselineDistortionResults().GetEntries().empty()) {
        const QFont system = QApplication::font();
        const QPoint at = LowerRightTextOrigin(painter, viewport()->size(), GetScrollPosition(), kNoDataText, system);
        OutputText(at.x(), at.y(), kNoDataText, system, painter);
        return;
    }
    // Offset into the font array: 0 picks the screen set, 4 the print set.
    const int set = printing ? 4 : 0;
    const QFont& underlined = m_fonts[set + 1];
    const QFont& plain = m_fonts[set + 2];
    // Restarted for each drawing, so the scroll range can shrink again after a smaller font is
    // chosen.
    m_widestX = 0;
    OutputText(5, 0, "Baseline Distortion Results", underlined, painter);
    const int y = QFontMetrics(underlined, painter.device()).boundingRect("H").height();
    const bool withinLimits = results->GetBaselineDistortionResults().IsWithinLimits();
    const QString verdict = withinLimits ? kWithinLimitsText : kOutsideLimitsText;
    const QColor verdictColor = withinLimits ? kWithinLimitsColor : kOutsideLimitsColor;
    const QFontMetrics plainMetrics(plain, painter.device());
    const QRect text(20, y, plainMetrics.horizontalAdvance(verdict), plainMetrics.height());
    // A text of 200 x 16 at (20, 20) gets a box of 216 x 20 at (12, 18).
    const QRect box = text.adjusted(-8, -2, 8, 2);
    painter.save();
    if (!printing) {
        painter.fillRect(box, verdictColor);
        painter.setPen(ink);
        // QPainter draws a one-pixel outline one pixel wider and higher than the rectangle given,
        // so this shift puts the frame just outside the fill on all four sides.
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
    } else {
        painter.setPen(Qt::black);
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
    }
    painter.restore();
    painter.save();
    const QColor textColor = printing ? QColor(Qt::black) : ink;
    // The ink is a configurable display colour; if it equals the box colour the verdict would
    // vanish, so black is used instead.
    painter.setPen(textColor == verdictColor ? QColor(Qt::black) : textColor);
    OutputText(20, y, verdict, plain, painter);
    painter.restore();
    // A print run must not touch the scroll range or the recorded box, which belong to the window.
    // The range ends one text line below the box.
    if (!printing) {
        m_verdictBox = box;
        SetScrollSizes(QSize(std::max(1, m_widestX), box.bottom() + 1 + plainMetrics.height()));
    }
}
