/*
 * Checks two sets of colours kept in the profile: five display element colours, and the 32-entry
 * lists for chemical displays. The tests write profile values before they construct the object
 * that is to see them. Applying colours or a configuration writes back to the profile, which is
 * checked both by reading the entries and by constructing a new object. Views reach the element
 * colours through a pointer in CViewServices.
 */
#include "plotting/frame/kav_view.h"
#include "plotting/widgets/colors_for_chemical_displays.h"
#include "plotting/widgets/display_element_colors.h"

#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(DisplayElementColors, DefaultsAndProfileValues)
{
    CTestSandbox box;
    {
        CDisplayElementColors colors;
        EXPECT_EQ(colors.GetColor(0), MakeColorRef(128, 255, 255));
        EXPECT_EQ(colors.GetColor(2), MakeColorRef(255, 0, 0));
        EXPECT_EQ(colors.GetColor(3), MakeColorRef(255, 255, 255));
        EXPECT_EQ(colors.GetElement(4).GetName(), "TextWindowText");
        // Valid indexes run from 0 to 4; one past either end throws instead of giving a default.
        EXPECT_THROW(colors.GetColor(5), std::out_of_range);
        EXPECT_THROW(colors.GetColor(-1), std::out_of_range);
    }
    WriteProfileInt("DisplayElementColors", "PlotWindowTraceGValue", 200);
    WriteProfileInt("DisplayElementColors", "PlotWindowTraceBValue", 256 + 7); // the low byte counts
    CDisplayElementColors colors;
    // Each channel falls back by itself: no red value is stored, so the default 255 stays. Green
    // is 200, and blue is 263 cut to its low byte, 263 - 256 = 7.
    EXPECT_EQ(colors.GetColor(2), MakeColorRef(255, 200, 7));
}

// Applied colours reach the profile and, at once, every view given the object; a view given
// none draws with the defaults.
TEST(DisplayElementColors, AppliedColorsAreStoredAndReachTheViewsGivenThem)
{
    CTestSandbox box;
    CViewServices services;
    CKavView given, alone;
    given.SetServices(&services);
    {
        CDisplayElementColors colors;
        services.displayColors = &colors;
        // The list is in element order: the fourth colour is the text window background, hence its
        // red of 10, and the first is the plot window background, hence its blue of 3.
        colors.ApplyColors({MakeColorRef(1, 2, 3), MakeColorRef(4, 5, 6), MakeColorRef(7, 8, 9),
                            MakeColorRef(10, 11, 12), MakeColorRef(13, 14, 15)});
        EXPECT_EQ(GetProfileInt("DisplayElementColors", "TextWindowBackgroundRValue", -1), 10);
        EXPECT_EQ(GetProfileInt("DisplayElementColors", "PlotWindowBackgroundBValue", -1), 3);
        EXPECT_EQ(given.DisplayColor(1), MakeColorRef(4, 5, 6));
        EXPECT_EQ(alone.DisplayColor(1), MakeColorRef(0, 0, 0));
        // The view reads through this pointer, so it is cleared before the colours end with the
        // block. Afterwards the view gives the default for element 0 again, not the applied 1, 2,
        // 3.
        services.displayColors = nullptr;
    }
    EXPECT_EQ(given.DisplayColor(0), MakeColorRef(128, 255, 255));
    CDisplayElementColors reloaded;
    EXPECT_EQ(reloaded.GetColor(4), MakeColorRef(13, 14, 15));
}

