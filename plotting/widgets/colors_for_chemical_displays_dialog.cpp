/*
 * Lets the user pick one of three colour lists and reorder or edit the custom one. m_group says
 * which list the list box shows; a dragged order lives in the list box until SaveData copies it to
 * m_customColors. Handlers therefore save before they change the group or rely on an index.
 * SetColors must supply the lists before OnInitDialog fills the controls, and the owner reads back
 * GetGroup and GetCustomColors at the end.
 */
#include "plotting/widgets/colors_for_chemical_displays_dialog.h"

#include "plotting/widgets/color_chooser.h"
#include "plotting/widgets/color_order_list_box.h"
#include "plotting/widgets/control_id.h"
#include "plotting/widgets/help_topic.h"

#include "platform/user_interaction.h"

#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

CColorsForChemicalDisplaysDialog::CColorsForChemicalDisplaysDialog(QWidget* parent)
    : CPropertyPage("Colors for Chemicals", parent), m_list(new CColorOrderListBox(this)),
      m_useOptimized(new QRadioButton("Use optimized default colors", this)),
      m_useOriginal(new QRadioButton("Use original default colors", this)),
      m_useCustom(new QRadioButton("Use custom colors", this)),
      m_editColor(new QPushButton("Edit Color...", this)),
      m_setToOriginal(new QPushButton("Set to Original", this)),
      m_setToOptimized(new QPushButton("Set to Optimized", this))
{
    SetControlId(m_useOptimized, kUseOptimized);
    SetControlId(m_useOriginal, kUseOriginal);
    SetControlId(m_useCustom, kUseCustom);
    SetControlId(m_list, kColorList);
    SetControlId(m_editColor, kEditColor);
    SetControlId(m_setToOriginal, kSetToOriginal);
    SetControlId(m_setToOptimized, kSetToOptimized);
    // Eight rows of four columns hold the 32 colours.
    m_list->setMinimumWidth(360);
    // Applies style and font first, so the item height measured next is the one the list will be
    // drawn with.
    m_list->ensurePolished();
    // Eight rows, the frame at top and bottom, and two spare pixels. With items 20 high and a
    // frame of 1 that is 160 + 2 + 2 = 164.
    m_list->setFixedHeight(8 * m_list->ItemHeightFromFont() + 2 * m_list->frameWidth() + 2);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_useOptimized, 0, 0, 1, 3);
    layout->addWidget(m_useOriginal, 1, 0, 1, 3);
    layout->addWidget(m_useCustom, 2, 0, 1, 3);
    layout->addWidget(m_list, 3, 0, 1, 3);
    layout->addWidget(m_editColor, 4, 0);
    layout->addWidget(m_setToOptimized, 4, 1);
    layout->addWidget(m_setToOriginal, 4, 2);
    layout->setRowStretch(5, 1);

    // clicked, unlike toggled, is not emitted by setChecked, so selecting the starting button in
    // OnInitDialog does not run these handlers.
    connect(m_useOptimized, &QRadioButton::clicked, this, &CColorsForChemicalDisplaysDialog::OnUseOptimized);
    connect(m_useOriginal, &QRadioButton::clicked, this, &CColorsForChemicalDisplaysDialog::OnUseOriginal);
    connect(m_useCustom, &QRadioButton::clicked, this, &CColorsForChemicalDisplaysDialog::OnUseCustom);
    connect(m_editColor, &QPushButton::clicked, this, &CColorsForChemicalDisplaysDialog::OnEditColor);
    connect(m_setToOptimized, &QPushButton::clicked, this, &CColorsForChemicalDisplaysDialog::OnSetToOptimized);
    connect(m_setToOriginal, &QPushButton::clicked, this, &CColorsForChemicalDisplaysDialog::OnSetToOriginal);
}

// Stores data without touching the controls. The two pointers stay in use while the page lives, so
// the lists behind them must too; the custom list is copied.
void CColorsForChemicalDisplaysDialog::SetColors(int group, const std::vector<COLORREF>* optimized,
                                                 const std::vector<COLORREF>* firstDefault,
                                                 const std::vector<COLORREF>& custom)
{
    m_group = group;
    m_optimizedColors = optimized;
    m_firstDefaultColors = firstDefault;
    m_customColors = custom;
}

