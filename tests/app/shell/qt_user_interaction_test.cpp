#include "app/shell/qt_user_interaction.h"

#include "app/shell/remote_view_collection.h"
#include "app/shell/splash_window.h"
#include "tests/app/shell/test_helpers.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class NoMachines : public IStatusBarMachineSource {
public:
    CHardwareState& GetCurrentMachineState() override { return state; }
    const CRemoteViewCollection& GetRemoteViewCollection() const override { return stations; }
    CHardwareState state;
    CRemoteViewCollection stations;
};
} // namespace

TEST(QtUserInteraction, BoxesReturnTheChosenButton)
{
    CQtUserInteraction interaction;
    struct Case { MessageButtons buttons; QMessageBox::StandardButton press; MessageAnswer answer; std::string caption; };
    const Case cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, MessageAnswer::Ok, ""},
        {MessageButtons::YesNo, QMessageBox::No, MessageAnswer::No, ""},
        {MessageButtons::YesNo, QMessageBox::Yes, MessageAnswer::Yes, ""},
        {MessageButtons::YesNoCancel, QMessageBox::Cancel, MessageAnswer::Cancel, "Other"},
        {MessageButtons::OkCancel, QMessageBox::Cancel, MessageAnswer::Cancel, ""},
    };
    for (const auto& c : cases) {
        QString shownCaption, shownText;
        WhenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shownCaption = box->windowTitle();
            shownText = box->text();
            box->button(c.press)->click();
        });
        EXPECT_EQ(interaction.ShowMessageBox("Close now?", c.buttons, MessageIcon::Question, c.caption), c.answer);
        EXPECT_EQ(shownCaption.toStdString(), c.caption.empty() ? "Sorvane" : c.caption);
        EXPECT_EQ(shownText, "Close now?");
    }
}

// The splash closes itself on its timer while the start-up's first box may still wait for an
// answer: the box stays, and its answer comes back.
TEST(QtUserInteraction, ABoxOutlivesTheSplashThatWasActiveWhenItOpened)
{
    CQtUserInteraction interaction;
    auto* splash = new CMorvelLogo;
    splash->Create();
    splash->activateWindow();
    QApplication::setActiveWindow(splash);
    ASSERT_EQ(QApplication::activeWindow(), splash);
    QPointer<QWidget> splashAlive(splash);
    bool answeredAfterTheSplash = false;
    WhenModalOpens([&](QWidget* modal) {
        splash->close();  // as its timer closes it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTimer::singleShot(20, [&, box = QPointer<QWidget>(modal)] {
            answeredAfterTheSplash = splashAlive.isNull() && box;
            if (auto* messageBox = qobject_cast<QMessageBox*>(box.data()))
                messageBox->button(QMessageBox::No)->click();
        });
    });
    EXPECT_EQ(interaction.ShowMessageBox("Error attaching to the FTIR server", MessageButtons::YesNo,
                                         MessageIcon::Exclamation),
              MessageAnswer::No);
    EXPECT_TRUE(answeredAfterTheSplash);
}

TEST(QtUserInteraction, StatusTextGoesToTheMessagePane)
{
    CQtUserInteraction interaction;
    interaction.SetStatusText("before any bar"); // nothing to show it on: dropped
    QMainWindow window;
    NoMachines machines;
    auto* bar = new CMainFrameStatusBar(&window);
    ASSERT_TRUE(bar->Create(&window, &machines));
    window.setStatusBar(bar);
    window.show();
    interaction.SetStatusBar(bar);
    interaction.SetStatusText("Collecting frame 12");
    EXPECT_EQ(bar->MessageText(), "Collecting frame 12");
    EXPECT_EQ(bar->PromptText(), "Ready");
}
