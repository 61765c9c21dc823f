// The station without a main window: it answers the documents from its own documents, options
// and clock; what needs a window goes to the window host it was given, and without one the
// disk state is still classified and a closing document still leaves the station.

#include "app/station/station.h"

#include "app/document/document_event_target.h"
#include "app/document/document_manager.h"
#include "core/util/status_message_log.h"
#include "tests/support/station_fakes.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The station over a document manager on a manual clock, with no station file open.
struct HeadlessStation {
    // The documents get their event targets from the lambda, which uses the clock through this;
    // the station is then built over the finished document manager. The default parts name no
    // status log, DCS outputs or clock.
    explicit HeadlessStation(CStationParts parts = {})
        : documents(CDocumentHosts{},
                    [this](CDocumentHosts host) { return std::make_unique<CManualEventTarget>(clock, host); }),
          station(documents, definitionFile, std::move(parts))
    {
    }
    // The documents end while their station is whole (a document's close reaches the station's
    // live runs), as the main frame closes them before its station goes.
    ~HeadlessStation()
    {
        // This body runs before any member is destroyed. Left to the members' own destructors, the
        // station, declared last, would go first and the documents would close after it.
        for (CKavDoc* document : documents.GetDocuments())
            documents.RemoveDocument(&document->Reads());
    }
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The clock has to exist before the documents that use it, and the documents and
    // definition file before the station that is given them.
    CTestSandbox box;
    CManualClock clock;
    CDocumentManager documents;
    CUnopenedStationDefinitionFile definitionFile;
    CStation station;
};

// A window host that names each call it receives.
class CRecordingWindows : public IDocumentWindowHost {
public:
    // An entry is a short word and, where there is one, the argument that tells calls apart. The
    // document itself is not recorded.
    void PostCommand(unsigned id) override { calls.push_back("post " + std::to_string(id)); }
    void SendCommand(IDataViewDocument&, unsigned id) override { calls.push_back("send " + std::to_string(id)); }
    void ShowDocumentWindow(IDataViewDocument&, unsigned id) override { calls.push_back("show " + std::to_string(id)); }
    void CloseDocumentWindows(IDataViewDocument&, const std::string& name) override { calls.push_back("close " + name); }
    void CloseDocument(IDataViewDocument&) override { calls.push_back("close document"); }
    bool IsMenuOpen() const override { return true; }
    // Answers low whatever the numbers are, so a test can tell this answer from the station's own
    // classification.
    int SetDriveState(const std::string& path, uint64_t, uint64_t, uint64_t) override
    {
        calls.push_back("drive " + path);
        return kDriveSpaceLow;
    }
    void PlaySoundEvent(const std::string& event) override { calls.push_back("sound " + event); }
    // A const method cannot add to calls; its returned text shows that it was asked.
    std::string FormatViewTitle(const std::string& fileName, const std::string&) const override
    {
        return "window title of " + fileName;
    }
    void SetLastUserStopTime(int64_t seconds) override { calls.push_back("user stop " + std::to_string(seconds)); }
    void ForgetDocument(IDataViewDocument&) override { calls.push_back("forget"); }
    std::vector<std::string> calls;
};

} // namespace

