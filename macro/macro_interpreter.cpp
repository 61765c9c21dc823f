/*
 * Parses macro statements by recursive descent and checks them against the symbol table while
 * reading. ParseStatement hands the call to ParseCall, which passes each argument to
 * ConvertArgument; an argument that is itself a function call goes back through ParseCall and is
 * evaluated on the spot, so callers see only plain values. An error is reported where it is found,
 * and the false or kParseFailed that follows is just passed up. A macro must be opened before
 * statements are parsed, and the Check methods run the same parse to the end without carrying out
 * procedures.
 */
#include "macro/macro_interpreter.h"

#include "macro/macro_procedures.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace {

// The tokens an argument may begin with. ParseCall tests this first, so whatever reaches the end
// of ConvertArgument's switch is an identifier.
bool IsLiteralOrIdentifier(int16_t code)
{
    return code == kTokenCharacter || code == kTokenInteger || code == kTokenReal ||
           code == kTokenString || code == kTokenIdentifier;
}

// std::from_chars stops at an underscore, so 1_000 has to become 1000 before it is converted.
std::string WithoutUnderscores(const std::string& text)
{
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c != '_') digits.push_back(c);
    return digits;
}

// A token as a message shows it: a byte that is not printable ASCII (NUL, a byte of a
// multi-byte character) is named by its code rather than copied into the text.
std::string DescribeToken(const std::string& text)
{
    std::string shown;
    // Unsigned, so that a byte above 0x7F keeps its value: as a negative char, 0xE9 would print as
    // 0xFFFFFFE9.
    for (unsigned char c : text) {
        if (c >= ' ' && c <= '~') {
            shown.push_back(static_cast<char>(c));
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "byte 0x%02X", c);
            shown += code;
        }
    }
    return shown;
}

} // namespace

// Procedures, their parameters and the constants are all looked up in this table, so it must be
// filled before the first parse.
CMacroInterpreter::CMacroInterpreter()
{
    m_symbols.AddBuiltInSymbols();
}

// Names the scanner's line at the moment of the call. An error noticed only at a later token is
// therefore placed where the scanner has got to, not where the statement began.
std::string CMacroInterpreter::FormatLocation() const
{
    return m_path + ", line " + std::to_string(m_scanner.GetLineNumber()) + ": ";
}

// Takes the text as it is, for messages that place themselves or have no line to name; ReportError
// puts the location in front. Both keep the text as the last error.
void CMacroInterpreter::ShowError(const std::string& text) const
{
    m_lastError = text;
    m_report.Box(text);
}

void CMacroInterpreter::ReportError(const std::string& text) const
{
    ShowError(FormatLocation() + text);
}

// For a number written in the macro, the symbol's name is the literal as it was typed, underscores
// included.
void CMacroInterpreter::ReportOutOfRange(const CSymbol& symbol) const
{
    ReportError("Number " + symbol.GetName() + " is out of range.");
}

// The end of the file has no token text to show and gets its own wording. The scanner's reason is
// added only for a token it could not recognize, and only if it gave one.
void CMacroInterpreter::ReportSyntaxError(int16_t code, const std::string& text,
                                          const std::string& expected) const
{
    if (code == kTokenEnd)
        ReportError("Syntax error, reached end of file when expecting " + expected);
    else
        ReportError("Syntax error, expected " + expected + ", got " + DescribeToken(text) +
                    (code == kTokenUnknown && !m_scanner.GetRefusal().empty() ? " (" + m_scanner.GetRefusal() + ")"
                                                                              : ""));
}

// False means a read error that has already been reported. The end of the file and an unknown
// token return true, so each caller still has to judge the code.
bool CMacroInterpreter::ReadToken(int16_t& code, std::string& text)
{
    m_scanner.NextToken(code, text);
    if (code != kTokenReadError) return true;
    if (m_scanner.IsErrorLocated())
        ReportError(m_scanner.GetError());
    else
        ShowError(m_scanner.GetError());
    return false;
}

// Notes the source before opening it, because Reset opens the same source again from these
// members.
bool CMacroInterpreter::Open(const std::string& path)
{
    m_path = path;
    m_inMemory = false;
    m_text.clear();
    return OpenScanner();
}

