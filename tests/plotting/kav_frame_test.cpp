/*
 * Checks how CKavFrame places, titles and closes itself in a QMdiArea, and how bars registered for
 * a view name are added to it. NewFrame builds a frame with a view and puts it in the area, while
 * CCountingDocument supplies the title and view count and notes which closings it is told of. Bar
 * makers are registered by a static call, so that test has to take its own out again.
 */
#include "plotting/frame/kav_frame.h"
#include "plotting/frame/kav_view.h"
#include "view-document/view_document.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

namespace {
// Stands in for the document: a test sets views to choose how many views it reports, and closed
// collects the names passed to OnFrameClosed, in order.
class CCountingDocument : public IViewDocument {
public:
    std::string GetTitle() const override { return "run1.dat"; }
    std::string GetPathName() const override { return "/data/run1.dat"; }
    int GetViewCount() const override { return views; }
    void OnFrameClosed(const std::string& viewName) override { closed.push_back(viewName); }
    int views = 1;
    std::vector<std::string> closed;
};

// The area takes ownership of the frame through addSubWindow, so callers do not delete it. The
// document stays the caller's and may be null.
CKavFrame* NewFrame(QMdiArea& area, const QString& name, IViewDocument* document)
{
    auto* frame = new CKavFrame;
    frame->SetViewName(name);
    auto* view = new CKavView;
    view->SetDocument(document);
    frame->SetView(view);
    area.addSubWindow(frame);
    return frame;
}
} // namespace

TEST(KavFrame, PlacementByViewName)
{
    // The odd height shows where the spare pixel goes: the upper half is 601 / 2 = 300 high, and
    // the lower starts at 300 and takes 301.
    const QRect client(0, 0, 1000, 601);
    struct Case { const char* name; QRect expected; };
    const Case cases[] = {
        {"Status", QRect(0, 0, 200, 601)},
        {"Background Status", QRect(0, 0, 200, 601)},
        {"", QRect(0, 0, 200, 601)},
        {"Concentrations", QRect(200, 0, 800, 300)},
        // The lower half, down to the bottom of the client area.
        {"Concentration History", QRect(200, 300, 800, 301)},
        {"Absorbance Spectrum", QRect(200, 0, 800, 601)},
        {"Concentrations Text", QRect(200, 0, 800, 601)},
    };
    for (const Case& c : cases) EXPECT_EQ(CKavFrame::GetPlacement(c.name, client), c.expected) << c.name;
    // A client area that does not start at the origin keeps the same shares.
    EXPECT_EQ(CKavFrame::GetPlacement("Concentration History", QRect(10, 20, 500, 400)), QRect(110, 220, 400, 200));
    // The left column is a fifth of the client's own width, 500 / 5 = 100, shifted by its origin.
    // The case before starts at 10 + 100 = 110 across and 20 + 200 = 220 down.
    EXPECT_EQ(CKavFrame::GetPlacement("Status", QRect(10, 20, 500, 400)), QRect(10, 20, 100, 400));
}

TEST(KavFrame, PlacedFramesAndChemicalSetupFrame)
{
    QMdiArea area;
    area.resize(1000, 600);
    CCountingDocument document;
    CKavFrame* frame = NewFrame(area, "Concentrations", &document);
    frame->PlaceInClient(QRect(0, 0, 1000, 600));
    EXPECT_EQ(frame->geometry(), QRect(200, 0, 800, 300));

    // This frame type fills the whole client area, and it is placed here without a view or a
    // document.
    auto* setup = new CChemicalSetupFrame;
    setup->SetViewName("Chemical Setup");
    area.addSubWindow(setup);
    setup->PlaceInClient(QRect(0, 0, 1000, 600));
    EXPECT_EQ(setup->geometry(), QRect(0, 0, 1000, 600));
}

