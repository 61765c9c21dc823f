/*
 * Provides the tool bar of the history graphs and the view that works with it. The bar is built
 * from a table of commands, with a chemical list box after its buttons; a choice in the box goes
 * as a command to the view of the enclosing frame, which then has its button states refreshed. In
 * the other direction the view finds the bar, and through it the box, by way of the same frame.
 * Registration makes a frame build the bar for the named windows.
 */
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

// A zero is a separator, and the position in the table is the position on the bar. The last entry
// belongs to the list box, which the constructor adds apart from the buttons.
const int CConcentrationHistoryGraphToolBar::kSlotCommands[kSlotCount] = {
    ID_SHOW_BDL_AS_ZERO,        ID_LOW_CONFIDENCE,
    0,                          ID_UNZOOM,
    ID_SCALE_VERTICALLY,      0,
    ID_PAGE_LEFT,             ID_PAGE_RIGHT,
    0,                          ID_SCROLL_UP,
    ID_SCROLL_DOWN,           ID_SCROLL_LEFT,
    ID_SCROLL_RIGHT,          0,
    ID_CONTRACT_HORIZONTALLY, ID_EXPAND_HORIZONTALLY,
    ID_CONTRACT_VERTICALLY,   ID_EXPAND_VERTICALLY,
    0,                          ID_SORT_ALPHABETICAL,
    ID_SORT_DEFAULT_ORDER,         ID_SORT_SELECTED_CHEMICALS,
    0,                          ID_PREVIOUS_CHEMICAL,
    ID_NEXT_CHEMICAL,         ID_HISTORY_CHEMICAL_LIST,
};
// Runs parallel to the command table, so an entry added or moved there needs the same here. A one
// marks a repeating button: index 6 is page left. Paging, scrolling, stretching and stepping
// through the chemicals repeat; the switches and sort commands do not.
const unsigned CConcentrationHistoryGraphToolBar::kSlotRepeats[kSlotCount] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1,
                                                                              0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0};

// Some texts have a second, shorter part after a line break; both parts are returned together. An
// unknown command gives an empty text.
QString CConcentrationHistoryGraphToolBar::PromptOf(int id)
{
    switch (id) {
    case ID_SHOW_BDL_AS_ZERO: return "Show below MDL values as zero";
    case ID_LOW_CONFIDENCE: return "Display low confidence data values";
    case ID_UNZOOM: return "Show the entire plot\nUnzoom";
    case ID_SCALE_VERTICALLY: return "Scale vertically to fill the window\nScale vertically";
    case ID_PAGE_LEFT: return "Move left one page\nPage left";
    case ID_PAGE_RIGHT: return "Move right one page\nPage right";
    case ID_SCROLL_UP: return "Scroll up";
    case ID_SCROLL_DOWN: return "Scroll down";
    case ID_SCROLL_LEFT: return "Move left one  frame\nScroll left";
    case ID_SCROLL_RIGHT: return "Move right one frame\nScroll right";
    case ID_CONTRACT_HORIZONTALLY: return "Contract horizontally";
    case ID_EXPAND_HORIZONTALLY: return "Expand horizontally";
    case ID_CONTRACT_VERTICALLY: return "Contract vertically";
    case ID_EXPAND_VERTICALLY: return "Expand vertically";
    case ID_SORT_ALPHABETICAL: return "Display all chemicals in alphabetical order";
    case ID_SORT_DEFAULT_ORDER: return "Display all chemicals in default order";
    case ID_SORT_SELECTED_CHEMICALS: return "Select chemicals";
    case ID_PREVIOUS_CHEMICAL: return "Previous chemical";
    case ID_NEXT_CHEMICAL: return "Next chemical";
    case ID_HISTORY_CHEMICAL_LIST: return "Display single chemical";
    default: return {};
    }
}

