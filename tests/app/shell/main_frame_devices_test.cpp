// The main frame's site devices and live collection: the status windows' texts, the Device
// Configuration sheet, the advanced system configuration, the parts the frame installs for the
// documents, and the file-server program it starts with the FTIR server.

#include "app/shell/device_status_windows.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/scheduled_command.h"
#include "app/shell/station_device_windows.h"
#include "app/station/station.h"

#include "app/document/document_manager.h"
#include "app/document/document_seams.h"
#include "app/document/live/live_collection.h"
#include "app/document/live/station_site_devices.h"
#include "app/shell/command_ids.h"
#include "app/shell/document_dialogs.h"
#include "app/shell/hardware_states_window.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "core/util/system_utils.h"
#include "devices/site/device_clock.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/ln2_fill_cycle_parameters.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "devices/ui/advanced_system_configuration_dialog.h"
#include "devices/ui/device_configuration_pages.h"
#include "devices/ui/device_configuration_sheet.h"
#include "setup/configuration-dialogs/ftir_setup_dialog.h"
#include "plotting/widgets/data_tip_window.h"
#include "plotting/widgets/dialog_ids.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"
#include "tests/devices/site/device_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support-qt/modal_dialogs.h"
#include "core/interferogram/interferogram.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Drives a main frame inside a test sandbox and checks its device windows, configuration dialogs,
// installed services and file-server start. Most tests build a DeviceFrame, run a menu command by
// its id, and then read the windows, the device objects or the stored settings. A dialog is
// answered by a runner set before the command, which acts as the user and returns the button. The
// status texts and the stacking of windows are checked without a frame, by calling the functions
// that compute them. Settings the frame reads must be stored before it is built.
class CFtirAndDevices : public CFakeDispatchFactory {
public:
    // The caller gets ownership of the fake while ftir keeps a plain pointer to it. The pointer is
    // good for as long as the caller keeps the dispatch.
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string& error) override
    {
        // A missing server is reported by a null result plus an error text, here the D-Bus error
        // name for a service that nobody provides.
        if (!ftirThere) {
            error = "org.freedesktop.DBus.Error.ServiceUnknown";
            return nullptr;
        }
        auto fake = std::make_unique<CFakeFtirDeviceDispatch>();
        // The address is taken before the return moves the unique_ptr out; afterwards the local
        // one is empty.
        ftir = fake.get();
        return fake;
    }
    bool ftirThere = true;
    CFakeFtirDeviceDispatch* ftir = nullptr;
};

