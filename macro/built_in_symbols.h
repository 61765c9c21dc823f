#pragma once
// The built-in names of the macro language, in one place: the named constants, the 28
// procedures with their parameters and what the interpreter does after each, and the four
// value functions.

#include "macro/symbol.h"

#include <cstdint>
#include <span>
#include <string>

enum class EMacroProcedure {
    ArrangeAllDocumentsWindows,
    ArrangeDocumentWindows,
    AssignDcsChannel,
    Close,
    CloseWindow,
    ConvertResultsToDelimitedAsciiText,
    ConvertResultsToDelimitedAsciiTextAtFrameRate,
    ConvertToSpcWhenFilesComplete,
    Delay,
    DelayUntil,
    NewCollectAndProcess,
    NewCollectWithoutProcessing,
    NewProcessDataFromFile,
    NextDefaultFileNumber,
    Open,
    OpenWindow,
    ResetMacro,
    RunAlignment,
    RunNeaNoiseTest,
    SetFileChangeSynchronizationTime,
    SetupAlgorithms,
    SetupConcentrationAveraging,
    SetupFtir,
    SetupSite,
    Start,
    Stop,
    TruncateSavedData,
    Wait,
    None,  // a value function
};

// What the interpreter does once a procedure has been carried out.
enum class EAfterProcedure {
    Next,           // the next statement
    NextOrEnd,      // the next statement, or the end of the macro when the procedure failed
    Wait,           // return to the event loop with the file open until "Complete"
    FromFirst,      // the next statement is the file's first
};

struct SMacroFunctionDeclaration {
    const char* name;
    // One letter per parameter: i integer, f float, s string, k data kind (an integer whose
    // default is -1); upper case marks an optional parameter (they come last).
    const char* parameters;
    int32_t resultType;  // kResultNone or kResultString
    EAfterProcedure after;
    EMacroProcedure procedure;

    int ParameterCount() const;
    int RequiredCount() const;
    int32_t ParameterType(int index) const;
    bool IsKindParameter(int index) const;
};

struct SMacroConstant {
    const char* name;
    int32_t value;
};

// The constants apart from ConcentrationAveragingTime_HH_MM, which CSymbolTable makes for each
// half hour of the day (00_00 to 23_30 are 0 to 47).
std::span<const SMacroConstant> MacroConstants();
std::span<const SMacroFunctionDeclaration> MacroProcedures();
std::span<const SMacroFunctionDeclaration> MacroValueFunctions();
// The procedure of the name (exact match), or nullptr for anything else.
const SMacroFunctionDeclaration* FindMacroProcedure(const std::string& name);
