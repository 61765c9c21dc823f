/*
 * Drives CQtUserInteraction both ways a message box can be answered: by a real modal box whose
 * button is clicked from a callback, and at once, without a box, when the program is unattended or
 * closing on a signal. The real boxes need their callback armed before ShowMessageBox, because
 * that call returns only with the answer. The immediate answers are checked through a recording
 * log sink, captured stderr and a timer that watches for modals. Status text and the environment
 * switch are checked as well.
 */
#include "app/shell/qt_user_interaction.h"

#include "app/shell/remote_view_collection.h"
#include "app/shell/splash_window.h"
#include "tests/app/shell/test_helpers.h"
#include "platform/message_answers.h"
#include "platform/status_reporting.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Gives the status bar a machine source with a default state and an empty view collection. Both
// are returned by reference, so the object has to live as long as the bar asks it for them.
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
        // Armed anew in each round, before the box opens. The references it captures stay valid
        // because ShowMessageBox runs inside the same loop body.
        WhenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shownCaption = box->windowTitle();
            shownText = box->text();
            box->button(c.press)->click();
        });
        EXPECT_EQ(interaction.ShowMessageBox("Close now?", c.buttons, MessageIcon::Question, c.caption), c.answer);
        // A case without a caption expects the program name as title, while the YesNoCancel case
        // expects its own "Other".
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
    // Turns null when the splash is destroyed, so the later check does not touch the raw pointer,
    // which dangles by then.
    QPointer<QWidget> splashAlive(splash);
    bool answeredAfterTheSplash = false;
    WhenModalOpens([&](QWidget* modal) {
        splash->close();  // as its timer closes it
        // A deferred delete normally waits for an event loop to reach it. Delivering it here makes
        // the splash go while the box is still open, which is the situation under test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The delay lets the box's own loop run on after the splash is gone. The box is held by a
        // QPointer copied into the timer's lambda, since the callback's parameter is gone when the
        // timer fires; had the box died with the splash, nothing would be clicked and the flag
        // would stay false.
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
    // The prompt pane keeps its text: SetStatusText writes to the message pane beside it.
    EXPECT_EQ(bar->PromptText(), "Ready");
}

namespace {
class RecordingLog : public IStatusLogSink {
public:
    void Write(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// Installs the log for the test's length and turns the log switch off: an answered box is
// logged whatever the switch says.
struct LogInstalled {
    LogInstalled() : wasLogging(GetLogStatusMessages()), previous(GetStatusLogSink())
    {
        SetStatusLogSink(&log);
        SetLogStatusMessages(false);
    }
    ~LogInstalled()
    {
        // Runs before the members are destroyed, so the global sink no longer points at the log
        // when the log goes away.
        SetStatusLogSink(previous);
        SetLogStatusMessages(wasLogging);
    }
    RecordingLog log;
    bool wasLogging;
    IStatusLogSink* previous;
};

// One button set with its two immediate answers. YesNoCancel, for example, gives Cancel when
// unattended but Yes when closing on a signal.
struct AtOnceCase {
    MessageButtons buttons;
    MessageAnswer unattended;  // nobody there: the cautious answer
    MessageAnswer closing;     // closing on a signal: questions Yes
};
const AtOnceCase kAtOnceCases[] = {
    {MessageButtons::Ok, MessageAnswer::Ok, MessageAnswer::Ok},
    {MessageButtons::OkCancel, MessageAnswer::Cancel, MessageAnswer::Ok},
    {MessageButtons::YesNo, MessageAnswer::No, MessageAnswer::Yes},
    {MessageButtons::YesNoCancel, MessageAnswer::Cancel, MessageAnswer::Yes},
};

// Fails the test if any modal opens while the guard lives.
struct NoModalMayOpen {
    // The timer can fire only while events are processed. A modal box runs its own event loop, so
    // the timer would find it there, note it and close it, and the test fails instead of hanging.
    NoModalMayOpen()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        timer.start(1);
    }
    QTimer timer;
    bool opened = false;
};
} // namespace

TEST(QtUserInteraction, UnattendedBoxesAreAnsweredAtOnceAndLogged)
{
    LogInstalled installed;
    CQtUserInteraction interaction;
    interaction.SetUnattended(true);
    NoModalMayOpen guard;
    for (const AtOnceCase& c : kAtOnceCases) {
        installed.log.lines.clear();
        // The same line is expected on stderr as in the log. Each capture has to be ended before
        // the next one starts, as gtest allows one at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(interaction.ShowMessageBox("Stop all documents?\n\nThe run is going on.", c.buttons,
                                             MessageIcon::Question),
                  c.unattended);
        const std::string errors = testing::internal::GetCapturedStderr();
        // The log entry stays on one line: the blank line inside the message, "\n\n", becomes " /
        // ".
        const std::string line = std::string("Message box answered ") + MessageAnswerName(c.unattended) +
                                 " without waiting: Stop all documents? / The run is going on.";
        ASSERT_EQ(installed.log.lines.size(), 1u);
        EXPECT_EQ(installed.log.lines[0], line);
        EXPECT_EQ(errors, "sorvane: " + line + "\n");
    }
    // Nothing has run the event loop if no box opened, so the guard's timer gets its chance here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(guard.opened);
}

TEST(QtUserInteraction, ClosingOnASignalAnswersQuestionsYesWithoutABox)
{
    LogInstalled installed;
    // Closing on a signal wins over unattended: with both set, YesNo still answers Yes, not No.
    for (bool unattended : {false, true}) {
        CQtUserInteraction interaction;
        interaction.SetUnattended(unattended);
        interaction.SetClosingOnSignal(true);
        NoModalMayOpen guard;
        for (const AtOnceCase& c : kAtOnceCases) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(interaction.ShowMessageBox("Close?", c.buttons, MessageIcon::Question, "Other"), c.closing);
            testing::internal::GetCapturedStderr();
            // The log is not cleared between cases, so the newest line is the one to compare. A
            // caption that was passed in appears in quotes after "Message box".
            EXPECT_EQ(installed.log.lines.back(),
                      std::string("Message box \"Other\" answered ") + MessageAnswerName(c.closing) + " without waiting: Close?");
        }
        EXPECT_FALSE(guard.opened);
    }
}

TEST(QtUserInteraction, UnattendedComesFromTheEnvironment)
{
    const QByteArray saved = qgetenv("SORVANE_UNATTENDED");
    for (const auto& [value, on] : {std::pair<const char*, bool>{"1", true}, {"0", false}, {"", false}}) {
        qputenv("SORVANE_UNATTENDED", value);
        // A new object for each value, so the variable is in place before the constructor runs.
        EXPECT_EQ(CQtUserInteraction().IsUnattended(), on) << value;
    }
    qunsetenv("SORVANE_UNATTENDED");
    EXPECT_FALSE(CQtUserInteraction().IsUnattended());
    if (!saved.isNull()) qputenv("SORVANE_UNATTENDED", saved);
}
