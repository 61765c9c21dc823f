/*
 * Holds the fixed tables of names a macro can use: constants, procedures and value functions, with
 * the methods that decode a declaration's parameter string. That string has one letter per
 * parameter: the letter gives the type, and lower case marks a required parameter, upper case an
 * optional one. The accessors return views of the tables, which last for the whole run, so callers
 * neither copy nor free anything.
 */
#include "macro/built_in_symbols.h"

#include <cctype>
#include <cstring>

namespace {

// A number has meaning only within its group of names: 1 is True, OneWaveNumber and Forman alike,
// so a value cannot be turned back into a name without knowing its group. Most groups count from
// 0, but the averaging window types start at 1.
constexpr SMacroConstant kConstants[] = {
    {"False", 0},
    {"True", 1},
    {"HalfWaveNumber", 0},
    {"OneWaveNumber", 1},
    {"TwoWaveNumber", 2},
    {"FourWaveNumber", 3},
    {"EightWaveNumber", 4},
    {"SixteenWaveNumber", 5},
    {"ThirtyTwoWaveNumber", 6},
    {"Mertz", 0},
    {"Forman", 1},
    {"Forman2Pass", 2},
    {"AutomaticFileNameFrequencyUnits_Frames", 0},
    {"AutomaticFileNameFrequencyUnits_Seconds", 1},
    {"ConcentrationAveragingWindowType_Continuous", 1},
    {"ConcentrationAveragingWindowType_Interval", 2},
    {"ConcentrationAveragingUnits_Minutes", 0},
    {"ConcentrationAveragingUnits_Hours", 1},
    {"FramesToSave_All", 0},
    {"FramesToSave_AboveWarningAlarm", 1},
    {"FramesToSave_AboveTriggerAlarm", 2},
    {"FramesToSave_None", 3},
    {"DataToSave_Interferogram", 0},
    {"DataToSave_BackgroundSingleBeam", 1},
    {"DataToSave_SignalSingleBeam", 2},
    {"DataToSave_Absorbance", 3},
    {"DataToSave_Transmittance", 4},
    {"DataToSave_Results", 5},
    {"ConcentrationUnits_PpmMeters", 0},
    {"ConcentrationUnits_PpbMeters", 1},
    {"ConcentrationUnits_Ppm", 2},
    {"ConcentrationUnits_Ppb", 3},
    {"ConcentrationUnits_UgramPerCubicMeter", 4},
    {"ConcentrationUnits_MgramPerCubicMeter", 5},
    {"ConcentrationUnits_Ugram", 6},
    {"ConcentrationUnits_Mgram", 7},
    {"WeatherUnits_Metric", 0},
    {"WeatherUnits_English", 1},
};

using A = EAfterProcedure;
using P = EMacroProcedure;

// Each row gives the name, parameter letters, result type, what follows the procedure, and its
// identifier. Required letters must come before optional ones, because RequiredCount stops at the
// first upper-case letter. Names must be unique, since the search returns the first match; the
// alphabetical order is not needed by it.
constexpr SMacroFunctionDeclaration kProcedures[] = {
    {"ArrangeAllDocumentsWindows", "", kResultNone, A::Next, P::ArrangeAllDocumentsWindows},
    {"ArrangeDocumentWindows", "", kResultNone, A::Next, P::ArrangeDocumentWindows},
    {"AssignDcsChannel", "iis", kResultNone, A::NextOrEnd, P::AssignDcsChannel},
    {"Close", "", kResultNone, A::Wait, P::Close},
    {"CloseWindow", "s", kResultNone, A::Next, P::CloseWindow},
    {"ConvertResultsToDelimitedAsciiText", "ss", kResultNone, A::Next, P::ConvertResultsToDelimitedAsciiText},
    {"ConvertResultsToDelimitedAsciiTextAtFrameRate", "iIIIIIIIIIIIII", kResultNone, A::Next,
     P::ConvertResultsToDelimitedAsciiTextAtFrameRate},
    {"ConvertToSpcWhenFilesComplete", "k", kResultNone, A::Next, P::ConvertToSpcWhenFilesComplete},
    {"Delay", "iii", kResultNone, A::Wait, P::Delay},
    {"DelayUntil", "iii", kResultNone, A::Wait, P::DelayUntil},
    {"NewCollectAndProcess", "siIIISS", kResultNone, A::NextOrEnd, P::NewCollectAndProcess},
    {"NewCollectWithoutProcessing", "siIIISS", kResultNone, A::NextOrEnd, P::NewCollectWithoutProcessing},
    {"NewProcessDataFromFile", "ssi", kResultNone, A::NextOrEnd, P::NewProcessDataFromFile},
    {"NextDefaultFileNumber", "", kResultNone, A::Next, P::NextDefaultFileNumber},
    {"Open", "s", kResultNone, A::Next, P::Open},
    {"OpenWindow", "s", kResultNone, A::Next, P::OpenWindow},
    {"ResetMacro", "", kResultNone, A::FromFirst, P::ResetMacro},
    {"RunAlignment", "", kResultNone, A::Next, P::RunAlignment},
    {"RunNeaNoiseTest", "", kResultNone, A::Next, P::RunNeaNoiseTest},
    // Declared with a string result although it yields none: used as an argument it parses, and
    // its evaluation then reports it as undefined.
    {"SetFileChangeSynchronizationTime", "s", kResultString, A::NextOrEnd, P::SetFileChangeSynchronizationTime},
    {"SetupAlgorithms", "iss", kResultNone, A::NextOrEnd, P::SetupAlgorithms},
    {"SetupConcentrationAveraging", "iiisiiiiIIIIIIII", kResultNone, A::NextOrEnd, P::SetupConcentrationAveraging},
    {"SetupFtir", "iiiiiiiiisi", kResultNone, A::Next, P::SetupFtir},
    {"SetupSite", "sssssfiiiiisiIIFFI", kResultNone, A::Next, P::SetupSite},
    {"Start", "", kResultNone, A::Next, P::Start},
    {"Stop", "", kResultNone, A::Wait, P::Stop},
    {"TruncateSavedData", "ff", kResultNone, A::Next, P::TruncateSavedData},
    {"Wait", "", kResultNone, A::Wait, P::Wait},
};

// DataToSave takes up to six pairs of a kind and a string, all optional, so its required count is
// 0. These rows carry P::None because they yield a value and name no procedure to run.
constexpr SMacroFunctionDeclaration kValueFunctions[] = {
    {"DataToSave", "KSKSKSKSKSKS", kResultString, A::Next, P::None},
    {"DefaultBackgroundFilePath", "s", kResultString, A::Next, P::None},
    {"DefaultInterferogramFilePath", "s", kResultString, A::Next, P::None},
    {"DefaultResultsFilePath", "s", kResultString, A::Next, P::None},
};

} // namespace

