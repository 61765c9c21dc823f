/*
 * Converts a logical font between three forms: the struct, one comma-separated line of text, and a
 * QFont. Format and Parse both walk the pointer list from Fields, so one order governs writing and
 * reading. The Qt conversions match family and pitch bits to style hints and take heights as
 * pixels at 96 per inch; ToDialogFont builds on ToQFont and then switches to points.
 */
#include "plotting/text/log_font.h"

#include <QFontInfo>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstdlib>

namespace {
std::array<int*, 13> Fields(CLogFont& f)
{
    // The order here is the order of the numbers in the stored text, so moving an entry changes
    // how existing values are read. The pointers lead into f and are good only as long as it
    // lives.
    return {&f.height,    &f.width,     &f.escapement,   &f.orientation,   &f.weight,
            &f.italic,    &f.underline, &f.strikeOut,    &f.charSet,       &f.outPrecision,
            &f.clipPrecision, &f.quality, &f.pitchAndFamily};
}

// The leading integer of a text as "%d" reads it; false when there is none.
bool ReadInt(const QString& text, int& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin) return false;
    value = static_cast<int>(v);
    return true;
}
} // namespace

QString CLogFont::Format() const
{
    // Fields needs a non-const font, so a const method lists the fields of a copy.
    CLogFont copy = *this;
    QString text;
    for (int* field : Fields(copy)) text += QString::number(*field) + ',';
    return text + faceName;
}

void CLogFont::Parse(const QString& value)
{
    if (value.isEmpty()) return;
    // The numbers are read in order until one is missing, as a scan of "%d,%d,..." does.
    const QStringList parts = value.split(',');
    const auto fields = Fields(*this);
    for (int i = 0; i < static_cast<int>(fields.size()) && i < parts.size(); ++i) {
        int v = 0;
        // Stops at the first part that is no number: "-16,0,Arial" sets height and width and
        // leaves the other eleven numbers as they were.
        if (!ReadInt(parts[i], v)) break;
        *fields[static_cast<size_t>(i)] = v;
    }
    const int comma = value.lastIndexOf(',');
    SetFaceName(comma < 0 ? value : value.mid(comma + 1));
}

QFont CLogFont::ToQFont() const
{
    QFont font(faceName);
    switch (pitchAndFamily & 0xF0) {
    case kFamilyRoman: font.setStyleHint(QFont::Serif); break;
    case kFamilySwiss: font.setStyleHint(QFont::SansSerif); break;
    // Modern faces have strokes of one width, not necessarily one pitch: the pitch bits tell.
    case kFamilyModern: break;
    case kFamilyScript: font.setStyleHint(QFont::Cursive); break;
    case kFamilyDecorative: font.setStyleHint(QFont::Decorative); break;
    default: break;
    }
    if ((pitchAndFamily & 3) == kFixedPitch) font.setFixedPitch(true);
    // The sign is dropped, so -16 and 16 both give 16 pixels. Zero becomes 12, because Qt takes
    // pixel sizes above zero only.
    font.setPixelSize(height != 0 ? std::abs(height) : 12);
    const int w = weight <= 0 ? 400 : std::min(weight, 1000);
    font.setWeight(static_cast<QFont::Weight>(w));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    return font;
}

QFont CLogFont::ToDialogFont() const
{
    QFont font = ToQFont();
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : 12;
    font.setFamily(QFontInfo(font).family());
    // 16 pixels become 12 points. Setting points clears the pixel size, which is why it was read
    // beforehand.
    font.setPointSizeF(pixels * 72.0 / 96.0);
    return font;
}

CLogFont CLogFont::FromQFont(const QFont& font)
{
    CLogFont f;
    // Qt reports -1 here for a font sized in points; 12 points then give a height of -16.
    if (font.pixelSize() > 0)
        f.height = -font.pixelSize();
    else
        f.height = -static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
    f.weight = static_cast<int>(font.weight());
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    switch (font.styleHint()) {
    case QFont::Serif: f.pitchAndFamily = kFamilyRoman; break;
    case QFont::SansSerif: f.pitchAndFamily = kFamilySwiss; break;
    case QFont::TypeWriter: f.pitchAndFamily = kFamilyModern | kFixedPitch; break;
    case QFont::Cursive: f.pitchAndFamily = kFamilyScript; break;
    case QFont::Decorative: f.pitchAndFamily = kFamilyDecorative; break;
    default: break;
    }
    // Must follow the switch, whose cases assign the whole value and would wipe the pitch bit.
    if (font.fixedPitch()) f.pitchAndFamily |= kFixedPitch;
    f.SetFaceName(font.family());
    return f;
}
