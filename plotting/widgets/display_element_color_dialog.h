#pragma once
// The page "Color" that edits the display element colours on a working copy: the list of
// elements (279), "Select Color..." (278) and the swatch of the chosen colour (290). The
// plot-and-text page adds the plot window sample (281) and the text window sample (282).

#include "plotting/widgets/color_chooser.h"
#include "plotting/widgets/display_element_colors.h"
#include "plotting/widgets/help_property_sheet.h"

#include <array>
#include <vector>

class CColorListBox;
class CDisplayElementColorView;
class CPlotWindowSample;
class CTextWindowSample;
class QGridLayout;
class QPushButton;

class CDisplayElementColorDialog : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kElementList = 279;
    static constexpr int kSelectColor = 278;
    static constexpr int kColorSwatch = 290;
    static constexpr unsigned kHelpTopic = 123;

    explicit CDisplayElementColorDialog(QWidget* parent = nullptr);

    // The working copies of the elements.
    void SetElements(const std::vector<CDisplayElement>& elements) { m_elements = elements; }
    const std::vector<CDisplayElement>& GetElements() const { return m_elements; }
    // Each colour into the slot of the same index.
    void CopyColorsTo(std::array<COLORREF, CDisplayElementColors::ElementCount>& colors) const;

    CColorListBox* ElementList() const { return m_list; }
    CDisplayElementColorView* ColorSwatch() const { return m_swatch; }

    void OnHelp() override;
    // "Select Color...": asks the chooser (the colour dialog unless the owner sets another).
    void OnSelectColor();
    void SetColorChooser(ColorChooser chooser) { m_colorChooser = std::move(chooser); }

protected:
    void OnInitDialog() override;
    // The samples of a derived page; nothing here.
    virtual void AttachSamples(QWidget* parent, std::vector<CDisplayElement>* elements);
    virtual void RefreshSamples();
    // Where a derived page places its samples.
    QGridLayout* SampleArea() const { return m_sampleArea; }

private:
    void OnSelectionChanged();

    std::vector<CDisplayElement> m_elements;
    ColorChooser m_colorChooser;
    CColorListBox* m_list;
    CDisplayElementColorView* m_swatch;
    QPushButton* m_selectButton;
    QGridLayout* m_sampleArea;
};

class CPlotAndTextWindowDisplayElementColorDialog : public CDisplayElementColorDialog {
    Q_OBJECT
public:
    static constexpr int kPlotSample = 281;
    static constexpr int kTextSample = 282;

    explicit CPlotAndTextWindowDisplayElementColorDialog(QWidget* parent = nullptr);

    CPlotWindowSample* PlotSample() const { return m_plotSample; }
    CTextWindowSample* TextSample() const { return m_textSample; }

protected:
    void AttachSamples(QWidget* parent, std::vector<CDisplayElement>* elements) override;
    void RefreshSamples() override;

private:
    CPlotWindowSample* m_plotSample;
    CTextWindowSample* m_textSample;
};