// Keeps the status log lines while it lives.
class CStatusLogCapture : public IStatusLogSink {
public:
    // The sink and flag in force are read in the initializer list, before the body replaces them,
    // so the destructor can put both back.
    CStatusLogCapture() : m_previous(GetStatusLogSink()), m_previousOn(GetLogStatusMessages())
    {
        SetStatusLogSink(this);
        SetLogStatusMessages(true);
    }
    // The sink is set as a plain pointer to this object, so it has to be replaced before the
    // object goes. Captures that overlap must end in the reverse order of their start, or an ended
    // one is put back as the sink.
    ~CStatusLogCapture() override
    {
        SetStatusLogSink(m_previous);
        SetLogStatusMessages(m_previousOn);
    }
    void Write(const std::string& text) override { lines.push_back(text); }
    // Matches a piece of text within one line, case-sensitively; text split over two lines is not
    // found.
    bool Contains(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    // Borrowed: it is handed back in the destructor and not deleted here.
    IStatusLogSink* m_previous;
    bool m_previousOn;
};

// The member order matters. The sandbox comes first, so it exists before the constructor writes
// settings and goes last. The frame is declared after the factory, clock, seams, stations and ui
// it is built from, so it is destroyed before them.
struct DeviceFrame {
    // launch: the stored "LaunchFtpServer" the frame reads; launcher: what starts the file server.
    explicit DeviceFrame(int launch = 0, ProcessLauncher launcher = {})
    {
        // Both settings are stored ahead of the frame's construction, so they are in place at
        // whatever point the frame reads them. The program path is stored even when launch is 0,
        // which leaves the flag alone to decide whether the server starts.
        WriteMachineProfileInt("FtirConfiguration", "LaunchFtpServer", launch);
        WriteMachineProfileString("FtirConfiguration", "FtpServerExecutableFilePathName", "/opt/files/server");
        seams.documents = std::make_unique<CNoDocuments>();
        // The seams take addresses of members of this struct, so a DeviceFrame has to stay where
        // it was built.
        seams.dispatch = &factory;
        seams.launchProcess = std::move(launcher);
        seams.deviceClock = &deviceClock;
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the
        // function and do not compile in a constructor.
        EXPECT_TRUE(frame->Create());
        // The lambda reads now at each call, so a test can move the scheduled commands' clock by
        // assigning to the member.
        frame->ScheduledCommand().SetClock([this] { return now; });
    }
    CTestSandbox box;
    CFtirAndDevices factory;
    CManualDeviceClock deviceClock{1'700'000'000'000};
    CServiceSeams seams;
    CRemoteViewCollection stations;
    CUiServices ui;
    std::unique_ptr<CMainFrame> frame;
    int64_t now = 1'700'000'000;
};

// --- the status windows' texts -----------------------------------------------------------------

TEST(MainFrameDevices, PositionerWindowShowsAnglesOnlyWhenKnownAndValid)
{
    struct Case {
        bool known;
        float azimuth, elevation;
        std::string values;
    };
    // Both ends of -360 to 360 are valid. One angle outside the range blanks both: azimuth 360.5
    // with elevation 1 gives N/A twice while the status still reads Normal. The chosen angles are
    // exact as floats, so the three-decimal texts are exact too.
    const Case cases[] = {
        {false, 0, 0, "N/A\nN/A\nN/A"},
        {true, 12.5f, -3.25f, "Normal\n12.500\n-3.250"},
        {true, 360.0f, -360.0f, "Normal\n360.000\n-360.000"},
        {true, 360.5f, 1.0f, "Normal\nN/A\nN/A"},
        {true, 1.0f, -361.0f, "Normal\nN/A\nN/A"},
    };
    for (const Case& c : cases) {
        // A new sandbox and positioner for each case, so that no status or position carries over
        // from the case before.
        CTestSandbox box;
        CPositioner positioner;
        // In the first case neither setter is called, and a positioner that was told nothing must
        // show N/A in all three rows.
        if (c.known) {
            positioner.SetStatus(CPositioner::kStatusNormal);
            positioner.SetCurrentPosition(c.azimuth, c.elevation, 100);
        }
        std::string labels, values;
        CDeviceStatusWindows::GetPositionerStatusTexts(positioner, labels, values);
        EXPECT_EQ(labels, "Status: \nAzimuth: \nElevation: ");
        EXPECT_EQ(values, c.values) << c.azimuth << " " << c.elevation;
    }
}

TEST(MainFrameDevices, LiquidNitrogenWindowShowsLevelsPerDayAndTheSupplyState)
{
    // Labels and values are two columns matched line by line. A heading such as "Detector dewar:"
    // has an empty value line, which is why the expected values contain two newlines in a row.
    // Without the supply dewar both columns have five lines, with it eight.
    const std::string detectorLabels = "Status: \nDetector dewar: \n  Level: \n  Loss rate: ";
    const std::string supplyLabels = "\nSupply dewar: \n  Level: \n  Loss rate: ";
    struct Case {
        bool readings, probe2Reported, probe2Connected;
        float supply;
        std::string labels, values;
    };
    // The supply rows need both probe flags: a reported but unconnected probe, or a connected but
    // unreported one, leaves them out. Loss rates are multiplied by 24 for display, so 1.5 becomes
    // 36.00 %/day and 0.5 becomes 12.00 %/day. A supply of 50 has no mark, 4.5 is LOW and 0.5 is
    // EMPTY.
    const Case cases[] = {
        {false, false, true, 0, detectorLabels + "\nSuppressed until: ", "N/A\n\nN/A\nN/A\nN/A"},
        {true, false, true, 50, detectorLabels + "\nSuppressed until: ", "N/A\n\n42.00 %\n36.00 %/day\nN/A"},
        {true, true, false, 50, detectorLabels + "\nSuppressed until: ", "N/A\n\n42.00 %\n36.00 %/day\nN/A"},
        {true, true, true, 50, detectorLabels + supplyLabels + "\nSuppressed until: ",
         "N/A\n\n42.00 %\n36.00 %/day\n\n50.00 %\n12.00 %/day\nN/A"},
        {true, true, true, 4.5f, detectorLabels + supplyLabels + "\nSuppressed until: ",
         "N/A\n\n42.00 %\n36.00 %/day\n\n4.50 % (LOW)\n12.00 %/day\nN/A"},
        // Below both thresholds the supply is empty, not low.
        {true, true, true, 0.5f, detectorLabels + supplyLabels + "\nSuppressed until: ",
         "N/A\n\n42.00 %\n36.00 %/day\n\n0.50 % (EMPTY)\n12.00 %/day\nN/A"},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        CLiquidNitrogenController ln2;
        ln2.SetProbe2ValuesValid(c.probe2Connected);
        // Without this call the controller has no readings, and the first case expects N/A for the
        // detector's level and loss rate.
        if (c.readings)
            ln2.SetLevels(c.probe2Reported, 42.0f, 1.5f, c.supply, 0.5f, 100);
        std::string labels, values;
        // A suppression that ends now is over.
        CDeviceStatusWindows::GetLiquidNitrogenStatusTexts(ln2, ln2.GetSuppressionEnd(), labels, values);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(values, c.values) << c.supply;
        // One less than the end, the suppression still runs. Together with the call above, this
        // pins the boundary to the end value itself.
        CDeviceStatusWindows::GetLiquidNitrogenStatusTexts(ln2, ln2.GetSuppressionEnd() - 1, labels, values);
        // The suppression time is the last row, so the text after the last newline is the value to
        // compare, with or without the supply rows.
        EXPECT_EQ(values.substr(values.rfind('\n') + 1), FormatClockTime(ln2.GetSuppressionEnd()));
    }
}

TEST(MainFrameDevices, WindowCommandsShowTheCurrentMachinesDevices)
{
    DeviceFrame f;
    EXPECT_EQ(f.frame->DeviceWindows().GetDeviceStatusWindows().GetWindow(CDeviceStatusWindows::kPositioner), nullptr) << "made on first use";
    // A window its user closed stays closed through the devices' refreshes.
    WriteProfileInt("Positioner Data Tip Window", "Visible", 0);
    // Changing the position is enough to make the window, with no command run. It is made hidden
    // because the stored Visible value is 0.
    f.frame->DeviceWindows().m_HardwareState.GetPositioner()->SetCurrentPosition(90.0f, 5.0f, f.now);
    ASSERT_NE(f.frame->DeviceWindows().GetDeviceStatusWindows().GetWindow(CDeviceStatusWindows::kPositioner), nullptr);
    EXPECT_FALSE(f.frame->DeviceWindows().GetDeviceStatusWindows().GetWindow(CDeviceStatusWindows::kPositioner)->isVisible());
    // The command overrides the user's earlier closing: the window shows and the stored setting
    // goes back to 1.
    ASSERT_TRUE(f.frame->ExecuteCommand(ID_WINDOW_POSITIONER));
    EXPECT_TRUE(f.frame->DeviceWindows().GetDeviceStatusWindows().GetWindow(CDeviceStatusWindows::kPositioner)->isVisible());
    EXPECT_EQ(CDataTipWindow::GetVisibleSetting("Positioner"), 1);
    ASSERT_TRUE(f.frame->ExecuteCommand(ID_WINDOW_LN2));
    ASSERT_NE(f.frame->DeviceWindows().GetDeviceStatusWindows().GetWindow(CDeviceStatusWindows::kLiquidNitrogen), nullptr);
    EXPECT_EQ(f.frame->DeviceWindows().GetDeviceStatusWindows().GetWindow(CDeviceStatusWindows::kLiquidNitrogen)->GetTitle(), "LN2 Status");
    // Closed by its user, the window stays hidden through the devices' refreshes.
    f.frame->DeviceWindows().GetDeviceStatusWindows().GetWindow(CDeviceStatusWindows::kLiquidNitrogen)->Hide(true);
    // A status change makes the frame refresh the LN2 window; that refresh must not bring back a
    // window hidden with Hide(true).
    f.frame->DeviceWindows().m_HardwareState.GetLiquidNitrogenController()->SetDeviceStatus(CLiquidNitrogenController::kStatusNormal);
    EXPECT_FALSE(f.frame->DeviceWindows().GetDeviceStatusWindows().GetWindow(CDeviceStatusWindows::kLiquidNitrogen)->isVisible());
}

// The band at the left shows from the second attached followed machine on.
TEST(MainFrameDevices, TheHardwareStatesBandFollowsTheAttachedMachines)
{
    DeviceFrame f;
    CHardwareStatesWindow* band = f.frame->DeviceWindows().GetHardwareStatesWindow();
    ASSERT_NE(band, nullptr);
    // The band sits in a dock, and the dock is what gets shown or hidden, so the test looks at the
    // parent.
    QWidget* dock = band->parentWidget();
    ASSERT_NE(dock, nullptr);
    // isHidden rather than isVisible: this test does not show the frame, and Qt reports a child of
    // an unshown window as not visible even when nobody hid it.
    EXPECT_TRUE(dock->isHidden());
    for (int i = 0; i < 2; ++i) {
        auto entry = std::make_unique<CRemoteViewEntry>();
        entry->key = "/stations/s" + std::to_string(i) + ".rad";
        entry->computerName = "\\\\S" + std::to_string(i);
        entry->attached = true;
        f.stations.Add(std::move(entry));
        // The entry is added straight to the collection, so the band is told to read it again.
        // With i = 0 one machine is attached and the dock stays hidden; with i = 1 there are two
        // and it shows.
        band->UpdateStates();
        EXPECT_EQ(dock->isHidden(), i == 0) << i + 1 << " attached";
    }
}

// --- configuration -----------------------------------------------------------------------------

TEST(MainFrameDevices, DeviceConfigurationSheetOrderAndCancelWritesNothing)
{
    DeviceFrame f;
    std::vector<QString> titles;
    std::vector<QString> outOfSight;
    // The runner stands in for running the dialog modally: it gets the finished sheet, acts on it
    // and returns the button pressed. It captures locals by reference, so the command has to run
    // while they are alive.
    f.frame->DeviceWindows().SetSheetRunner([&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CDeviceConfigurationSheet&>(dialog);
        // At the size the sheet opens with, each tab is whole in the tab bar (none behind
        // scroll arrows).
        sheet.show();
        // The tab rectangles are read after the pending layout events have run; before that they
        // need not match the shown size.
        QApplication::processEvents();
        const QTabBar* bar = sheet.Tabs()->tabBar();
        for (int i = 0; i < sheet.Tabs()->count(); ++i) {
            titles.push_back(sheet.Tabs()->tabText(i));
            if (!bar->rect().contains(bar->tabRect(i)) || !bar->isTabVisible(i))
                outOfSight.push_back(sheet.Tabs()->tabText(i));
        }
        auto* positioner = dynamic_cast<CPositionerConfigurationDialog*>(sheet.Pages()[2]);
        positioner->CommPortCombo()->setCurrentIndex(4);
        // Leaving the page accepts the new port into the page. The Cancel that follows must still
        // keep it from the store and from the device.
        EXPECT_TRUE(positioner->OnKillActive());
        return IDCANCEL;
    });
    ASSERT_TRUE(f.frame->ExecuteCommand(ID_OPTIONS_DEVICE_CONFIGURATION));
    EXPECT_EQ(titles, (std::vector<QString>{"FTIR", "Liquid Nitrogen Controller", "Positioner", "Weather Station"}));
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(outOfSight.empty()) << outOfSight.front().toStdString();
    // Checks that the value is absent, not merely unchanged: a Cancel that wrote the default would
    // fail here.
    EXPECT_FALSE(MachineValueExists("Positioner", "CommPort"));
    EXPECT_EQ(GetMachineProfileString("FtirConfiguration", "FtpServerExecutableFilePathName", ""), "/opt/files/server");
    EXPECT_EQ(f.frame->DeviceWindows().m_HardwareState.GetPositioner()->GetCommPort(), 1);

    f.frame->DeviceWindows().SetSheetRunner([&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CDeviceConfigurationSheet&>(dialog);
        sheet.Tabs()->setCurrentIndex(2);
        dynamic_cast<CPositionerConfigurationDialog*>(sheet.Pages()[2])->CommPortCombo()->setCurrentIndex(4);
        sheet.Tabs()->setCurrentIndex(3); // leaving the page keeps its value
        return IDOK;
    });
    ASSERT_TRUE(f.frame->ExecuteCommand(ID_OPTIONS_DEVICE_CONFIGURATION));
    // The fallback of -1 differs from the expected 4, so a value that was not stored cannot pass.
    // The device is checked as well, because OK must reach both the store and the live positioner.
    EXPECT_EQ(GetMachineProfileInt("Positioner", "CommPort", -1), 4);
    EXPECT_EQ(f.frame->DeviceWindows().m_HardwareState.GetPositioner()->GetCommPort(), 4);
    // The FTIR page was not edited, so OK must leave its stored flag at the 0 that DeviceFrame
    // wrote.
    EXPECT_EQ(GetMachineProfileInt("FtirConfiguration", "LaunchFtpServer", -1), 0);
}

TEST(MainFrameDevices, APageThatRefusesStaysInFront)
{
    DeviceFrame f;
    f.frame->DeviceWindows().SetSheetRunner([&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CDeviceConfigurationSheet&>(dialog);
        sheet.Tabs()->setCurrentIndex(1);
        auto* ln2 = dynamic_cast<CLn2ControllerConfigurationDialog*>(sheet.Pages()[1]);
        // 120 lies outside the 0 to 99 the page takes, so the page refuses to be left.
        ln2->StartFillEdit()->setText("120");
        sheet.Tabs()->setCurrentIndex(2);
        EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
        sheet.accept();
        // QDialog's result starts at 0 and an accepted dialog has 1, so 0 shows that accept() did
        // not go through.
        EXPECT_EQ(sheet.result(), 0) << "OK is refused too";
        return IDCANCEL;
    });
    ASSERT_TRUE(f.frame->ExecuteCommand(ID_OPTIONS_DEVICE_CONFIGURATION));
    // Once for the tab, once for OK.
    EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>(2, "Please enter a number between 0 and 99."));
}

