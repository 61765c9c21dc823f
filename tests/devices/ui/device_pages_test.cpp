/*
 * Checks the configuration pages of the positioner, the weather station and the liquid nitrogen
 * controller, each alone and then together in one sheet. A page is built from stored values, and
 * OnKillActive either refuses or takes over what its widgets show, which the getters then return.
 * Taking over stores nothing by itself: EndConfiguration passes the values on to the devices and
 * the machine store on OK and drops them on Cancel. A sheet's pages are made with CreatePages, and
 * are made again for the next round.
 */
#include "devices/ui/device_configuration_pages.h"

#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "platform/settings_store.h"
#include "plotting/widgets/dialog_ids.h"
#include "tests/devices/site/device_test_support.h"
#include "tests/support/help_recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class DevicePagesTest : public CDeviceTestBase, public testing::Test {};

TEST_F(DevicePagesTest, CommPortComboListsSixPortsAndShowsCom1ForAnIndexOffTheList)
{
    struct Case {
        // Stored ports are list indexes counted from 0, so 5 is the last valid one, COM6. Both 6,
        // the first beyond the list, and -1 fall back to index 0 and are not moved to the nearest
        // end.
        short stored;
        int shown;
    } const cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, 0}, {9, 0}, {-1, 0}};
    for (const Case& c : cases) {
        CPositionerConfigurationDialog page(c.stored);
        ASSERT_EQ(page.CommPortCombo()->count(), 6);
        EXPECT_EQ(page.CommPortCombo()->itemText(0), "COM1 (/dev/ttyS0)");
        EXPECT_EQ(page.CommPortCombo()->itemText(5), "COM6 (/dev/ttyS5)");
        EXPECT_EQ(page.CommPortCombo()->currentIndex(), c.shown) << c.stored;
    }
}

TEST_F(DevicePagesTest, PositionerPageKeepsItsSelectionAndRefusesNoneSilently)
{
    // The page's help request arrives at this owner's window, so the owner is declared first and
    // outlives the page.
    CHelpRecorder owner;
    CPositionerConfigurationDialog page(1, &owner.window);
    EXPECT_EQ(page.windowTitle(), "Positioner");
    // Index -1 clears the selection. The page refuses without a box and still returns the port it
    // was built with.
    page.CommPortCombo()->setCurrentIndex(-1);
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(page.GetCommPort(), 1);
    page.CommPortCombo()->setCurrentIndex(4);
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.GetCommPort(), 4);

    page.OnHelp();
    EXPECT_EQ(owner.topics, std::vector<unsigned>{152});
}