bool CMacroInterpreter::OpenText(const std::string& name, const std::string& text)
{
    m_path = name;
    m_inMemory = true;
    // A copy is kept because Reset has to scan the same text again from the start.
    m_text = text;
    return m_scanner.OpenText(name, text);
}

// Goes back to the first statement by closing the scanner and opening the remembered source again,
// from the kept text or from the path.
bool CMacroInterpreter::Reset()
{
    m_scanner.Close();
    return m_inMemory ? m_scanner.OpenText(m_path, m_text) : OpenScanner();
}

bool CMacroInterpreter::OpenScanner()
{
    if (m_scanner.Open(m_path)) return true;
    // Goes straight to the report without a location, since no line has been read yet.
    m_report.Box(m_scanner.GetOpenError());
    return false;
}

// Replaces whatever macro this interpreter had open and leaves it closed, so it must not be used
// on an interpreter whose own macro is still waiting.
int CMacroInterpreter::CheckFile(const std::string& path)
{
    if (!Open(path)) return kParseFailed;
    return CheckOpened();
}

int CMacroInterpreter::CheckText(const std::string& name, const std::string& text)
{
    if (!OpenText(name, text)) return kParseFailed;
    return CheckOpened();
}

// Returns kParseEndOfFile when the whole macro parses and kParseFailed at the first error.
// m_checkedStatements then holds the number of complete statements before that point.
int CMacroInterpreter::CheckOpened()
{
    std::string name;
    CMacroArguments arguments;
    int countWithDefaults = 0;
    int suppliedCount = 0;
    int result;
    m_checkedStatements = 0;
    m_lastError.clear();
    while ((result = ParseStatement(name, arguments, countWithDefaults, suppliedCount)) == kParseStatement)
        ++m_checkedStatements;
    m_scanner.Close();
    return result;
}

// The end of the file counts as a proper end only here, before a statement's first token; inside a
// call or before the semicolon it is a syntax error.
int CMacroInterpreter::ParseStatement(std::string& name, CMacroArguments& arguments,
                                      int& countWithDefaults, int& suppliedCount)
{
    int16_t code;
    std::string text;
    if (!ReadToken(code, text)) return kParseFailed;
    if (code == kTokenEnd) return kParseEndOfFile;
    if (!ParseCall(code, text, arguments, countWithDefaults, suppliedCount, 1)) return kParseFailed;
    // text still holds the procedure's name, because ParseCall reads its tokens into a string of
    // its own. It has to be saved before the next ReadToken overwrites it.
    name = text;
    if (!ReadToken(code, text)) return kParseFailed;
    if (code == kTokenSemicolon) return kParseStatement;
    ReportSyntaxError(code, text, ";");
    return kParseFailed;
}

