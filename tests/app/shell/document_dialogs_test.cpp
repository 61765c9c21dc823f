#include "app/shell/document_dialogs.h"

#include "app/document/document_seams.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "core/util/application_constants.h"
#include "platform/settings_store.h"
#include "plotting/widgets/frame_select_dialog.h"
#include "setup/configuration-dialogs/ftir_setup_dialog.h"
#include "setup/configuration-dialogs/processing_source_parameters_pages.h"
#include "setup/configuration-dialogs/site_params_dialog.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support/test_support.h"
#include "view-document/document_dialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>

#include <gtest/gtest.h>

// The program's document dialogs reach the data document through its seam: what the user
// enters comes back, Cancel changes nothing.
TEST(ApplicationDocumentDialogs, TheFrameAndSiteDialogsAnswerTheDocument)
{
    CTestSandbox sandbox;
    CSettingsStore machine(sandbox.Path("station.ini"));
    const CLaserWaveNumberSource laser(machine);
    const std::unique_ptr<IDocumentDialogs> dialogs = MakeApplicationDocumentDialogs(nullptr, laser);
    // The program has the analysis setup to show; dialogs without windows have none.
    EXPECT_NE(dialogs->AnalysisSetupDialog(), nullptr);
    EXPECT_EQ(CancellingDocumentDialogs().AnalysisSetupDialog(), nullptr);

    int frame = 3;
    WhenModalOpens([](QWidget* dialog) {
        auto* frames = qobject_cast<CFrameSelectDialog*>(dialog);
        ASSERT_NE(frames, nullptr);
        frames->FrameEdit()->setText("7");
        frames->accept();
    });
    EXPECT_TRUE(dialogs->SelectFrame(frame));
    EXPECT_EQ(frame, 7);

    WhenModalOpens([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    EXPECT_FALSE(dialogs->SelectFrame(frame));
    EXPECT_EQ(frame, 7);

    CInterferogram interferogram;
    WhenModalOpens([](QWidget* dialog) {
        auto* site = qobject_cast<CSiteParamsDlg*>(dialog);
        ASSERT_NE(site, nullptr);
        site->Box(CSiteParamsDlg::City)->setText("Springfield");
        site->accept();
    });
    EXPECT_TRUE(dialogs->EditSiteParameters(interferogram));
    EXPECT_TRUE(interferogram.AreSiteParametersSet());
}

// Setup > Processing Source Parameters opens its sheet: OK gives back the path length always and
// the spectral values only where they may be edited; Cancel changes nothing.
TEST(ApplicationDocumentDialogs, TheProcessingSourceParametersSheetAnswersTheDocument)
{
    CTestSandbox sandbox;
    CSettingsStore machine(sandbox.Path("station.ini"));
    const CLaserWaveNumberSource laser(machine);
    const std::unique_ptr<IDocumentDialogs> dialogs = MakeApplicationDocumentDialogs(nullptr, laser);
    struct Case {
        bool editable;
        bool accept;
        int pathLength;
        double first;
    };
    for (const Case& c : {Case{true, true, 250, 650.0}, Case{false, true, 250, 700.0}, Case{true, false, 100, 700.0}}) {
        CSourceParameterValues values;
        values.resolution = 0.5;
        values.firstWavenumber = 700.0;
        values.lastWavenumber = 3300.0;
        values.roundTripPathLength = 100;
        values.spectralEditable = c.editable;
        WhenModalOpens([&c](QWidget* dialog) {
            auto* sheet = qobject_cast<CProcessingSourceParametersSheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->SpectralPage()->StartBox()->isEnabled(), c.editable);
            EXPECT_EQ(sheet->SpectralPage()->StartBox()->text().toDouble(), 700.0);
            sheet->NonSpectralPage()->PathLengthBox()->setText("250");
            if (c.editable) sheet->SpectralPage()->StartBox()->setText("650");
            if (c.accept)
                sheet->accept();
            else
                sheet->reject();
        });
        EXPECT_EQ(dialogs->EditProcessingSourceParameters(values), c.accept);
        EXPECT_EQ(values.roundTripPathLength, c.pathLength);
        EXPECT_DOUBLE_EQ(values.firstWavenumber, c.first);
        EXPECT_DOUBLE_EQ(values.lastWavenumber, 3300.0);
        EXPECT_DOUBLE_EQ(values.resolution, 0.5);
    }
}

// Setup > FTIR of a new document starts from the station's configured laser wavenumber (Options >
// Advanced System Configuration), so the resolution class and the wavenumber axis follow it; a
// laser typed in the dialog serves this collection and leaves the station's as it is.
TEST(ApplicationDocumentDialogs, TheFtirSetupStartsFromTheConfiguredLaserWaveNumber)
{
    struct Case {
        std::optional<double> configured;  // none: a fresh store
        const char* shown;
        const char* typed;  // nullptr: the laser box as it opened
        double used;
    };
    const Case cases[] = {
        {std::nullopt, "15031.500000", nullptr, 15031.5},
        {15798.0, "15798.000000", nullptr, 15798.0},
        {14000.0, "14000.000000", nullptr, 14000.0},
        {14000.0, "14000.000000", "14500", 14500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown + std::string(c.typed ? " typed " : "") + (c.typed ? c.typed : ""));
        CTestSandbox sandbox;
        CSettingsStore machine(sandbox.Path("station.ini"));
        if (c.configured)
            SetApplicationLaserWaveNumber(machine, *c.configured);
        const CLaserWaveNumberSource laser(machine);
        const std::unique_ptr<IDocumentDialogs> dialogs = MakeApplicationDocumentDialogs(nullptr, laser);

        CInterferogram interferogram;
        std::string shown;
        WhenModalOpens([&](QWidget* dialog) {
            auto* setup = qobject_cast<CSetUpDlg*>(dialog);
            ASSERT_NE(setup, nullptr);
            shown = setup->LaserBox()->text().toStdString();
            if (c.typed)
                setup->LaserBox()->setText(c.typed);
            setup->ResolutionButton(0)->setChecked(true);
            setup->accept();
        });
        ASSERT_TRUE(dialogs->EditFtirSetup(interferogram));
        EXPECT_EQ(shown, c.shown);
        ASSERT_TRUE(interferogram.IsFtirSetupApplied());
        const CProcessingSourceParameters& axis = interferogram.GetSourceParameters();
        EXPECT_DOUBLE_EQ(axis.Axis().GetResolution(), c.used / 32768.0);
        // Class 0 spans the whole transform: the axis ends half a point short of laser / 2.
        EXPECT_NEAR(axis.Axis().GetLastWavenumber(), c.used / 65536.0 * 32767.0, 1e-9);
        EXPECT_DOUBLE_EQ(GetApplicationLaserWaveNumber(machine), c.configured.value_or(15031.5));
    }
}
