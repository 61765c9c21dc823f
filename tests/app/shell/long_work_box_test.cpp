// The progress box of long work: its caption, bar and Cancel, the Cancel seen by the work, and
// a box that blocks the other windows while a definition file opens.

#include "app/shell/long_work_box.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Runs a long work against a real progress box and follows it from the first Continue, through a
// clicked Cancel, to the end of the work, then starts a modal one on the same box. The work drives
// the dialog through the display, and the box gives access to it only while a work is alive.
TEST(LongWorkBox, ShowsTheWorkAndItsCancelEndsIt)
{
    CLongWorkBox box;
    const SLongWorkDisplay display{&box, {std::chrono::milliseconds(0), 1000}};
    {
        CLongWork work(display, "Loading the history of /data/north/D1.rlt", 12000, "records");
        ASSERT_TRUE(work.Continue(0));
        QProgressDialog* dialog = box.GetDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Loading the history of /data/north/D1.rlt"));
        EXPECT_EQ(dialog->maximum(), 12000);
        EXPECT_EQ(dialog->windowModality(), Qt::NonModal) << "a close of the main window still comes through";
        box.Show(4500);
        EXPECT_EQ(dialog->value(), 4500);
        dialog->resize(dialog->sizeHint().expandedTo(QSize(420, 0)));
        QApplication::processEvents();
        // Saving a picture does not create folders, so the folder has to exist first.
        QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
        EXPECT_TRUE(dialog->grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/long_work_box.png")));

        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        // The click itself stops nothing; the work learns of it from the next Continue, which
        // returns false.
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(work.Continue(4501));
        EXPECT_TRUE(work.WasCancelled());
    }
    // The work ended with its scope, so the dialog pointer taken there must not be used any more.
    EXPECT_EQ(box.GetDialog(), nullptr) << "the work's end takes the box away";

    CLongWork opening(display, "Opening /data/north/active.rad", 40, "records", ELongWorkBox::Modal);
    ASSERT_TRUE(opening.Continue(0));
    ASSERT_NE(box.GetDialog(), nullptr);
    EXPECT_EQ(box.GetDialog()->windowModality(), Qt::ApplicationModal);
}
