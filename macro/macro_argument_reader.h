#pragma once
// Reads the parsed arguments of one procedure into their types. The parser has checked the
// kinds of values already; what can still fail is a value that does not fit where it goes (a
// float or a 16-bit number out of range, a bad time of day). A failure reports its located
// message in the interpreter's report and the procedure is not carried out.

#include "macro/macro_interpreter.h"
#include "macro/macro_procedures.h"

#include <cstdint>
#include <string>

class CMacroArgumentReader {
public:
    CMacroArgumentReader(const CMacroInterpreter& interpreter, const CMacroArguments& arguments,
                         int suppliedCount);

    bool Short(int index, int16_t& value) const;
    bool Int(int index, int32_t& value) const;
    bool Flag(int index, bool& value) const;
    bool Float(int index, float& value) const;
    bool Double(int index, double& value) const;
    bool String(int index, std::string& value) const;
    // Whether the statement wrote the parameter (rather than the parser filling its default).
    bool IsSupplied(int index) const { return index < m_suppliedCount; }

    bool Read(SAssignDcsChannelArguments& out) const;
    bool Read(SConvertResultsToDelimitedAsciiTextArguments& out) const;
    bool Read(SConvertResultsAtFrameRateArguments& out) const;
    bool Read(SDelayArguments& out) const;
    bool Read(SNewCollectAndProcessArguments& out) const;
    bool Read(SNewCollectWithoutProcessingArguments& out) const;
    bool Read(SNewProcessDataFromFileArguments& out) const;
    bool Read(SFileChangeSynchronizationTime& out) const;
    bool Read(SSetupAlgorithmsArguments& out) const;
    bool Read(SSetupConcentrationAveragingArguments& out) const;
    bool Read(SSetupFtirArguments& out) const;
    bool Read(SSetupSiteArguments& out) const;
    bool Read(STruncateSavedDataArguments& out) const;

    // Hours and minutes of "H:M" (blanks around each number allowed), within 0:00 to 23:59.
    static bool ParseTimeOfDay(const std::string& text, int32_t& hours, int32_t& minutes);

private:
    void ReportTypeError(int index, int32_t type) const;
    bool ReadNaming(int first, SAutomaticFileNaming& out) const;

    const CMacroInterpreter& m_interpreter;
    const CMacroArguments& m_arguments;
    int m_suppliedCount;
};
