/*
 * Feeds macro texts and corpus files to CMacroInterpreter and compares the parsed statements,
 * converted arguments and error messages. There are two ways in: Open or OpenText followed by
 * ParseStatement yields one statement at a time with its arguments, while CheckText and CheckFile
 * go through the whole macro, stop at the first error and tell only whether it is well formed.
 * Messages collect in the interpreter's report, so tests that provoke several errors clear it in
 * between. The fake procedures supply the default paths that value functions return.
 */
#include "macro/macro_interpreter.h"
#include "tests/macro/fake_macro_procedures.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

std::string Corpus(const std::string& name)
{
    return SourceDir() + "/tests/data/macro/" + name;
}

// Parses a text held in memory statement by statement.
struct Parsed {
    int result = 0;
    std::string name;
    CMacroArguments arguments;
    // Both counts start at -1, so that a count the parser did not set cannot pass for a real 0.
    int countWithDefaults = -1;
    int suppliedCount = -1;
};

class MacroParse : public ::testing::Test {
protected:
    // Starts from a fresh Parsed, so no argument or count of an earlier statement can show through
    // in the result.
    Parsed Next()
    {
        Parsed p;
        p.result = interpreter.ParseStatement(p.name, p.arguments, p.countWithDefaults, p.suppliedCount);
        return p;
    }
    // The first statement of a text; the box it showed, if any, in box.
    Parsed First(const std::string& text)
    {
        interpreter.OpenText("m.mac", text);
        return Next();
    }
    // The boxes in the interpreter's report; the interpreter itself shows none.
    std::vector<std::string> Boxes(const CMacroInterpreter& of) const
    {
        EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
        return ReportBoxes(of.Report());
    }
    // With no box or several it returns the count in brackets, such as "(2 boxes)". A comparison
    // with the expected message then fails and says why, and boxes[0] is not read from an empty
    // list.
    std::string OnlyBox(const CMacroInterpreter& of) const
    {
        const auto boxes = Boxes(of);
        return boxes.size() == 1 ? boxes[0] : "(" + std::to_string(boxes.size()) + " boxes)";
    }
    std::string OnlyBox() const { return OnlyBox(interpreter); }

    CTestSandbox sandbox;
    CFakeMacroProcedures procedures;
    CMacroInterpreter interpreter;
    void SetUp() override { interpreter.SetProcedures(&procedures); }
};

int32_t IntOf(const CSymbol& s)
{
    // A failed GetInt does not stop the test, so the odd starting value makes the comparison that
    // follows fail too, where a 0 might match by chance. StringOf does the same with "(none)".
    int32_t v = -12345;
    EXPECT_TRUE(s.GetInt(v)) << s.GetName();
    return v;
}

std::string StringOf(const CSymbol& s)
{
    std::string v = "(none)";
    EXPECT_TRUE(s.GetString(v)) << s.GetName();
    return v;
}

} // namespace

