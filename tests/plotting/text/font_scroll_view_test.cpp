#include "plotting/text/font_scroll_view.h"

#include "tests/plotting/text/text_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include "platform/settings_store.h"

#include <QClipboard>
#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
constexpr const char* kViewName = "Concentrations Text";

// A view that writes what its test asks for and records its text output.
class CScriptedTextView : public CFontScrollView {
public:
    CScriptedTextView()
    {
        SetViewTitle(kViewName);
        SetRecordTextOutput(true);
        resize(300, 200);
    }
    void DrawView(QPainter& painter) override
    {
        if (draw) draw(*this, painter);
    }
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override { return header ? header(painter) : 0; }

    std::function<void(CScriptedTextView&, QPainter&)> draw;
    std::function<int(QPainter&)> header;
};

// Draws the view on an image of its size, as the screen does.
void DrawOnScreen(CFontScrollView& view)
{
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.DrawContents(painter);
}

struct FontCase {
    const char* value;
    CLogFont expected;
};

CLogFont Default()
{
    CLogFont f;
    f.height = -12;
    f.weight = 700;
    f.pitchAndFamily = 0x30;
    f.faceName = "Arial";
    return f;
}
} // namespace

TEST(FontScrollView, FontValuesReadBackOverTheDefault)
{
    CTestSandbox box;
    std::vector<FontCase> cases;
    cases.push_back({"", Default()});
    {
        CLogFont f;
        f.height = -16, f.width = 3, f.escapement = 0, f.orientation = 0, f.weight = 400, f.italic = 1;
        f.underline = 0, f.strikeOut = 1, f.charSet = 0, f.outPrecision = 3, f.clipPrecision = 2, f.quality = 1;
        f.pitchAndFamily = 34, f.faceName = "Courier New";
        cases.push_back({"-16,3,0,0,400,1,0,1,0,3,2,1,34,Courier New", f});
    }
    {
        // Fields not given keep the default; the face is what follows the last comma.
        CLogFont f = Default();
        f.height = -20;
        f.width = 0;
        f.escapement = 7;
        f.faceName = "7";
        cases.push_back({"-20,0,7", f});
    }
    {
        CLogFont f = Default();
        f.faceName = "Verdana";
        cases.push_back({"Verdana", f});
    }
    {
        CLogFont f = Default();
        f.height = -14;
        f.faceName = "A Face Name Much Longer Than Th"; // cut to 31 characters
        cases.push_back({"-14,0,0,0,700,0,0,0,0,0,0,0,48,A Face Name Much Longer Than The Field Holds", f});
    }
    for (const FontCase& c : cases) {
        WriteProfileString(kViewName, "Font", c.value);
        CScriptedTextView view;
        view.OnInitialUpdate();
        EXPECT_EQ(view.GetLogFont().Format(), c.expected.Format()) << c.value;
        EXPECT_EQ(view.GetLogFont().faceName.size(), std::min<qsizetype>(c.expected.faceName.size(), 31)) << c.value;
    }
}

TEST(FontScrollView, DefaultFontIsBoldArialOfTwelvePixelsAndTheHeadingIsLargerAndUnderlined)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    EXPECT_EQ(view.GetLogFont().Format(), "-12,0,0,0,700,0,0,0,0,0,0,0,48,Arial");
    const QFont& text = view.GetScreenTextFont();
    EXPECT_EQ(text.pixelSize(), 12);
    EXPECT_EQ(text.weight(), QFont::Bold);
    EXPECT_FALSE(text.underline());
    const QFont& heading = view.GetScreenHeadingFont();
    EXPECT_EQ(heading.pixelSize(), 16);
    EXPECT_TRUE(heading.underline());
}