void CColorsForChemicalDisplaysDialog::OnInitDialog()
{
    m_list->RegisterDropTarget();
    m_list->SetAllowCopy(false);
    // A group other than 0 and 2 is shown as optimized, but m_group keeps its value, so GetGroup
    // returns the unknown number until a button is clicked.
    if (m_group == 0) m_useOriginal->setChecked(true);
    else if (m_group == 2) m_useCustom->setChecked(true);
    else m_useOptimized->setChecked(true);
    EnableControls();
    if (m_group == 0 && m_firstDefaultColors) FillList(*m_firstDefaultColors);
    else if (m_group == 2) FillList(m_customColors);
    else if (m_optimizedColors) FillList(*m_optimizedColors);
}

void CColorsForChemicalDisplaysDialog::EnableControls()
{
    const bool custom = m_group == 2;
    // The element type is spelled out because the four pointers have different types, from which
    // no common list type could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{m_list, m_editColor, m_setToOriginal, m_setToOptimized})
        control->setEnabled(custom);
}

void CColorsForChemicalDisplaysDialog::FillList(const std::vector<COLORREF>& colors)
{
    m_list->Fill(std::vector<unsigned>(colors.begin(), colors.end()));
    m_list->viewport()->update();
}

void CColorsForChemicalDisplaysDialog::SaveData()
{
    // With a built-in group the list box shows that group's colours, and copying them would
    // overwrite the custom list.
    if (m_group != 2) return;
    // Bounded by both sizes: a list box with fewer items leaves the remaining custom colours as
    // they were.
    for (size_t i = 0; i < m_customColors.size() && static_cast<int>(i) < m_list->count(); ++i)
        m_customColors[i] = m_list->ItemColor(static_cast<int>(i));
}

bool CColorsForChemicalDisplaysDialog::OnKillActive()
{
    // Before initialization the list box has not been filled from the custom list, so it has no
    // order to take.
    if (IsInitialized()) SaveData();
    return true;
}

void CColorsForChemicalDisplaysDialog::OnUseOptimized()
{
    // Must run while m_group is still 2. After the assignment below SaveData would return at once,
    // and an order dragged since the last save would be lost when the list is refilled.
    SaveData();
    m_group = 1;
    EnableControls();
    if (m_optimizedColors) FillList(*m_optimizedColors);
}

void CColorsForChemicalDisplaysDialog::OnUseOriginal()
{
    SaveData();
    // Set after SaveData, for the same reason as in OnUseOptimized, and before EnableControls,
    // which reads it.
    m_group = 0;
    EnableControls();
    if (m_firstDefaultColors) FillList(*m_firstDefaultColors);
}

void CColorsForChemicalDisplaysDialog::OnUseCustom()
{
    m_group = 2;
    EnableControls();
    FillList(m_customColors);
}

void CColorsForChemicalDisplaysDialog::OnEditColor()
{
    // An edit needs one definite target, so an empty or multiple selection ends here with a
    // message.
    if (m_list->selectedItems().size() != 1) {
        ShowMessage("Select one color to edit", MessageIcon::Exclamation);
        return;
    }
    // Brings m_customColors into the order on screen, so that the row is also the index. A colour
    // dragged from row 5 to row 2 is at index 2 after this, and editing row 2 changes that colour.
    // The order stays saved even if the chooser is cancelled.
    SaveData();
    const int caret = m_list->currentRow();
    if (caret < 0 || caret >= static_cast<int>(m_customColors.size())) return;
    const auto chosen = ChooseColor(m_colorChooser, ToQColor(m_customColors[caret]), this);
    if (!chosen) return;
    m_customColors[caret] = FromQColor(*chosen);
    FillList(m_customColors);
}

// Overwrites the whole custom copy, order and edits included. The group stays custom, since
// EnableControls enables this button for group 2 alone, and the owner's optimized list is read,
// not changed.
void CColorsForChemicalDisplaysDialog::OnSetToOptimized()
{
    if (m_optimizedColors) m_customColors = *m_optimizedColors;
    FillList(m_customColors);
}

void CColorsForChemicalDisplaysDialog::OnSetToOriginal()
{
    // Without a list from SetColors the custom colours stay and are simply shown again.
    if (m_firstDefaultColors) m_customColors = *m_firstDefaultColors;
    FillList(m_customColors);
}

void CColorsForChemicalDisplaysDialog::OnHelp() { ShowHelpTopic(this, kHelpTopic); }
