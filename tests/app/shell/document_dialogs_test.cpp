#include "app/shell/document_dialogs.h"

#include "app/document/document_seams.h"
#include "core/interferogram/interferogram.h"
#include "plotting/widgets/frame_select_dialog.h"
#include "setup/configuration-dialogs/processing_source_parameters_pages.h"
#include "setup/configuration-dialogs/site_params_dialog.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

// The program's document dialogs reach the data document through its seam: what the user
// enters comes back, Cancel changes nothing.
TEST(ApplicationDocumentDialogs, TheFrameAndSiteDialogsAnswerTheDocument)
{
    CTestSandbox sandbox;
    InstallApplicationDocumentDialogs(nullptr);

    int frame = 3;
    WhenModalOpens([](QWidget* dialog) {
        auto* frames = qobject_cast<CFrameSelectDialog*>(dialog);
        ASSERT_NE(frames, nullptr);
        frames->FrameEdit()->setText("7");
        frames->accept();
    });
    EXPECT_TRUE(DocumentDialogs().SelectFrame(frame));
    EXPECT_EQ(frame, 7);

    WhenModalOpens([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    EXPECT_FALSE(DocumentDialogs().SelectFrame(frame));
    EXPECT_EQ(frame, 7);

    CInterferogram interferogram;
    WhenModalOpens([](QWidget* dialog) {
        auto* site = qobject_cast<CSiteParamsDlg*>(dialog);
        ASSERT_NE(site, nullptr);
        site->Box(CSiteParamsDlg::City)->setText("Springfield");
        site->accept();
    });
    EXPECT_TRUE(DocumentDialogs().EditSiteParameters(interferogram));
    EXPECT_TRUE(interferogram.AreSiteParametersSet());

    InstallDocumentDialogs(nullptr);
}

// Setup > Processing Source Parameters opens its sheet: OK gives back the path length always and
// the spectral values only where they may be edited; Cancel changes nothing.
TEST(ApplicationDocumentDialogs, TheProcessingSourceParametersSheetAnswersTheDocument)
{
    CTestSandbox sandbox;
    InstallApplicationDocumentDialogs(nullptr);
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
        EXPECT_EQ(DocumentDialogs().EditProcessingSourceParameters(values), c.accept);
        EXPECT_EQ(values.roundTripPathLength, c.pathLength);
        EXPECT_DOUBLE_EQ(values.firstWavenumber, c.first);
        EXPECT_DOUBLE_EQ(values.lastWavenumber, 3300.0);
        EXPECT_DOUBLE_EQ(values.resolution, 0.5);
    }
    InstallDocumentDialogs(nullptr);
}
