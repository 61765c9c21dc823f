/*
 * Wires real documents, a command dispatch and the macro procedures to one manual clock, and
 * writes what the macro asks of its host into a shared record list. A posted command is recorded
 * and queued on the clock, while a sent one is dispatched before the call returns. Requests from
 * the documents reach the macro through the window host, which shares the station with the macro
 * host. Questions about windows, hardware and files are answered from fields that a test sets. The
 * fixture at the end lays out the demo folders with links and makes them the current directory for
 * its tests.
 */
#include "tests/app/macro/macro_station.h"
#include "platform/settings_store.h"

#include "app/document/document_event_target.h"
#include "app/document/kav_doc.h"
#include "app/macro/macro_document_request.h"

#include <algorithm>
#include <filesystem>

namespace {
std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }
} // namespace

void CMacroWindowHost::PostCommand(unsigned id)
{
    CRecordingWindowHost::PostCommand(id);
    m_station.host.PostCommand(id);
}

void CMacroWindowHost::SetLastUserStopTime(int64_t seconds)
{
    CRecordingWindowHost::SetLastUserStopTime(seconds);
    m_station.macro.SetLastUserStopTime(seconds);
}

// The dispatch and the macro are both told by address, so neither goes on using a document that is
// about to go. The recording base is not called here, unlike in the two overrides above.
void CMacroWindowHost::ForgetDocument(IDataViewDocument& document)
{
    m_station.dispatch.ForgetDocument(&document);
    m_station.macro.ForgetMacroDocument(&document);
}

void CRecordingMacroHost::PostCommand(unsigned id)
{
    m_station.Record("post " + std::to_string(id));
    m_station.clock.Post([this, id] { m_station.Dispatch(id); });
}

bool CRecordingMacroHost::SendCommand(unsigned id)
{
    m_station.Record("send " + std::to_string(id));
    return m_station.Dispatch(id);
}

void CRecordingMacroHost::ScheduleCommand(unsigned id, int64_t dueTime)
{
    const int64_t now = m_station.Now();
    m_station.Record("schedule " + std::to_string(id) + " +" + std::to_string(dueTime - now));
    // One timer is kept at a time: a new schedule cancels the one before it, so a macro that waits
    // again is not resumed by its old due time.
    m_station.clock.Cancel(m_scheduled);
    // The due time is in seconds from the epoch and the clock in milliseconds from zero. With the
    // clock at 1500 and a due time of kStartTime + 3600, Now() is kStartTime + 1, the record says
    // "+3599" and the delay is 3600000 - 1500 = 3598500 ms.
    const int64_t delayMs = (dueTime - CMacroStation::kStartTime) * 1000 - m_station.clock.NowMs();
    if (dueTime <= now)
        m_station.clock.Post([this, id] { m_station.Dispatch(id); });
    else
        m_scheduled = m_station.clock.Schedule(delayMs, [this, id] { m_station.Dispatch(id); });
}

void CRecordingMacroHost::RepaintAllWindows() { m_station.Record("repaint"); }

void CRecordingMacroHost::DispatchPendingEvents()
{
    m_station.Record("dispatch");
    // Advancing by zero leaves Now() as it was.
    m_station.clock.Advance(0);
}

int64_t CRecordingMacroHost::GetCurrentTime() const { return m_station.Now(); }

bool CRecordingMacroHost::AreAllDocumentsIdle() const { return m_station.manager.AreAllDocumentsIdle(); }

CKavDoc* CRecordingMacroHost::CreateNewDocument(const SNewDocumentRequest& request)
{
    // The request is kept before the station acts on it, so a test can inspect it even if no
    // document comes back.
    requests.push_back(request);
    m_station.Record("create kind " + std::to_string(request.documentKind) + " " + BaseName(request.documentPath));
    return m_station.station.CreateDocument(NewDocumentRequestOf(request));
}

bool CRecordingMacroHost::ValidateProcessingSourceFile(const std::string& path)
{
    m_station.Record("validate " + BaseName(path));
    return std::filesystem::exists(path);
}

bool CRecordingMacroHost::OpenDocumentFile(const std::string& path)
{
    m_station.Record("open " + BaseName(path));
    return m_station.manager.OpenDocumentFile(path);
}