TEST_F(MacroParse, CorpusFilesFailWithTheirLocatedMessage)
{
    struct Case { const char* file; int line; std::string message; };
    // Names are matched by case, so start is not Start, and a constant such as True is no
    // procedure when it stands as a statement. The message excludes the path and line, which the
    // loop puts in front.
    const Case cases[] = {
        {"type.mac", 1, "Cannot convert parameter 1 ('x') to a string type."},
        {"names-case.mac", 1, "Undefined procedure: start"},
        {"names-constant.mac", 1, "Undefined procedure: True"},
        {"names-undefined.mac", 1, "\"Zero\" is undefined."},
        {"names-novalue.mac", 1, "Start does not return a value."},
        {"syntax-paren.mac", 1, "Syntax error, expected (, got ,"},
        {"syntax-empty.mac", 1, "Syntax error, expected literal or identifier, got ,"},
        {"syntax-eof.mac", 2, "Syntax error, reached end of file when expecting ;"},
        {"fn.mac", 1, "Function SetFileChangeSynchronizationTime is undefined."},
        {"broken-long.mac", 2, "Line longer than 255 characters."},
        {"broken-utf8.mac", 1,
         "Syntax error, expected literal or identifier, got \" (the string stops at byte 0xE9, which is not UTF-8 "
         "text)"},
        {"broken-nul.mac", 1, "Syntax error, expected ;, got byte 0x00"},
        {"broken-nesting.mac", 33, "Syntax error, function calls nested too deeply"},
        {"broken-number.mac", 1, "Number 99999999999 is out of range."},
        {"broken-comma.mac", 1,
         "DataToSave cannot take the path \"a,b.dat\": a path in the list of data to save must not hold a comma."},
    };
    for (const auto& c : cases) {
        interpreter.Report().Clear();
        const std::string path = Corpus(c.file);
        EXPECT_EQ(interpreter.CheckFile(path), kParseFailed) << c.file;
        EXPECT_EQ(OnlyBox(), path + ", line " + std::to_string(c.line) + ": " + c.message) << c.file;
        // A failed check must not leave the file open, or a later ParseStatement would go on in
        // the middle of it.
        EXPECT_FALSE(interpreter.IsOpen()) << c.file;
    }
}

TEST_F(MacroParse, ParameterCountMessagePutsTheLocationAfterItsFirstWords)
{
    const std::string path = Corpus("count.mac");
    EXPECT_EQ(interpreter.CheckFile(path), kParseFailed);
    // The location stands after "Invalid number of parameters, " here, so this message does not
    // fit the path-first pattern of the corpus table above.
    EXPECT_EQ(OnlyBox(), "Invalid number of parameters, " + path +
                             ", line 4: Procedure Delay is defined with 3 required parameters and 0 optional "
                             "parameters.\n2 actual parameters were supplied.");
}

TEST_F(MacroParse, WellFormedFileParsesStatementByStatement)
{
    const std::string path = Corpus("ok.mac");
    EXPECT_EQ(interpreter.CheckFile(path), kParseEndOfFile);
    EXPECT_TRUE(Boxes(interpreter).empty());
    EXPECT_FALSE(interpreter.IsOpen());

    // CheckFile has closed the file, so it must be opened again before statements can be read from
    // it.
    ASSERT_TRUE(interpreter.Open(path));
    Parsed start = Next();
    EXPECT_EQ(start.result, kParseStatement);
    EXPECT_EQ(start.name, "Start");
    EXPECT_EQ(start.suppliedCount, 0);
    EXPECT_EQ(start.countWithDefaults, 0);

    Parsed delay = Next();
    EXPECT_EQ(delay.result, kParseStatement);
    EXPECT_EQ(delay.name, "Delay");
    EXPECT_EQ(delay.suppliedCount, 3);
    EXPECT_EQ(delay.countWithDefaults, 3);
    EXPECT_EQ(IntOf(delay.arguments[0]), 0);
    EXPECT_EQ(IntOf(delay.arguments[1]), 1);
    EXPECT_EQ(IntOf(delay.arguments[2]), 1000);
    EXPECT_EQ(interpreter.GetScanner().GetLineNumber(), 4);

    EXPECT_EQ(Next().result, kParseEndOfFile);
    // Asking again after the end gives the end again, with no error added to the report.
    EXPECT_EQ(Next().result, kParseEndOfFile);
    EXPECT_TRUE(Boxes(interpreter).empty());
}

