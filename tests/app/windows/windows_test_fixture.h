#pragma once
// The document windows without a main window, on the demo station: a manual clock, a station
// on fakes with a recording window host, the document manager and the factory. Each test starts with an empty recorder.

#include "app/document/document_manager.h"
#include "app/windows/document_windows.h"
#include "core/util/path_utils.h"
#include "plotting/frame/kav_frame.h"
#include "tests/app/document/document_test_support.h"
#include "tests/support/recording_window_host.h"
#include "tests/support/shared_station_parts.h"
#include "tests/support/station_fakes.h"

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

// What the windows tests' station is made with, made before it: no other documents (the
// manager's are not asked), no definition file open, and the live collection, site devices and
// following the parts name.
struct CWindowsStationFakes {
    CTestDocuments documents;
    CUnopenedStationDefinitionFile definitionFile;
    CTestStationParts ownParts;
    CTestStationParts* parts = &ownParts;
};

// The station of the windows tests, its clock standing at 0.
class CWindowsTestStation : public CWindowsStationFakes, public CStation {
public:
    CWindowsTestStation() : CStation(documents, definitionFile, Parts(parts))
    {
        options.promptForMissingFilesOnOpen = true;
    }

private:
    static CStationParts Parts(CTestStationParts* const& shared)
    {
        CStationParts made;
        made.live = std::make_unique<CForwardedLiveCollection>(shared);
        made.siteDevices = std::make_unique<CForwardedSiteDevices>(shared);
        made.remote = std::make_unique<CForwardedRemoteFollowing>(shared);
        made.clock = [] { return int64_t(0); };
        return made;
    }
};

// A results file of the station's run at the path, made as the data document makes it (once:
// an existing file is kept).
inline void MakeDemoResultsFile(const CDemoStation& station, const std::string& path)
{
    if (PathExists(path))
        return;
    CDocumentRig rig;
    if (SetUpFileProcessing(*rig.doc, station, path, {})) {
        EXPECT_TRUE(rig.doc->RunControl().OnStart());
        rig.clock.RunUntilIdle();
    }
}

class CWindowsTest : public CDemoStationTest {
protected:
    CWindowsTest()
        : manager(CDocumentHosts{&station, &host}, [this](CDocumentHosts h) { return std::make_unique<CManualEventTarget>(clock, h); }),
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
    CWindowsTestStation station;
    CRecordingWindowHost host;
    CDocumentManager manager;
    CDocumentWindows windows;
};