QPixmap CConcentrationHistoryGraphToolBar::MakeImage(int id)
{
    // The chemical-list commands share the rose bar's drawings, the plot commands the spectrum
    // tool bar's; the remaining one gets its own.
    if (HasChemicalCommandImage(id)) return MakeChemicalCommandImage(id, kImageWidth, kImageHeight);
    // The picture is scaled before the lines are added, so they are drawn in the final pixels and
    // stay one pixel wide.
    QPixmap image = CSpectrumToolBar::MakeImage(id).scaled(kImageWidth, kImageHeight);
    if (id == ID_SHOW_BDL_AS_ZERO) {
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
    // The hint lets Qt choose another sans serif face where the named family is not installed.
    m_comboFont.setStyleHint(QFont::SansSerif);
    for (int slot = 0; slot < kComboSlot; ++slot) {
        const int id = kSlotCommands[slot];
        if (id == 0) {
            AddSeparator();
            continue;
        }
        QAction* action = AddButton(id, MakeImage(id), PromptOf(id));
        // These two commands are settings that stay on or off, so their buttons can show a pressed
        // state; the others act once per press.
        action->setCheckable(id == ID_SHOW_BDL_AS_ZERO || id == ID_LOW_CONFIDENCE);
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            button->setFixedSize(kButtonWidth, kButtonHeight);
            button->setAutoRaise(true);
        }
    }
    m_combo = new QComboBox(this);
    // The object name is the command number, so the box can be looked up by its command.
    m_combo->setObjectName(QString::number(ID_HISTORY_CHEMICAL_LIST));
    m_combo->setFont(m_comboFont);
    m_combo->setFixedWidth(kComboWidth);
    m_combo->setMaxVisibleItems(12);
    m_combo->setToolTip(PromptOf(ID_HISTORY_CHEMICAL_LIST));
    QAction* comboAction = addWidget(m_combo);
    // The action made for the box carries the command number as its data.
    comboAction->setData(ID_HISTORY_CHEMICAL_LIST);
    // Buttons at least as high as the combo's client less 2.
    const int comboHeight = m_combo->sizeHint().height() - 2;
    // With a combo hint of 26 the buttons become 24 high if they were lower. Separators and the
    // box itself are not tool buttons, so the cast passes over them.
    if (comboHeight > kButtonHeight)
        for (QAction* action : actions())
            if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
                button->setFixedSize(kButtonWidth, comboHeight);
    // This signal comes only from a choice by the user, even of the item already shown. Filling
    // the box or setting its index from code does not send a command back to the view.
    connect(m_combo, &QComboBox::activated, this, [this] { OnComboChosen(); });
    SetRepeatButtons(kSlotRepeats, kSlotCount);
}

CConcentrationHistoryGraphToolBar::~CConcentrationHistoryGraphToolBar() = default;

void CConcentrationHistoryGraphToolBar::OnComboChosen()
{
    // Climbs to the nearest enclosing frame and stops there, whether or not it has a view, so an
    // outer frame never gets the command.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) {
            if (CKavView* view = frame->GetKavView()) {
                view->HandleCommand(ID_HISTORY_CHEMICAL_LIST, ECommandSource::ToolBar);
                // The command may change what the buttons should show, so they are refreshed after
                // it has been handled.
                UpdateButtons(view);
            }
            return;
        }
}

const QStringList& HistoryGraphToolBarViewNames()
{
    // The list is built on first use and lives until the program ends, which lets callers keep the
    // reference.
    static const QStringList names = {"Concentration History", "Spectral Library Search History"};
    return names;
}

void RegisterHistoryGraphToolBar()
{
    // The static is initialised once, so calling this again does not register the makers a second
    // time.
    static const bool registered = [] {
        for (const QString& name : HistoryGraphToolBarViewNames())
            CKavFrame::RegisterBarMaker(name, [](CKavFrame& frame) {
                // The frame is the bar's parent and so deletes it.
                auto* bar = new CConcentrationHistoryGraphToolBar(&frame);
                frame.AddTopBar(bar);
                // Sets the first button states from the frame's current view.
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
    // The graph asks for its own kind of display, apart from the one the history table asks for.
    return document ? &document->GetDisplayedChemicals(kHistoryGraphDisplay) : nullptr;
}

CConcentrationHistoryGraphToolBar* CConcentrationHistoryView::GetHistoryGraphToolBar()
{
    // A bar already set comes first; otherwise the nearest frame above is searched through all its
    // descendants. The result is null when there is no frame or the frame has no such bar.
    if (m_bar) return m_bar;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) return frame->findChild<CConcentrationHistoryGraphToolBar*>();
    return nullptr;
}

QComboBox* CConcentrationHistoryView::GetChemicalCombo()
{
    CConcentrationHistoryGraphToolBar* bar = GetHistoryGraphToolBar();
    // A view without a bar has no box either, so callers must expect null.
    return bar ? bar->GetComboBox() : nullptr;
}

CKavView* MakeConcentrationHistoryView() { return new CConcentrationHistoryView; }
