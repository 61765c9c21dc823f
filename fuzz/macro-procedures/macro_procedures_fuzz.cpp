// Fuzz target of macros run for real. The input is a macro file. It runs as a macro given on
// the command line runs, through the station's own procedures, on real documents without
// windows on a manual clock; the posted and scheduled commands go where the program's own
// dispatch sends them (the macro's own ones, the active document's run and file commands).
// The clock runs a simulated day, and a bounded number of commands, so that a macro that
// repeats for ever ends. The data files of the folder (run.dat, a small interferogram file, and
// the results file r.rlt) are there to be named.
//
// The target keeps the macro inside its private folder: a macro whose text holds a folder
// separator is not run (the documents and conversions it names would be written wherever it
// says). Whatever the macro says, nothing may crash, leak, hang or read out of bounds.

#include "app/document/document_event_target.h"
#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/document/no_document_windows.h"
#include "app/macro/kav_macro_procedures.h"
#include "app/macro/macro_command_dispatch.h"
#include "app/macro/macro_document_request.h"
#include "app/station/station.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "platform/settings_store.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int64_t kStartTime = 1700000000;
constexpr int kCommandLimit = 400;

class CFuzzStation;

// The main window of the station: it carries the posted commands out, and hears of a user's
// Stop and a closing document as the macro language does.
class CStationWindowHost : public CNoDocumentWindows {
public:
    explicit CStationWindowHost(CFuzzStation& station) : m_station(station) {}
    void PostCommand(unsigned id) override;
    void SetLastUserStopTime(int64_t seconds) override;
    void ForgetDocument(IDataViewDocument& document) override;
    void CloseDocument(IDataViewDocument& document) override;

private:
    CFuzzStation& m_station;
};

class CStationMacroHost : public IMacroHost {
public:
    explicit CStationMacroHost(CFuzzStation& station) : m_station(station) {}
    void PostCommand(unsigned id) override;
    bool SendCommand(unsigned id) override;
    void ScheduleCommand(unsigned id, int64_t dueTime) override;
    void RepaintAllWindows() override {}
    void DispatchPendingEvents() override;
    int64_t GetCurrentTime() const override;
    bool AreAllDocumentsIdle() const override;
    CKavDoc* CreateNewDocument(const SNewDocumentRequest& request) override;
    bool ValidateProcessingSourceFile(const std::string& path) override { return std::filesystem::is_regular_file(path); }
    bool OpenDocumentFile(const std::string& path) override;
    void ActivateDocument(CKavDoc& document) override;
    unsigned GetWindowCommandId(const std::string& name) const override
    {
        return name == "Concentrations" ? 32788u : name == "Concentration History" ? 32790u : 0u;
    }
    int CloseDocumentWindows(CKavDoc&, const std::string&) override { return 0; }
    void RunAlignment() override {}
    void RunNeaNoiseTest() override {}
    bool IsDcsServerAttached() const override { return false; }
    bool AttachDcsServer() override { return false; }
    bool IsDcsHardwarePresent() const override { return false; }
    std::vector<std::string> CollectDetectedChemicalNames() const override { return {}; }
    bool AssignDcsItemToChannel(int, int, const std::string&) override { return true; }
    bool PromptForMacroFile(std::string&) override { return false; }

private:
    CFuzzStation& m_station;
    uint64_t m_scheduled = 0;
};

class CFuzzStation {
public:
    CFuzzStation()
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
        station.options.promptForMissingFilesOnOpen = false;
        station.SetClock([this] { return Now(); });
    }
    ~CFuzzStation()
    {
        macro.GetInterpreter().Close();
        // The documents go while the station they ask is there.
        for (CKavDoc* document : manager.GetDocuments()) manager.RemoveDocument(&document->Reads());
    }

    int64_t Now() const { return kStartTime + clock.NowMs() / 1000; }
    // Carries a command out through the program's dispatch, up to the limit of the run.
    // Past the limit a command is not carried out: false, as a refused one.
    bool Dispatch(unsigned id)
    {
        if (++commands > kCommandLimit) return false;
        return dispatch.Dispatch(id);
    }

    CManualClock clock;
    CStationWindowHost windowHost;
    CDocumentManager manager;
    CUnopenedStationDefinitionFile definitionFile;
    CStation station;
    CMacroCommandsWithoutWindows frameCommands;
    CMacroCommandDispatch dispatch;
    CStationMacroHost host;
    CLaserWaveNumberSource laser;
    CKavMacroProcedures macro;
    int commands = 0;
};