// Parses from the opening parenthesis to the closing one; the caller has already read the name.
// depth is 1 for a statement and grows by one with each function call nested in an argument.
bool CMacroInterpreter::ParseCall(int16_t code, const std::string& name, CMacroArguments& arguments,
                                  int& countWithDefaults, int& suppliedCount, int depth)
{
    if (code != kTokenIdentifier) {
        ReportSyntaxError(code, name, "identifier");
        return false;
    }
    const CSymbol* function = m_symbols.Find(name);
    SFunctionInfo info;
    // Value functions are declared in the same table, so one written as a statement gets through
    // here and is turned away by ExecuteMacro.
    if (!function || function->GetScope() != kScopeProcedure || !function->GetFunctionInfo(info)) {
        ReportError("Undefined procedure: " + name);
        return false;
    }
    std::string text;
    if (!ReadToken(code, text)) return false;
    if (code != kTokenOpenParen) {
        ReportSyntaxError(code, text, "(");
        return false;
    }

    int count = 0;
    for (;;) {
        if (!ReadToken(code, text)) return false;
        // Accepts an empty list, which is then judged by the count check below.
        if (code == kTokenCloseParen) break;
        if (code == kTokenEnd) {
            ReportSyntaxError(code, text, ")");
            return false;
        }
        if (!IsLiteralOrIdentifier(code)) {
            ReportSyntaxError(code, text, "literal or identifier");
            return false;
        }
        // count is the position about to be written, so this test has to come before the
        // conversion stores anything there.
        if (count >= kMaxMacroArguments) {
            ReportError("Syntax error, too many parameters");
            return false;
        }
        if (!ConvertArgument(code, text, arguments[count], depth)) return false;
        // No parameter is found for a position beyond the declared ones. The type check is then
        // skipped and the surplus is reported by the count check after the list.
        if (const CSymbol* parameter = m_symbols.Find(CSymbolTable::MakeParameterKey(name, count))) {
            if (!AreTypesCompatible(arguments[count].GetType(), parameter->GetType(), m_report)) {
                ReportError("Cannot convert parameter " + std::to_string(count + 1) + " (" + text + ")" +
                            " to a " + CSymbol::GetTypeName(parameter->GetType(), m_report) + " type.");
                return false;
            }
        }
        ++count;

        if (!ReadToken(code, text)) return false;
        if (code == kTokenComma) continue;
        if (code == kTokenCloseParen) break;
        ReportSyntaxError(code, text, ", or )");
        return false;
    }

    // Taken before the defaults are filled in, as afterwards written and defaulted arguments look
    // the same.
    suppliedCount = count;
    const int total = info.requiredCount + info.optionalCount;
    // With 2 required and 1 optional parameter, 2 or 3 arguments go on, while 1 or 4 are refused.
    if (count < info.requiredCount || count > total) {
        // Uses ShowError because the location already stands inside the sentence.
        ShowError("Invalid number of parameters, " + FormatLocation() + "Procedure " + name +
                    " is defined with " + std::to_string(info.requiredCount) + " required parameters and " +
                    std::to_string(info.optionalCount) + " optional parameters.\n" + std::to_string(count) +
                    " actual parameters were supplied.");
        return false;
    }
    for (int index = count; index < total; ++index) {
        const std::string key = CSymbolTable::MakeParameterKey(name, index);
        const CSymbol* parameter = m_symbols.Find(key);
        if (!parameter) {
            ReportError("Internal parser error, undefined parameter name " + key);
            return false;
        }
        // The parameter's own symbol carries its default value, so copying it supplies the missing
        // argument. With 2 of 3 written, position 2 is filled, countWithDefaults becomes 3 and
        // suppliedCount stays 2.
        arguments[index] = *parameter;
    }
    countWithDefaults = total;
    return true;
}

// Literals become symbols named by their own text, which later messages quote. An identifier
// becomes the value of its constant or the result of its function call.
bool CMacroInterpreter::ConvertArgument(int16_t code, const std::string& text, CSymbol& argument, int depth)
{
    switch (code) {
    case kTokenCharacter:
        // The token still has its quotes, so the character itself is at index 1.
        argument = CSymbol::Character(text, kScopeValue, text[1]);
        return true;
    case kTokenInteger: {
        // Underscores only group digits.
        const std::string digits = WithoutUnderscores(text);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Overflow sets error, and the test of end refuses a number converted only in part.
        // 2_147_483_647 is accepted and 2_147_483_648 is out of range.
        if (error != std::errc() || end != digits.data() + digits.size()) {
            ReportError("Number " + text + " is out of range.");
            return false;
        }
        argument = CSymbol::Integer(text, kScopeValue, value);
        return true;
    }
    case kTokenReal: {
        std::string digits = WithoutUnderscores(text);
        // std::from_chars takes a leading minus but not a plus.
        if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
        double value = 0.0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || end != digits.data() + digits.size()) {
            ReportError("Number " + text + " is out of range.");
            return false;
        }
        argument = CSymbol::Float(text, kScopeValue, value);
        return true;
    }
    case kTokenString:
        // Without the enclosing quotes; a doubled quote inside stays doubled.
        argument = CSymbol::String(text, kScopeValue, text.substr(1, text.size() - 2));
        return true;
    default: break;
    }

    const CSymbol* symbol = m_symbols.Find(text);
    if (!symbol) {
        ReportError("\"" + text + "\" is undefined.");
        return false;
    }
    SFunctionInfo info;
    // A symbol without function information is a constant and is copied with its value.
    if (!symbol->GetFunctionInfo(info)) {
        argument = *symbol;
        return true;
    }
    // A procedure that returns nothing cannot be an argument; refusing it here gives a clearer
    // message than failing inside its parameter list.
    if (info.resultType == kResultNone) {
        ReportError(text + " does not return a value.");
        return false;
    }
    // Each nested call recurses with another CMacroArguments on the stack, so the limit keeps a
    // macro's text from deciding how deep the stack grows.
    if (depth >= kMaxMacroCallDepth) {
        ReportError("Syntax error, function calls nested too deeply");
        return false;
    }
    CMacroArguments inner;
    int countWithDefaults = 0;
    int suppliedCount = 0;
    if (!ParseCall(code, text, inner, countWithDefaults, suppliedCount, depth + 1)) return false;
    // The inner counts are dropped, because a value function works on its arguments with the
    // defaults already in place.
    return EvaluateFunction(text, inner, argument);
}

