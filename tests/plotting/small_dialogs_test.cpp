/*
 * Checks two small dialogs without running a modal loop: the tests set the widgets, call accept()
 * or reject() directly and read the outcome back through result() and the getters. A message box
 * raised on the way is read from the sandbox's recorder, and a help request from the owner
 * window's list of topics.
 */
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/frame_select_dialog.h"
#include "plotting/widgets/future_scan_time_warning_dialog.h"

#include "tests/support/help_recorder.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(FrameSelectDialog, AcceptsOnlyFramesInRange)
{
    struct Case { const char* text; int value; };
    // Both ends of the range are accepted, 1 and 1000000, and their outer neighbours 0 and 1000001
    // are not. Surrounding blanks are allowed, a fraction is not.
    const Case cases[] = {{"1", 1}, {"1000000", 1000000}, {" 42 ", 42}, {"0", -1}, {"1000001", -1},
                          {"-3", -1}, {"abc", -1}, {"", -1}, {"2.5", -1}};
    for (const Case& c : cases) {
        // An empty result is folded to -1, which can't be mistaken for a frame number because the
        // accepted ones start at 1.
        const auto parsed = CFrameSelectDialog::ParseFrameNumber(c.text);
        EXPECT_EQ(parsed.value_or(-1), c.value) << c.text;
    }
}

TEST(FrameSelectDialog, OkWithABadNumberStaysOpen)
{
    CTestSandbox box;
    CFrameSelectDialog dialog(7);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Frame");
    EXPECT_EQ(dialog.FrameEdit()->text().toStdString(), "7");
    dialog.FrameEdit()->setText("0");
    dialog.accept();
    // A QDialog's result is Rejected from the start, so this shows that accept() did not finish
    // the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0], "Please enter an integer between 1 and 1000000.");
    // The refused text leaves the number given to the constructor in place.
    EXPECT_EQ(dialog.GetFrameNumber(), 7);

    dialog.FrameEdit()->setText("1000000");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetFrameNumber(), 1000000);
}

TEST(FrameSelectDialog, HelpAsksForItsTopic)
{
    CHelpRecorder owner;
    CFrameSelectDialog dialog(1, &owner.window);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Help)->click();
    EXPECT_EQ(owner.topics, std::vector<unsigned>{209});
}

TEST(FutureScanTimeWarningDialog, TextsAndCheckBox)
{
    CFutureScanTimeWarningDialog dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Future Scan Time Warning");
    EXPECT_EQ(dialog.parent(), nullptr);
    QStringList texts;
    // The labels are gathered into one list and searched by text, so their order and nesting in
    // the layout don't matter.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(CFutureScanTimeWarningDialog::kWarningText));
    EXPECT_TRUE(texts.contains(
        "This message will not be displayed again for this document while the document remains open."));
    EXPECT_TRUE(texts.contains("Future scan time warnings can be enabled again by unchecking the Options -> "
                               "Suppress Future Scan Time Warnings menu item."));
    EXPECT_EQ(dialog.NeverShowAgainBox()->text().toStdString(), "Never show this warning again for any document.");
    EXPECT_FALSE(dialog.NeverShowAgainBox()->isChecked());

    dialog.NeverShowAgainBox()->setChecked(true);
    dialog.reject();
    EXPECT_FALSE(dialog.GetNeverShowAgain()); // cancel takes nothing
    // The box is still checked after the reject, so accepting the same dialog now takes the choice
    // over.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.GetNeverShowAgain());
}
