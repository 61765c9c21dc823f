// A text view listing every unit label form in the view's font, saved as
// build/artifacts/font-views.png.
#include "plotting/text/concentration_units.h"
#include "plotting/text/concentration_units_font_scroll_view.h"
#include "plotting/widgets/display_element_colors.h"

#include "tests/plotting/text/text_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
// Lays out a grid of one heading row and eight code rows, and keeps the top of each code row in
// rows. The test reads rows to tell headings from labels and to know where to look for ink, so
// both must use the same coordinates as DrawView.
class CUnitLabelsView : public CConcentrationUnitsFontScrollView {
public:
    CUnitLabelsView()
    {
        SetViewTitle("Concentrations Text");
        // Recording has to be on before the first drawing, since the test counts what was written
        // through GetRecordedText.
        SetRecordTextOutput(true);
    }
    void DrawView(QPainter& painter) override
    {
        // A view may be painted more than once before the test looks. Without the clear, rows
        // would grow by eight with each drawing and the size check would fail.
        rows.clear();
        const QRect visible = GetVisibleClientRect();
        painter.fillRect(visible, ToQColor(DisplayColor(CDisplayElementColors::TextWindowBackground)));
        painter.setPen(ToQColor(DisplayColor(CDisplayElementColors::TextWindowText)));
        const QFont& text = GetTextFont(painter);
        const QFont& heading = GetHeadingFont(painter);
        const int unit = 3;
        int y = unit;
        const char* columns[] = {"code", "short, plain", "short, micro", "short, symbol", "long, plain", "long, micro",
                                 "long, symbol"};
        // The column fits the wider of a long label in the text font and a heading in the heading
        // font, plus 6 * 3 = 18 pixels of gap. Measuring on the painter's device keeps the widths
        // right for its resolution.
        const int columnWidth = std::max(QFontMetrics(text, painter.device()).horizontalAdvance("mgram/meter\u00B3"),
                                         QFontMetrics(heading, painter.device()).horizontalAdvance("short, symbol")) +
                                6 * unit;
        int lineHeight = 0;
        for (int c = 0; c < 7; ++c)
            lineHeight = std::max(lineHeight, OutputText(unit + c * columnWidth, y, columns[c], heading, painter));
        y += lineHeight + unit;
        for (int code = 0; code < 8; ++code) {
            OutputText(unit, y, QString::number(code), text, painter);
            int column = 1;
            int rowHeight = 0;
            for (bool shortForm : {true, false}) {
                for (int form = 0; form < 3; ++form) {
                    // form 0, 1 and 2 give the flag pairs (false, false), (true, false) and (true,
                    // true), which are the plain, micro and symbol columns. The loop order must
                    // match the order of the headings above.
                    QString label, format;
                    GetConcentrationUnitsText(code, shortForm, form > 0, form == 2, label, format);
                    rowHeight = std::max(rowHeight, OutputFormattedText(unit + column * columnWidth, y, label, format,
                                                                        text, painter));
                    ++column;
                }
            }
            // Taken before y moves on, so the entry is the top of the row and equals the y of its
            // recorded pieces.
            rows.push_back(y);
            y += rowHeight + unit;
        }
    }
    std::vector<int> rows;
};
} // namespace

TEST(FontViewsScreenshot, EveryUnitLabelFormInTheViewsFont)
{
    CTestSandbox box;
    CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
    CUnitLabelsView view;
    view.resize(1100, 320);
    view.show();
    view.OnInitialUpdate();
    const QImage image = view.viewport()->grab().toImage();
    ASSERT_EQ(view.rows.size(), 8u);
    // Every label went out: 7 headings, then per code its number and six labels (the symbol
    // forms in two runs).
    int labels = 0;
    int symbols = 0;
    for (const CTextOutputRecord& r : view.GetRecordedText()) {
        // Headings lie above the first code row, so this test on y leaves them out of the count.
        if (r.y >= view.rows.front()) ++labels;
        if (r.symbol) {
            ++symbols;
            EXPECT_EQ(r.text, QString::fromUtf8("\u00B5"));
        }
    }
    EXPECT_EQ(symbols, 4); // codes 4 and 6, short and long
    // 8 numbers, 48 labels and one extra piece for each of the 4 labels split around its symbol:
    // 60 records.
    EXPECT_EQ(labels, 8 + 8 * 6 + symbols);
    // Ink on every row.
    const QColor background = ToQColor(CDisplayElementColors::GetDefaultColor(CDisplayElementColors::TextWindowBackground));
    const int lineHeight = QFontMetrics(view.GetScreenTextFont()).height();
    // The view has not been scrolled, so a row's y in the contents is also its y in the image. The
    // scan ends at the first pixel that is not background.
    for (int row : view.rows) {
        bool ink = false;
        for (int y = row; y < row + lineHeight && !ink; ++y)
            for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixelColor(x, y) != background;
        EXPECT_TRUE(ink) << row;
    }
    EXPECT_TRUE(SaveArtifact(image, "font-views.png"));
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}