TEST_F(MacroParse, ValueFunctionArgumentAndDefaultsOfOptionalParameters)
{
    ASSERT_TRUE(interpreter.Open(Corpus("values.mac")));
    Parsed p = Next();
    ASSERT_EQ(p.result, kParseStatement) << OnlyBox();
    EXPECT_EQ(p.name, "NewCollectAndProcess");
    // Two arguments are written and five optional ones filled in, which makes 7. Index 0 and 1
    // come from the text, 2 to 6 are defaults.
    EXPECT_EQ(p.suppliedCount, 2);
    EXPECT_EQ(p.countWithDefaults, 7);
    EXPECT_EQ(StringOf(p.arguments[0]), "0,a.dat,5,a.rlt,");
    // A symbol's name tells where the value came from: a function result has a fixed name, a
    // constant keeps its own, and a default is named after the procedure and its index counted
    // from 0, hence the 6 for the seventh parameter.
    EXPECT_EQ(p.arguments[0].GetName(), "FunctionReturnValue");
    EXPECT_EQ(IntOf(p.arguments[1]), 0);
    EXPECT_EQ(p.arguments[1].GetName(), "FramesToSave_All");
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(IntOf(p.arguments[i]), 0) << i;
    EXPECT_EQ(StringOf(p.arguments[5]), "");
    EXPECT_EQ(StringOf(p.arguments[6]), "");
    EXPECT_EQ(p.arguments[6].GetName(), "@@NewCollectAndProcess@@6");
}

TEST_F(MacroParse, ValueFunctions)
{
    struct Case { std::string argument; std::string value; };
    // DataToSave joins its pairs as "kind,path,", with a comma after the last one too, and cuts
    // 2.7 down to 2 instead of rounding it to 3. In the nested case the inner call gives
    // "/rlt/x.rlt", which the outer one wraps in "/ifg/" and ".dat"; that explains the double
    // slash.
    const Case cases[] = {
        {"DataToSave(0, \"a.dat\", 5, \"a.rlt\")", "0,a.dat,5,a.rlt,"},
        {"DataToSave()", ""},
        {"DataToSave(3, \"x\",)", "3,x,"},
        {"DataToSave(0, \"a\", -1, \"b\", 3, \"c\")", "0,a,"},  // a kind of -1 ends the list
        {"DataToSave(2.7, \"a\")", "2,a,"},
        {"DefaultResultsFilePath(\"run\")", "/rlt/run.rlt"},
        {"DefaultBackgroundFilePath(\"b\")", "/bg/b.bgd"},
        {"DefaultInterferogramFilePath(DefaultResultsFilePath(\"x\"))", "/ifg//rlt/x.rlt.dat"},
    };
    for (const auto& c : cases) {
        // A value function gives its result to the call around it, so the result is read as the
        // argument of Open.
        Parsed p = First("Open(" + c.argument + ");");
        ASSERT_EQ(p.result, kParseStatement) << c.argument << OnlyBox();
        EXPECT_EQ(StringOf(p.arguments[0]), c.value) << c.argument;
    }
    // A character argument does not suit a string parameter of a value function either.
    EXPECT_EQ(First("Open(DefaultResultsFilePath('r'));").result, kParseFailed);
    // The report is not cleared in this test, so finding exactly one box also shows that the good
    // cases above reported nothing.
    EXPECT_EQ(OnlyBox(), "m.mac, line 1: Cannot convert parameter 1 ('r') to a string type.");
}

