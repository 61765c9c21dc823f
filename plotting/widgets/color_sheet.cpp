/*
 * Puts the two colour pages into one sheet, runs it and hands its single result to both colour
 * objects, so one OK or Cancel decides for both pages.
 */
#include "plotting/widgets/color_sheet.h"

#include "plotting/widgets/colors_for_chemical_displays.h"
#include "plotting/widgets/colors_for_chemical_displays_dialog.h"
#include "plotting/widgets/display_element_color_dialog.h"
#include "plotting/widgets/display_element_colors.h"
#include "plotting/widgets/help_property_sheet.h"

int RunColorSheet(CDisplayElementColors& displayElementColors, CColorsForChemicalDisplays& chemicalColors,
                  QWidget* parent, const ColorSheetRunner& runner, const ColorChooser& chooser)
{
    CHelpPropertySheet sheet("Color", parent);
    CPlotAndTextWindowDisplayElementColorDialog* elementPage = displayElementColors.CreateConfigurationPage();
    CColorsForChemicalDisplaysDialog* chemicalPage = chemicalColors.CreateConfigurationPage();
    if (elementPage) elementPage->SetColorChooser(chooser);
    if (chemicalPage) chemicalPage->SetColorChooser(chooser);
    sheet.AddPage(elementPage);
    sheet.AddPage(chemicalPage);
    const int result = runner ? runner(sheet) : sheet.DoModal();
    // Must come before sheet goes out of scope: the chemical colours object reads the group and
    // custom list from its page here and then deletes that page.
    displayElementColors.EndConfiguration(result);
    chemicalColors.EndConfiguration(result);
    return result;
}
