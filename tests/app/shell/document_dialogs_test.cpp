#include "app/shell/document_dialogs.h"

#include "app/document/document_seams.h"
#include "core/interferogram/interferogram.h"
#include "plotting/widgets/frame_select_dialog.h"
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