TEST(FontScrollView, FontCommandKeepsTheFontForLaterViewsOfThatKind)
{
    CTestSandbox box;
    CLogFont chosen;
    CScriptedTextView view;
    view.SetFontChooser([&](CLogFont& font, QWidget*) {
        EXPECT_EQ(font.faceName, "Arial"); // the dialog starts from the view's font
        font.height = -18;
        font.weight = 400;
        font.italic = 1;
        font.SetFaceName("DejaVu Serif");
        chosen = font;
        return true;
    });
    view.OnInitialUpdate();
    EXPECT_TRUE(view.HandleCommand(ID_FONT));
    EXPECT_EQ(GetProfileString(kViewName, "Font"), "-18,0,0,0,400,1,0,0,0,0,0,0,48,DejaVu Serif");
    EXPECT_EQ(view.GetScreenTextFont().pixelSize(), 18);

    CScriptedTextView later;
    later.OnInitialUpdate();
    EXPECT_EQ(later.GetLogFont(), chosen);
    CScriptedTextView other;
    other.SetViewTitle("Status");
    other.OnInitialUpdate();
    EXPECT_EQ(other.GetLogFont().Format(), Default().Format());

    // Cancel changes nothing.
    later.SetFontChooser([](CLogFont&, QWidget*) { return false; });
    later.HandleCommand(ID_FONT);
    EXPECT_EQ(GetProfileString(kViewName, "Font"), "-18,0,0,0,400,1,0,0,0,0,0,0,48,DejaVu Serif");
}

// Options > Font... opens the font dialog at the view's own font, whatever the desktop's default,
// and what is chosen there becomes the view's font.
TEST(FontScrollView, TheFontDialogOpensAtTheViewsFont)
{
    CTestSandbox box;
    struct Case {
        const char* value;
        double points;
        bool bold, italic;
    };
    const Case cases[] = {
        {"", 9.0, true, false}, // the default: bold Arial of 12 pixels
        {"-16,0,0,0,400,1,0,0,0,0,0,0,0,DejaVu Serif", 12.0, false, true},
        {"-24,0,0,0,700,0,0,0,0,0,0,0,0,DejaVu Sans Mono", 18.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteProfileString(kViewName, "Font", c.value);
        CScriptedTextView view;
        view.OnInitialUpdate();
        const QString family = QFontInfo(view.GetScreenTextFont()).family();
        QFont opened;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = true;
            opened = dialog->currentFont();
            QFont next("DejaVu Serif");
            next.setPointSize(15);
            dialog->setCurrentFont(next);
            dialog->accept();
        });
        ASSERT_TRUE(view.HandleCommand(ID_FONT));
        ASSERT_TRUE(seen) << "the font dialog was shown";
        EXPECT_EQ(opened.family(), family);
        EXPECT_DOUBLE_EQ(opened.pointSizeF(), c.points);
        EXPECT_EQ(opened.bold(), c.bold);
        EXPECT_EQ(opened.italic(), c.italic);
        EXPECT_EQ(view.GetLogFont().faceName, "DejaVu Serif");
        EXPECT_EQ(view.GetLogFont().height, -20);
        EXPECT_EQ(view.GetScreenTextFont().pixelSize(), 20);
    }
}

TEST(FontScrollView, ScrollSizesFollowTheDrawnExtent)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.show();
    view.OnInitialUpdate();
    DrawOnScreen(view);
    EXPECT_EQ(view.GetTotalSize(), QSize(1, 1)); // nothing drawn

    int lines = 50;
    view.draw = [&](CScriptedTextView& v, QPainter& p) {
        int y = 0;
        for (int i = 0; i < lines; ++i) y += v.OutputText(10, y, QString("line %1").arg(i), v.GetTextFont(p), p);
    };
    DrawOnScreen(view);
    const QSize first = view.GetTotalSize();
    const int lineHeight = QFontMetrics(view.GetScreenTextFont()).height();
    EXPECT_EQ(first.height(), lines * lineHeight);
    const int range = view.verticalScrollBar()->maximum();
    view.verticalScrollBar()->setValue(range / 2);
    DrawOnScreen(view); // the same text again keeps sizes and position
    EXPECT_EQ(view.GetTotalSize(), first);
    EXPECT_EQ(view.verticalScrollBar()->value(), range / 2);
    lines = 51;
    DrawOnScreen(view);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), range + lineHeight);

    // Right-aligned text ends at x; centred text reaches half its width past x.
    view.draw = [&](CScriptedTextView& v, QPainter& p) {
        v.SetTextAlign(CFontScrollView::kAlignRight);
        v.OutputText(500, 0, "right aligned", v.GetTextFont(p), p);
        v.SetTextAlign(CFontScrollView::kAlignLeft);
    };
    DrawOnScreen(view);
    EXPECT_EQ(view.GetTotalSize().width(), 500);
    view.draw = [&](CScriptedTextView& v, QPainter& p) {
        v.SetTextAlign(CFontScrollView::kAlignCenter);
        v.OutputText(100, 0, "centred", v.GetTextFont(p), p);
        v.SetTextAlign(CFontScrollView::kAlignLeft);
    };
    DrawOnScreen(view);
    EXPECT_EQ(view.GetTotalSize().width(), 100 + QFontMetrics(view.GetScreenTextFont()).horizontalAdvance("centred") / 2);
}

