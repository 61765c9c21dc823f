#pragma once
// The main frame as the program makes it, over a document manager whose documents run their
// timers on the test's manual clock, for tests on the demo station's results: the fixture of the
// main-frame, windows and menus tests.

#include "app/document/document_manager.h"
#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/document_windows.h"
#include "tests/app/windows/windows_test_fixture.h"

#include <QApplication>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>

class CMainFrameOverDemoTest : public CDemoStationTest {
protected:
    // Makes and shows the frame at `size`; `activate` makes it the active window as well.
    void MakeFrame(QSize size, bool activate)
    {
        auto documents = std::make_unique<CDocumentManager>(
            CDocumentHosts{}, [this](CDocumentHosts host) { return std::make_unique<CManualEventTarget>(clock, host); });
        manager = documents.get();
        seams.documents = std::move(documents);
        frame = std::make_unique<CMainFrame>(seams, stations);
        ASSERT_TRUE(frame->Create());
        frame->resize(size);
        frame->show();
        if (activate) QApplication::setActiveWindow(frame.get());
        QApplication::processEvents();
        windows = frame->Documents().GetDocumentWindows();
        ASSERT_NE(windows, nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        QApplication::processEvents();
    }

    CManualClock clock;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    CDocumentManager* manager = nullptr;
    std::unique_ptr<CMainFrame> frame;
    CDocumentWindows* windows = nullptr;
};
