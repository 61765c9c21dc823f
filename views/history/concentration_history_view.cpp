#include "views/history/concentration_history_view.h"

#include "plotting/widgets/chemical_command_images.h"
#include "view-document/data_view_document.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/text/concentration_units_font_scroll_view.h"

#include <QComboBox>
#include <QPainter>
#include <QToolButton>

namespace {
using V = CPreviousInterceptsView;
} // namespace

const int CConcentrationHistoryGraphToolBar::kSlotCommands[kSlotCount] = {
    V::kIdShowBdlAsZero,        CConcentrationUnitsFontScrollView::kIdLowConfidence,
    0,                          V::kIdUnzoom,
    V::kIdScaleVertically,      0,
    V::kIdPageLeft,             V::kIdPageRight,
    0,                          V::kIdScrollUp,
    V::kIdScrollDown,           V::kIdScrollLeft,
    V::kIdScrollRight,          0,
    V::kIdContractHorizontally, V::kIdExpandHorizontally,
    V::kIdContractVertically,   V::kIdExpandVertically,
    0,                          V::kIdAlphabetical,
    V::kIdDefaultOrder,         V::kIdSelectedChemicals,
    0,                          V::kIdPreviousChemical,
    V::kIdNextChemical,         V::kIdChemicalCombo,
};
const unsigned CConcentrationHistoryGraphToolBar::kSlotRepeats[kSlotCount] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1,
                                                                              0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0};

QString CConcentrationHistoryGraphToolBar::PromptOf(int id)
{
    switch (id) {
    case V::kIdShowBdlAsZero: return "Show below MDL values as zero";
    case CConcentrationUnitsFontScrollView::kIdLowConfidence: return "Display low confidence data values";
    case V::kIdUnzoom: return "Show the entire plot\nUnzoom";
    case V::kIdScaleVertically: return "Scale vertically to fill the window\nScale vertically";
    case V::kIdPageLeft: return "Move left one page\nPage left";
    case V::kIdPageRight: return "Move right one page\nPage right";
    case V::kIdScrollUp: return "Scroll up";
    case V::kIdScrollDown: return "Scroll down";
    case V::kIdScrollLeft: return "Move left one  frame\nScroll left";
    case V::kIdScrollRight: return "Move right one frame\nScroll right";
    case V::kIdContractHorizontally: return "Contract horizontally";
    case V::kIdExpandHorizontally: return "Expand horizontally";
    case V::kIdContractVertically: return "Contract vertically";
    case V::kIdExpandVertically: return "Expand vertically";
    case V::kIdAlphabetical: return "Display all chemicals in alphabetical order";
    case V::kIdDefaultOrder: return "Display all chemicals in default order";
    case V::kIdSelectedChemicals: return "Select chemicals";
    case V::kIdPreviousChemical: return "Previous chemical";
    case V::kIdNextChemical: return "Next chemical";
    case V::kIdChemicalCombo: return "Display single chemical";
    default: return {};
    }
}

QPixmap CConcentrationHistoryGraphToolBar::MakeImage(int id)
{
    // The chemical-list commands share the rose bar's drawings, the plot commands the spectrum
    // tool bar's; the remaining one gets its own.
    if (HasChemicalCommandImage(id)) return MakeChemicalCommandImage(id, kImageWidth, kImageHeight);
    QPixmap image = CSpectrumToolBar::MakeImage(id).scaled(kImageWidth, kImageHeight);
    if (id == V::kIdShowBdlAsZero) {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(0, 11, 11, 11);
        p.drawPolyline(QPolygon({{1, 6}, {3, 6}, {5, 9}, {7, 6}, {10, 6}}));
    }
    return image;
}

CConcentrationHistoryGraphToolBar::CConcentrationHistoryGraphToolBar(QWidget* parent) : CAutoRepeatToolBar(parent)
{
    setObjectName("ConcentrationHistoryGraphToolBar");
    setIconSize(QSize(kImageWidth, kImageHeight));
    m_comboFont = QFont("MS Sans Serif");
    m_comboFont.setPixelSize(11);
    m_comboFont.setWeight(QFont::Bold);
    m_comboFont.setStyleHint(QFont::SansSerif);
    for (int slot = 0; slot < kComboSlot; ++slot) {
        const int id = kSlotCommands[slot];
        if (id == 0) {
            AddSeparator();
            continue;
        }
        QAction* action = AddButton(id, MakeImage(id), PromptOf(id));
        action->setCheckable(id == V::kIdShowBdlAsZero || id == CConcentrationUnitsFontScrollView::kIdLowConfidence);
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            button->setFixedSize(kButtonWidth, kButtonHeight);
            button->setAutoRaise(true);
        }
    }
    m_combo = new QComboBox(this);
    m_combo->setObjectName("2140");
    m_combo->setFont(m_comboFont);
    m_combo->setFixedWidth(kComboWidth);
    m_combo->setMaxVisibleItems(12);
    m_combo->setToolTip(PromptOf(V::kIdChemicalCombo));
    QAction* comboAction = addWidget(m_combo);
    comboAction->setData(V::kIdChemicalCombo);
    // Buttons at least as high as the combo's client less 2.
    const int comboHeight = m_combo->sizeHint().height() - 2;
    if (comboHeight > kButtonHeight)
        for (QAction* action : actions())
            if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
                button->setFixedSize(kButtonWidth, comboHeight);
    connect(m_combo, &QComboBox::activated, this, [this] { OnComboChosen(); });
    SetRepeatButtons(kSlotRepeats, kSlotCount);
}

CConcentrationHistoryGraphToolBar::~CConcentrationHistoryGraphToolBar() = default;

void CConcentrationHistoryGraphToolBar::OnComboChosen()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) {
            if (CKavView* view = frame->GetKavView()) {
                view->HandleCommand(V::kIdChemicalCombo, ECommandSource::ToolBar);
                UpdateButtons(view);
            }
            return;
        }
}

const QStringList& HistoryGraphToolBarViewNames()
{
    static const QStringList names = {"Concentration History", "Spectral Library Search History"};
    return names;
}

void RegisterHistoryGraphToolBar()
{
    static const bool registered = [] {
        for (const QString& name : HistoryGraphToolBarViewNames())
            CKavFrame::RegisterBarMaker(name, [](CKavFrame& frame) {
                auto* bar = new CConcentrationHistoryGraphToolBar(&frame);
                frame.AddTopBar(bar);
                bar->UpdateButtons(frame.GetKavView());
            });
        return true;
    }();
    (void)registered;
}

CConcentrationHistoryView::CConcentrationHistoryView(QWidget* parent) : CPreviousInterceptsView(parent) {}

std::vector<std::string>* CConcentrationHistoryView::GetDisplayedChemicals()
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? &document->GetDisplayedChemicals(kHistoryGraphDisplay) : nullptr;
}

CConcentrationHistoryGraphToolBar* CConcentrationHistoryView::GetHistoryGraphToolBar()
{
    if (m_bar) return m_bar;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) return frame->findChild<CConcentrationHistoryGraphToolBar*>();
    return nullptr;
}

QComboBox* CConcentrationHistoryView::GetChemicalCombo()
{
    CConcentrationHistoryGraphToolBar* bar = GetHistoryGraphToolBar();
    return bar ? bar->GetComboBox() : nullptr;
}

CKavView* MakeConcentrationHistoryView() { return new CConcentrationHistoryView; }