TEST_F(MacroParse, StringsHoldUtf8TextAndARefusedCharacterIsNamed)
{
    // A folder named in any language reaches the procedure byte for byte.
    struct Good { std::string text; std::string value; };
    // The expected values are the bytes between the quotes, unchanged, for characters of two,
    // three and four bytes. The last case also sends one through a value function.
    const Good good[] = {
        {"Open(\"/data/caf\xC3\xA9/run.rlt\");", "/data/caf\xC3\xA9/run.rlt"},
        {"Open(\"\xE6\xB8\xAC\xE5\xAE\x9A\");", "\xE6\xB8\xAC\xE5\xAE\x9A"},        // CJK
        {"Open(\"\xF0\x9F\x8C\x8D x\");", "\xF0\x9F\x8C\x8D x"},                    // 4 bytes
        {"Open(DefaultResultsFilePath(\"\xC3\xBC\"));", "/rlt/\xC3\xBC.rlt"},
    };
    for (const auto& c : good) {
        Parsed p = First(c.text);
        ASSERT_EQ(p.result, kParseStatement) << c.text << OnlyBox();
        EXPECT_EQ(StringOf(p.arguments[0]), c.value) << c.text;
    }
    // What the scanner refuses is named, with why.
    struct Bad { std::string text; std::string message; };
    // The byte named is the first one of the bad sequence: for a 0xC3 with no continuation it is
    // 0xC3 and not the point after it. A tab is valid UTF-8 yet refused, so its reason leaves out
    // the UTF-8 part. Outside a string, a whole character is shown with its code point, while
    // 0xFF, which can start none, is shown as a byte only.
    const Bad bad[] = {
        {"Open(\"caf\xE9.dat\");", "got \" (the string stops at byte 0xE9, which is not UTF-8 text)"},
        {"Open(\"caf\xC3.dat\");", "got \" (the string stops at byte 0xC3, which is not UTF-8 text)"},
        {"Open(\"\xED\xA0\x80\");", "got \" (the string stops at byte 0xED, which is not UTF-8 text)"}, // surrogate
        {"Open(\"\xC0\xAF\");", "got \" (the string stops at byte 0xC0, which is not UTF-8 text)"}, // overlong
        {"Open(\"a\tb\");", "got \" (the string stops at byte 0x09)"},
        {"Open(\"caf\xC3\xA9.dat);", "got \" (the string is not closed on its line)"},
        {"Start(\xC3\xA9);", "expected literal or identifier, got byte 0xC3 ('\xC3\xA9' (U+00E9) may stand only inside a string)"},
        {"Start(\xFF);", "expected literal or identifier, got byte 0xFF"},
    };
    for (const auto& c : bad) {
        interpreter.Report().Clear();
        EXPECT_EQ(interpreter.CheckText("m.mac", c.text), kParseFailed) << c.text;
        const std::string box = OnlyBox();
        EXPECT_NE(box.find(c.message), std::string::npos) << c.text << " gave " << box;
        // The message must also end the box, so an explanation wrongly added after a plain "got
        // byte 0xFF" would be caught.
        EXPECT_EQ(box.substr(box.size() - c.message.size()), c.message) << c.text;
    }
}

TEST_F(MacroParse, LiteralConversions)
{
    // A case uses either number or text, depending on type; the other stays 0 or empty and is not
    // compared.
    struct Case { std::string literal; int32_t type; double number; std::string text; };
    // Underscores between digits are dropped, so +2_5.0_5e1_0 is 25.05e10. A doubled quote inside
    // a string stays doubled in the value. Constants arrive as integers: True is 1 and
    // ConcentrationAveragingTime_23_30 is 47, which equals 23 * 2 + 1.
    const Case cases[] = {
        {"1_000", kTypeInteger, 1000, ""},
        {"2147483647", kTypeInteger, 2147483647.0, ""},
        {"-1.9", kTypeFloat, -1.9, ""},
        {"+2_5.0_5e1_0", kTypeFloat, 25.05e10, ""},
        {"-12.5e-3", kTypeFloat, -0.0125, ""},
        {"\"a\"\"b\"", kTypeString, 0, "a\"\"b"},
        {"\"\"", kTypeString, 0, ""},
        {"True", kTypeInteger, 1, ""},
        {"ConcentrationAveragingTime_23_30", kTypeInteger, 47, ""},
    };
    for (const auto& c : cases) {
        // TruncateSavedData takes numbers, CloseWindow a string.
        const bool isString = c.type == kTypeString;
        Parsed p = First(isString ? "CloseWindow(" + c.literal + ");" : "TruncateSavedData(" + c.literal + ", 0);");
        ASSERT_EQ(p.result, kParseStatement) << c.literal << OnlyBox();
        EXPECT_EQ(p.arguments[0].GetType(), c.type) << c.literal;
        if (isString) {
            EXPECT_EQ(StringOf(p.arguments[0]), c.text);
        } else {
            double value = 0;
            // GetDouble also reads integer symbols, so one comparison serves both number types.
            EXPECT_TRUE(p.arguments[0].GetDouble(value));
            EXPECT_DOUBLE_EQ(value, c.number) << c.literal;
        }
    }
    // The first is one above the largest 32-bit integer, and the second is 2 to the power 32,
    // which would wrap to 0 if cut to 32 bits. The last two overflow and underflow a double;
    // underflow is an error too and does not quietly become 0. The message repeats the literal as
    // written, underscores included.
    for (const std::string literal : {"2147483648", "4_294_967_296", "1e400", "-1.5e-400"}) {
        interpreter.Report().Clear();
        EXPECT_EQ(First("TruncateSavedData(" + literal + ", 0);").result, kParseFailed) << literal;
        EXPECT_EQ(OnlyBox(), "m.mac, line 1: Number " + literal + " is out of range.");
    }
}

