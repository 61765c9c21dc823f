/*
 * Paints the list of chemicals to subtract and the upwind sector from the document's adaptive
 * background filtering parameters, on screen or on a printed page. DrawView fetches the parameters
 * at each paint and keeps no copy; without them it puts a notice at the lower right instead.
 * SetupViewPrintHeaderLines and SetFrameViewName stand outside the class and serve the molecule
 * setup view as well.
 */
#include "setup/chemical-setup-views/adaptive_background_filtering_setup_view.h"

#include "core/util/string_printf.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"
#include "processing/background-filter/adaptive_background_filtering_parameters.h"
#include "view-document/kav_application_document.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <cstdio>

// A null document or one of another class fails the cast and gets the source and background lines.
unsigned SetupViewPrintHeaderLines(const IViewDocument* document)
{
    const auto* application = dynamic_cast<const CKavApplicationDocument*>(document);
    if (application && application->GetDocumentType() == CKavApplicationDocument::kChemicalSetupDocument)
        return CKavView::DocumentFileLine;
    return CKavView::SourceFileLine | CKavView::BackgroundFileLine;
}

// Walks up from the view's parent and stops at the nearest CKavFrame, so an outer frame keeps its
// name; with no frame only the view's title is set.
void SetFrameViewName(CKavView& view, const char* viewName)
{
    view.SetViewTitle(viewName);
    for (QWidget* w = view.parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) {
            frame->SetViewName(viewName);
            return;
        }
}

CAdaptiveBackgroundFilteringSetupView::CAdaptiveBackgroundFilteringSetupView(QWidget* parent) : CFontScrollView(parent) {}

void CAdaptiveBackgroundFilteringSetupView::OnInitialUpdate()
{
    SetFrameViewName(*this, kViewName);
    CFontScrollView::OnInitialUpdate();
}

int CAdaptiveBackgroundFilteringSetupView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    const QFont font = GetTextFont(painter);
    return DrawPrintHeader(painter, SetupViewPrintHeaderLines(GetDocument()), false, &font, false);
}

void CAdaptiveBackgroundFilteringSetupView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    const QRect client = GetVisibleClientRect();
    if (!printing) {
        painter.fillRect(client, ToQColor(DisplayColor(3)));
        painter.setPen(ToQColor(DisplayColor(4)));
    } else {
        painter.setPen(Qt::black);
    }
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CAdaptiveBackgroundFilteringAlgorithmParameters* parameters =
        document ? document->GetAdaptiveBackgroundFilteringParameters() : nullptr;
    if (!parameters) {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QFontMetrics fm(system, painter.device());
        // QRect's right() and bottom() are the last pixels inside, hence the + 1: in a client 800
        // wide from 0, a text 100 wide starts at 799 + 1 - 100 = 700.
        OutputText(client.right() + 1 - fm.horizontalAdvance(kNotEnabledText), client.bottom() + 1 - fm.height(),
                   kNotEnabledText, system, painter);
        return;
    }
    const QFont heading = GetHeadingFont(painter);
    const QFont text = GetTextFont(painter);
    const QFontMetrics hm(heading, painter.device());
    const QFontMetrics tm(text, painter.device());
    const int lineHeight = tm.height();
    int y = hm.height() / 2;
    if (printing) {
        y += OutputText(10, y, "Adaptive Background Filtering Setup", heading, painter);
        y += hm.height();
    }
    OutputText(10, y, kLabel, text, painter);
    const int x = 10 + tm.horizontalAdvance(kLabel);
    if (parameters->chemicalsToSubtract.empty()) {
        OutputText(x, y, "None", text, painter);
    } else {
        for (std::size_t i = 0; i < parameters->chemicalsToSubtract.size(); ++i) {
            // y moves only from the second name on, so it ends on the last name's line.
            if (i > 0) y += lineHeight;
            OutputText(x, y, QString::fromStdString(parameters->chemicalsToSubtract[i]), text, painter);
        }
    }
    // Two line heights leave one empty line. With a line height of 15, three names end on the line
    // at y + 30 and the direction goes to y + 60; "None" counts as one name.
    y += 2 * lineHeight;
    const std::string direction = StringPrintf("Upwind direction: From %.1f to %.1f degrees.",
                                               parameters->upwindDirectionLowerLimit,
                                               parameters->upwindDirectionUpperLimit);
    OutputText(10, y, QString::fromStdString(direction), text, painter);
    if (printing) DrawPrintHeader(painter, SetupViewPrintHeaderLines(GetDocument()), false, &text, true);
}

CKavView* MakeAdaptiveBackgroundFilteringSetupView() { return new CAdaptiveBackgroundFilteringSetupView; }
