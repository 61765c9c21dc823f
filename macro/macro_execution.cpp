/*
 * Drives a macro by taking statements from the interpreter one at a time, matching each name to
 * its declaration and passing the typed arguments to the application. The position in the macro
 * lives in the interpreter, not here, so a run that returns Waiting goes on where it stopped when
 * ExecuteMacro is called again. The returns with Ended close the interpreter first.
 */
#include "macro/macro_execution.h"

#include "macro/built_in_symbols.h"
#include "macro/macro_argument_reader.h"

namespace {

// Calls the application only after a complete Read, so a half-filled struct never reaches it. One
// false stands for both a refused argument and a failed procedure.
template <typename Arguments, typename Call>
bool ReadAndCall(const CMacroArgumentReader& reader, Call call)
{
    // May hold indeterminate values until Read fills it; the && below keeps call from seeing them
    // before that.
    Arguments arguments;
    return reader.Read(arguments) && call(arguments);
}

// Reads the arguments and carries out the procedure; false when either fails.
bool CarryOut(EMacroProcedure procedure, const CMacroArgumentReader& reader, CMacroProcedures& p)
{
    using P = EMacroProcedure;
    // Shared by the cases that take a single string and so need no struct.
    std::string text;
    switch (procedure) {
    case P::ArrangeAllDocumentsWindows: return p.ArrangeAllDocumentsWindows();
    case P::ArrangeDocumentWindows: return p.ArrangeDocumentWindows();
    case P::AssignDcsChannel:
        return ReadAndCall<SAssignDcsChannelArguments>(reader, [&](const auto& a) { return p.AssignDcsChannel(a); });
    case P::Close: return p.Close();
    case P::CloseWindow: return reader.String(0, text) && p.CloseWindow(text);
    case P::ConvertResultsToDelimitedAsciiText:
        return ReadAndCall<SConvertResultsToDelimitedAsciiTextArguments>(
            reader, [&](const auto& a) { return p.ConvertResultsToDelimitedAsciiText(a); });
    case P::ConvertResultsToDelimitedAsciiTextAtFrameRate:
        return ReadAndCall<SConvertResultsAtFrameRateArguments>(
            reader, [&](const auto& a) { return p.ConvertResultsToDelimitedAsciiTextAtFrameRate(a); });
    case P::ConvertToSpcWhenFilesComplete: {
        int32_t kind;
        return reader.Int(0, kind) && p.ConvertToSpcWhenFilesComplete(kind);
    }
    case P::Delay: return ReadAndCall<SDelayArguments>(reader, [&](const auto& a) { return p.Delay(a); });
    case P::DelayUntil: return ReadAndCall<SDelayArguments>(reader, [&](const auto& a) { return p.DelayUntil(a); });
    case P::NewCollectAndProcess:
        return ReadAndCall<SNewCollectAndProcessArguments>(reader, [&](const auto& a) { return p.NewCollectAndProcess(a); });
    case P::NewCollectWithoutProcessing:
        return ReadAndCall<SNewCollectWithoutProcessingArguments>(
            reader, [&](const auto& a) { return p.NewCollectWithoutProcessing(a); });
    case P::NewProcessDataFromFile:
        return ReadAndCall<SNewProcessDataFromFileArguments>(reader,
                                                             [&](const auto& a) { return p.NewProcessDataFromFile(a); });
    case P::NextDefaultFileNumber: return p.NextDefaultFileNumber();
    case P::Open: return reader.String(0, text) && p.Open(text);
    case P::OpenWindow: return reader.String(0, text) && p.OpenWindow(text);
    // Not the path of a procedure declared FromFirst: ExecuteMacro calls ResetMacro itself and
    // returns before CarryOut.
    case P::ResetMacro: return p.ResetMacro();
    case P::RunAlignment: return p.RunAlignment();
    case P::RunNeaNoiseTest: return p.RunNeaNoiseTest();
    case P::SetFileChangeSynchronizationTime:
        return ReadAndCall<SFileChangeSynchronizationTime>(
            reader, [&](const auto& a) { return p.SetFileChangeSynchronizationTime(a); });
    case P::SetupAlgorithms:
        return ReadAndCall<SSetupAlgorithmsArguments>(reader, [&](const auto& a) { return p.SetupAlgorithms(a); });
    case P::SetupConcentrationAveraging:
        return ReadAndCall<SSetupConcentrationAveragingArguments>(
            reader, [&](const auto& a) { return p.SetupConcentrationAveraging(a); });
    case P::SetupFtir: return ReadAndCall<SSetupFtirArguments>(reader, [&](const auto& a) { return p.SetupFtir(a); });
    case P::SetupSite: return ReadAndCall<SSetupSiteArguments>(reader, [&](const auto& a) { return p.SetupSite(a); });
    case P::Start: return p.Start();
    case P::Stop: return p.Stop();
    case P::TruncateSavedData:
        return ReadAndCall<STruncateSavedDataArguments>(reader, [&](const auto& a) { return p.TruncateSavedData(a); });
    case P::Wait: return p.Wait();
    // Marks value functions, which have nothing to carry out; the false below would end the macro.
    case P::None: break;
    }
    return false;
}

} // namespace

