#pragma once
// The five display element colours (plot background, text and trace; text window background
// and text) that plot and text views read at every drawing. The main frame owns one object for
// the program's lifetime; the views reach it through their services (CKavView::DisplayColor).
// Kept in the per-user profile section "DisplayElementColors" as <name>RValue/GValue/BValue.

#include "plotting/widgets/color_ref.h"

#include <QPointer>

#include <array>
#include <string>

class CPlotAndTextWindowDisplayElementColorDialog;
class QWidget;

class CDisplayElement {
public:
    CDisplayElement() = default;
    CDisplayElement(std::string name, COLORREF color) : m_name(std::move(name)), m_color(color) {}
    const std::string& GetName() const { return m_name; }
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color) { m_color = color; }

private:
    std::string m_name;
    COLORREF m_color = 0;
};

class CDisplayElementColors {
public:
    enum Element { PlotWindowBackground = 0, PlotWindowText, PlotWindowTrace, TextWindowBackground,
                   TextWindowText, ElementCount };
    static constexpr const char* kSection = "DisplayElementColors";

    // The five elements with their defaults, then each one's components from the profile.
    CDisplayElementColors();
    virtual ~CDisplayElementColors();

    // The colour of element 0..4; throws std::out_of_range for any other index.
    COLORREF GetColor(int index) const;
    const CDisplayElement& GetElement(int index) const;
    static COLORREF GetDefaultColor(int index);

    // The end of a configuration that was confirmed: each element takes the colour of the same
    // index and all three components of every element are written to the profile.
    void ApplyColors(const std::array<COLORREF, ElementCount>& colors);

    // A page on copies of the five elements (an earlier page is deleted); the object keeps it.
    virtual CPlotAndTextWindowDisplayElementColorDialog* CreateConfigurationPage();
    // With a page and IDOK the page's colours are taken and stored; the page is deleted in
    // every case.
    virtual void EndConfiguration(int result);

private:
    std::array<CDisplayElement, ElementCount> m_elements;
    QPointer<CPlotAndTextWindowDisplayElementColorDialog> m_page;
};
