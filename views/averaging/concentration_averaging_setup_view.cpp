/*
 * Draws the averaging setup of the document as text, on the screen or on a printed page. DrawView
 * asks GetAveraging for the engine each time and keeps no copy, so a repaint shows the current
 * setup. It works down the page with y, advanced by the height that each OutputText call returns.
 */
#include "views/averaging/concentration_averaging_setup_view.h"

#include "view-document/data_view_document.h"
#include "plotting/widgets/display_element_colors.h"
#include "reports/averaging/concentration_averager.h"

#include <QFontDatabase>
#include <QPainter>

CConcentrationAveragingSetupView::CConcentrationAveragingSetupView(QWidget* parent) : CFontScrollView(parent) {}

QString CConcentrationAveragingSetupView::IndexTime(int index)
{
    if (index < 0 || index > 47) return "??:??";
    return QString::asprintf("%02d:%02d", index / 2, index % 2 ? 30 : 0);
}

CConcentrationAverager* CConcentrationAveragingSetupView::GetAveraging() const
{
    // Gives null both without a document and for one that does not offer this interface; DrawView
    // treats that like having no averaging.
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? document->GetAveraging() : nullptr;
}

void CConcentrationAveragingSetupView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    // Background and pen colours are for the screen only; a printed page keeps its own.
    if (!printing) {
        painter.fillRect(GetVisibleClientRect(), ToQColor(DisplayColor(3)));
        painter.setPen(ToQColor(DisplayColor(4)));
    }
    const QFont font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    const int indent = fm.horizontalAdvance('H') + 10;
    const CConcentrationAverager* averaging = GetAveraging();
    bool any = false;
    if (averaging)
        for (int w = 0; w < 2; ++w) any = any || averaging->GetSetup(w).numberOfIntervals > 0;
    // Also covers a missing engine, so averaging can be used below without another test.
    if (!any) {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QFontMetrics sm(system, painter.device());
        const QRect client = GetVisibleClientRect();
        // Places the message in the bottom right corner. QRect's right() and bottom() are the last
        // pixels inside, hence the + 1.
        OutputText(client.right() + 1 - sm.horizontalAdvance(kNoAveraging), client.bottom() + 1 - sm.height(), kNoAveraging,
                   system, painter);
        return;
    }
    int y = 10;
    if (printing) {
        const QFont heading = GetHeadingFont(painter);
        y = 10 + OutputText(10, 10, kTitle, heading, painter) + 10;
    }
    const int line = fm.height();
    for (int w = 0; w < 2; ++w) {
        const CAvgSetup& setup = averaging->GetSetup(w);
        y += OutputText(10, y, QString::asprintf("Concentration averaging window %d:", w + 1), font, painter);
        for (int i = 0; i < std::min(setup.numberOfIntervals, CAvgSetup::kMaxIntervals); ++i) {
            const CAvgTimeSetup& interval = setup.intervals[static_cast<size_t>(i)];
            const char* units = interval.units == 0 ? "minutes" : interval.units == 1 ? "hours" : "unknown units";
            QString sentence;
            if (setup.type == CAvgSetup::kContinuous)
                sentence = QString::asprintf("Continuously average every %d %s.", interval.averagingTime, units);
            else if (setup.type == CAvgSetup::kInterval)
                sentence = QString::asprintf("Average every %d %s from %s to %s.", interval.averagingTime, units,
                                             qPrintable(IndexTime(interval.start)), qPrintable(IndexTime(interval.end)));
            // A setup type that is neither of the two leaves the sentence empty and takes up no
            // line.
            if (!sentence.isEmpty()) y += OutputText(indent, y, sentence, font, painter);
        }
        if (setup.writeToFile) {
            y += line / 2;
            y += OutputText(indent, y, "Data saved in file: " + QString::fromStdString(averaging->GetFileName(w)), font,
                            painter);
        }
        y += line;
    }
}

CKavView* MakeConcentrationAveragingSetupView() { return new CConcentrationAveragingSetupView; }
