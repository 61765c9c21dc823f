#include "plotting/widgets/color_chooser.h"
#include "plotting/widgets/color_list_box.h"
#include "plotting/widgets/color_order_list_box.h"
#include "plotting/widgets/color_sheet.h"
#include "plotting/widgets/colors_for_chemical_displays.h"
#include "plotting/widgets/colors_for_chemical_displays_dialog.h"
#include "plotting/widgets/control_id.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/display_element_color_dialog.h"
#include "plotting/widgets/display_element_color_view.h"
#include "plotting/widgets/display_element_colors.h"
#include "plotting/widgets/help_property_sheet.h"
#include "plotting/widgets/plot_window_sample.h"
#include "plotting/widgets/text_window_sample.h"

#include "platform/settings_store.h"
#include "tests/plotting/widgets/list_test_support.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/help_recorder.h"
#include "tests/support/test_support.h"

#include <QDrag>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {
using Colors = std::vector<COLORREF>;

// The colour objects with a sandboxed profile, and a colour dialog that answers from a queue.
struct ColorFixture {
    ColorFixture()
    {
        TestApplication();
        // Notes the colour offered at the start, then hands out the next queued answer. An empty
        // queue returns no colour, as if the dialog had been cancelled. The lambda holds this, so
        // the fixture must stay where it is while a sheet uses it.
        chooser = [this](const QColor& initial, QWidget*) -> std::optional<QColor> {
            offered.push_back(initial);
            if (answers.empty()) return std::nullopt;
            const QColor answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }

    // Runs the sheet; the step works it while shown and says which button closes it.
    int Run(const std::function<int(CHelpPropertySheet&)>& step, QWidget* parent = nullptr)
    {
        // RunColorSheet is given this function to run the sheet, so the test works a shown sheet
        // without waiting in a modal loop.
        return RunColorSheet(elements, chemicals, parent, [&](CHelpPropertySheet& sheet) {
            sheet.resize(640, 520);
            sheet.show();
            QApplication::processEvents();
            const int button = step(sheet);
            // A step may have closed the sheet itself, as the Cancel test does; then no second
            // button is pressed. The answer comes from the sheet's own result, not from what the
            // step returned.
            if (sheet.isVisible()) (button == IDOK ? sheet.OkButton() : sheet.CancelButton())->click();
            return sheet.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        }, chooser);
    }

    static CColorsForChemicalDisplaysDialog* ChemicalPage(CHelpPropertySheet& sheet)
    {
        // The page is activated first and events are run, so that it is shown and laid out before
        // a test clicks or drags in it.
        sheet.SetActivePage(1);
        QApplication::processEvents();
        return qobject_cast<CColorsForChemicalDisplaysDialog*>(sheet.GetPage(1));
    }
    static CPlotAndTextWindowDisplayElementColorDialog* ElementPage(CHelpPropertySheet& sheet)
    {
        // Page 0 is active when the sheet opens, so no switch is needed.
        return qobject_cast<CPlotAndTextWindowDisplayElementColorDialog*>(sheet.GetPage(0));
    }
    static void Press(QWidget* page, int id)
    {
        auto* button = FindControl<QAbstractButton>(page, id);
        // A failed assertion leaves only this function. The calling step carries on, but the test
        // is marked as failed.
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    // Members are built in this order, so the sandbox is in place before the two colour objects
    // are constructed and again outlives them.
    CTestSandbox box;
    CDisplayElementColors elements;
    CColorsForChemicalDisplays chemicals;
    std::vector<QColor> answers;
    std::vector<QColor> offered;
    ColorChooser chooser;
};

Colors StoredCustomColors()
{
    Colors colors;
    // A missing entry reads as -1, which as a COLORREF has its top byte set and so differs from
    // the colours MakeColorRef builds. A comparison with the result therefore also proves that the
    // entries were written.
    for (int i = 0; i < 32; ++i)
        colors.push_back(static_cast<COLORREF>(GetProfileInt("ColorsForChemicalDisplays", "CustomColor" + std::to_string(i), -1)));
    return colors;
}

// Drags one colour of the order list to the lower half of another one.
void DragColor(CColorOrderListBox* list, int from, int onto)
{
    // Leaves the dragged row as the one selected, so that no earlier selection is dragged along.
    list->clearSelection();
    list->setCurrentRow(from);
    // Takes the place of the system's drag loop: the drop is sent straight to the list with the
    // data the list put into the drag.
    list->SetDragRunner([&](QDrag& drag) {
        // One pixel above the bottom edge is in the lower half of the row, which makes the drop
        // insert after that row and not before it.
        const QRect target = list->visualItemRect(list->item(onto));
        return DropOnto(list, QPoint(target.center().x(), target.bottom() - 1), Qt::NoModifier, drag.mimeData());
    });
    const QPoint start = RowCenter(list, from);
    SendMouse(list, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The drag starts from a move with the button held, and six pixels sideways stay within the
    // same row.
    SendMouse(list, QEvent::MouseMove, start + QPoint(6, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(list, QEvent::MouseButtonRelease, start + QPoint(6, 0), Qt::LeftButton, Qt::NoButton);
}

Colors ListColors(const CColorOrderListBox* list)
{
    // Reads the colours in display order, so the result also shows the effect of a drag.
    Colors colors;
    for (int i = 0; i < list->count(); ++i) colors.push_back(list->ItemColor(i));
    return colors;
}
} // namespace

TEST(ColorSheet, ShowsTheDisplayElementPageFirstAndSavesAPicture)
{
    ColorFixture f;
    const int result = f.Run([&](CHelpPropertySheet& sheet) {
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Color");
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.Tabs()->tabText(0).toStdString(), "Color");
        EXPECT_EQ(sheet.Tabs()->tabText(1).toStdString(), "Colors for Chemicals");
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        auto* page = ColorFixture::ElementPage(sheet);
        EXPECT_NE(page, nullptr);
        // Assertions that return from the function can't be used in a lambda returning int, so the
        // check is followed by an ordinary return. The null page would be used on the next line.
        if (!page) return IDCANCEL;
        EXPECT_EQ(page->ElementList()->count(), 5);
        page->ElementList()->setCurrentRow(2);
        QApplication::processEvents();
        EXPECT_EQ(page->ColorSwatch()->GetColor(), QColor(255, 0, 0)); // the trace colour
        const std::string folder = std::string(SORVANE_TEST_BUILD_DIR) + "/artifacts";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(sheet.grab().save(QString::fromStdString(folder + "/color-sheet.png")));
        ColorFixture::ChemicalPage(sheet);
        ColorFixture::Press(sheet.GetPage(1), CColorsForChemicalDisplaysDialog::kUseCustom);
        EXPECT_TRUE(sheet.grab().save(QString::fromStdString(folder + "/color-sheet-chemicals.png")));
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(ColorSheet, CustomControlsAreEnabledInTheCustomGroupOnly)
{
    ColorFixture f;
    struct Case { int radio; int group; bool enabled; bool optimizedShown; };
    // The custom group comes first and last, which shows that its controls are enabled again after
    // the other groups had disabled them.
    const Case cases[] = {
        {CColorsForChemicalDisplaysDialog::kUseCustom, 2, true, false},
        {CColorsForChemicalDisplaysDialog::kUseOriginal, 0, false, false},
        {CColorsForChemicalDisplaysDialog::kUseOptimized, 1, false, true},
        {CColorsForChemicalDisplaysDialog::kUseCustom, 2, true, false},
    };
    f.Run([&](CHelpPropertySheet& sheet) {
        auto* page = ColorFixture::ChemicalPage(sheet);
        // The profile's group (none: optimized) is checked at first.
        EXPECT_TRUE(FindControl<QRadioButton>(page, CColorsForChemicalDisplaysDialog::kUseOptimized)->isChecked());
        EXPECT_EQ(ListColors(page->ColorList()), f.chemicals.GetOptimizedColors());
        for (const Case& c : cases) {
            ColorFixture::Press(page, c.radio);
            EXPECT_EQ(page->GetGroup(), c.group);
            // These four controls follow the group: enabled in group 2, disabled in groups 0 and
            // 1.
            for (int id : {1055, 1056, 1057, 1058})
                EXPECT_EQ(FindControl<QWidget>(page, id)->isEnabled(), c.enabled) << c.radio << " " << id;
            // Groups 1 and 2 expect the same colours here, because with nothing stored the custom
            // colours start as the optimized ones.
            const Colors& expected = c.group == 0 ? f.chemicals.GetFirstDefaultColors() : f.chemicals.GetOptimizedColors();
            EXPECT_EQ(ListColors(page->ColorList()), expected) << c.radio;
        }
        return IDCANCEL;
    });
}

TEST(ColorSheet, EditColorWantsExactlyOneSelectedColor)
{
    ColorFixture f;
    // A single answer for three presses: the two refused ones must not use it up.
    f.answers = {QColor(1, 2, 3)};
    const int result = f.Run([&](CHelpPropertySheet& sheet) {
        auto* page = ColorFixture::ChemicalPage(sheet);
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kUseCustom);
        CColorOrderListBox* list = page->ColorList();
        list->item(3)->setSelected(true);
        list->item(5)->setSelected(true);
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kEditColor);
        EXPECT_EQ(f.box.recorder.BoxTexts(), (std::vector<std::string>{"Select one color to edit"}));
        // The refusal comes before the colour dialog is opened, so nothing was offered.
        EXPECT_TRUE(f.offered.empty());

        list->clearSelection();
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kEditColor);
        EXPECT_EQ(f.box.recorder.BoxTexts().size(), 2u); // none selected is refused too

        list->setCurrentRow(4);
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kEditColor);
        EXPECT_EQ(f.box.recorder.BoxTexts().size(), 2u);
        // The dialog opens with the colour being edited, here the fifth optimized one.
        EXPECT_EQ(f.offered, (std::vector<QColor>{ToQColor(f.chemicals.GetOptimizedColors()[4])}));
        EXPECT_EQ(list->ItemColor(4), MakeColorRef(1, 2, 3));
        return IDOK;
    });
    // After OK the edit must be in the object and in the profile, and the chosen group with it.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(f.chemicals.GetGroup(), 2);
    EXPECT_EQ(f.chemicals.GetCurrentColors()[4], MakeColorRef(1, 2, 3));
    EXPECT_EQ(GetProfileInt("ColorsForChemicalDisplays", "ColorGroup", -1), 2);
    EXPECT_EQ(StoredCustomColors()[4], MakeColorRef(1, 2, 3));
}

TEST(ColorSheet, ADraggedCustomOrderIsStoredOnOk)
{
    struct Case { const char* what; bool switchGroupFirst; };
    const Case cases[] = {{"straight to OK", false}, {"another group chosen first", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own sandbox, so the order stored by the first can't help the second
        // to pass.
        ColorFixture f;
        const Colors optimized = f.chemicals.GetOptimizedColors();
        Colors expected = optimized;
        // Colours A B C D become B C D after the erase and B C A D after the insert at index 2,
        // the same as dropping A behind C.
        expected.erase(expected.begin());
        expected.insert(expected.begin() + 2, optimized[0]); // the first colour after the third
        f.Run([&](CHelpPropertySheet& sheet) {
            auto* page = ColorFixture::ChemicalPage(sheet);
            ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kUseCustom);
            EXPECT_FALSE(page->ColorList()->GetAllowCopy()); // dragged colours move
            DragColor(page->ColorList(), 0, 2);
            EXPECT_EQ(ListColors(page->ColorList()), expected);
            if (c.switchGroupFirst) {
                ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kUseOriginal);
                // The list now shows the original colours, so the page must have saved the dragged
                // order before refilling it.
                EXPECT_EQ(page->GetCustomColors(), expected);
                ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kUseCustom);
                EXPECT_EQ(ListColors(page->ColorList()), expected);
            }
            return IDOK;
        });
        // Compares 32 stored entries with the whole expected order, so a lost or doubled colour
        // would show up as well.
        EXPECT_EQ(StoredCustomColors(), expected);
        EXPECT_EQ(f.chemicals.GetCurrentColors(), expected);
    }
}