TEST_F(MacroParse, ArgumentListsAndTheirSyntaxErrors)
{
    // A comma before the closing bracket is allowed and adds no argument, so the count stays 3.
    EXPECT_EQ(First("Delay(1, 2, 3,);").suppliedCount, 3);
    EXPECT_EQ(First("Start(  ) ;").result, kParseStatement);

    struct Case { std::string text; std::string message; };
    // After a complete argument the parser wants a comma or a bracket, but after "2," at the end
    // of the text it names only the bracket, since a trailing comma is allowed. "Start(); Start()"
    // has its error in the second statement, so the loop uses CheckText, which reads past the
    // first.
    const Case cases[] = {
        {"(", "Syntax error, expected identifier, got ("},
        {"Start;", "Syntax error, expected (, got ;"},
        {"Start(,);", "Syntax error, expected literal or identifier, got ,"},
        {"Delay(1 2 3);", "Syntax error, expected , or ), got 2"},
        {"Delay(1, 2, 3", "Syntax error, reached end of file when expecting , or )"},
        {"Delay(1, 2,", "Syntax error, reached end of file when expecting )"},
        {"Start() Start();", "Syntax error, expected ;, got Start"},
        {"Start(); Start()", "Syntax error, reached end of file when expecting ;"},
        {"Start(;", "Syntax error, expected literal or identifier, got ;"},
        {"Start(\xFF);", "Syntax error, expected literal or identifier, got byte 0xFF"},
        {"Delay(1,2,3,4);",
         "Procedure Delay is defined with 3 required parameters and 0 optional parameters.\n4 actual parameters "
         "were supplied."},
        {"Open(Open);", "Open does not return a value."},
        {"Open(DataToSave(\"a\"));", "Cannot convert parameter 1 (\"a\") to a integer type."},
        {"Delay(\"1\", 2, 3);", "Cannot convert parameter 1 (\"1\") to a integer type."},
        {"Open(1);", "Cannot convert parameter 1 (1) to a string type."},
        {"Delay(1, 'x', 3);", "Cannot convert parameter 2 ('x') to a integer type."},
    };
    for (const auto& c : cases) {
        interpreter.Report().Clear();
        int result = interpreter.CheckText("m.mac", c.text);
        EXPECT_EQ(result, kParseFailed) << c.text;
        const std::string box = OnlyBox();
        EXPECT_NE(box.find(c.message), std::string::npos) << c.text << " gave " << box;
        // Location and message are searched for separately, because the parameter count error puts
        // words in front of the location while the others begin with it.
        EXPECT_NE(box.find("m.mac, line 1: "), std::string::npos) << box;
    }
}

TEST_F(MacroParse, TwentyArgumentsAtMost)
{
    std::string twenty = "ConvertResultsToDelimitedAsciiTextAtFrameRate(";
    // The text ends in a comma, so ");" closes a list of twenty, while "1);" adds a twenty-first.
    for (int i = 0; i < 20; ++i) twenty += "1,";
    Parsed p = First(twenty + ");");
    EXPECT_EQ(p.result, kParseFailed);  // 20 are held, but the procedure takes 14
    EXPECT_NE(OnlyBox().find("20 actual parameters were supplied."), std::string::npos) << OnlyBox();
    interpreter.Report().Clear();
    EXPECT_EQ(First(twenty + "1);").result, kParseFailed);
    // The twenty-first argument is refused as it is read, before the count is compared with the 14
    // the procedure takes, so this is a different message from the one above.
    EXPECT_EQ(OnlyBox(), "m.mac, line 1: Syntax error, too many parameters");
}

