/*
 * Edits a working copy of the element colours, so nothing outside the page changes until its owner
 * fetches the result with CopyColorsTo or GetElements. SetElements has to come before
 * OnInitDialog, which hands a pointer to that copy to the list and, through the virtual
 * AttachSamples, to the samples of a derived page. From then on a chosen colour is written into
 * the element once, and the widgets merely have to be repainted.
 */
#include "plotting/widgets/display_element_color_dialog.h"

#include "plotting/widgets/color_chooser.h"
#include "plotting/widgets/color_list_box.h"
#include "plotting/widgets/control_id.h"
#include "plotting/widgets/display_element_color_view.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/plot_window_sample.h"
#include "plotting/widgets/text_window_sample.h"

#include "platform/user_interaction.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDisplayElementColorDialog::CDisplayElementColorDialog(QWidget* parent)
    : CPropertyPage("Color", parent), m_list(new CColorListBox(this)), m_swatch(new CDisplayElementColorView(this)),
      m_selectButton(new QPushButton("Select Color...", this)), m_sampleArea(new QGridLayout)
{
    SetControlId(m_list, kElementList);
    SetControlId(m_swatch, kColorSwatch);
    SetControlId(m_selectButton, kSelectColor);
    m_swatch->SetColor(Qt::white);

    // The list spans rows 1 to 3 beside the swatch and the button; the sample grid in row 4 stays
    // empty unless a derived page fills it.
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Display Element:", this), 0, 0);
    layout->addWidget(m_list, 1, 0, 3, 1);
    layout->addWidget(new QLabel("Display Element Color:", this), 0, 1);
    layout->addWidget(m_swatch, 1, 1);
    layout->addWidget(m_selectButton, 2, 1);
    layout->addLayout(m_sampleArea, 4, 0, 1, 2);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    connect(m_selectButton, &QPushButton::clicked, this, &CDisplayElementColorDialog::OnSelectColor);
}

void CDisplayElementColorDialog::CopyColorsTo(std::array<COLORREF, CDisplayElementColors::ElementCount>& colors) const
{
    // The shorter of the two sides ends the loop: with 3 elements, slots 3 and 4 keep what the
    // caller put there.
    for (size_t i = 0; i < colors.size() && i < m_elements.size(); ++i) colors[i] = m_elements[i].GetColor();
}

void CDisplayElementColorDialog::OnInitDialog()
{
    // The list gets the elements before its rows, which refer to them by index. AttachSamples is
    // called here and not in the constructor, where the override of a derived class would not be
    // reached yet.
    m_list->SetElements(&m_elements);
    AttachSamples(this, &m_elements);
    for (int i = 0; i < static_cast<int>(m_elements.size()); ++i) m_list->AddElement(i);
}

void CDisplayElementColorDialog::AttachSamples(QWidget*, std::vector<CDisplayElement>*) {}

void CDisplayElementColorDialog::RefreshSamples() {}

void CDisplayElementColorDialog::OnSelectionChanged()
{
    if (const CDisplayElement* element = m_list->GetElement(m_list->currentRow())) {
        // SetColor just stores the colour, hence the update further down.
        m_swatch->SetColor(ToQColor(element->GetColor()));
        m_list->viewport()->update();
        m_swatch->update();
    }
}

void CDisplayElementColorDialog::OnSelectColor()
{
    // In Qt the current item can be unselected, for example after the selection was cleared, so
    // both conditions are tested.
    CDisplayElement* element = m_list->currentItem() && m_list->currentItem()->isSelected()
                                   ? m_list->GetElement(m_list->currentRow())
                                   : nullptr;
    if (!element) {
        ShowMessage("Please select a display element.", MessageIcon::Exclamation);
        return;
    }
    const auto chosen = ChooseColor(m_colorChooser, ToQColor(element->GetColor()), this);
    // Without a choice the element, the swatch and the samples stay as they were.
    if (!chosen) return;
    element->SetColor(FromQColor(*chosen));
    m_swatch->SetColor(*chosen);
    m_list->viewport()->update();
    m_swatch->update();
    update();
    RefreshSamples();
}

void CDisplayElementColorDialog::OnHelp() { ShowHelpTopic(this, kHelpTopic); }

CPlotAndTextWindowDisplayElementColorDialog::CPlotAndTextWindowDisplayElementColorDialog(QWidget* parent)
    : CDisplayElementColorDialog(parent), m_plotSample(new CPlotWindowSample(this)),
      m_textSample(new CTextWindowSample(this))
{
    SetControlId(m_plotSample, kPlotSample);
    SetControlId(m_textSample, kTextSample);
    SampleArea()->addWidget(new QLabel("Plot Window Sample:", this), 0, 0);
    SampleArea()->addWidget(m_plotSample, 1, 0);
    SampleArea()->addWidget(new QLabel("Text Window Sample:", this), 0, 1);
    SampleArea()->addWidget(m_textSample, 1, 1, Qt::AlignTop);
}

// Both samples share the page's own vector, so RefreshSamples needs no new data after a colour
// change, just a repaint.
void CPlotAndTextWindowDisplayElementColorDialog::AttachSamples(QWidget*, std::vector<CDisplayElement>* elements)
{
    m_plotSample->SetElements(elements);
    m_textSample->SetElements(elements);
}

void CPlotAndTextWindowDisplayElementColorDialog::RefreshSamples()
{
    m_plotSample->update();
    m_textSample->update();
}