TEST(FontScrollView, RecordsWhatItDrawsAndWhere)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    view.draw = [](CScriptedTextView& v, QPainter& p) {
        const int h = v.OutputText(5, 7, "Benzene", v.GetHeadingFont(p), p);
        v.OutputText(5, 7 + h, "12.5", v.GetTextFont(p), p);
    };
    DrawOnScreen(view);
    const auto& records = view.GetRecordedText();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Benzene");
    EXPECT_EQ(records[0].x, 5);
    EXPECT_EQ(records[0].y, 7);
    EXPECT_TRUE(records[0].font.underline());
    EXPECT_EQ(records[1].y, 7 + QFontMetrics(view.GetScreenHeadingFont()).height());
    // The pixels: ink where the text went, none below it.
    const QImage shown = view.viewport()->grab().toImage();
    bool ink = false;
    for (int y = 7; y < 7 + QFontMetrics(view.GetScreenHeadingFont()).height() && !ink; ++y)
        for (int x = 5; x < 60 && !ink; ++x) ink = shown.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(ink);
}

// The texts' widths are kept from paint to paint: a text drawn again in another font (the
// user chose one), or on a device of another resolution, takes that font's width there, and a
// right-aligned text ends where it should.
TEST(FontScrollView, KeptTextWidthsFollowTheFontAndTheDevice)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    QFont font = view.GetScreenTextFont();
    view.draw = [&font](CScriptedTextView& v, QPainter& p) {
        v.OutputText(5, 0, "Ammonia 12.5 ppm-m", font, p);
        const int previous = v.SetTextAlign(CFontScrollView::kAlignRight);
        v.OutputText(250, 20, "Ammonia 12.5 ppm-m", font, p);
        v.SetTextAlign(previous);
    };
    struct Case {
        const char* what;
        int points;
        int dpi;
    } const cases[] = {
        {"first paint", 9, 96}, {"again, the same", 9, 96}, {"a larger font", 15, 96},
        {"back to the first", 9, 96}, {"a device of twice the resolution", 9, 192},
    };
    for (const Case& c : cases) {
        font.setPointSize(c.points);
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(c.dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(static_cast<int>(c.dpi / 0.0254 + 0.5));
        image.fill(Qt::white);
        QPainter painter(&image);
        view.DrawContents(painter);
        const int width = QFontMetrics(font, &image).horizontalAdvance("Ammonia 12.5 ppm-m");
        const auto& records = view.GetRecordedText();
        ASSERT_EQ(records.size(), 2u) << c.what;
        EXPECT_EQ(records[0].width, width) << c.what;
        EXPECT_EQ(records[1].left, 250 - width) << c.what;
    }
}