TEST(KavFrame, Titles)
{
    QMdiArea area;
    CCountingDocument document;
    CKavFrame* frame = NewFrame(area, "Absorbance Spectrum", &document);
    EXPECT_EQ(frame->GetViewName().toStdString(), "Absorbance Spectrum");
    frame->SetViewTitle();
    EXPECT_EQ(frame->windowTitle().toStdString(), "run1.dat : Absorbance Spectrum");
    frame->SetNumberedViewTitle(2);
    EXPECT_EQ(frame->windowTitle().toStdString(), "run1.dat : Absorbance Spectrum2");
    // Zero means no number. The title is built anew on each call, so the 2 set before does not
    // linger.
    frame->SetNumberedViewTitle(0);
    EXPECT_EQ(frame->windowTitle().toStdString(), "run1.dat : Absorbance Spectrum");
}

TEST(KavFrame, ClosingTellsTheDocumentOnlyWhenOtherViewsRemain)
{
    QMdiArea area;
    // A child widget counts as visible only when its parents are shown, so the area must be shown
    // for the isVisible checks.
    area.show();
    CCountingDocument document;
    struct Case { int views; std::vector<std::string> told; };
    // With one view left the document hears nothing; with two or three it is told the view's name
    // exactly once.
    const Case cases[] = {{1, {}}, {2, {"Concentrations"}}, {3, {"Concentrations"}}};
    for (const Case& c : cases) {
        document.views = c.views;
        document.closed.clear();
        QPointer<CKavFrame> frame = NewFrame(area, "Concentrations", &document);
        frame->show();
        ASSERT_TRUE(frame->isVisible());
        EXPECT_TRUE(frame->close());
        EXPECT_EQ(document.closed, c.told) << c.views;
        EXPECT_FALSE(frame->isVisible());
        // Deletion after closing is deferred and no event loop runs here, so the pending delete is
        // delivered by hand. The QPointer then turns null, proving that the frame is gone and not
        // just hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frame.isNull());
    }
}

TEST(KavFrame, CloseFrameSkipsTheChecks)
{
    QMdiArea area;
    area.show();
    CCountingDocument document;
    // With three views an ordinary close would notify the document, so an empty list shows that
    // CloseFrame went round that step.
    document.views = 3;
    CKavFrame* frame = NewFrame(area, "Status", &document);
    frame->show();
    frame->CloseFrame();
    EXPECT_TRUE(document.closed.empty());
    EXPECT_FALSE(frame->isVisible());

    // A frame without a document keeps its window.
    CKavFrame* orphan = NewFrame(area, "Status", nullptr);
    orphan->show();
    // Without a document close() is refused and returns false; CloseFrame still takes the window
    // away.
    EXPECT_FALSE(orphan->close());
    EXPECT_TRUE(orphan->isVisible());
    orphan->CloseFrame();
    EXPECT_FALSE(orphan->isVisible());
}

TEST(KavFrame, BarsOfAViewNameAreMadeOnce)
{
    int made = 0;
    // The maker runs for frames whose view name matches. Placing the frame twice must not add a
    // second set of bars, and a frame of another name gets none.
    CKavFrame::RegisterBarMaker("Concentration Rose", [&](CKavFrame& frame) {
        ++made;
        frame.AddTopBar(new QToolBar("rose"));
        frame.AddBottomBar(new QLabel("status"));
    });
    QMdiArea area;
    CCountingDocument document;
    CKavFrame* rose = NewFrame(area, "Concentration Rose", &document);
    rose->PlaceInClient(QRect(0, 0, 500, 500));
    rose->PlaceInClient(QRect(0, 0, 600, 600));
    EXPECT_EQ(made, 1);
    EXPECT_NE(rose->findChild<QToolBar*>(), nullptr);
    EXPECT_NE(rose->findChild<QLabel*>(), nullptr);
    CKavFrame* other = NewFrame(area, "Concentrations", &document);
    other->PlaceInClient(QRect(0, 0, 500, 500));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(other->findChild<QToolBar*>(), nullptr);
    // The maker refers to the local variable made, so it is replaced with null before made goes
    // out of scope; a later frame of this name would otherwise call it with a dangling reference.
    CKavFrame::RegisterBarMaker("Concentration Rose", nullptr);
}
