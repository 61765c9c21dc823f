// Fuzz target of the macro parser: checks the input as a macro held in memory, then runs it
// through the statement loop against an application that does nothing. Beyond not crashing, it
// holds the parser to its word: a failed check has shown exactly one message and a passed check
// none, and a macro that ends has closed its file.

#include "macro/macro_execution.h"
#include "macro/macro_interpreter.h"
#include "macro/macro_procedures.h"
#include "platform/user_interaction.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class CIdleProcedures : public CMacroProcedures {
public:
    bool ArrangeAllDocumentsWindows() override { return true; }
    bool ArrangeDocumentWindows() override { return true; }
    bool AssignDcsChannel(const SAssignDcsChannelArguments&) override { return true; }
    bool Close() override { return true; }
    bool CloseWindow(const std::string&) override { return true; }
    bool ConvertResultsToDelimitedAsciiText(const SConvertResultsToDelimitedAsciiTextArguments&) override { return true; }
    bool ConvertResultsToDelimitedAsciiTextAtFrameRate(const SConvertResultsAtFrameRateArguments&) override { return true; }
    bool ConvertToSpcWhenFilesComplete(int32_t) override { return true; }
    bool Delay(const SDelayArguments&) override { return true; }
    bool DelayUntil(const SDelayArguments&) override { return true; }
    bool NewCollectAndProcess(const SNewCollectAndProcessArguments&) override { return true; }
    bool NewCollectWithoutProcessing(const SNewCollectWithoutProcessingArguments&) override { return true; }
    bool NewProcessDataFromFile(const SNewProcessDataFromFileArguments&) override { return true; }
    bool NextDefaultFileNumber() override { return true; }
    bool Open(const std::string&) override { return true; }
    bool OpenWindow(const std::string&) override { return true; }
    bool ResetMacro() override { return true; }
    bool RunAlignment() override { return true; }
    bool RunNeaNoiseTest() override { return true; }
    bool SetFileChangeSynchronizationTime(const SFileChangeSynchronizationTime& t) override
    {
        if (t.hours < 0 || t.hours > 23 || t.minutes < 0 || t.minutes > 59) std::abort();
        return true;
    }
    bool SetupAlgorithms(const SSetupAlgorithmsArguments&) override { return true; }
    bool SetupConcentrationAveraging(const SSetupConcentrationAveragingArguments&) override { return true; }
    bool SetupFtir(const SSetupFtirArguments&) override { return true; }
    bool SetupSite(const SSetupSiteArguments&) override { return true; }
    bool Start() override { return true; }
    bool Stop() override { return true; }
    bool TruncateSavedData(const STruncateSavedDataArguments&) override { return true; }
    bool Wait() override { return true; }
    std::string MakeDefaultBackgroundFilePath(const std::string& name) override { return "/b/" + name + ".bgd"; }
    std::string MakeDefaultInterferogramFilePath(const std::string& name) override { return "/i/" + name + ".dat"; }
    std::string MakeDefaultResultsFilePath(const std::string& name) override { return "/r/" + name + ".rlt"; }
};

size_t BoxCount(const CUserReport& report)
{
    size_t boxes = 0;
    for (const CUserMessage& message : report.Messages()) boxes += message.kind == CUserMessage::kBox ? 1 : 0;
    return boxes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CIdleProcedures procedures;
    static CMacroInterpreter* interpreter = [] {
        auto* created = new CMacroInterpreter;
        created->SetProcedures(&procedures);
        return created;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The interpreter keeps its errors in its report and shows none.
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    CUserReport& report = interpreter->Report();
    report.Clear();

    const int result = interpreter->CheckText("fuzz.mac", text);
    const size_t boxes = BoxCount(report);
    if (!recorder.BoxTexts().empty()) std::abort();
    if (result != kParseFailed && result != kParseEndOfFile) std::abort();
    if (result == kParseFailed && boxes != 1) std::abort();
    if (result == kParseEndOfFile && boxes != 0) std::abort();
    if (interpreter->IsOpen()) std::abort();

    // Run it as the application would, resuming after each wait, a bounded number of rounds
    // (ResetMacro repeats a macro for ever).
    report.Clear();
    interpreter->OpenText("fuzz.mac", text);
    EMacroRunResult run = EMacroRunResult::Waiting;
    for (int round = 0; round < 64 && run == EMacroRunResult::Waiting; ++round)
        run = ExecuteMacro(*interpreter, procedures);
    if (run == EMacroRunResult::Ended && interpreter->IsOpen()) std::abort();
    if (BoxCount(report) > 1 || !recorder.BoxTexts().empty()) std::abort();
    interpreter->Close();
    return 0;
}
