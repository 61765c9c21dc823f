// The spectrum tool bar follows its view without being clicked: a drag-zoom on the absorbance
// view enables Unzoom as soon as the view has redrawn, and Unzoom given any other way (the menu,
// a key) greys it again.

#include "plotting/frame/kav_frame.h"
#include "plotting/graph/line_graphics.h"
#include "plotting/spectrum/spectrum_tool_bar.h"
#include "plotting/spectrum/spectrum_view.h"
#include "tests/plotting/spectrum/spectrum_test_support.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QAction* ButtonOf(CSpectrumToolBar& bar, int id)
{
    for (QAction* action : bar.actions())
        if (!action->isSeparator() && action->data().toInt() == id) return action;
    return nullptr;
}

// Lets the view repaint and its queued notice reach the bar.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

TEST(ToolBarFollowsView, DragZoomEnablesUnzoomAndUnzoomGreysItAgain)
{
    TestApplication();
    CTestSandbox box;
    RegisterSpectrumToolBar();
    CDemoFrameDocument document(1);
    document.state.playback = false; // a live processing document shows every slot
    CKavFrame frame;
    frame.SetViewName("Absorbance Spectrum");
    auto* view = new CAbsorbanceSpectrumView;
    view->SetDocument(&document);
    frame.SetView(view);
    frame.CreateBars();
    frame.resize(700, 500);
    frame.show();
    Settle();
    auto* bar = frame.findChild<CSpectrumToolBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* unzoom = ButtonOf(*bar, ID_UNZOOM);
    ASSERT_NE(unzoom, nullptr);
    ASSERT_TRUE(view->HasPlot());
    EXPECT_FALSE(unzoom->isEnabled()) << "the whole spectrum is shown";

    // A rectangle dragged over the middle of the plot.
    QWidget* surface = view->viewport();
    const QPoint from(surface->width() / 3, surface->height() / 3);
    const QPoint to(surface->width() / 2, surface->height() / 2);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), surface->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    Settle();
    CCommandUi ui;
    view->UpdateCommandUi(ID_UNZOOM, ui);
    ASSERT_TRUE(ui.enabled) << "the drag zoomed in";
    EXPECT_TRUE(unzoom->isEnabled()) << "zoomed in by the drag, no tool-bar click";

    // Unzoom from elsewhere than the bar.
    ASSERT_TRUE(view->HandleCommand(ID_UNZOOM, ECommandSource::Menu));
    Settle();
    EXPECT_FALSE(unzoom->isEnabled());
}

} // namespace
