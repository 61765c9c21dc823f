/*
 * Runs short macros through ExecuteMacro against fake procedures that record the calls made to
 * them, and checks when a run hands back control. The interpreter holds the open macro and its
 * position between calls: Waiting leaves it open, so calling ExecuteMacro again goes on from the
 * next statement, while Ended leaves it closed. Errors are read from the interpreter's report,
 * which keeps its messages until it is cleared. The last test needs no macro and checks the rule
 * by which a waiting macro may resume.
 */
#include "macro/macro_execution.h"
#include "tests/macro/fake_macro_procedures.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

// The interpreter is given a pointer to procedures in SetUp. Members are destroyed in reverse
// order, so procedures must stay declared before interpreter to outlive it.
class MacroExecution : public ::testing::Test {
protected:
    void SetUp() override { interpreter.SetProcedures(&procedures); }
    // Opens the text anew, so the run starts at its first statement. To continue a waiting macro,
    // call ExecuteMacro directly, as a second Run would start over.
    EMacroRunResult Run(const std::string& text)
    {
        EXPECT_TRUE(interpreter.OpenText("m.mac", text));
        return ExecuteMacro(interpreter, procedures);
    }
    using Calls = std::vector<std::string>;
    // The boxes of the interpreter's report: the statement loop and the parser show none
    // themselves.
    std::vector<std::string> Boxes() const
    {
        EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
        return ReportBoxes(interpreter.Report());
    }

    CTestSandbox sandbox;
    CFakeMacroProcedures procedures;
    CMacroInterpreter interpreter;
};

} // namespace

TEST_F(MacroExecution, NextProceduresGoOnAndWaitsReturnWithTheFileOpen)
{
    // Start and OpenWindow let the loop go on, Wait makes it return. Stop and RunAlignment are
    // still unread, which the next two calls rely on.
    EXPECT_EQ(Run("Start();\nOpenWindow(\"Spectrum\");\nWait();\nStop();\nRunAlignment();\n"),
              EMacroRunResult::Waiting);
    EXPECT_EQ(procedures.calls, (Calls{"Start", "OpenWindow", "Wait"}));
    EXPECT_EQ(procedures.lastText, "Spectrum");
    EXPECT_TRUE(interpreter.IsOpen());

    // "Complete" goes on from the statement after the wait.
    EXPECT_EQ(ExecuteMacro(interpreter, procedures), EMacroRunResult::Waiting);
    EXPECT_EQ(procedures.calls, (Calls{"Start", "OpenWindow", "Wait", "Stop"}));
    // RunAlignment does not wait, so this call runs into the end of the text, and reaching it also
    // closes the macro.
    EXPECT_EQ(ExecuteMacro(interpreter, procedures), EMacroRunResult::Ended);
    EXPECT_EQ(procedures.calls.back(), "RunAlignment");
    EXPECT_FALSE(interpreter.IsOpen());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MacroExecution, EveryWaitingProcedureWaits)
{
    // The Start after the tested statement would be a second call if the loop did not return at
    // once, hence the count of exactly 1.
    for (const std::string statement : {"Close();", "Delay(0, 0, 0);", "DelayUntil(23, 59, 59);", "Stop();", "Wait();"}) {
        procedures.calls.clear();
        EXPECT_EQ(Run(statement + "\nStart();"), EMacroRunResult::Waiting) << statement;
        EXPECT_EQ(procedures.calls.size(), 1u) << statement;
        interpreter.Close();
    }
}

TEST_F(MacroExecution, AFailingProcedureEndsTheMacroAndClosesTheFile)
{
    // The fake records a call before it reports failure, so SetupAlgorithms is in the list
    // although it failed. The second Start is missing because the run ended there.
    procedures.failing = {"SetupAlgorithms"};
    EXPECT_EQ(Run("Start();\nSetupAlgorithms(0, \"b.bgd\", \"s.spi\");\nStart();\n"), EMacroRunResult::Ended);
    EXPECT_EQ(procedures.calls, (Calls{"Start", "SetupAlgorithms"}));
    EXPECT_FALSE(interpreter.IsOpen());
}

TEST_F(MacroExecution, ParseErrorsEndTheMacroWithoutCarryingOutTheStatement)
{
    // Delay needs three arguments. Start was carried out before the second statement was parsed,
    // so a run does not check the whole text in advance.
    EXPECT_EQ(Run("Start();\nDelay(1, 2);\nStart();\n"), EMacroRunResult::Ended);
    EXPECT_EQ(procedures.calls, (Calls{"Start"}));
    EXPECT_FALSE(interpreter.IsOpen());
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MacroExecution, AValueFunctionAsAStatementPassesTheCheckButNotTheRun)
{
    // The check looks only at the form of the statement. That DataToSave is no procedure to carry
    // out comes to light when the run tries to dispatch it, after parsing has succeeded.
    EXPECT_EQ(interpreter.CheckText("m.mac", "DataToSave();\n"), kParseEndOfFile);
    EXPECT_EQ(Run("DataToSave();\nStart();\n"), EMacroRunResult::Ended);
    EXPECT_TRUE(procedures.calls.empty());
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "Internal parser error: parser returned unrecognized procedure name DataToSave"});
    EXPECT_FALSE(interpreter.IsOpen());
}