TEST_F(MacroParse, CheckResults)
{
    EXPECT_EQ(interpreter.CheckText("m.mac", "\n\n// nothing but a comment\n   \t\n"), kParseEndOfFile);
    // A macro without statements is well formed, so kParseEndOfFile does not promise that there is
    // anything to run.
    EXPECT_EQ(interpreter.CheckText("m.mac", ""), kParseEndOfFile);
    // A value function written as a statement is well formed; running it is refused later.
    EXPECT_EQ(interpreter.CheckText("m.mac", "DataToSave();"), kParseEndOfFile);
    EXPECT_TRUE(Boxes(interpreter).empty());

    // A file that cannot be opened is not a well-formed empty macro.
    const std::string missing = sandbox.Path("none.mac");
    EXPECT_EQ(interpreter.CheckFile(missing), kParseFailed);
    EXPECT_EQ(OnlyBox(), "Error opening " + missing + ", No such file or directory");

    // The check stops at the first error.
    interpreter.Report().Clear();
    EXPECT_EQ(interpreter.CheckText("m.mac", "Start();\nstop();\nstart();\n"), kParseFailed);
    EXPECT_EQ(OnlyBox(), "m.mac, line 2: Undefined procedure: stop");
}

TEST_F(MacroParse, ValueFunctionsNeedTheApplicationForDefaultPaths)
{
    // No SetProcedures call is made here. Default paths come from the procedures even during a
    // mere check, so without them the function counts as undefined.
    CMacroInterpreter alone;
    EXPECT_EQ(alone.CheckText("m.mac", "Open(DefaultResultsFilePath(\"x\"));"), kParseFailed);
    EXPECT_EQ(OnlyBox(alone), "m.mac, line 1: Function DefaultResultsFilePath is undefined.");
}

TEST_F(MacroParse, NestingUpToTheLimit)
{
    // Builds Open around depth nested calls. Each nested call ends its line, so the nth one stands
    // on line n, and the line in the error message tells how deep the parser got.
    auto nested = [](int depth) {
        std::string text = "Open(";
        for (int i = 0; i < depth; ++i) text += "DefaultResultsFilePath(\n";
        text += "\"a\"";
        for (int i = 0; i < depth; ++i) text += ")";
        return text + ");";
    };
    // Counting the outer Open, this text holds kMaxMacroCallDepth calls, and the next one holds
    // one more, so the two lie on either side of the limit.
    EXPECT_EQ(interpreter.CheckText("m.mac", nested(kMaxMacroCallDepth - 1)), kParseEndOfFile) << OnlyBox();
    EXPECT_EQ(interpreter.CheckText("m.mac", nested(kMaxMacroCallDepth)), kParseFailed);
    EXPECT_EQ(OnlyBox(), "m.mac, line 32: Syntax error, function calls nested too deeply");
}

TEST_F(MacroParse, ResetStartsAgainFromTheFirstLine)
{
    ASSERT_TRUE(interpreter.OpenText("m.mac", "Start();\nWait();\n"));
    EXPECT_EQ(Next().name, "Start");
    EXPECT_EQ(Next().name, "Wait");
    ASSERT_TRUE(interpreter.Reset());
    EXPECT_EQ(Next().name, "Start");

    // A text in memory and a file are both tried, as a reset has to open a file again. This one is
    // reset after its end was reached, which must not keep the scan at the end.
    const std::string path = sandbox.Path("r.mac");
    ASSERT_TRUE(WriteTextFile(path, "Stop();\n"));
    ASSERT_TRUE(interpreter.Open(path));
    EXPECT_EQ(Next().name, "Stop");
    EXPECT_EQ(Next().result, kParseEndOfFile);
    ASSERT_TRUE(interpreter.Reset());
    EXPECT_EQ(Next().name, "Stop");
}
