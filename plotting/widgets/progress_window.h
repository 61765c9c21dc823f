#pragma once
// The progress window of long operations: a caption and a bar that fills from left to right
// with the percentage ("%3d%%") in its middle, inverted where the bar has passed it.

#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/laid_out_text.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>

class CProgressWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 150;
    static constexpr int kCaptionWidth = 100;
    static constexpr int kHeight = 22;

    CProgressWindow();

    // Places the window at (x, y) in the parent with the caption, maximum and colours; the
    // window may be given a new progress so again (it stays shown). A caption given before
    // keeps the font size chosen for it then.
    bool Create(QWidget* parent, const QString& caption, int x, int y, unsigned maximum,
                COLORREF barColor, COLORREF backgroundColor);

    // Both keep the position within 0..maximum and ask for a repaint when the bar's fill or its
    // percentage changes; they tell whether either did.
    bool SetPosition(float position);
    bool OffsetPosition(float delta);
    float GetPosition() const { return m_position; }
    unsigned GetMaximum() const { return m_maximum; }
    const QString& GetCaption() const { return m_caption; }

    // The figures the bar shows: filled pixels of an inside width, and the text.
    static int FilledWidth(int insideWidth, float position, unsigned maximum);
    static int Percent(float position, unsigned maximum);
    static QString PercentText(float position, unsigned maximum);

    // How many captions' font sizes and texts' layouts are kept (the window keeps them for its
    // tests).
    int KeptCaptionFonts() const { return static_cast<int>(m_captionFonts.size()); }
    int KeptLayouts() const { return m_texts.Count(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont CaptionFont(const QFont& font, const QString& caption);
    // Long work in a live loop starts a progress or two a frame, mostly with the same captions:
    // each caption's size is measured once (per screen resolution), and the caption and the
    // percentages are laid out once, not at every paint.
    static constexpr int kKeptCaptions = 32;
    const QFont& KeptCaptionFont(const QString& caption);

    QFont m_font;
    QFont m_captionFont;
    QHash<QString, QFont> m_captionFonts;
    int m_captionFontsDpi = 0;
    CLaidOutTexts m_texts;
    QString m_caption;
    float m_position = 0.0f;
    unsigned m_maximum = 100;
    COLORREF m_barColor = MakeColorRef(255, 0, 0);
    COLORREF m_backgroundColor = MakeColorRef(255, 255, 255);
};