TEST_F(MacroExecution, ResetMacroStartsAgainThroughTheEventLoop)
{
    // Without a wait of its own the macro would repeat forever inside one call; each round
    // returns instead, so that the application can let a user Stop cancel it.
    EXPECT_EQ(Run("Start();\nResetMacro();\nStop();\n"), EMacroRunResult::Waiting);
    EXPECT_EQ(procedures.calls, (Calls{"Start", "ResetMacro"}));
    EXPECT_TRUE(interpreter.IsOpen());
    EXPECT_EQ(ExecuteMacro(interpreter, procedures), EMacroRunResult::Waiting);
    // The second call began again at Start, not at Stop, so the list holds the same pair twice.
    EXPECT_EQ(procedures.calls, (Calls{"Start", "ResetMacro", "Start", "ResetMacro"}));

    // A file that can no longer be opened ends the macro.
    const std::string path = sandbox.Path("r.mac");
    // This part needs a file on disk, since resetting a text in memory cannot fail this way. The
    // file is removed after a successful open, so the error comes from opening it again for the
    // reset.
    ASSERT_TRUE(WriteTextFile(path, "ResetMacro();\n"));
    ASSERT_TRUE(interpreter.Open(path));
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(ExecuteMacro(interpreter, procedures), EMacroRunResult::Ended);
    EXPECT_FALSE(interpreter.IsOpen());
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Error opening " + path + ", No such file or directory"});
}

TEST_F(MacroExecution, OutOfRangeArgumentsEndTheMacroBeforeTheProcedure)
{
    struct Case { std::string statement; std::string message; };
    // The limits belong to the parameter and not to the literal: 70000 and -40000.5 would fit 32
    // bits but are refused here, 1e39 is above the largest float (about 3.4e38), and 3e9 is above
    // 2147483647. The time 24:00 is one minute past the last one allowed, and its message carries
    // no file and line.
    const Case cases[] = {
        {"SetupFtir(70000, 0, 0, 0, 0, 0, 0, 0, 0, \"\", 0);", "m.mac, line 1: Number 70000 is out of range."},
        {"SetupFtir(1, 0, 0, 0, 0, 0, 0, 0, -40000.5, \"\", 0);", "m.mac, line 1: Number -40000.5 is out of range."},
        {"TruncateSavedData(0, 1e39);", "m.mac, line 1: Number 1e39 is out of range."},
        {"Delay(0, 3e9, 0);", "m.mac, line 1: Number 3e9 is out of range."},
        {"SetFileChangeSynchronizationTime(\"24:00\");",
         "Enter a file change synchronization time in the form HH:MM from 0:00 to 23:59."},
    };
    for (const auto& c : cases) {
        // The fixture lives through the whole loop, so without clearing, the report would still
        // hold the box of the case before.
        interpreter.Report().Clear();
        procedures.calls.clear();
        EXPECT_EQ(Run(c.statement + "\nStart();"), EMacroRunResult::Ended) << c.statement;
        EXPECT_TRUE(procedures.calls.empty()) << c.statement;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.statement;
        EXPECT_FALSE(interpreter.IsOpen());
    }
}

TEST_F(MacroExecution, SixteenBitCountOutOfRangeInTheCorpusIsRefusedWhenRun)
{
    const std::string path = SourceDir() + "/tests/data/macro/broken-range16.mac";
    // The same file passes the check and fails the run, because the check does not compare the
    // number with the range of the parameter.
    EXPECT_EQ(interpreter.CheckFile(path), kParseEndOfFile);
    ASSERT_TRUE(interpreter.Open(path));
    EXPECT_EQ(ExecuteMacro(interpreter, procedures), EMacroRunResult::Ended);
    EXPECT_TRUE(procedures.calls.empty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{path + ", line 2: Number 70000 is out of range."});
}

TEST_F(MacroExecution, EveryProcedureReachesTheApplication)
{
    const std::string macro = ReadTextFile(SourceDir() + "/tests/data/macro/procedures.mac");
    ASSERT_FALSE(macro.empty());
    EXPECT_EQ(interpreter.CheckText("procedures.mac", macro), kParseEndOfFile);
    int rounds = 0;
    EMacroRunResult result = Run(macro);
    // Goes on over the waits until ResetMacro was the last call; one round more would start the
    // file again and record its calls twice. The counter allows at most nine further calls, so a
    // macro that never gets there fails the test instead of hanging it.
    while (result == EMacroRunResult::Waiting && procedures.calls.back() != "ResetMacro" && ++rounds < 10)
        result = ExecuteMacro(interpreter, procedures);
    EXPECT_EQ(result, EMacroRunResult::Waiting);
    // The message after << is evaluated only when the expectation fails, so Boxes()[0] is not
    // reached with an empty list.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(procedures.calls.size(), 28u);
    std::set<std::string> distinct(procedures.calls.begin(), procedures.calls.end());
    // Together with the total of 28 this shows that no procedure was called twice and none took
    // the place of another.
    EXPECT_EQ(distinct.size(), 28u);
    EXPECT_EQ(procedures.collectAndProcess.dataToSaveList, "0,/ifg/run.dat,5,/rlt/run.rlt,");
    EXPECT_EQ(procedures.collectAndProcess.naming.interval, 100);
    EXPECT_EQ(procedures.collectAndProcess.naming.dataFolder, "/data");
    EXPECT_EQ(procedures.averaging.intervals[2].endIndex, 47);
    // -2.25 is exact in binary, so comparing the floats for equality is sound.
    EXPECT_EQ(procedures.site.elevation, -2.25f);
}

TEST(MacroResume, CompleteResumesOnlyAnOpenMacroStartedAfterTheLastUserStop)
{
    struct Case { bool open; int64_t start; int64_t lastStop; bool resumes; };
    // The start must be strictly later than the last stop: 100 against 50 resumes, 100 against 100
    // does not. A closed macro does not resume even with times that would allow it.
    const Case cases[] = {
        {true, 100, 50, true},
        {true, 100, 100, false},  // a stop in the same second as the start counts
        {true, 100, 150, false},  // the user stopped a run while the macro waited
        {false, 100, 50, false},  // the macro has ended
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldResumeMacro(c.open, c.start, c.lastStop), c.resumes) << c.start << " " << c.lastStop;
}