EMacroRunResult ExecuteMacro(CMacroInterpreter& interpreter, CMacroProcedures& procedures)
{
    for (;;) {
        // Declared inside the loop so that each statement starts with fresh arguments; the parser
        // writes only the positions the procedure declares.
        std::string name;
        CMacroArguments arguments;
        int countWithDefaults = 0;
        int suppliedCount = 0;
        // The end of the file and a failed parse end the run alike. The interpreter has already
        // reported a failure, so nothing is added here.
        if (interpreter.ParseStatement(name, arguments, countWithDefaults, suppliedCount) != kParseStatement) {
            interpreter.Close();
            return EMacroRunResult::Ended;
        }
        const SMacroFunctionDeclaration* declaration = FindMacroProcedure(name);
        if (!declaration) {
            // A value function written as a statement parses, but is nothing to carry out.
            interpreter.Report().Box("Internal parser error: parser returned unrecognized procedure name " + name);
            interpreter.Close();
            return EMacroRunResult::Ended;
        }

        // Handled before any argument is read. The interpreter goes back first and the application
        // is told second; if either refuses, the macro ends.
        if (declaration->after == EAfterProcedure::FromFirst) {
            // Back to the first statement, then through the event loop, so that a macro that
            // repeats without waiting neither holds the user interface nor escapes a Stop.
            if (!interpreter.Reset() || !procedures.ResetMacro()) {
                interpreter.Close();
                return EMacroRunResult::Ended;
            }
            // The macro stands open at its first statement, so the next call to ExecuteMacro
            // starts it over.
            return EMacroRunResult::Waiting;
        }

        // Takes suppliedCount rather than countWithDefaults, since the reader has to tell a
        // written argument from a filled-in default. With 3 written and 14 after defaults,
        // IsSupplied(3) is false.
        const CMacroArgumentReader reader(interpreter, arguments, suppliedCount);
        if (!CarryOut(declaration->procedure, reader, procedures)) {
            interpreter.Close();
            return EMacroRunResult::Ended;
        }
        // Asked only after the procedure has succeeded. The statement's semicolon is already
        // consumed, so the next call begins with the statement after it.
        if (declaration->after == EAfterProcedure::Wait) return EMacroRunResult::Waiting;
    }
}

// The comparison is strict, so a stop in the same second as the start counts as later: start 100
// with stop 100 does not resume, start 101 does.
bool ShouldResumeMacro(bool macroFileOpen, int64_t macroStartTime, int64_t lastUserStopTime)
{
    return macroFileOpen && macroStartTime > lastUserStopTime;
}