TEST_F(DevicePagesTest, WeatherPageSelectsTheStoredKindWithinTheList)
{
    const std::vector<std::string> names{"Tower", "Mast", "Buoy"};
    struct Case {
        short stored;
        int selected;
    } const cases[] = {{1, 1}, {7, 2}, {-3, 0}};
    for (const Case& c : cases) {
        CWeatherStationConfigurationDialog page(0, c.stored, names);
        ASSERT_EQ(page.KindList()->count(), 3);
        EXPECT_EQ(page.KindList()->currentRow(), c.selected) << c.stored;
    }
    CWeatherStationConfigurationDialog page(2, 1, names);
    EXPECT_EQ(page.windowTitle(), "Weather Station");
    page.KindList()->setCurrentRow(-1);
    EXPECT_FALSE(page.OnKillActive()) << "a kind must be chosen";
    page.KindList()->setCurrentRow(2);
    page.CommPortCombo()->setCurrentIndex(0);
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.GetStationKind(), 2);
    EXPECT_EQ(page.GetCommPort(), 0);

    // Without names there is nothing to choose, so the missing selection is accepted here, and the
    // stored kind 4 passes through unchanged.
    CWeatherStationConfigurationDialog withoutKinds(1, 4, {});
    EXPECT_EQ(withoutKinds.KindList()->count(), 0);
    EXPECT_TRUE(withoutKinds.OnKillActive());
    EXPECT_EQ(withoutKinds.GetStationKind(), 4) << "kept";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DevicePagesTest, Ln2PageChecksItsLevelsAndTheProbeEnablesTheWarning)
{
    // Port index, start level, stop level, whether probe 2 is connected, and its warning level.
    CLn2ControllerConfigurationDialog page(5, 10.0f, 95.0f, true, 5.0f);
    EXPECT_EQ(page.windowTitle(), "Liquid Nitrogen Controller");
    EXPECT_EQ(page.StartFillEdit()->text(), "10");
    EXPECT_EQ(page.StopFillEdit()->text(), "95");
    EXPECT_EQ(page.CommPortCombo()->currentIndex(), 5);
    EXPECT_TRUE(page.WarningEdit()->isEnabled());
    // The check box governs the edit and both of its labels, so all three must follow it in both
    // directions.
    page.Probe2Check()->setChecked(false);
    EXPECT_FALSE(page.WarningEdit()->isEnabled());
    EXPECT_FALSE(page.WarningLabel()->isEnabled());
    EXPECT_FALSE(page.WarningUnitLabel()->isEnabled());
    page.Probe2Check()->setChecked(true);
    EXPECT_TRUE(page.WarningUnitLabel()->isEnabled());

    // Each row has a single bad field, so the box and the selected text can be tied to it. The
    // start and warning levels run from 0 to 99 and the stop level from 1 to 100: 99.5 is too high
    // as a warning and 0.5 too low as a stop. The last member names the accessor of the edit that
    // must end up selected.
    struct Case {
        const char* start;
        const char* stop;
        const char* warning;
        const char* box;
        QLineEdit* (CLn2ControllerConfigurationDialog::*field)() const;
    } const cases[] = {
        {"120", "95", "5", "Please enter a number between 0 and 99.", &CLn2ControllerConfigurationDialog::StartFillEdit},
        {"-0.5", "95", "5", "Please enter a number between 0 and 99.", &CLn2ControllerConfigurationDialog::StartFillEdit},
        {"10", "0.5", "5", "Please enter a number between 1 and 100.", &CLn2ControllerConfigurationDialog::StopFillEdit},
        {"10", "95", "abc", "Please enter a number.", &CLn2ControllerConfigurationDialog::WarningEdit},
        {"10", "95", "99.5", "Please enter a number between 0 and 99.", &CLn2ControllerConfigurationDialog::WarningEdit},
    };
    page.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        sandbox.recorder.Clear();
        page.StartFillEdit()->setText(c.start);
        page.StopFillEdit()->setText(c.stop);
        page.WarningEdit()->setText(c.warning);
        EXPECT_FALSE(page.OnKillActive());
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        QLineEdit* field = (page.*c.field)();
        EXPECT_TRUE(field->hasSelectedText());
        EXPECT_EQ(field->selectedText(), field->text());
        // The first two rows put 120 and -0.5 in this field, so an unchanged 10 shows that a
        // refused page copies nothing.
        EXPECT_FLOAT_EQ(page.GetStartFillLevel(), 10.0f) << "nothing taken";
    }
    // The lower limit of the start level and the upper limit of the stop level are themselves
    // allowed.
    page.StartFillEdit()->setText("0");
    page.StopFillEdit()->setText("100");
    page.WarningEdit()->setText("2.5");
    // This disables the warning edit, yet its 2.5 is still taken over, so the level is not lost
    // while the probe is off.
    page.Probe2Check()->setChecked(false);
    page.CommPortCombo()->setCurrentIndex(2);
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_FLOAT_EQ(page.GetStartFillLevel(), 0.0f);
    EXPECT_FLOAT_EQ(page.GetStopFillLevel(), 100.0f);
    EXPECT_FLOAT_EQ(page.GetProbe2WarningLevel(), 2.5f);
    EXPECT_FALSE(page.GetProbe2Connected());
    EXPECT_EQ(page.GetCommPort(), 2);
}