// A text is shaped once for its width and its glyphs: in any font, at any resolution, aligned
// any way, the kept shaping gives the width the font metrics give and draws to the pixel what
// shaping the text at every paint draws (a width taken from another layout is a pixel off).
TEST(FontScrollView, OneShapingGivesTheWidthAndThePixelsOfShapingEachTime)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    const QStringList texts = {"Methane", "CO2  12.345 ppm·m", "  leading", " trailing  ", "Ω µ αβγ",
                               "R² 0.98765", "WWWWiiii", "Ünïcödé fi ffl", ""};
    struct Case {
        const char* what;
        int pixels;
        bool bold, italic;
        int dpi;
    } const cases[] = {
        {"small", 9, false, false, 96},  {"bold", 12, true, false, 96}, {"italic", 13, false, true, 96},
        {"large bold italic", 23, true, true, 96}, {"twice the resolution", 11, false, false, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFont font = view.GetScreenTextFont();
        font.setPixelSize(c.pixels);
        font.setBold(c.bold);
        font.setItalic(c.italic);
        view.draw = [&](CScriptedTextView& v, QPainter& p) {
            int y = 0;
            for (const int align : {CFontScrollView::kAlignLeft, CFontScrollView::kAlignRight, CFontScrollView::kAlignCenter})
                for (const QString& text : texts) {
                    const int previous = v.SetTextAlign(align);
                    y += v.OutputText(150, y, text, font, p);
                    v.SetTextAlign(previous);
                }
        };
        const auto render = [&](bool keep) {
            view.SetKeepShapedText(keep);
            view.ClearRecordedText();
            QImage image(300, 2000, QImage::Format_RGB32);
            image.setDotsPerMeterX(static_cast<int>(c.dpi / 0.0254 + 0.5));
            image.setDotsPerMeterY(static_cast<int>(c.dpi / 0.0254 + 0.5));
            image.fill(Qt::white);
            QPainter painter(&image);
            view.DrawContents(painter);
            return image;
        };
        const QImage shapedEachTime = render(false);
        render(true);  // the first paint shapes, the second draws what was kept
        const QImage kept = render(true);
        EXPECT_EQ(kept, shapedEachTime);
        for (const CTextOutputRecord& record : view.GetRecordedText())
            EXPECT_EQ(record.width, QFontMetrics(font, &kept).horizontalAdvance(record.text)) << record.text.toStdString();
    }
}

// A live run's views draw the same labels at every paint beside numbers that are new at every
// frame. Over thousands of frames the labels stay shaped (a paint shapes only its new numbers)
// and what is kept does not grow with the frames: a pane of a few dozen lines keeps a few
// hundred shapings, a table of hundreds of texts keeps them all.
TEST(FontScrollView, KeptShapingsStayBoundedOverALiveRunAndKeepTheLabels)
{
    CTestSandbox box;
    struct Case {
        const char* what;
        int labels;        // drawn at every paint
        int newPerFrame;   // numbers drawn once
        int frames;
        int mostKept;      // at any paint after the first frames
    } const cases[] = {
        {"a status pane", 30, 8, 400, 512},
        {"a pane of only new numbers", 0, 20, 200, 512},
        // Enough frames for its numbers to fill a generation and hand it down.
        {"a table of six hundred texts", 600, 8, 100, 2 * 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedTextView view;
        view.OnInitialUpdate();
        const QFont font = view.GetScreenTextFont();
        int frame = 0;
        view.draw = [&](CScriptedTextView& v, QPainter& p) {
            for (int i = 0; i < c.labels; ++i) v.OutputText(0, 0, QString("Label %1").arg(i), font, p);
            for (int i = 0; i < c.newPerFrame; ++i)
                v.OutputText(0, 0, QString("%1.%2 ppm").arg(frame).arg(i), font, p);
        };
        int largestKept = 0;
        for (frame = 0; frame < c.frames; ++frame) {
            const int before = view.ShapingsMade();
            DrawOnScreen(view);
            // A few paints to settle on a generation that holds every label.
            if (frame >= 5) {
                ASSERT_EQ(view.ShapingsMade() - before, c.newPerFrame) << "frame " << frame;
                largestKept = std::max(largestKept, view.KeptShapedTextCount());
            }
        }
        EXPECT_LE(largestKept, c.mostKept);
        EXPECT_GE(largestKept, c.labels);
    }
}

TEST(FontScrollView, FormattedTextDrawsSymbolCharactersAsGreekLetters)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    QSize measured;
    view.draw = [&](CScriptedTextView& v, QPainter& p) {
        v.OutputFormattedText(10, 20, QString::fromUtf8("mg/m\u00B3"), "g    ", v.GetTextFont(p), p);
        v.MeasureFormattedText(measured, QString::fromUtf8("mg/m\u00B3"), "g    ", v.GetTextFont(p), p);
    };
    DrawOnScreen(view);
    const auto& records = view.GetRecordedText();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, QString::fromUtf8("\u00B5"));
    EXPECT_TRUE(records[0].symbol);
    EXPECT_EQ(records[0].x, 10);
    EXPECT_EQ(records[1].text, QString::fromUtf8("g/m\u00B3"));
    EXPECT_FALSE(records[1].symbol);
    const QFontMetrics fm(view.GetScreenTextFont());
    EXPECT_EQ(records[1].x, 10 + fm.horizontalAdvance(QString::fromUtf8("\u00B5")));
    EXPECT_EQ(records[1].y, 20);
    EXPECT_EQ(measured.height(), fm.height());
    EXPECT_EQ(CFontScrollView::SymbolCharacter('s'), QChar(0x03C3));
    EXPECT_EQ(CFontScrollView::SymbolCharacter('3'), QChar('3'));
}

