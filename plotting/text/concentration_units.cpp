/*
 * Builds the label of a concentration unit together with a format string of equal length that
 * tells which font draws each character. Two helpers set both outputs at once, so the lengths
 * cannot drift apart; the switch picks the helper and the wording for the code.
 */
#include "plotting/text/concentration_units.h"

#include "platform/status_reporting.h"

namespace {
constexpr const char16_t* kMicro = u"\u00B5";
constexpr const char16_t* kCubed = u"\u00B3";

QString Blanks(const QString& text) { return QString(text.size(), QLatin1Char(' ')); }
// The text must hold at least one character, since the blanks fill its size less one.
QString SymbolFirst(const QString& text) { return QLatin1Char('g') + QString(text.size() - 1, QLatin1Char(' ')); }
} // namespace

bool GetConcentrationUnitsText(int code, bool shortForm, bool microSign, bool symbolFont, QString& text,
                               QString& format)
{
    const QString micro = QString::fromUtf16(kMicro);
    const QString cubed = QString::fromUtf16(kCubed);
    // The symbol face is used only when the micro sign is wanted too; symbolFont alone changes
    // nothing.
    const bool symbol = microSign && symbolFont;
    // The micro-prefixed units: the prefix as the symbol face's m, as µ, or as u.
    auto prefixed = [&](const QString& rest) {
        // For the short form of code 4 the text is "mg/m³" and the format is "g" followed by four
        // blanks: only the first m is drawn in the symbol face, where it appears as the micro
        // sign. Read without its format, this text looks like the milligram label.
        if (symbol) {
            text = "m" + rest;
            format = SymbolFirst(text);
        } else {
            text = (microSign ? micro : QStringLiteral("u")) + rest;
            format = Blanks(text);
        }
    };
    auto plain = [&](const QString& label) {
        text = label;
        format = Blanks(text);
    };
    switch (code) {
    case kPpmMeters: plain(shortForm ? "ppm*m" : "ppm*meters"); break;
    case kPpbMeters: plain(shortForm ? "ppb*m" : "ppb*meters"); break;
    case kPpm: plain("ppm"); break;
    case kPpb: plain("ppb"); break;
    case kMicrogramsPerCubicMeter: prefixed(shortForm ? "g/m" + cubed : "gram/meter" + cubed); break;
    case kMilligramsPerCubicMeter: plain(shortForm ? "mg/m" + cubed : "mgram/meter" + cubed); break;
    case kMicrograms: prefixed(shortForm ? "g" : "gram"); break;
    case kMilligrams: plain(shortForm ? "mg" : "mgram"); break;
    default:
        text.clear();
        format.clear();
        ShowErrorTextWithLocation("Internal application error.", "Concunit", 237);
        return false;
    }
    return true;
}