TEST_F(DevicePagesTest, TheSheetsPagesComeInOrderAndOnlyOkWritesThem)
{
    CHardwareState machine{&factory};
    CDeviceConfigurationPages pages(machine);
    const std::vector<CDevicePropertyPage*> made = pages.CreatePages();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->windowTitle(), "Liquid Nitrogen Controller");
    EXPECT_EQ(made[1]->windowTitle(), "Positioner");
    EXPECT_EQ(made[2]->windowTitle(), "Weather Station");
    // Creating the pages asks the weather server for its kinds, and the empty second name arrives
    // already filled in.
    EXPECT_EQ(pages.GetWeatherPage()->KindList()->count(), 2) << "kinds from the weather server";
    EXPECT_EQ(pages.GetWeatherPage()->KindList()->item(1)->text(), "Unknown weather station kind (1)");

    pages.GetPositionerPage()->CommPortCombo()->setCurrentIndex(3);
    // The page accepts port 3 before the sheet is cancelled, so what keeps it from the store is
    // Cancel and not a refusal.
    ASSERT_TRUE(pages.GetPositionerPage()->OnKillActive());
    pages.EndConfiguration(IDCANCEL);
    EXPECT_FALSE(MachineValueExists("Positioner", "CommPort")) << "Cancel writes nothing";
    EXPECT_EQ(machine.GetPositioner()->GetCommPort(), 1);

    // A new round needs new pages, so the widgets are fetched through the getters again and not
    // from made.
    pages.CreatePages();
    pages.GetPositionerPage()->CommPortCombo()->setCurrentIndex(3);
    pages.GetWeatherPage()->KindList()->setCurrentRow(1);
    pages.GetLn2Page()->StartFillEdit()->setText("12.5");
    // The casts give the braced list one element type, without which the loop would not compile.
    for (CDevicePropertyPage* page : {static_cast<CDevicePropertyPage*>(pages.GetLn2Page()),
                                      static_cast<CDevicePropertyPage*>(pages.GetPositionerPage()),
                                      static_cast<CDevicePropertyPage*>(pages.GetWeatherPage())})
        ASSERT_TRUE(page->OnKillActive());
    pages.EndConfiguration(IDOK);
    EXPECT_EQ(GetMachineProfileInt("Positioner", "CommPort", -1), 3);
    EXPECT_EQ(GetMachineProfileInt("WeatherStation", "WeatherStationKind", -1), 1);
    // The weather port was not touched, and OK writes it all the same with the value 0 that the
    // page showed.
    EXPECT_EQ(GetMachineProfileInt("WeatherStation", "CommPort", -1), 0);
    // Levels are stored as text with six decimals, so 12.5 becomes "12.500000".
    EXPECT_EQ(GetMachineProfileString("LiquidNitrogenController", "StartFillLevel"), "12.500000");
    EXPECT_FLOAT_EQ(machine.GetLiquidNitrogenController()->GetStartFillLevel(), 12.5f);
    EXPECT_EQ(pages.GetPositionerPage(), nullptr) << "pages deleted";
}

TEST_F(DevicePagesTest, WithoutAWeatherServerThePageOffersNoKindsAndKeepsTheStoredOne)
{
    WriteMachineProfileInt("WeatherStation", "WeatherStationKind", 2);
    CHardwareState machine{&factory};
    // Switched off after the machine is built and before the pages are, so the attach made by
    // CreatePages is the one that fails and shows the box.
    factory.available = false;
    CDeviceConfigurationPages pages(machine);
    pages.CreatePages();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Attaching to the weather station server failed."});
    EXPECT_EQ(pages.GetWeatherPage()->KindList()->count(), 0);
    // The empty list must not block OK, and the kind written back is the stored 2; taking the
    // missing selection instead would overwrite it.
    ASSERT_TRUE(pages.GetWeatherPage()->OnKillActive());
    pages.EndConfiguration(IDOK);
    EXPECT_EQ(GetMachineProfileInt("WeatherStation", "WeatherStationKind", -1), 2);
}

} // namespace
