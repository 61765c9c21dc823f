#pragma once
// A station without windows for running macros: the station's real documents on the manual
// clock, made by its document factory, the macro runner, and a host that records what the macro
// asked of the main frame ("post 32873", "send 32781", "schedule 32873 +3600", "activate",
// "create kind 3 r.rlt", ...) and carries the posted and scheduled commands out through the
// clock, as the main frame's queue and its timer would. The commands go where the program's own
// dispatch sends them (CMacroCommandDispatch, over a station without document windows).

#include "app/document/document_manager.h"
#include "tests/app/document/document_test_support.h"
#include "app/macro/kav_macro_procedures.h"
#include "app/macro/macro_command_dispatch.h"
#include "app/station/station.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "tests/support/recording_window_host.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class CMacroStation;

// What the documents ask of the main window.
class CMacroWindowHost : public CRecordingWindowHost {
public:
    explicit CMacroWindowHost(CMacroStation& station) : m_station(station) {}
    void PostCommand(unsigned id) override;
    void SetLastUserStopTime(int64_t seconds) override;
    void ForgetDocument(IDataViewDocument& document) override;

private:
    CMacroStation& m_station;
};

class CRecordingMacroHost : public IMacroHost {
public:
    explicit CRecordingMacroHost(CMacroStation& station) : m_station(station) {}
    void PostCommand(unsigned id) override;
    bool SendCommand(unsigned id) override;
    void ScheduleCommand(unsigned id, int64_t dueTime) override;
    void RepaintAllWindows() override;
    void DispatchPendingEvents() override;
    int64_t GetCurrentTime() const override;
    bool AreAllDocumentsIdle() const override;
    CKavDoc* CreateNewDocument(const SNewDocumentRequest& request) override;
    bool ValidateProcessingSourceFile(const std::string& path) override;
    bool OpenDocumentFile(const std::string& path) override;
    void ActivateDocument(CKavDoc& document) override;
    unsigned GetWindowCommandId(const std::string& windowName) const override;
    int CloseDocumentWindows(CKavDoc& document, const std::string& windowName) override;
    void RunAlignment() override;
    void RunNeaNoiseTest() override;
    bool IsDcsServerAttached() const override { return dcsAttached; }
    bool AttachDcsServer() override;
    bool IsDcsHardwarePresent() const override { return dcsHardware; }
    std::vector<std::string> CollectDetectedChemicalNames() const override { return detectedNames; }
    bool AssignDcsItemToChannel(int board, int channel, const std::string& itemName) override;
    bool PromptForMacroFile(std::string& path) override;

    // Answers.
    int windowsOfEachName = 0;
    bool dcsAttached = false;
    bool dcsAttachWorks = true;
    bool dcsHardware = true;
    std::vector<std::string> detectedNames;
    std::string macroFileToPick;
    std::vector<SNewDocumentRequest> requests;

private:
    CMacroStation& m_station;
    uint64_t m_scheduled = 0;
};

class CMacroStation {
public:
    static constexpr int64_t kStartTime = 1700000000;
    CMacroStation();
    ~CMacroStation();

    int64_t Now() const { return kStartTime + clock.NowMs() / 1000; }
    // Carries a command out through the program's dispatch.
    bool Dispatch(unsigned id) { return dispatch.Dispatch(id); }
    // Past recordLimit records (0: no limit) a test's macro is taken to run away: the record
    // throws, so that the test fails instead of spinning for ever.
    void Record(const std::string& text)
    {
        if (recordLimit != 0 && records.size() >= recordLimit)
            throw std::runtime_error("the macro ran away: more than " + std::to_string(recordLimit) + " records");
        records.push_back(text);
    }
    size_t recordLimit = 0;
    int Count(const std::string& record) const;
    // The records in this order (others between them allowed).
    bool HasInOrder(const std::vector<std::string>& expected) const;

    CManualClock clock;
    CMacroWindowHost windowHost;
    CDocumentManager manager;
    CUnopenedStationDefinitionFile definitionFile;
    // The program's station: a Start goes to its live runs' coordinator, as in the program.
    CStation station;
    CMacroCommandsWithoutWindows frameCommands;
    CMacroCommandDispatch dispatch;
    CRecordingMacroHost host;
    // The configured laser of the process's machine-wide store, as the program's.
    CLaserWaveNumberSource laser;
    CKavMacroProcedures macro;
    std::vector<std::string> records;
};

// The demo station laid out as the program's build lays it out: the run in demo-run/, the
// library in demo-library/; each test runs in demo-run/.
class CDemoRunFolderTest : public CDemoStationTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    static std::string RunPath(const std::string& name) { return Path("demo-run/" + name); }

private:
    std::filesystem::path m_previous;
};
