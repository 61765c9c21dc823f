#pragma once
// The document windows without a main window, on the demo station: a manual clock, a headless
// host, the document manager and the factory. Each test starts with an empty recorder.

#include "app/document/document_manager.h"
#include "app/windows/document_windows.h"
#include "core/util/path_utils.h"
#include "plotting/frame/kav_frame.h"
#include "tests/app/document/document_test_support.h"
#include "tests/support/headless_host.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The window names of a document's frames in the order they were made.
inline std::vector<QString> FrameNames(const CDocumentWindows& windows, const CKavApplicationDocument* document)
{
    std::vector<QString> names;
    for (CKavFrame* frame : windows.GetFrames(document))
        names.push_back(frame->GetViewName());
    return names;
}

// The headless host; Start of a live document starts what the test gives (the main frame
// starts every live document through the FTIR queue).
class CWindowsTestHost : public CHeadlessHost {
public:
    void StartAllLiveDocuments() override
    {
        if (startLive)
            startLive();
    }
    std::function<void()> startLive;
};

// A results file of the station's run at the path, made as the data document makes it (once:
// an existing file is kept).
inline void MakeDemoResultsFile(const CDemoStation& station, const std::string& path)
{
    if (PathExists(path))
        return;
    CDocumentRig rig;
    if (SetUpFileProcessing(*rig.doc, station, path, {})) {
        rig.doc->RunControl().OnStart();
        rig.clock.RunUntilIdle();
    }
}

class CWindowsTest : public CDemoStationTest {
protected:
    CWindowsTest()
        : manager(CDocumentHosts{&host, &host}, [this](CDocumentHosts h) { return std::make_unique<CManualEventTarget>(clock, h); }),
          windows(manager)
    {
    }

    static bool HasBoxContaining(const std::string& part)
    {
        const std::vector<std::string> boxes = Recorder().BoxTexts();
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }

    static void DeleteClosedFrames()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    CManualClock clock;
    CWindowsTestHost host;
    CDocumentManager manager;
    CDocumentWindows windows;
};