TEST(ColorsForChemicalDisplays, NoProfileGivesTheOptimizedList)
{
    CTestSandbox box;
    CColorsForChemicalDisplays colors;
    // Group 1 selects the optimized list, group 0 the first default list and group 2 the custom
    // list.
    EXPECT_EQ(colors.GetGroup(), 1);
    ASSERT_EQ(colors.GetCurrentColors().size(), 32u);
    EXPECT_EQ(colors.GetCurrentColors(), colors.GetOptimizedColors());
    EXPECT_EQ(colors.GetCustomColors(), colors.GetOptimizedColors());
    EXPECT_EQ(colors.GetOptimizedColors()[6], MakeColorRef(255, 255, 255));
    EXPECT_EQ(colors.GetOptimizedColors()[31], MakeColorRef(127, 0, 0));
    EXPECT_EQ(colors.GetFirstDefaultColors()[6], MakeColorRef(255, 255, 191));
    EXPECT_EQ(colors.GetFirstDefaultColors()[31], MakeColorRef(255, 255, 255));
    // The vector starts with 3 entries and must end with all 32: the copy sizes it and returns the
    // count.
    std::vector<COLORREF> copy(3);
    EXPECT_EQ(colors.CopyCurrentColors(copy), 32);
    EXPECT_EQ(copy, colors.GetCurrentColors());
}

TEST(ColorsForChemicalDisplays, GroupFromTheProfile)
{
    CTestSandbox box;
    WriteProfileInt("ColorsForChemicalDisplays", "ColorGroup", 2);
    WriteProfileInt("ColorsForChemicalDisplays", "CustomColor0", static_cast<int>(MakeColorRef(1, 2, 3)));
    WriteProfileInt("ColorsForChemicalDisplays", "CustomColor31", static_cast<int>(MakeColorRef(9, 9, 9)));
    {
        CColorsForChemicalDisplays colors;
        EXPECT_EQ(colors.GetCurrentColors()[0], MakeColorRef(1, 2, 3));
        // Only slots 0 and 31 are stored, so slot 1 of the custom list is filled from the
        // optimized one.
        EXPECT_EQ(colors.GetCurrentColors()[1], colors.GetOptimizedColors()[1]);
        EXPECT_EQ(colors.GetCurrentColors()[31], MakeColorRef(9, 9, 9));
    }
    WriteProfileInt("ColorsForChemicalDisplays", "ColorGroup", 0);
    EXPECT_EQ(CColorsForChemicalDisplays().GetCurrentColors(), CColorsForChemicalDisplays().GetFirstDefaultColors());
    WriteProfileInt("ColorsForChemicalDisplays", "ColorGroup", 5);
    CColorsForChemicalDisplays unknown;
    // An unknown group read from the profile is kept as the group number, while the colours fall
    // back to the optimized list.
    EXPECT_EQ(unknown.GetGroup(), 5);
    EXPECT_EQ(unknown.GetCurrentColors(), unknown.GetOptimizedColors());
}

TEST(ColorsForChemicalDisplays, ConfigurationEndsInTheProfile)
{
    CTestSandbox box;
    CColorsForChemicalDisplays colors;
    std::vector<COLORREF> custom = colors.GetOptimizedColors();
    std::swap(custom[0], custom[5]); // a dragged order
    colors.ApplyConfiguration(2, custom);
    EXPECT_EQ(colors.GetCurrentColors(), custom);
    EXPECT_EQ(GetProfileInt("ColorsForChemicalDisplays", "ColorGroup", -1), 2);
    EXPECT_EQ(GetProfileInt("ColorsForChemicalDisplays", "CustomColor0", -1), static_cast<int>(custom[0]));
    EXPECT_EQ(GetProfileInt("ColorsForChemicalDisplays", "CustomColor5", -1), static_cast<int>(custom[5]));
    // A new object must come up with the custom list, which shows that both the group and the
    // entries were stored.
    EXPECT_EQ(CColorsForChemicalDisplays().GetCurrentColors(), custom);

    colors.ApplyConfiguration(0, {});
    EXPECT_EQ(colors.GetCurrentColors(), colors.GetFirstDefaultColors());
    EXPECT_EQ(colors.GetCustomColors(), custom); // the custom list stays as stored
    EXPECT_TRUE(box.recorder.BoxTexts().empty());

    // Applying an unknown group differs from loading one: a box reports it and the current colours
    // stay those of group 0, not the optimized list. The number 5 is still written to the profile.
    colors.ApplyConfiguration(5, {});
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0], "Unrecognized color group: 5");
    EXPECT_EQ(colors.GetCurrentColors(), colors.GetFirstDefaultColors());
    EXPECT_EQ(GetProfileInt("ColorsForChemicalDisplays", "ColorGroup", -1), 5);
}
