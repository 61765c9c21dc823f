/*
 * Shows a panel of the chemicals found in live or followed documents, filtered by an option that
 * the user picks and the profile keeps. Refresh asks QualifyingDocuments whether anything is left
 * to list, then either hides the window or shows and repaints it. OnDraw runs the same filter
 * again and hands the result to DrawWarningPanel, so no document list is kept between the two.
 * EditOptions changes the option, through the dialog or a supplied editor, and ends in Refresh.
 */
#include "views/warnings/detected_chemicals_window.h"

#include "views/warnings/warning_panel.h"

#include "view-document/data_view_document.h"
#include "core/results/arbitrated_result.h"
#include "core/results/results.h"
#include "platform/settings_store.h"
#include "plotting/widgets/help_topic.h"
#include "processing/chemicals/chemical_definitions.h"
#include "reports/lookups/results_lookups.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// --- the dialog -------------------------------------------------------------------------------

CDetectedChemicalsWindowDialog::CDetectedChemicalsWindowDialog(QWidget* parent, int option)
    : QDialog(parent), m_option(option)
{
    setWindowTitle("Detected Chemicals Window");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Display the detected chemicals window:", this));
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_radios[i] = new QRadioButton(kRadioTexts[i], this);
        // The button ids equal the EOption values, so a clicked id can be stored as the option
        // without a mapping. Reordering kRadioTexts would change what a stored option means.
        group->addButton(m_radios[i], i);
        layout->addWidget(m_radios[i]);
    }
    // An option outside 0 to 3 checks no button, and m_option keeps that value until the user
    // clicks one.
    if (option >= 0 && option < 4) m_radios[option]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_option = id; });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpContext); });
    layout->addWidget(buttons);
}

// --- the window -------------------------------------------------------------------------------

CDetectedChemicalsWindow::CDetectedChemicalsWindow(const CWarningSources& sources)
    : CScrollWindow(nullptr), m_sources(sources)
{
    // Without a stored choice the window stays off until the user picks another option.
    m_chemicalsToDisplay = GetProfileInt(kSection, kOptionKey, kNever);
    m_font = QFont("Arial");
    m_font.setPixelSize(24);
    m_font.setBold(true);
    hide();
}

CDetectedChemicalsWindow::~CDetectedChemicalsWindow() = default;

bool CDetectedChemicalsWindow::Create(QWidget* owner)
{
    m_owner = owner;
    // Becoming a child makes later geometry relative to the owner, which is what CentreOnOwner
    // computes.
    setParent(owner);
    setWindowTitle("Chemical Detection");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    hide();
    return true;
}

std::vector<CWarningDocument> CDetectedChemicalsWindow::QualifyingDocuments(const CWarningSources& sources, int option)
{
    // Returns before the walk, so no document is read while the window is turned off.
    if (option == kNever) return {};
    return WalkWarningDocuments(sources, [option](IDataViewDocument& document, std::vector<CWarningChemical>& chemicals) {
        if (document.GetDocumentKind() != kProcessingDocument) return false;
        if (!document.IsCollectingFromFtir() && !document.IsRemoteViewer()) return false;
        CResults* results = document.GetResults();
        if (!results || results->GetValid() == 0 || results->GetArbitratedResults().empty() ||
            !results->AnyChemicalDetected())
            return false;
        for (const CArbitratedResult& result : results->GetArbitratedResults()) {
            // Invalid results and those below the detection limit are skipped even under
            // kAnyDetected.
            if (result.invalid || result.belowDetectionLimit) continue;
            const CChemicalDefinition* definition = LookupChemicalDefinition(result.GetName(), document.GetResultHdr());
            const double c = result.concentration;
            // Levels are inclusive, and a chemical without a definition fails both level options.
            // With a warning level of 5, a trigger level of 10 and a concentration of 7, the
            // chemical passes kAboveWarning, fails kAboveTrigger and gets the warning band.
            if (option == kAboveWarning && !(definition && definition->warningLevel <= c)) continue;
            if (option == kAboveTrigger && !(definition && definition->triggerLevel <= c)) continue;
            COLORREF band = kWarningBandDetected;
            // The trigger level is tested first because a concentration that reaches both levels
            // must get the trigger band. Without a definition the band stays at detected.
            if (definition && definition->triggerLevel <= c) band = kWarningBandTrigger;
            else if (definition && definition->warningLevel <= c) band = kWarningBandWarning;
            chemicals.push_back({QString::fromStdString(result.GetName()), band, true});
        }
        // A document whose chemicals were all filtered out is not listed, so it cannot keep the
        // window open.
        return !chemicals.empty();
    });
}

QPoint CDetectedChemicalsWindow::CentreOnOwner(const QSize& owner, const QSize& size)
{
    int x = (owner.width() - size.width()) / 2;
    int y = (owner.height() - size.height()) / 2;
    // An owner smaller than the window would give a negative corner, so that side is pinned to 0.
    // An owner 400 wide and a window 500 wide give -50, hence 0; an owner 1000 wide gives 250.
    return QPoint(x < 1 ? 0 : x, y < 1 ? 0 : y);
}

void CDetectedChemicalsWindow::Refresh()
{
    if (QualifyingDocuments(m_sources, m_chemicalsToDisplay).empty()) {
        hide();
        return;
    }
    // The position is set only on the change from hidden to shown, so a window already on show
    // stays where it is when the owner is resized.
    if (isHidden()) {
        const QPoint at = CentreOnOwner(m_owner ? m_owner->size() : QSize(0, 0), QSize(m_width, m_height));
        setGeometry(at.x(), at.y(), m_width, m_height);
        show();
        raise();
    }
    viewport()->update();
}

void CDetectedChemicalsWindow::EditOptions()
{
    // The editors work on a copy, so a cancelled dialog leaves the current option untouched.
    int option = m_chemicalsToDisplay;
    bool ok = false;
    if (m_optionsEditor) {
        ok = m_optionsEditor(m_owner, option);
    } else {
        CDetectedChemicalsWindowDialog dialog(m_owner, option);
        ok = dialog.exec() == QDialog::Accepted;
        option = dialog.GetOption();
    }
    if (!ok) return;
    m_chemicalsToDisplay = option;
    WriteProfileInt(kSection, kOptionKey, option);
    // Has to follow the assignment, since Refresh filters by m_chemicalsToDisplay.
    Refresh();
}

CWarningPanelStyle CDetectedChemicalsWindow::PanelStyle() const
{
    CWarningPanelStyle style;
    style.background = m_backgroundColor;
    style.intro = {{"Detected Chemicals", 0}};
    return style;
}

void CDetectedChemicalsWindow::OnDraw(QPainter& painter)
{
    m_drawnText.clear();
    const std::vector<CWarningDocument> documents = QualifyingDocuments(m_sources, m_chemicalsToDisplay);
    // The documents can change between Refresh and this paint; an empty list then leaves just the
    // background, and hiding is left to the next Refresh.
    if (documents.empty()) {
        painter.fillRect(GetVisibleClientRect(), m_backgroundColor);
        return;
    }
    const QSize size = DrawWarningPanel(painter, m_font, GetVisibleClientRect(), PanelStyle(), documents, &m_drawnText);
    if (size != GetTotalSize()) SetScrollSizes(size);
}
