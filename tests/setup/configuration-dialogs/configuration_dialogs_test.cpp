/*
 * Drives the path length dialog, the two-page processing source sheet and the RMS info box without
 * an event loop: a test sets edit texts, calls accept() or reject() itself and then reads the
 * dialog result, the stored profile values and the parameters object handed to the sheet. Refusals
 * are read from the sandbox's recorder, which keeps the message box texts. The sandbox is declared
 * ahead of the dialogs and so outlives them. Screenshots go to the artifacts folder of the build
 * directory.
 */
#include "setup/configuration-dialogs/path_length_dialog.h"
#include "setup/configuration-dialogs/processing_source_parameters_pages.h"

#include "platform/settings_store.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Pending events run between show() and grab() so that layout and painting are done before the
// picture is taken. The widget stays shown afterwards, which the centring test relies on.
void Screenshot(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/") + QLatin1String(name)));
}

// Each call builds a fresh object, so a test can change one source and still start a second from
// the same values.
CProcessingSourceParameters Source()
{
    CProcessingSourceParameters p;
    p.Axis().SetFrequencyAxis(0.964, 16384, 0.0, 1);
    p.Axis().SetLastWavenumber(7898.0);
    p.Acquisition().Site().SetRoundTripPathLength(250);
    return p;
}

} // namespace

// 10001 is the first integer above the accepted range, so this pins the upper bound. The refused
// text ends up selected, ready to be typed over.
TEST(PathLengthDialog, OutOfRangeIsRefusedAndNothingStored)
{
    CTestSandbox box;
    CPathLengthDialog dialog;
    dialog.PathLengthBox()->setText("10001");
    dialog.accept();
    // 0 is QDialog::Rejected and also the result of a dialog that has not finished; either way
    // accept() did not go through.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string> {"Please enter an integer between 0 and 10000."});
    EXPECT_FALSE(UserValueExists("PathLengthDialog", "PathLength"));
    EXPECT_EQ(dialog.PathLengthBox()->selectedText(), "10001");
}

TEST(PathLengthDialog, OpensCentredWithTheLastValue)
{
    CTestSandbox box;
    {
        // The inner scope destroys the first dialog, so the second can get 420 from the profile
        // alone.
        CPathLengthDialog first;
        first.PathLengthBox()->setText("420");
        first.accept();
        EXPECT_EQ(first.GetPathLength(), 420);
    }
    EXPECT_EQ(GetProfileInt("PathLengthDialog", "PathLength", 0), 420);
    CPathLengthDialog dialog;
    EXPECT_EQ(dialog.PathLengthBox()->text(), "420");
    Screenshot(dialog, "path-length.png");
    // Frame geometry is compared after the screenshot because the dialog must have been shown for
    // its frame to be placed. One pixel of tolerance covers the integer halving of odd and even
    // sizes.
    const QRect screen = dialog.screen()->geometry();
    const QRect frame = dialog.frameGeometry();
    EXPECT_NEAR(frame.center().x(), screen.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), screen.center().y(), 1);
    dialog.reject();
}

TEST(ProcessingSourceParametersSheet, ANonEditableSpectralPageShowsButChangesNothing)
{
    CTestSandbox box;
    CProcessingSourceParameters p = Source();
    CProcessingSourceParametersSheet sheet(p, false);
    EXPECT_EQ(sheet.SpectralPage()->ResolutionBox()->text(), "0.964");
    EXPECT_EQ(sheet.SpectralPage()->StopBox()->text(), "7898");
    EXPECT_FALSE(sheet.SpectralPage()->StartBox()->isEnabled());
    // setText() works from code even on a disabled box, so the box now says 4 while the axis holds
    // 0.964; accept() has to skip this page. The path length on the other page must still be
    // stored.
    sheet.SpectralPage()->ResolutionBox()->setText("4");
    sheet.NonSpectralPage()->PathLengthBox()->setText("300");
    Screenshot(sheet, "processing-source-parameters.png");
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(p.Axis().GetResolution(), 0.964);
    EXPECT_EQ(p.Axis().GetPointCount(), 16384);
    EXPECT_DOUBLE_EQ(p.Axis().GetLastWavenumber(), 7898.0);
    EXPECT_EQ(p.Acquisition().Site().GetRoundTripPathLength(), 300);
}

TEST(ProcessingSourceParametersSheet, AnEditablePageStoresResolutionAndRange)
{
    CTestSandbox box;
    CProcessingSourceParameters p = Source();
    CProcessingSourceParametersSheet sheet(p, true);
    sheet.SpectralPage()->ResolutionBox()->setText("4");
    sheet.SpectralPage()->StartBox()->setText("600");
    sheet.SpectralPage()->StopBox()->setText("4000");
    sheet.accept();
    EXPECT_DOUBLE_EQ(p.Axis().GetResolution(), 4.0);
    EXPECT_DOUBLE_EQ(p.Axis().GetFirstWavenumber(), 600.0);
    EXPECT_DOUBLE_EQ(p.Axis().GetLastWavenumber(), 4000.0);

    // A second source is needed because p already holds the accepted values. 100001 lies just
    // above the limit, and q must keep its 7898.
    CProcessingSourceParameters q = Source();
    CProcessingSourceParametersSheet refused(q, true);
    refused.SpectralPage()->StopBox()->setText("100001");
    refused.accept();
    EXPECT_EQ(refused.result(), 0);
    EXPECT_DOUBLE_EQ(q.Axis().GetLastWavenumber(), 7898.0);
    EXPECT_EQ(box.recorder.BoxTexts().back(), "Please enter a number between 0 and 100000.");
}

TEST(RmsInfoDialog, ShowsTheStatisticsText)
{
    // Five different values make a swapped argument visible: the order is maximum, minimum, RMS,
    // mean, sigma. Whole numbers print without decimals, so -1 stays "-1".
    const QString text = CRmsInfoDialog::FormatStatistics(2.5, -1, 0.75, 0.25, 0.5);
    EXPECT_EQ(text, "Max = 2.5\r\nMin = -1\r\nRMS = 0.75\r\nMean = 0.25\r\nSigma = 0.5");
    CRmsInfoDialog dialog(text);
    EXPECT_EQ(dialog.windowTitle(), "RMS Info");
    EXPECT_TRUE(dialog.GetText().startsWith("Max = 2.5"));
    Screenshot(dialog, "rms-info.png");
}
