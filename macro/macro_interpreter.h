#pragma once
// Parses a macro one statement at a time: a procedure name and its typed arguments, checked
// against the procedure's parameters, with constants replaced by their values, value functions
// evaluated and the defaults of left-out optional parameters filled in. Every error becomes one
// box that names the file and line, in the interpreter's report (ReportTo), and the statement's
// parse fails. The interpreter shows nothing itself.

#include "macro/macro_scanner.h"
#include "macro/symbol.h"
#include "macro/symbol_table.h"
#include "platform/user_report.h"

#include <array>
#include <utility>
#include <string>

class CMacroProcedures;

constexpr int kMaxMacroArguments = 20;
// Value functions nest inside arguments; deeper nesting than this is refused.
constexpr int kMaxMacroCallDepth = 32;
using CMacroArguments = std::array<CSymbol, kMaxMacroArguments>;

// Results of CMacroInterpreter::ParseStatement and CheckFile.
enum : int {
    kParseFailed = 0,     // an error was reported
    kParseStatement = 1,  // a statement was parsed
    kParseEndOfFile = 3,  // the file ended where a statement would start
};

class CMacroInterpreter {
public:
    CMacroInterpreter();
    CMacroInterpreter(const CMacroInterpreter&) = delete;
    CMacroInterpreter& operator=(const CMacroInterpreter&) = delete;

    // The application side that makes the default file paths of the value functions
    // DefaultBackgroundFilePath, DefaultInterferogramFilePath and DefaultResultsFilePath.
    void SetProcedures(CMacroProcedures* procedures) { m_procedures = procedures; }

    // Parses the next statement. Returns kParseStatement with the name, the arguments (the
    // supplied ones, then the defaults of the optional parameters left out) and both counts;
    // kParseEndOfFile; or kParseFailed after reporting the error.
    int ParseStatement(std::string& name, CMacroArguments& arguments, int& countWithDefaults,
                       int& suppliedCount);

    // Parses a whole file (or a text held in memory, named for messages) and closes it again.
    // Returns the result of the last statement's parse: kParseEndOfFile when it is well formed,
    // kParseFailed when it is not or cannot be opened.
    int CheckFile(const std::string& path);
    int CheckText(const std::string& name, const std::string& text);
    // Of the last check: the statements it parsed, and the text of the error it reported (empty
    // when none).
    int CheckedStatementCount() const { return m_checkedStatements; }
    const std::string& LastError() const { return m_lastError; }

    // The macro file being run: opened by Open (the scanner's error reported on failure), parsed
    // from its first line again by Reset.
    bool Open(const std::string& path);
    bool OpenText(const std::string& name, const std::string& text);
    bool Reset();
    void Close() { m_scanner.Close(); }
    bool IsOpen() const { return m_scanner.IsOpen(); }

    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path) { m_path = path; }
    CMacroScanner& GetScanner() { return m_scanner; }
    const CSymbolTable& GetSymbolTable() const { return m_symbols; }

    // Where the errors go: the runner that faces the user hands a report that shows each message
    // as it arises (ShownAtOnceReport), so that an error is seen as its statement fails, before
    // the run goes on or stops. By default the report keeps them.
    void ReportTo(CUserReport report) { m_report = std::move(report); }
    CUserReport& Report() const { return m_report; }

    // "<path>, line <n>: " with the scanner's current line.
    std::string FormatLocation() const;
    // Reports the location followed by the text, as one OK box.
    void ReportError(const std::string& text) const;
    // Reports "Number <name> is out of range." at the location.
    void ReportOutOfRange(const CSymbol& symbol) const;

    // Whether an argument of one type can be given for a parameter of the other; a type the
    // language does not know is an internal error, reported.
    static bool AreTypesCompatible(int32_t argumentType, int32_t parameterType, CUserReport& report);

private:
    int CheckOpened();
    bool OpenScanner();
    void ShowError(const std::string& text) const;
    bool ReadToken(int16_t& code, std::string& text);
    void ReportSyntaxError(int16_t code, const std::string& text, const std::string& expected) const;
    bool ParseCall(int16_t code, const std::string& name, CMacroArguments& arguments,
                   int& countWithDefaults, int& suppliedCount, int depth);
    bool ConvertArgument(int16_t code, const std::string& text, CSymbol& argument, int depth);
    bool EvaluateFunction(const std::string& name, const CMacroArguments& arguments, CSymbol& result);

    std::string m_path;
    CMacroScanner m_scanner;
    CSymbolTable m_symbols;
    CMacroProcedures* m_procedures = nullptr;
    bool m_inMemory = false;
    std::string m_text;  // an in-memory macro, for Reset
    int m_checkedStatements = 0;
    mutable std::string m_lastError;
    mutable CUserReport m_report;
};
