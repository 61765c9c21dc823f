// A dialog's Help button opens its topic with the handler of the window that owns it: the one
// it was made in (at any depth) or, for a dialog made without a parent, the one it is shown over.
// Two owners side by side show that each dialog reaches its own.

#include "app/remote/ui/remote_viewing_dialog.h"
#include "devices/ui/dcs_dialog.h"
#include "plotting/graph/line_scale_dlg.h"
#include "plotting/widgets/frame_select_dialog.h"
#include "reports/ui/statistics_dialog.h"
#include "setup/configuration-dialogs/site_params_dialog.h"
#include "views/warnings/detected_chemicals_window.h"
#include "tests/support/help_recorder.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {
QPushButton* HelpButton(QWidget& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().remove('&') == "Help") return button;
    return nullptr;
}

struct Case {
    const char* what;
    std::function<std::unique_ptr<QDialog>(QWidget* parent)> make;
    unsigned topic;
};

const Case kCases[] = {
    {"plotting/widgets frame select", [](QWidget* p) { return std::make_unique<CFrameSelectDialog>(1, p); }, 209},
    {"plotting/graph line scale", [](QWidget* p) { return std::make_unique<CLineScaleDlg>(std::nullopt, p); }, 129},
    {"setup site parameters", [](QWidget* p) { return std::make_unique<CSiteParamsDlg>(p); }, 31},
    {"reports/ui statistics", [](QWidget* p) { return std::make_unique<CStatisticsDialog>(p); }, 156},
    {"devices/ui DCS", [](QWidget* p) { return std::make_unique<CDcsDialog>(p); }, 164},
    {"app/remote/ui remote viewing", [](QWidget* p) { return std::make_unique<CRemoteViewingDialog>(p); }, 160},
    {"views/warnings detected chemicals", [](QWidget* p) { return std::make_unique<CDetectedChemicalsWindowDialog>(p); },
     161},
};
} // namespace

TEST(HelpButtons, ReachTheHandlerOfTheWindowThatOwnsThem)
{
    CTestSandbox box;
    CHelpRecorder first, second;
    // A widget inside the second owner: the request climbs from it.
    auto* inner = new QWidget(&second.window);
    for (const Case& c : kCases) {
        first.topics.clear();
        second.topics.clear();
        std::unique_ptr<QDialog> inFirst = c.make(&first.window);
        std::unique_ptr<QDialog> inSecond = c.make(inner);
        QPushButton* firstHelp = HelpButton(*inFirst);
        QPushButton* secondHelp = HelpButton(*inSecond);
        ASSERT_NE(firstHelp, nullptr) << c.what;
        ASSERT_NE(secondHelp, nullptr) << c.what;
        firstHelp->click();
        EXPECT_EQ(first.topics, std::vector<unsigned>{c.topic}) << c.what;
        EXPECT_TRUE(second.topics.empty()) << c.what;
        secondHelp->click();
        EXPECT_EQ(first.topics, std::vector<unsigned>{c.topic}) << c.what;
        EXPECT_EQ(second.topics, std::vector<unsigned>{c.topic}) << c.what;
    }
}

// A dialog a lower layer made without a parent reaches the window it is shown over; one that
// belongs to no window with a handler asks nobody (and nothing breaks).
TEST(HelpButtons, AParentlessDialogReachesTheWindowItIsShownOver)
{
    CTestSandbox box;
    CHelpRecorder owner, other;
    CFrameSelectDialog orphan(1);
    orphan.show();
    ASSERT_NE(HelpButton(orphan), nullptr);
    HelpButton(orphan)->click();
    EXPECT_TRUE(owner.topics.empty());
    EXPECT_TRUE(other.topics.empty());

    owner.Owns(orphan);
    HelpButton(orphan)->click();
    EXPECT_EQ(owner.topics, std::vector<unsigned>{CFrameSelectDialog::kHelpTopic});
    EXPECT_TRUE(other.topics.empty());

    // A parentless dialog over that one (a box over a box) climbs both.
    CStatisticsDialog over;
    over.show();
    owner.topics.clear();
    if (over.windowHandle()) over.windowHandle()->setTransientParent(orphan.windowHandle());
    HelpButton(over)->click();
    EXPECT_EQ(owner.topics, std::vector<unsigned>{CStatisticsDialog::kHelpTopic});
    orphan.hide();
    over.hide();
}
