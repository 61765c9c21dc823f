/*
 * Raises a panel with a sound when a processing document has saturated chemicals, and hides it
 * once none has. Evaluate is the centre: it walks the documents, shows or hides the window and
 * decides on the sound. Refresh calls it with an alert, OnDraw without one, so ordinary repaints
 * stay silent. The drawing itself is left to DrawWarningPanel.
 */
#include "views/warnings/saturation_warning_window.h"

#include "views/warnings/warning_panel.h"

#include "view-document/data_view_document.h"
#include "core/results/arbitrated_result.h"
#include "core/results/results.h"
#include "platform/user_interaction.h"

#include <QPainter>

CSaturationWarningWindow::CSaturationWarningWindow(const CWarningSources& sources)
    : CScrollWindow(nullptr), m_sources(sources)
{
    m_font = QFont("Arial");
    m_font.setPixelSize(24);
    m_font.setBold(true);
    hide();
}

CSaturationWarningWindow::~CSaturationWarningWindow() = default;

bool CSaturationWarningWindow::Create(QWidget* parent)
{
    m_parent = parent;
    setParent(parent);
    setWindowTitle("Saturation Warning");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setGeometry(0, 0, 0, 0);
    hide();
    return true;
}

QPoint CSaturationWarningWindow::PlaceInParent(const QRect& p, const QSize& size)
{
    // The right and bottom edges are computed from the size because QRect::right() and bottom()
    // lie one pixel short of them.
    const int left = p.left(), top = p.top(), right = p.left() + p.width(), bottom = p.top() + p.height();
    // Leaves a fifth of the free space at the left and at the bottom. A parent at (100, 50) sized
    // 1120 by 700 and a window of 520 by 200 give x = 100 + 600 / 5 = 220 and y = 750 - 500 / 5 -
    // 200 = 450.
    return QPoint(left + (right - size.width() - left) / 5, bottom - (bottom - size.height() - top) / 5 - size.height());
}

std::vector<CWarningDocument> CSaturationWarningWindow::QualifyingDocuments(const CWarningSources& sources)
{
    return WalkWarningDocuments(sources, [](IDataViewDocument& document, std::vector<CWarningChemical>& chemicals) {
        if (document.GetDocumentKind() != kProcessingDocument) return false;
        CResults* results = document.GetResults();
        if (!results || results->GetArbitratedResults().empty() || !results->AnyChemicalSaturated()) return false;
        // Only the name is set, so hasBand stays false and the panel draws these names straight on
        // its background.
        for (const CArbitratedResult& result : results->GetArbitratedResults())
            if (result.saturated) chemicals.push_back({QString::fromStdString(result.GetName())});
        return true;
    });
}

bool CSaturationWarningWindow::Evaluate(bool alert)
{
    if (QualifyingDocuments(m_sources).empty()) {
        hide();
        return false;
    }
    // Read before show(), because the sound decision below still needs to know whether the window
    // has just appeared.
    const bool wasHidden = isHidden();
    if (wasHidden) {
        QPoint origin(0, 0);
        if (m_parent) {
            const QRect screen = m_parent->isWindow() ? m_parent->frameGeometry()
                                                      : QRect(m_parent->mapToGlobal(QPoint(0, 0)), m_parent->size());
            // PlaceInParent works in screen coordinates, while a child's geometry is relative to
            // its parent, so the corner is mapped back.
            origin = m_parent->mapFromGlobal(PlaceInParent(screen, QSize(m_width, m_height)));
        }
        setGeometry(std::max(0, origin.x()), std::max(0, origin.y()), m_width, m_height);
        show();
        raise();
    }
    // With alert set the sound plays on each call while saturation lasts; without it, only when
    // the window has just been shown.
    if (alert || wasHidden) {
        const auto& play = m_sources.playSoundEvent;
        if (play) play(kSaturationSoundEvent, "SaturationDetected");
        else UserInteraction().PlaySound("SaturationDetected");
    }
    return !isHidden();
}

void CSaturationWarningWindow::Refresh()
{
    if (Evaluate(true)) viewport()->update();
}

CWarningPanelStyle CSaturationWarningWindow::PanelStyle() const
{
    CWarningPanelStyle style;
    style.background = m_backgroundColor;
    style.text = m_textColor;
    style.intro = {{"Saturation Warning", 0},
                   {"A large amount of some chemical(s) has been detected.", 2},
                   {"Any or all of the chemicals listed may be present.", 1}};
    style.indentRemoteLabels = true;
    return style;
}

void CSaturationWarningWindow::OnDraw(QPainter& painter)
{
    m_drawnText.clear();
    // Checks the documents again at paint time, so a panel whose saturation has ended hides itself
    // instead of drawing.
    if (!Evaluate(false)) return;
    const QSize size = DrawWarningPanel(painter, m_font, GetVisibleClientRect(), PanelStyle(), QualifyingDocuments(m_sources),
                                        &m_drawnText);
    if (size != GetTotalSize()) SetScrollSizes(size);
}