TEST(MainFrameDevices, AdvancedConfigurationWritesOnOkOnly)
{
    DeviceFrame f;
    // Types a fill time into the first current field and ends the dialog with the given answer.
    // For Cancel, accept() is not called at all.
    const auto run = [&](int answer, const QString& fillTime) {
        f.frame->DeviceWindows().SetSheetRunner([&](QDialog& dialog) {
            auto& advanced = dynamic_cast<CAdvancedSystemConfigurationDialog&>(dialog);
            EXPECT_EQ(advanced.DefaultFields()[0]->text(), "10");
            advanced.CurrentFields()[0]->setText(fillTime);
            if (answer == IDOK)
                advanced.accept();
            // OK is reported only if the dialog really accepted. With "10001" it refuses, its
            // result is not Accepted, and the runner returns Cancel, as a user would have to.
            return answer == IDOK && advanced.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        ASSERT_TRUE(f.frame->ExecuteCommand(ID_OPTIONS_ADVANCED_SYSTEM));
    };
    run(IDCANCEL, "30");
    CLiquidNitrogenFillCycleParameters stored;
    stored.Load();
    // After Cancel, loading still gives 10: the typed 30 was not stored.
    EXPECT_EQ(stored.m_nSecondsToFill, 10);
    run(IDOK, "10001");
    EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{"Enter an integer between 0 and 10000."});
    stored.Load();
    EXPECT_EQ(stored.m_nSecondsToFill, 10);
    run(IDOK, "30");
    stored.Load();
    EXPECT_EQ(stored.m_nSecondsToFill, 30);
}

// Options > Advanced System Configuration and Setup > FTIR show one laser wavenumber: a fresh
// store's in both, and once the advanced dialog stores another, every new FTIR setup starts there.
TEST(MainFrameDevices, TheAdvancedLaserWaveNumberIsWhereEveryNewFtirSetupStarts)
{
    DeviceFrame f;
    // Has to come before ftirSetupShows is called, which asks the station's window host for these
    // dialogs.
    f.ui.MakeDocumentDialogs(f.frame.get());
    const auto ftirSetupShows = [&] {
        std::string shown;
        // Registered before the setup is asked for, because that call does not return until the
        // modal dialog ends. Rejecting the dialog is what makes EditFtirSetup return false below.
        WhenModalOpens([&shown](QWidget* dialog) {
            auto* setup = qobject_cast<CSetUpDlg*>(dialog);
            ASSERT_NE(setup, nullptr);
            shown = setup->LaserBox()->text().toStdString();
            setup->reject();
        });
        // A new interferogram for each call, so the number shown cannot come from an earlier
        // setup.
        CInterferogram interferogram;
        // As a document asks: through the window host the frame gives the station's documents.
        EXPECT_FALSE(f.frame->GetStation().Windows().DocumentDialogs().EditFtirSetup(interferogram));
        return shown;
    };
    // Returns what the last field showed on opening, then types and accepts the new value. Each
    // call therefore also reports what the call before it stored.
    const auto advanced = [&](const char* typed) {
        std::string shown;
        f.frame->DeviceWindows().SetSheetRunner([&](QDialog& dialog) {
            auto& sheet = dynamic_cast<CAdvancedSystemConfigurationDialog&>(dialog);
            shown = sheet.CurrentFields().back()->text().toStdString();
            sheet.CurrentFields().back()->setText(typed);
            sheet.accept();
            return sheet.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        EXPECT_TRUE(f.frame->ExecuteCommand(ID_OPTIONS_ADVANCED_SYSTEM));
        return shown;
    };
    EXPECT_EQ(ftirSetupShows(), "15031.500000");
    EXPECT_EQ(advanced("14000"), "15031.5");
    EXPECT_EQ(ftirSetupShows(), "14000.000000");
    // The typed 15798.123 is stored with six significant digits as 15798.1, and the FTIR setup
    // then shows that stored value with six decimals, 15798.100000.
    EXPECT_EQ(advanced("15798.123"), "14000");
    EXPECT_EQ(GetMachineProfileString("ApplicationConstants", "LaserWaveNumber"), "15798.1");
    EXPECT_EQ(ftirSetupShows(), "15798.100000");
}

// --- what the frame installs ---------------------------------------------------------------------

TEST(MainFrameDevices, TheFrameInstallsLiveCollectionAndDevicesWhileItLives)
{
    DeviceFrame f;
    CStation& station = f.frame->GetStation();
    EXPECT_EQ(&station.LiveCollection(), station.GetLiveCollection());
    EXPECT_EQ(&station.SiteDevices(), station.GetSiteDevices());
    // Attaching through the station must reach the frame's own controller, which the next line
    // checks.
    EXPECT_TRUE(station.SiteDevices().AttachLiquidNitrogenController());
    EXPECT_TRUE(f.frame->DeviceWindows().m_HardwareState.GetLiquidNitrogenController()->IsAttached());
    EXPECT_TRUE(station.IsFtirServerAvailable());
    ASSERT_NE(f.factory.ftir, nullptr);
    // The laser wavenumber and the hardware gain come from the FTIR server.
    EXPECT_EQ(station.GetFtirDispatch(), f.factory.ftir);
    // What the frame's end does: the documents are left without them.
    station.DestroyLiveCollection();
    // The station still returns a reference after the parts are gone, but to an object of another
    // class, so the cast gives null.
    EXPECT_EQ(dynamic_cast<CLiveCollection*>(&station.LiveCollection()), nullptr);
    EXPECT_EQ(dynamic_cast<CStationSiteDevices*>(&station.SiteDevices()), nullptr);
}

TEST(MainFrameDevices, ConnectServicesStartsTheFileServerAndLogsAFailure)
{
    struct Case {
        int launch;
        bool starts;
        std::vector<std::string> started;
        int processId;
    };
    // Flag 0: the launcher is not called and the id stays -1. Flag 1 with success: one start and
    // id 4321. Flag 1 with failure: one attempt, id -1 and a log line.
    const Case cases[] = {{0, true, {}, -1}, {1, true, {"/opt/files/server"}, 4321}, {1, false, {"/opt/files/server"}, -1}};
    for (const Case& c : cases) {
        std::vector<std::string> started;
        DeviceFrame f(c.launch, [&](const std::string& program, bool, bool, CProcessInformation& info) {
            started.push_back(program);
            // The id is filled in even when the launcher fails, so the failing case proves that
            // the return value decides whether the id is kept.
            info.processId = 4321;
            return c.starts;
        });
        CMainFrame& frame = *f.frame;
        // Begun after the frame is built, so the lines it holds come from ConnectServices onwards.
        CStatusLogCapture log;
        frame.ConnectServices();
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(frame.GetStation().GetFileServerProcessId(), c.processId);
        EXPECT_EQ(log.Contains("could not be started"), c.launch == 1 && !c.starts);
    }
}

} // namespace

TEST(MainFrameDevices, StatusWindowsStackInTheAreasCornerInsideIt)
{
    struct Case {
        const char* name;
        QRect area;
        std::vector<QSize> sizes;
        // With a margin of 20, one 150x80 window in the area at (100, 50) goes to x = 100 + 800 -
        // 20 - 150 = 730 and y = 50 + 600 - 20 - 80 = 550. In the second case the next window sits
        // above the first, at y = 500 - 20 - 120 = 360, aligned by its right edge: x = 800 - 20 -
        // 200 = 580.
        std::vector<QPoint> places;
    } const cases[] = {
        {"one", QRect(100, 50, 800, 600), {{150, 80}}, {{730, 550}}},
        {"two stacked upwards", QRect(0, 0, 800, 600), {{150, 80}, {200, 120}}, {{630, 500}, {580, 360}}},
        // Larger than the area: kept at its top-left rather than pushed out of it.
        {"too large", QRect(10, 10, 100, 60), {{150, 80}}, {{10, 10}}},
    };
    for (const Case& c : cases) {
        const std::vector<QRect> places = CDeviceStatusWindows::StackInCorner(c.area, c.sizes, 20);
        // Fatal on a mismatch, since the loop below indexes both lists by the same k.
        ASSERT_EQ(places.size(), c.places.size()) << c.name;
        for (size_t k = 0; k < places.size(); ++k) {
            EXPECT_EQ(places[k].topLeft(), c.places[k]) << c.name << " " << k;
            EXPECT_EQ(places[k].size(), c.sizes[k]) << c.name << " " << k;
        }
    }
}

TEST(MainFrameDevices, PositionerAndLn2WindowsStackInTheAreasTopRightCorner)
{
    DeviceFrame f;
    f.frame->resize(1280, 800);
    f.frame->show();
    ASSERT_TRUE(f.frame->ExecuteCommand(ID_WINDOW_POSITIONER));
    ASSERT_TRUE(f.frame->ExecuteCommand(ID_WINDOW_LN2));
    CDeviceStatusWindows& windows = f.frame->DeviceWindows().GetDeviceStatusWindows();
    // Compares everything in global coordinates: the windows' geometry is used as it is, while the
    // area and the corner, which are relative to the viewport, are moved by the viewport's origin.
    const auto check = [&](const char* when) {
        QWidget* viewport = f.frame->GetMdiArea()->viewport();
        const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
        const QRect area(origin, viewport->size());
        const QRect positioner = windows.GetWindow(CDeviceStatusWindows::kPositioner)->geometry();
        const QRect ln2 = windows.GetWindow(CDeviceStatusWindows::kLiquidNitrogen)->geometry();
        EXPECT_FALSE(positioner.intersects(ln2)) << when;
        // Over the document area at its top-right, inside the corner the arrangements keep clear.
        const QRect corner = windows.GetCorner().translated(origin);
        EXPECT_TRUE(area.contains(corner)) << when;
        EXPECT_TRUE(corner.contains(positioner)) << when;
        EXPECT_TRUE(corner.contains(ln2)) << when;
        EXPECT_EQ(corner.top(), area.top()) << when;
        EXPECT_EQ(corner.right(), area.right()) << when;
        EXPECT_LT(positioner.top(), ln2.top()) << when;
        // Only as wide as the wider window and as high as both, with their margins.
        EXPECT_LE(corner.width(), std::max(positioner.width(), ln2.width()) + 20) << when;
        EXPECT_LE(corner.height(), positioner.height() + ln2.height() + 30) << when;
    };
    // Placing the windows can depend on queued show and resize events, so these are handled before
    // the check.
    QApplication::processEvents();
    check("at 1280x800");
    // No strip beside the area: it keeps the window's whole width.
    EXPECT_GE(f.frame->GetMdiArea()->width(), f.frame->width() - 10);
    // A window its user dragged stays there through the devices' refreshes.
    CDataTipWindow* positioner = windows.GetWindow(CDeviceStatusWindows::kPositioner);
    const QPoint dragged = f.frame->GetMdiArea()->mapToGlobal(QPoint(100, 100));
    positioner->move(dragged);
    f.frame->DeviceWindows().RefreshPositionerStatusWindow();
    EXPECT_EQ(positioner->pos(), dragged);
    f.frame->resize(1000, 700);
    QApplication::processEvents();
    // The positioner was dragged out before this, and the check wants it inside the corner again:
    // a refresh leaves a dragged window alone, a resize of the frame stacks it anew.
    check("after a resize to 1000x700");
    // Both closed by their user: no corner is kept.
    windows.GetWindow(CDeviceStatusWindows::kPositioner)->Hide(true);
    windows.GetWindow(CDeviceStatusWindows::kLiquidNitrogen)->Hide(true);
    QApplication::processEvents();
    EXPECT_TRUE(windows.GetCorner().isEmpty());
}
