/*
 * Checks how the FTIR setup and site parameter dialogs turn their boxes into profile values and
 * into the CFtirSetup and CSiteParameters structures a run uses. A test usually accepts one
 * dialog, looks at the raw profile entries, and then opens another dialog or fills a structure to
 * see the values come back. Several values change form on the way: the interval is split into
 * 16-bit halves, the pressure into whole and fractional parts, and texts are cut to fixed lengths.
 * Other tests cover which boxes are disabled and therefore neither read nor stored.
 */
#include "setup/configuration-dialogs/ftir_setup_dialog.h"
#include "setup/configuration-dialogs/site_params_dialog.h"

#include "platform/settings_store.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The event pass after show() lets the dialog paint before it is grabbed; a picture that cannot be
// saved fails the calling test.
void ShootDialog(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/") + QLatin1String(name)));
}

} // namespace

// 40000 does not fit a signed 16-bit value. Its high half is 0 and its low half, read as signed,
// is 40000 - 65536 = -25536.
TEST(FtirSetupDialog, ALongIntervalSurvivesInTwoHalves)
{
    CTestSandbox box;
    {
        CSetUpDlg dialog(15798.0);
        dialog.MinutesBox()->setText("0");
        dialog.SecondsBox()->setText("40000");
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The default of 9 differs from the expected 0, so a missing entry cannot pass for a stored
    // one.
    EXPECT_EQ(GetProfileInt("FTIR_Setup", "DataIntervalSecMSW", 9), 0);
    EXPECT_EQ(GetProfileInt("FTIR_Setup", "DataIntervalSecLSW", 0), -25536);
    CSetUpDlg reopened(15798.0);
    EXPECT_EQ(reopened.SecondsBox()->text(), "40000");
    EXPECT_EQ(reopened.GetIntervalTotal(), 40000);
    // The low half must be joined as unsigned: 1 * 65536 + 65535 = 131071. Sign-extending the -1
    // would give 65535 instead.
    EXPECT_EQ(JoinHalves(1, -1), 131071);
}

// Normal and alignment mode each remember their own resolution. Button 1 is picked before the
// switch and button 4 during alignment, so coming back must show 1 and the 32 scans again.
TEST(FtirSetupDialog, AlignmentTakesOneScanAndNormalCollectionRestoresTheMoment)
{
    CTestSandbox box;
    CSetUpDlg dialog(15798.0);
    dialog.CoAddBox()->setText("32");
    dialog.ResolutionButton(1)->click();
    dialog.SetAlignmentMode(true);
    EXPECT_EQ(dialog.CoAddBox()->text(), "1");
    EXPECT_FALSE(dialog.CoAddBox()->isEnabled());
    dialog.ResolutionButton(4)->click();
    dialog.SetAlignmentMode(false);
    EXPECT_EQ(dialog.CoAddBox()->text(), "32");
    EXPECT_TRUE(dialog.CoAddBox()->isEnabled());
    EXPECT_TRUE(dialog.ResolutionButton(1)->isChecked());
    // The mode memories are kept; Cancel leaves the setup itself as it was.
    dialog.reject();
    EXPECT_EQ(GetProfileInt("FTIR_Setup", "AlignmentModeResolutionSelection", 0), 4);
    EXPECT_FALSE(UserValueExists("FTIR_Setup", "CoAddCount"));
    EXPECT_FALSE(UserValueExists("FTIR_Setup", "ResolutionSelection"));
}

// Gain index 0 means automatic gain with a gain value of 1, while index 16 gives a fixed gain of
// 16.
TEST(FtirSetupDialog, GainResolutionAndTheSetupARunTakes)
{
    CTestSandbox box;
    struct Case { int gainIndex; bool automatic; int gain; };
    for (const Case& c : {Case{0, true, 1}, Case{16, false, 16}}) {
        // The callback stands for the server's laser wavenumber. It differs from the dialog's own
        // value, so the label shows which of the two it displays.
        CSetUpDlg dialog(15031.53, [] { return std::optional<double>(15798.0); });
        EXPECT_EQ(dialog.ServerLaserLabel()->text(), "15798.000000");
        dialog.GainList()->setCurrentIndex(c.gainIndex);
        dialog.LaserBox()->setText("15031.53");
        dialog.ResolutionButton(3)->click();
        dialog.accept();
        CFtirSetup setup;
        dialog.FillSetup(setup);
        EXPECT_EQ(setup.automaticGain, c.automatic);
        EXPECT_EQ(setup.gain, c.gain);
        EXPECT_EQ(setup.resolutionClass, 3);
        // The exact resolution follows the laser box, not the server: 15031.53 * 8 / 32768 is
        // about 3.67 for class 3.
        EXPECT_DOUBLE_EQ(dialog.GetExactResolution(), 15031.53 * 8 / 32768);
    }
    // Without the callback there is no server value to show, hence "n/a". Zero is the boundary
    // case of the laser check and is refused.
    CSetUpDlg noServer(15798.0);
    EXPECT_EQ(noServer.ServerLaserLabel()->text(), "n/a");
    ShootDialog(noServer, "ftir-setup.png");
    noServer.LaserBox()->setText("0");
    noServer.accept();
    EXPECT_EQ(noServer.result(), 0);
    EXPECT_EQ(box.recorder.BoxTexts().back(), "The laser wavenumber must be greater than 0.");
}

TEST(SiteParamsDialog, PressureInTwoPartsAndTextsCut)
{
    CTestSandbox box;
    {
        CSiteParamsDlg dialog;
        // The fraction is kept as three digits in an integer of its own: 29.9214 becomes 29 and
        // 921, and the next dialog reads 29.921.
        dialog.Box(CSiteParamsDlg::Pressure)->setText("29.9214");
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(GetProfileInt("SiteSetup", "PressureIntPart", 0), 29);
    EXPECT_EQ(GetProfileInt("SiteSetup", "PressureFracPart", 0), 921);
    CSiteParamsDlg dialog;
    EXPECT_DOUBLE_EQ(dialog.GetPressure(), 29.921);
    // The member pointer lets one loop fill the boxes and another compare the matching
    // CSiteParameters texts; cut is the number of characters that must remain.
    struct Case { CSiteParamsDlg::Field field; size_t cut; std::string CSiteParameters::*member; };
    const Case cases[] = {
        {CSiteParamsDlg::RetroLocation, 19, &CSiteParameters::retroLocationName},
        {CSiteParamsDlg::Location, 19, &CSiteParameters::location},
        {CSiteParamsDlg::City, 16, &CSiteParameters::town},
        {CSiteParamsDlg::State, 2, &CSiteParameters::stateOrProvince},
        {CSiteParamsDlg::Country, 3, &CSiteParameters::country},
        {CSiteParamsDlg::Date, 9, &CSiteParameters::date},
        {CSiteParamsDlg::Operator, 9, &CSiteParameters::operatorName},
    };
    // 40 characters exceed the largest cut, 19, so each row really tests the shortening.
    for (const Case& c : cases) dialog.Box(c.field)->setText(QString(40, 'x'));
    dialog.accept();
    CSiteParameters site;
    dialog.FillSite(site);
    for (const Case& c : cases) EXPECT_EQ(site.*c.member, std::string(c.cut, 'x'));
}

TEST(SiteParamsDialog, WeatherStationAndPositionerDecideWhatIsReadAndStored)
{
    CTestSandbox box;
    // This stored humidity is the witness: it must still be 40 after accept(), although the box
    // then holds 500.
    WriteProfileInt("SiteSetup", "Humidity", 40);
    CSiteParamsDlg dialog;
    dialog.WeatherStationBox()->setChecked(true);
    EXPECT_FALSE(dialog.Box(CSiteParamsDlg::Humidity)->isEnabled());
    dialog.Box(CSiteParamsDlg::Humidity)->setText("500"); // out of range, but not read
    EXPECT_TRUE(dialog.Box(CSiteParamsDlg::SensorDirection)->isEnabled());
    // The weather station left the sensor direction editable; the positioner is what takes it away
    // and opens azimuth and elevation in its place.
    dialog.PositionerBox()->setChecked(true);
    EXPECT_FALSE(dialog.Box(CSiteParamsDlg::SensorDirection)->isEnabled());
    EXPECT_TRUE(dialog.Box(CSiteParamsDlg::Azimuth)->isEnabled());
    dialog.Box(CSiteParamsDlg::Azimuth)->setText("-120.5");
    dialog.Box(CSiteParamsDlg::Elevation)->setText("2.25");
    ShootDialog(dialog, "site-parameters.png");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    CSiteParameters site;
    // 7 and 11 are markers. FillSite() must leave both fields alone, since the station and the
    // positioner supply them, so the caller's values have to survive.
    site.humidity = 7;
    site.sensorDirection = 11;
    dialog.FillSite(site);
    EXPECT_EQ(site.humidity, 7);
    EXPECT_EQ(site.sensorDirection, 11);
    EXPECT_FLOAT_EQ(site.destinationAzimuth, -120.5f);
    EXPECT_FLOAT_EQ(site.destinationElevation, 2.25f);
    EXPECT_TRUE(site.weatherFromStation);
    EXPECT_EQ(GetProfileInt("SiteSetup", "Humidity", 0), 40);
    EXPECT_EQ(GetProfileString("SiteSetup", "Azimuth"), "-120.500000");
}