// Copy puts the text the view wrote beside its picture, lined up as the view shows it.
TEST(FontScrollView, CopyPutsTheTextOnTheClipboardBesideThePicture)
{
    CTestSandbox box;
    using Draw = std::function<void(CScriptedTextView&, QPainter&, const QFont&, int line)>;
    struct Case {
        const char* what;
        Draw draw;
        QString text;
    };
    const QString micro = QString::fromUtf8("\u00B5g/m\u00B3");
    const Case cases[] = {
        {"columns are tab separated",
         [](CScriptedTextView& v, QPainter& p, const QFont& f, int line) {
             v.OutputText(10, 0, "Chemical", f, p);
             v.OutputText(200, 0, "Concentration", f, p);
             v.OutputText(10, line, "Methane", f, p);
             v.OutputText(200, line, "1.52", f, p);
         },
         "Chemical\tConcentration\nMethane\t1.52\n"},
        {"pieces that touch are one word run",
         [](CScriptedTextView& v, QPainter& p, const QFont& f, int) {
             const int x = 2 + QFontMetrics(f, p.device()).horizontalAdvance("Alarm: ");
             v.OutputText(2, 0, "Alarm: ", f, p);
             v.OutputText(x, 0, "WARNING", f, p);
         },
         "Alarm: WARNING\n"},
        {"symbol characters keep their place",
         [](CScriptedTextView& v, QPainter& p, const QFont& f, int) {
             const int x = 10 + QFontMetrics(f, p.device()).horizontalAdvance("12.3 ");
             v.OutputText(10, 20, "12.3 ", f, p);
             v.OutputFormattedText(x, 20, QString::fromUtf8("mg/m\u00B3"), "g    ", f, p);
         },
         "12.3 " + micro + "\n"},
        {"right-aligned numbers stand in their column",
         [](CScriptedTextView& v, QPainter& p, const QFont& f, int line) {
             v.OutputText(10, 0, "Frames", f, p);
             v.SetTextAlign(CFontScrollView::kAlignRight);
             v.OutputText(250, 0, "42", f, p);
             v.OutputText(250, line, "1042", f, p);
             v.SetTextAlign(CFontScrollView::kAlignLeft);
         },
         "Frames\t42\n1042\n"},
        {"an empty line stays",
         [](CScriptedTextView& v, QPainter& p, const QFont& f, int line) {
             v.OutputText(10, 3 * line, "WEATHER", f, p);
             v.OutputText(10, 0, "SITE", f, p);
         },
         "SITE\n\nWEATHER\n"},
        {"a view that wrote nothing gives only the picture", [](CScriptedTextView&, QPainter&, const QFont&, int) {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedTextView view;
        view.OnInitialUpdate();
        view.draw = [&](CScriptedTextView& v, QPainter& p) {
            const QFont font = v.GetTextFont(p);
            c.draw(v, p, font, QFontMetrics(font, p.device()).height());
        };
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(view.HandleCommand(CKavView::kIdEditCopy));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->hasImage());
        EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), view.viewport()->size());
        EXPECT_EQ(data->hasText(), !c.text.isEmpty());
        EXPECT_EQ(data->text(), c.text);
    }
}