bool CMacroInterpreter::EvaluateFunction(const std::string& name, const CMacroArguments& arguments,
                                         CSymbol& result)
{
    std::string value;
    if (name == "DataToSave") {
        const CSymbol* function = m_symbols.Find(name);
        SFunctionInfo info;
        if (!function || !function->GetFunctionInfo(info)) {
            ReportError("Internal parser error, DataToSave function definition not found.");
            return false;
        }
        // Arguments come as kind and path pairs. The second bound keeps 2 * pair + 1 within
        // kMaxMacroArguments.
        const int pairs = std::min<int>((info.requiredCount + info.optionalCount) / 2, kMaxMacroArguments / 2);
        for (int pair = 0; pair < pairs; ++pair) {
            int32_t kind = -1;
            if (!arguments[2 * pair].GetInt(kind)) {
                ReportOutOfRange(arguments[2 * pair]);
                return false;
            }
            // -1 is the default of a kind parameter, so the first pair left out ends the list; a
            // -1 written by hand ends it too, and later pairs are ignored.
            if (kind == -1) break;
            std::string path;
            arguments[2 * pair + 1].GetString(path);
            // The list keeps kinds and paths apart by commas: a comma in a path would split it.
            if (path.find(',') != std::string::npos) {
                ReportError("DataToSave cannot take the path \"" + path +
                            "\": a path in the list of data to save must not hold a comma.");
                return false;
            }
            // Kind 1 with a.dat and kind 3 with b.dat give "1,a.dat,3,b.dat,": the last comma
            // stays, and no pairs at all give an empty string.
            value += std::to_string(kind) + "," + path + ",";
        }
    } else if (name == "DefaultBackgroundFilePath" || name == "DefaultInterferogramFilePath" ||
               name == "DefaultResultsFilePath") {
        std::string argument;
        arguments[0].GetString(argument);
        // The default paths come from the application, so without an attached CMacroProcedures
        // these functions cannot be evaluated and the parse fails, during a check as well.
        if (!m_procedures) {
            ReportError("Function " + name + " is undefined.");
            return false;
        }
        if (name == "DefaultBackgroundFilePath")
            value = m_procedures->MakeDefaultBackgroundFilePath(argument);
        else if (name == "DefaultInterferogramFilePath")
            value = m_procedures->MakeDefaultInterferogramFilePath(argument);
        else
            value = m_procedures->MakeDefaultResultsFilePath(argument);
    } else {
        ReportError("Function " + name + " is undefined.");
        return false;
    }
    result = CSymbol::String("FunctionReturnValue", kScopeValue, value);
    return true;
}

// Integers and floats may stand for each other here; whether the value fits is left to the
// argument reader. A character does not pass as a string, nor a string as a character.
bool CMacroInterpreter::AreTypesCompatible(int32_t argumentType, int32_t parameterType, CUserReport& report)
{
    switch (argumentType) {
    case kTypeInteger:
    case kTypeFloat: return parameterType == kTypeInteger || parameterType == kTypeFloat;
    case kTypeCharacter: return parameterType == kTypeCharacter;
    case kTypeString: return parameterType == kTypeString;
    case kTypeFunction: return false;
    }
    // Reached only by a type outside the cases above. ParseCall then adds its own message about
    // the parameter.
    report.Box("Internal parser error: Unrecognized token value");
    return false;
}