void CStationWindowHost::PostCommand(unsigned id) { m_station.host.PostCommand(id); }

void CStationWindowHost::SetLastUserStopTime(int64_t seconds) { m_station.macro.SetLastUserStopTime(seconds); }

void CStationWindowHost::ForgetDocument(IDataViewDocument& document)
{
    m_station.dispatch.ForgetDocument(&document);
    m_station.macro.ForgetMacroDocument(&document);
}

// The main frame closes a document once the call that closed it has returned.
void CStationWindowHost::CloseDocument(IDataViewDocument& document)
{
    const IDataViewDocument* closing = &document;
    m_station.clock.Post([this, closing] { m_station.manager.RemoveDocument(closing); });
}

void CStationMacroHost::PostCommand(unsigned id)
{
    if (m_station.commands > kCommandLimit) return;
    m_station.clock.Post([this, id] { m_station.Dispatch(id); });
}

bool CStationMacroHost::SendCommand(unsigned id) { return m_station.Dispatch(id); }

void CStationMacroHost::ScheduleCommand(unsigned id, int64_t dueTime)
{
    m_station.clock.Cancel(m_scheduled);
    if (m_station.commands > kCommandLimit) return;
    if (dueTime <= m_station.Now()) {
        m_station.clock.Post([this, id] { m_station.Dispatch(id); });
        return;
    }
    // Beyond the simulated day the command never comes.
    const int64_t delayMs = (dueTime - kStartTime) * 1000 - m_station.clock.NowMs();
    if (delayMs < int64_t(2) * 24 * 3600 * 1000)
        m_scheduled = m_station.clock.Schedule(delayMs, [this, id] { m_station.Dispatch(id); });
}

void CStationMacroHost::DispatchPendingEvents()
{
    if (m_station.commands <= kCommandLimit) m_station.clock.Advance(0);
}

int64_t CStationMacroHost::GetCurrentTime() const { return m_station.Now(); }

bool CStationMacroHost::AreAllDocumentsIdle() const { return m_station.manager.AreAllDocumentsIdle(); }

CKavDoc* CStationMacroHost::CreateNewDocument(const SNewDocumentRequest& request)
{
    return m_station.station.CreateDocument(NewDocumentRequestOf(request));
}

bool CStationMacroHost::OpenDocumentFile(const std::string& path)
{
    return m_station.manager.OpenDocumentFile(path);
}

void CStationMacroHost::ActivateDocument(CKavDoc& document) { m_station.dispatch.ActivateDocument(document); }

// The files a macro may name, copied once into the folder from the seeds of the data and
// results readers' targets (written by the station's own writers).
void PrepareFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string source = std::string(SORVANE_FUZZ_FOLDER) + "/";
    fs::copy_file(source + "ida/seeds/generated-interferogram-type2.dat", folder + "/run.dat",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(source + "results/seeds/written-three_frames_v1_17.rlt", folder + "/r.rlt",
                  fs::copy_options::overwrite_existing);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        const std::string path = EnterFuzzInputFolder();
        PrepareFolder(path);
        return path;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find_first_of("/\\") != std::string::npos) return 0;

    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    const std::string path = WriteFuzzInputFile("fuzz.mac", data, size);
    {
        CFuzzStation station;
        station.clock.SetNowMs(0);
        (void)station.macro.StartFromCommandLine(path, false);
        for (int hour = 0; hour < 24 && station.commands <= kCommandLimit && !station.clock.IsIdle(); ++hour)
            station.clock.Advance(int64_t(3600) * 1000);
        TraceMessages(recorder);
        FuzzTrace("  %d commands, %zu boxes, %d documents\n", station.commands, recorder.BoxTexts().size(),
                  station.manager.CountOpenDocuments());
        for (CKavDoc* document : station.manager.GetDocuments()) document->OutputFiles().OnCloseDocument();
        station.clock.Advance(0);
    }
    // The documents' files go, so that the next input starts from the same folder.
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "run.dat" && name != "r.rlt" && name != "config" && name != "machine" && name != "data")
            fs::remove_all(entry.path(), ec);
    }
    return 0;
}