// Copy gives the frame the screen shows. Shown at frame 22 of 22, the document moves part of the
// way to the next frame (the frame number first, the count later) and Copy comes before the
// screen is painted again: the copy holds the shown "22 of 22" and no picture of the half-made
// frame; once the screen shows the whole next frame, the copy is that frame, picture and all.
TEST(FontScrollView, CopyGivesTheFrameTheScreenShows)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    int frame = 22;
    int frames = 22;
    view.draw = [&](CScriptedTextView& v, QPainter& p) {
        v.OutputText(10, 0, "Frame Number:", v.GetTextFont(p), p);
        v.OutputText(200, 0, QString("%1 of %2").arg(frame).arg(frames), v.GetTextFont(p), p);
    };
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.viewport()->repaint();
    const auto copied = [&view] {
        QGuiApplication::clipboard()->clear();
        EXPECT_TRUE(view.HandleCommand(CKavView::kIdEditCopy));
        return QGuiApplication::clipboard()->mimeData();
    };
    const QMimeData* data = copied();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "Frame Number:\t22 of 22\n");
    EXPECT_TRUE(data->hasImage()) << "the screen is up to date: the picture too";

    frame = 23; // the next frame begun, its count not yet
    data = copied();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "Frame Number:\t22 of 22\n") << "the copy is what the screen shows";
    EXPECT_FALSE(data->hasImage()) << "no picture of the half-made frame";

    frames = 23;
    view.viewport()->repaint();
    data = copied();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "Frame Number:\t23 of 23\n");
    EXPECT_TRUE(data->hasImage());

    // An export drawn in between is not what the screen shows.
    frame = 24;
    EXPECT_FALSE(view.RenderToImage().isNull());
    data = copied();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "Frame Number:\t23 of 23\n");
}

namespace {
// A view of n lines whose page header leaves room for exactly `fit` lines of the printer font
// (so a page prints fit - 1 of them).
void WriteLines(CScriptedTextView& view, int n, int fit)
{
    view.draw = [n](CScriptedTextView& v, QPainter& p) {
        const int cy = QFontMetrics(v.GetTextFont(p), p.device()).height();
        for (int i = 0; i < n; ++i) v.OutputText(0, i * cy, QString("row %1").arg(i), v.GetTextFont(p), p);
    };
    view.header = [&view, fit](QPainter& p) {
        const int cy = QFontMetrics(view.GetTextFont(p), p.device()).height();
        return p.device()->height() - fit * cy;
    };
}
} // namespace

TEST(FontScrollView, PrintsAsManyPagesAsTheTextNeeds)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    WriteLines(view, 40, 31); // 30 lines a page
    EXPECT_EQ(PrintedPdfPages(view, box.Path("forty.pdf")), 2);
    const int pageHeight = view.GetPrintPageSize().height();
    int firstOnPage2 = -1;
    int rowsOnPage1 = 0;
    for (const CTextOutputRecord& r : view.GetRecordedText()) {
        if (r.page == 1) ++rowsOnPage1;
        if (r.page == 2 && firstOnPage2 < 0) firstOnPage2 = r.y;
    }
    EXPECT_EQ(rowsOnPage1, 30);
    EXPECT_EQ(firstOnPage2, pageHeight); // the first row page 1 did not print
    EXPECT_EQ(pageHeight % 30, 0);

    // The first page always prints; text that ends exactly at a page's end adds no empty page.
    view.ClearRecordedText();
    WriteLines(view, 0, 31);
    EXPECT_EQ(PrintedPdfPages(view, box.Path("empty.pdf")), 1);
    WriteLines(view, 30, 31);
    EXPECT_EQ(PrintedPdfPages(view, box.Path("thirty.pdf")), 1);
}

TEST(FontScrollView, APageWithNoRoomForALineStillHoldsOneAndPrintingEnds)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    WriteLines(view, 3, 0); // the header takes the whole page
    EXPECT_EQ(PrintedPdfPages(view, box.Path("cramped.pdf")), 3);
    EXPECT_GT(view.GetPrintPageSize().height(), 0);
}

TEST(FontScrollView, PrinterFontsScaleWithTheResolution)
{
    CTestSandbox box;
    CScriptedTextView view;
    view.OnInitialUpdate();
    QImage printerLike(100, 100, QImage::Format_RGB32);
    printerLike.setDotsPerMeterY(static_cast<int>(view.logicalDpiY() * 4 / 0.0254 + 0.5));
    QPainter painter(&printerLike);
    EXPECT_EQ(view.ScaleFontHeightForPrinter(-12, painter), -48);
    EXPECT_EQ(view.ScaleFontHeightForPrinter(10, painter), 40);
}
