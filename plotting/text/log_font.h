#pragma once
// A font as the profile keeps it: the thirteen numbers of a logical font (height, width,
// escapement, orientation, weight, italic, underline, strike-out, character set, output
// precision, clip precision, quality, pitch and family) and the face name, at most 31
// characters. A negative height is the character height in pixels, a positive one the cell
// height; weight 700 is bold.

#include <QFont>
#include <QString>

struct CLogFont {
    static constexpr int kFaceSize = 31;
    // Families of the pitch-and-family byte.
    static constexpr int kFamilyRoman = 0x10, kFamilySwiss = 0x20, kFamilyModern = 0x30, kFamilyScript = 0x40,
                         kFamilyDecorative = 0x50;
    static constexpr int kFixedPitch = 1;

    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    QString faceName;

    // "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s".
    QString Format() const;
    // Reads a profile value over this font: the numbers present replace their fields, the face
    // is the text after the last comma (the whole value without one), cut to 31 characters. An
    // empty value changes nothing.
    void Parse(const QString& value);
    void SetFaceName(const QString& face) { faceName = face.left(kFaceSize); }

    // The Qt font of these values (the height as a pixel size) and back.
    QFont ToQFont() const;
    static CLogFont FromQFont(const QFont& font);
    // The font as a font dialog is opened at: the family the face resolves to on this machine
    // and the size in points (pixels at 96 per inch, as FromQFont reads them back), so that the
    // dialog selects the view's own font rather than its default.
    QFont ToDialogFont() const;

    bool operator==(const CLogFont&) const = default;
};