TEST(Station, AnswersTheDocumentsFromItsOwnDocumentsOptionsAndClock)
{
    HeadlessStation s;
    CKavDoc* first = s.documents.CreateDocument();
    CKavDoc* second = s.documents.CreateDocument();
    ASSERT_NE(first, nullptr) << "the station is the documents' host";
    // The list keeps the order in which the documents were made.
    EXPECT_EQ(s.station.GetOpenDataDocuments(), (std::vector<CKavDoc*>{first, second}));
    EXPECT_EQ(s.station.CountOpenDocuments(), 2);
    EXPECT_TRUE(s.station.AreAllDocumentsIdle());
    EXPECT_FALSE(s.station.IsAnyDocumentBusy());
    EXPECT_FALSE(s.station.IsAnyDocumentProcessingFrame());
    EXPECT_FALSE(s.station.IsFtirServerAvailable()) << "no live collection made";

    // A fixed clock makes the time exact to compare.
    s.station.SetClock([] { return int64_t(1'700'000'123); });
    EXPECT_EQ(s.station.GetCurrentTime(), 1'700'000'123);
    // The options are changed on a station already built, and the answers below follow them, so
    // they are read when asked and not copied at construction.
    s.station.options.remoteUpdateInterval = 9000;
    s.station.options.promptForMissingFilesOnOpen = true;
    s.station.options.includeRetroLocationNameInViewTitles = false;
    EXPECT_EQ(s.station.GetRemoteUpdateInterval(), 9000);
    EXPECT_TRUE(s.station.IsPromptForMissingFiles());
    EXPECT_FALSE(s.station.IsRetroLocationNameInViewTitles());
    // Not set above: this option is on by default.
    EXPECT_TRUE(s.station.IsDocumentFileNameInViewTitles());

    // Without windows a document that closes leaves the station all the same.
    s.station.Windows().CloseDocument(first->Reads());
    EXPECT_EQ(s.station.GetOpenDataDocuments(), std::vector<CKavDoc*>{second});
}

TEST(Station, WithoutWindowsTheDiskStateIsStillClassified)
{
    HeadlessStation s;
    // The last two arguments of the call below act as limits on the free bytes: 5000 is above 2000
    // and so enough, 1500 lies between 500 and 2000 and so low, 400 is under 500 and so full.
    struct Case {
        uint64_t freeBytes;
        int state;
    } const cases[] = {{5000, kDriveSpaceEnough}, {1500, kDriveSpaceLow}, {400, kDriveSpaceFull}};
    for (const Case& c : cases)
        EXPECT_EQ(s.station.Windows().SetDriveState("/data/run.rlt", c.freeBytes, 2000, 500), c.state) << c.freeBytes;
    EXPECT_FALSE(s.station.Windows().IsMenuOpen());
    EXPECT_FALSE(s.station.Windows().IsSoundEnabled(kSoundChemicalDetected));
    // Filled beforehand, so that a cancelled prompt can be seen to leave the caller's path alone.
    std::string path = "unchanged";
    CKavDoc* document = s.documents.CreateDocument();
    EXPECT_FALSE(s.station.Windows().PromptForSaveAsPath(document->Reads(), path)) << "no dialog: Cancel";
    EXPECT_EQ(path, "unchanged");
    // The station's own title is the file name alone; the second argument does not appear in it.
    EXPECT_EQ(s.station.Windows().FormatViewTitle("run.rlt", "Retro 1"), "run.rlt");
    s.station.Windows().PostCommand(32873);  // nowhere to go, and no harm
}

TEST(Station, WhatNeedsAWindowGoesToTheWindowHost)
{
    HeadlessStation s;
    CRecordingWindows windows;
    s.station.SetWindowHost(&windows);
    CKavDoc* document = s.documents.CreateDocument();
    ASSERT_NE(document, nullptr);
    // The calls go through the document's own access to the windows, which shows that a host set
    // on the station reaches its documents. CloseDocument can stand in the table because the
    // recording host only notes it: the document stays open for the checks after the loop.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { document->Windows().PostCommand(32873); }, "post 32873"},
        {[&] { document->Windows().SendCommand(document->Reads(), 32893); }, "send 32893"},
        {[&] { document->Windows().ShowDocumentWindow(document->Reads(), 32790); }, "show 32790"},
        {[&] { document->Windows().CloseDocumentWindows(document->Reads(), "Status"); }, "close Status"},
        {[&] { document->Windows().PlaySoundEvent(kSoundAboveTrigger); }, std::string("sound ") + kSoundAboveTrigger},
        {[&] { document->Windows().SetLastUserStopTime(77); }, "user stop 77"},
        {[&] { document->Windows().ForgetDocument(document->Reads()); }, "forget"},
        {[&] { document->Windows().CloseDocument(document->Reads()); }, "close document"},
    };
    for (const auto& [call, expected] : cases) {
        // Cleared for each case, so the comparison also fails if one call reaches the host twice
        // or brings another with it.
        windows.calls.clear();
        call();
        EXPECT_EQ(windows.calls, std::vector<std::string>{expected});
    }
    // With 0 bytes free, under the limit of 500, the station alone would say full; low can only
    // come from the host.
    EXPECT_EQ(document->Windows().SetDriveState("/data/run.rlt", 0, 2000, 500), kDriveSpaceLow) << "the window's answer";
    EXPECT_TRUE(document->Windows().IsMenuOpen());
    EXPECT_EQ(document->Windows().FormatViewTitle("run.rlt", ""), "window title of run.rlt");
    EXPECT_EQ(s.station.CountOpenDocuments(), 1) << "the window host closes documents itself";
}

TEST(Station, AsksTheStatusLogDcsOutputsAndClockItIsGiven)
{
    // The parts hold plain pointers to dcs and log, so both are declared before the station and
    // outlive it.
    CFakeDcsOutputs dcs;
    CRecordingStatusLog log;
    CStationParts parts;
    parts.dcs = &dcs;
    parts.statusLog = &log;
    parts.clock = [] { return int64_t(1'700'000'456); };
    HeadlessStation s(std::move(parts));
    CKavDoc* document = s.documents.CreateDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(s.station.GetCurrentTime(), 1'700'000'456);

    EXPECT_FALSE(s.station.IsDcsHardwarePresent());
    // The fake is changed after the station was built: the station asks it on each call and keeps
    // no answer from before.
    dcs.present = true;
    dcs.assignedNames = {"Hardware Status", "Methane"};
    dcs.detectedNames = {"Methane"};
    EXPECT_TRUE(s.station.IsDcsHardwarePresent());
    EXPECT_EQ(s.station.GetDcsAssignedNames(), dcs.assignedNames);
    EXPECT_EQ(s.station.CollectDetectedChemicalNames(), dcs.detectedNames);
    s.station.UpdateDcsOutputs();
    EXPECT_EQ(dcs.updates, 1);
    EXPECT_EQ(dcs.updatedWith, std::vector<CKavDoc*>{document}) << "the outputs cover the open documents";

    // Starting values that differ from the log's, so the later checks prove both were written.
    int64_t opened = -1;
    uint16_t scan = 0;
    EXPECT_FALSE(s.station.GetStatusLogOpening(opened, scan));
    log.open = true;
    log.opened = 1'700'000'000;
    log.scan = 12;
    ASSERT_TRUE(s.station.GetStatusLogOpening(opened, scan));
    EXPECT_EQ(opened, 1'700'000'000);
    EXPECT_EQ(scan, 12);
    s.station.RestartStatusLog(13);
    EXPECT_EQ(log.restarts, std::vector<uint16_t>{13});

    // The log the main frame names does not replace the one given.
    CStatusMessageLog frameLog([&s] { return s.box.Dir() + "/"; });
    // A log given in the parts takes precedence: restart 14 still goes to it, after 13, and the
    // main frame's log is never opened.
    s.station.SetStatusLog(&frameLog);
    s.station.RestartStatusLog(14);
    EXPECT_EQ(log.restarts, (std::vector<uint16_t>{13, 14}));
    EXPECT_FALSE(frameLog.IsOpen());
}

TEST(Station, WithoutPartsGivenItRollsOverTheMainFramesLogAndHasNoDcs)
{
    HeadlessStation s;
    int64_t opened = -1;
    uint16_t scan = 0;
    EXPECT_FALSE(s.station.GetStatusLogOpening(opened, scan)) << "no log named";
    s.station.RestartStatusLog(3);  // nowhere to go, and no harm

    // This log has a clock of its own, so the opening time read back below is known to come from
    // the log and not from the station.
    CStatusMessageLog frameLog([&s] { return s.box.Dir() + "/"; }, [] { return std::time_t(1'700'000'789); });
    s.station.SetStatusLog(&frameLog);
    EXPECT_FALSE(s.station.GetStatusLogOpening(opened, scan)) << "named but not open";
    // A restart also opens a log that was closed: it takes scan number 21 and the time of the
    // log's clock, and both come back through the station.
    s.station.RestartStatusLog(21);
    ASSERT_TRUE(frameLog.IsOpen());
    ASSERT_TRUE(s.station.GetStatusLogOpening(opened, scan));
    EXPECT_EQ(opened, 1'700'000'789);
    EXPECT_EQ(scan, 21);
    // Null takes the log away again, and the query answers as it did before one was named. It also
    // leaves the station without a pointer to frameLog, which is destroyed before s.
    s.station.SetStatusLog(nullptr);
    EXPECT_FALSE(s.station.GetStatusLogOpening(opened, scan));

    // With a document open, the empty lists below do not come merely from having no documents to
    // ask.
    ASSERT_NE(s.documents.CreateDocument(), nullptr);
    EXPECT_FALSE(s.station.IsDcsHardwarePresent()) << "no site devices made";
    EXPECT_TRUE(s.station.GetDcsAssignedNames().empty());
    EXPECT_TRUE(s.station.CollectDetectedChemicalNames().empty()) << "a new document calculates nothing";
    s.station.UpdateDcsOutputs();  // no outputs, and no harm
}