TEST(ColorSheet, SetToOptimizedAndOriginalRefillTheCustomList)
{
    ColorFixture f;
    f.Run([&](CHelpPropertySheet& sheet) {
        auto* page = ColorFixture::ChemicalPage(sheet);
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kUseCustom);
        // Original comes first because the custom list starts out equal to the optimized colours.
        // Starting with optimized would change nothing and prove nothing.
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kSetToOriginal);
        EXPECT_EQ(ListColors(page->ColorList()), f.chemicals.GetFirstDefaultColors());
        EXPECT_EQ(page->GetCustomColors(), f.chemicals.GetFirstDefaultColors());
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kSetToOptimized);
        EXPECT_EQ(page->GetCustomColors(), f.chemicals.GetOptimizedColors());
        return IDCANCEL;
    });
}

TEST(ColorSheet, CancelChangesNeitherObjectNorProfile)
{
    ColorFixture f;
    // One answer for each page. Both are taken, as the two offered colours show, and neither may
    // outlast Cancel.
    f.answers = {QColor(9, 9, 9), QColor(7, 7, 7)};
    const int result = f.Run([&](CHelpPropertySheet& sheet) {
        auto* elementPage = ColorFixture::ElementPage(sheet);
        elementPage->ElementList()->setCurrentRow(0);
        ColorFixture::Press(elementPage, CDisplayElementColorDialog::kSelectColor);
        auto* page = ColorFixture::ChemicalPage(sheet);
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kUseCustom);
        page->ColorList()->setCurrentRow(1);
        ColorFixture::Press(page, CColorsForChemicalDisplaysDialog::kEditColor);
        DragColor(page->ColorList(), 0, 3);
        // Closes the sheet inside the step, so Run finds it hidden and reads the rejected result.
        sheet.CancelButton()->click();
        return sheet.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(f.offered.size(), 2u);
    EXPECT_EQ(f.elements.GetColor(0), MakeColorRef(128, 255, 255));
    EXPECT_EQ(f.chemicals.GetGroup(), 1);
    EXPECT_EQ(f.chemicals.GetCustomColors(), f.chemicals.GetOptimizedColors());
    // The values must not exist at all. Finding defaults written there would also mean that Cancel
    // had touched the profile.
    EXPECT_FALSE(UserValueExists("ColorsForChemicalDisplays", "ColorGroup"));
    EXPECT_FALSE(UserValueExists("ColorsForChemicalDisplays", "CustomColor0"));
    EXPECT_FALSE(UserValueExists("DisplayElementColors", "PlotWindowBackgroundRValue"));
    // The pages are gone with the configuration.
    f.chemicals.EndConfiguration(IDOK);
    EXPECT_FALSE(UserValueExists("ColorsForChemicalDisplays", "ColorGroup"));
}

TEST(ColorSheet, AnUnknownGroupIsReportedAndWrittenBack)
{
    ColorFixture f;
    WriteProfileInt("ColorsForChemicalDisplays", "ColorGroup", 5);
    // The fixture's own object was built before the group was written, so a second one is needed
    // to read the 5.
    CColorsForChemicalDisplays chemicals;
    EXPECT_EQ(chemicals.GetCurrentColors(), chemicals.GetOptimizedColors());
    CColorsForChemicalDisplaysDialog* page = chemicals.CreateConfigurationPage();
    page->show();
    QApplication::processEvents();
    EXPECT_TRUE(FindControl<QRadioButton>(page, CColorsForChemicalDisplaysDialog::kUseOptimized)->isChecked());
    // The page shows the optimized button as checked but keeps the number it was given, which is
    // how 5 reaches the profile again on OK.
    EXPECT_EQ(page->GetGroup(), 5);
    chemicals.EndConfiguration(IDOK);
    // Exactly one message over construction, the page and the end of the configuration.
    EXPECT_EQ(f.box.recorder.BoxTexts(), (std::vector<std::string>{"Unrecognized color group: 5"}));
    EXPECT_EQ(GetProfileInt("ColorsForChemicalDisplays", "ColorGroup", -1), 5);
    EXPECT_EQ(chemicals.GetCurrentColors(), chemicals.GetOptimizedColors());
}

TEST(ColorSheet, DisplayElementColorsChangeOnOkAndTheSamplesFollowAtOnce)
{
    ColorFixture f;
    // Answers are used in order: the first for the text window background, the second for the plot
    // window background.
    f.answers = {QColor(0, 0, 160), QColor(250, 240, 10)};
    const int result = f.Run([&](CHelpPropertySheet& sheet) {
        auto* page = ColorFixture::ElementPage(sheet);
        // Nothing selected.
        ColorFixture::Press(page, CDisplayElementColorDialog::kSelectColor);
        EXPECT_EQ(f.box.recorder.BoxTexts(), (std::vector<std::string>{"Please select a display element."}));
        EXPECT_TRUE(f.offered.empty());

        CTextWindowSample* sample = page->TextSample();
        // Three pixels in from the lower right corner is inside the frame and away from the text,
        // which starts at the top left, so the pixel is plain background.
        const QPoint inside(sample->width() - 3, sample->height() - 3);
        EXPECT_EQ(sample->grab().toImage().pixelColor(inside), QColor(255, 255, 255));
        // The element constants double as row numbers in the list.
        page->ElementList()->setCurrentRow(CDisplayElementColors::TextWindowBackground);
        ColorFixture::Press(page, CDisplayElementColorDialog::kSelectColor);
        EXPECT_EQ(page->ColorSwatch()->GetColor(), QColor(0, 0, 160));
        EXPECT_EQ(sample->grab().toImage().pixelColor(inside), QColor(0, 0, 160));
        // A plot element leaves the text sample as it is.
        page->ElementList()->setCurrentRow(CDisplayElementColors::PlotWindowBackground);
        ColorFixture::Press(page, CDisplayElementColorDialog::kSelectColor);
        EXPECT_EQ(sample->grab().toImage().pixelColor(inside), QColor(0, 0, 160));
        // (140, 10) lies right of the axes and above the labels, so it shows the plot background.
        EXPECT_EQ(page->PlotSample()->grab().toImage().pixelColor(140, 10), QColor(250, 240, 10));
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    // Each dialog starts from the element's colour before the change, here the two defaults.
    EXPECT_EQ(f.offered, (std::vector<QColor>{QColor(255, 255, 255), QColor(128, 255, 255)}));
    EXPECT_EQ(f.elements.GetColor(3), MakeColorRef(0, 0, 160));
    EXPECT_EQ(f.elements.GetColor(0), MakeColorRef(250, 240, 10));
    // Each channel has its own profile value: 160 is the blue of the first answer, 240 the green
    // of the second.
    EXPECT_EQ(GetProfileInt("DisplayElementColors", "TextWindowBackgroundBValue", -1), 160);
    EXPECT_EQ(GetProfileInt("DisplayElementColors", "PlotWindowBackgroundGValue", -1), 240);
    // This element was not edited, yet OK writes it too: the result is 0 and not the -1 given for
    // a missing value.
    EXPECT_EQ(GetProfileInt("DisplayElementColors", "TextWindowTextRValue", -1), 0);
}

TEST(ColorSheet, EachPageOpensItsOwnHelp)
{
    ColorFixture f;
    // Passed to Run as the sheet's parent, so that the help requests arrive at its window.
    CHelpRecorder owner;
    f.Run(
        [&](CHelpPropertySheet& sheet) {
            sheet.HelpButton()->click();
            ColorFixture::ChemicalPage(sheet);
            sheet.HelpButton()->click();
            return IDCANCEL;
        },
        &owner.window);
    // Topic 123 comes from the display element page and 213 from the chemicals page, in the order
    // of the two clicks.
    EXPECT_EQ(owner.topics, (std::vector<unsigned>{123, 213}));
}