// Counts required and optional parameters together; an empty string gives 0.
int SMacroFunctionDeclaration::ParameterCount() const
{
    return static_cast<int>(std::strlen(parameters));
}

// Counts the leading lower-case letters and stops at the first upper-case one or at the end of the
// string. For "siIIISS" it gives 2 of 7 parameters. The cast is needed because islower is
// undefined for negative char values.
int SMacroFunctionDeclaration::RequiredCount() const
{
    int count = 0;
    while (parameters[count] && std::islower(static_cast<unsigned char>(parameters[count]))) ++count;
    return count;
}

// The index must lie from 0 to ParameterCount() - 1, as nothing here checks it. Case is ignored,
// so optional parameters have the same types as required ones. Any letter other than i, k or f
// counts as a string, so a new type letter needs its own case here.
int32_t SMacroFunctionDeclaration::ParameterType(int index) const
{
    switch (std::tolower(static_cast<unsigned char>(parameters[index]))) {
    case 'i':
    case 'k': return kTypeInteger;
    case 'f': return kTypeFloat;
    default: return kTypeString;
    }
}

// Tells k from i, which ParameterType reports alike as integers. The index has the same limits as
// there.
bool SMacroFunctionDeclaration::IsKindParameter(int index) const
{
    return std::tolower(static_cast<unsigned char>(parameters[index])) == 'k';
}

std::span<const SMacroConstant> MacroConstants()
{
    return kConstants;
}

std::span<const SMacroFunctionDeclaration> MacroProcedures()
{
    return kProcedures;
}

std::span<const SMacroFunctionDeclaration> MacroValueFunctions()
{
    return kValueFunctions;
}

// Matches the whole name, case included. Value functions are not searched, so "DataToSave" gives a
// null pointer just as an unknown name does.
const SMacroFunctionDeclaration* FindMacroProcedure(const std::string& name)
{
    for (const auto& procedure : kProcedures)
        if (name == procedure.name) return &procedure;
    return nullptr;
}