void CRecordingMacroHost::ActivateDocument(CKavDoc& document)
{
    m_station.Record("activate " + BaseName(document.Reads().GetPathName()));
    m_station.dispatch.ActivateDocument(document);
}

unsigned CRecordingMacroHost::GetWindowCommandId(const std::string& windowName) const
{
    static const std::map<std::string, unsigned> kIds = {{"Concentrations", 32788}, {"Concentration History", 32790}};
    const auto found = kIds.find(windowName);
    return found == kIds.end() ? 0 : found->second;
}

int CRecordingMacroHost::CloseDocumentWindows(CKavDoc&, const std::string& windowName)
{
    m_station.Record("close windows " + windowName);
    return windowsOfEachName;
}

void CRecordingMacroHost::RunAlignment() { m_station.Record("run alignment"); }

void CRecordingMacroHost::RunNeaNoiseTest() { m_station.Record("run noise test"); }

bool CRecordingMacroHost::AttachDcsServer()
{
    m_station.Record("attach dcs");
    // A failed attempt also clears an attachment that was there before.
    dcsAttached = dcsAttachWorks;
    return dcsAttachWorks;
}

bool CRecordingMacroHost::AssignDcsItemToChannel(int board, int channel, const std::string& itemName)
{
    m_station.Record("assign " + std::to_string(board) + " " + std::to_string(channel) + " " + itemName);
    return true;
}

bool CRecordingMacroHost::PromptForMacroFile(std::string& path)
{
    m_station.Record("macro file dialog");
    // An empty macroFileToPick stands for a cancelled dialog: path stays untouched.
    if (macroFileToPick.empty())
        return false;
    path = macroFileToPick;
    return true;
}

CMacroStation::CMacroStation()
    : windowHost(*this),
      manager(CDocumentHosts{}, [this](CDocumentHosts h) { return std::make_unique<CManualEventTarget>(clock, h); }),
      station(manager, definitionFile),
      dispatch(frameCommands, &manager),
      host(*this),
      laser(MachineStore()),
      macro(host, laser)
{
    frameCommands.Attach(dispatch);
    dispatch.SetProcedures(&macro);
    station.SetWindowHost(&windowHost);
    station.SetClock([this] { return Now(); });
    station.options.promptForMissingFilesOnOpen = true;
    windowHost.closeDocument = [this](IDataViewDocument& document) {
        // The removal waits for the clock, so the document is not destroyed inside its own request
        // to close.
        const IDataViewDocument* closing = &document;
        clock.Post([this, closing] { manager.RemoveDocument(closing); });
    };
}

CMacroStation::~CMacroStation()
{
    macro.GetInterpreter().Close();
    // The documents go while the station they ask is there.
    for (CKavDoc* document : manager.GetDocuments())
        manager.RemoveDocument(&document->Reads());
}

int CMacroStation::Count(const std::string& record) const
{
    return static_cast<int>(std::count(records.begin(), records.end(), record));
}

bool CMacroStation::HasInOrder(const std::vector<std::string>& expected) const
{
    auto at = records.begin();
    for (const std::string& e : expected) {
        at = std::find(at, records.end(), e);
        if (at == records.end())
            return false;
        // Stepping past the match keeps one record from serving twice: with records a, b the
        // expectation a, a fails, and with a, b, a it holds.
        ++at;
    }
    return true;
}

void CDemoRunFolderTest::SetUpTestSuite()
{
    namespace fs = std::filesystem;
    CDemoStationTest::SetUpTestSuite();
    // Errors are collected and not looked at, so a folder or link that already exists does not
    // stop the suite.
    std::error_code error;
    fs::create_directory(Path("demo-run"), error);
    fs::create_directory_symlink(Sandbox().Dir(), Path("demo-library"), error);
    fs::create_symlink(Station().run, Path("demo-run/demo-run.dat"), error);
    fs::create_symlink(Station().background, Path("demo-run/demo-run.bgd"), error);
}

void CDemoRunFolderTest::SetUp()
{
    CDemoStationTest::SetUp();
    // The current directory belongs to the whole process, so it is saved here for TearDown to
    // restore.
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(Path("demo-run"));
}

void CDemoRunFolderTest::TearDown() { std::filesystem::current_path(m_previous); }
