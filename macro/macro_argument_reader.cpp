/*
 * Turns the symbols of one parsed statement into the typed structs that the application's
 * procedures take. Each Read overload fixes which position fills which field and chains the typed
 * getters with &&, so reading stops at the first failure with its message reported and the struct
 * possibly half filled. The numeric getters other than Double tell a wrong kind of value from one
 * that does not fit. A parameter left out is read as the default the parser put in its place,
 * except where IsSupplied is asked first.
 */
#include "macro/macro_argument_reader.h"

#include "platform/string_table.h"

#include <cctype>

namespace {
// The number ties this text to the LoadStringResource call in the synchronization time's Read; the
// two must change together.
const CStringTableRegistration kTexts{
    {2153, "Enter a file change synchronization time in the form HH:MM from 0:00 to 23:59."},
};

// A signed decimal of at most 9 digits, with blanks before it.
bool ReadNumber(const std::string& text, size_t& pos, int32_t& value)
{
    while (pos < text.size() && std::isblank(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    // One sign at most, directly before the digits: "- 5" stops at the blank and fails the test
    // for at least one digit.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const size_t first = pos;
    int32_t number = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // Nine digits give at most 999999999, which fits an int32_t, so the sum below cannot
        // overflow. Leading zeros count too: ten digits are refused whatever their value.
        if (pos - first >= 9) return false;
        number = number * 10 + (text[pos++] - '0');
    }
    if (pos == first) return false;
    // Set only on success, whereas pos has moved on even when the number is refused.
    value = negative ? -number : number;
    return true;
}
} // namespace

// The interpreter and the arguments are held by reference, so both must outlive the reader;
// ExecuteMacro makes a new one for each statement it carries out.
CMacroArgumentReader::CMacroArgumentReader(const CMacroInterpreter& interpreter,
                                           const CMacroArguments& arguments, int suppliedCount)
    : m_interpreter(interpreter), m_arguments(arguments), m_suppliedCount(suppliedCount)
{
}

// Positions count from 0 in the code and from 1 in the message: index 2 is shown as parameter 3.
void CMacroArgumentReader::ReportTypeError(int index, int32_t type) const
{
    m_interpreter.ReportError("Cannot convert parameter " + std::to_string(index + 1) + " (" +
                              m_arguments[index].GetName() + ") to a " + CSymbol::GetTypeName(type, m_interpreter.Report()) + " type.");
}

// The kind is tested before the conversion, so that a failing GetShort can only mean a number
// outside 16 bits and gets the range message instead of the type message. Int and Float work the
// same way.
bool CMacroArgumentReader::Short(int index, int16_t& value) const
{
    const CSymbol& symbol = m_arguments[index];
    if (symbol.GetType() != kTypeInteger && symbol.GetType() != kTypeFloat) {
        ReportTypeError(index, kTypeInteger);
        return false;
    }
    if (!symbol.GetShort(value)) {
        m_interpreter.ReportOutOfRange(symbol);
        return false;
    }
    return true;
}

bool CMacroArgumentReader::Int(int index, int32_t& value) const
{
    const CSymbol& symbol = m_arguments[index];
    if (symbol.GetType() != kTypeInteger && symbol.GetType() != kTypeFloat) {
        ReportTypeError(index, kTypeInteger);
        return false;
    }
    if (!symbol.GetInt(value)) {
        m_interpreter.ReportOutOfRange(symbol);
        return false;
    }
    return true;
}

bool CMacroArgumentReader::Flag(int index, bool& value) const
{
    // Any value other than 0 is set; a float counts by its whole part, as an integer would.
    int32_t number;
    // number has no value until Int succeeds, so it must not be looked at before this test.
    if (!Int(index, number)) return false;
    value = number != 0;
    return true;
}

bool CMacroArgumentReader::Float(int index, float& value) const
{
    const CSymbol& symbol = m_arguments[index];
    if (symbol.GetType() != kTypeInteger && symbol.GetType() != kTypeFloat) {
        ReportTypeError(index, kTypeFloat);
        return false;
    }
    if (!symbol.GetFloat(value)) {
        m_interpreter.ReportOutOfRange(symbol);
        return false;
    }
    return true;
}

// Has no test of the kind beforehand: a refusal by GetDouble is itself reported as a wrong type,
// and there is no range message.
bool CMacroArgumentReader::Double(int index, double& value) const
{
    const CSymbol& symbol = m_arguments[index];
    if (!symbol.GetDouble(value)) {
        ReportTypeError(index, kTypeFloat);
        return false;
    }
    return true;
}

bool CMacroArgumentReader::String(int index, std::string& value) const
{
    if (!m_arguments[index].GetString(value)) {
        ReportTypeError(index, kTypeString);
        return false;
    }
    return true;
}

bool CMacroArgumentReader::Read(SAssignDcsChannelArguments& out) const
{
    return Int(0, out.board) && Int(1, out.channel) && String(2, out.itemName);
}

bool CMacroArgumentReader::Read(SConvertResultsToDelimitedAsciiTextArguments& out) const
{
    return String(0, out.resultsFilePath) && String(1, out.textFilePath);
}

bool CMacroArgumentReader::Read(SConvertResultsAtFrameRateArguments& out) const
{
    // A parameter left out keeps the option's own default, not the parser's 0.
    SDelimitedTextConversionOptions& o = out.options;
    o = SDelimitedTextConversionOptions{};
    // In the order of parameters 1 to 8, since the loop stores parameter k through flags[k - 1]:
    // parameter 1 sets frameParameters and parameter 8 librarySearchRegionResults. Reordering this
    // list changes what a macro's arguments mean.
    bool* const flags[] = {&o.frameParameters, &o.weatherData, &o.arbitratedResults,
                           &o.clsAverageResults, &o.clsRegionResults, &o.emissionRateResults,
                           &o.librarySearchAverageResults, &o.librarySearchRegionResults};
    if (!Int(0, out.frameInterval)) return false;
    for (int k = 1; k <= 8; ++k)
        if (IsSupplied(k) && !Flag(k, *flags[k - 1])) return false;
    // Arguments are positional, so with ten supplied, parameter 9 is read here while 10 to 13 keep
    // the defaults set above.
    if (IsSupplied(9) && !Int(9, o.concentrationUnits)) return false;
    if (IsSupplied(10) && !Int(10, o.weatherUnits)) return false;
    if (IsSupplied(11) && !Flag(11, o.includeLowConfidenceData)) return false;
    if (IsSupplied(12) && !Flag(12, o.includeInterferentRegions)) return false;
    if (IsSupplied(13) && !Int(13, o.maximumOutputColumns)) return false;
    return true;
}

// Serves both Delay and DelayUntil, which give the three numbers their meaning.
bool CMacroArgumentReader::Read(SDelayArguments& out) const
{
    return Int(0, out.hours) && Int(1, out.minutes) && Int(2, out.seconds);
}

// Reads five parameters in a row starting at first. Both collecting procedures pass 2, so the
// naming takes positions 2 to 6 in each.
bool CMacroArgumentReader::ReadNaming(int first, SAutomaticFileNaming& out) const
{
    return Int(first, out.enabled) && Int(first + 1, out.interval) && Int(first + 2, out.intervalUnits) &&
           String(first + 3, out.fileNameLetter) && String(first + 4, out.dataFolder);
}

bool CMacroArgumentReader::Read(SNewCollectAndProcessArguments& out) const
{
    return String(0, out.dataToSaveList) && Int(1, out.framesToSave) && ReadNaming(2, out.naming);
}

bool CMacroArgumentReader::Read(SNewCollectWithoutProcessingArguments& out) const
{
    return String(0, out.interferogramFilePath) && Int(1, out.framesToSave) && ReadNaming(2, out.naming);
}

bool CMacroArgumentReader::Read(SNewProcessDataFromFileArguments& out) const
{
    return String(0, out.sourceFilePath) && String(1, out.dataToSaveList) && Int(2, out.framesToSave);
}

// Writes hours and minutes only when the whole text is accepted, so a refused text leaves the
// caller's values alone. " 7: 05 " gives 7 and 5.
bool CMacroArgumentReader::ParseTimeOfDay(const std::string& text, int32_t& hours, int32_t& minutes)
{
    size_t pos = 0;
    int32_t h, m;
    if (!ReadNumber(text, pos, h)) return false;
    // The colon right behind the hours, as a "%d:%d" reading takes it: "7 :5" is refused.
    if (pos >= text.size() || text[pos] != ':') return false;
    ++pos;
    if (!ReadNumber(text, pos, m)) return false;
    // Nothing may follow but blanks: "7:05pm" is not 07:05.
    while (pos < text.size() && std::isblank(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos != text.size()) return false;
    // ReadNumber accepts a sign, so negative numbers have to be refused here along with 24:00 and
    // 7:60; "+7:05" passes as 7:05.
    if (h < 0 || h > 23 || m < 0 || m > 59) return false;
    hours = h;
    minutes = m;
    return true;
}

bool CMacroArgumentReader::Read(SFileChangeSynchronizationTime& out) const
{
    std::string text;
    if (!String(0, text)) return false;
    if (!ParseTimeOfDay(text, out.hours, out.minutes)) {
        // The string alone, without the macro's place: it speaks of the value, not the text.
        m_interpreter.Report().Box(LoadStringResource(2153));
        return false;
    }
    return true;
}

bool CMacroArgumentReader::Read(SSetupAlgorithmsArguments& out) const
{
    return Int(0, out.processingMode) && String(1, out.backgroundFilePath) &&
           String(2, out.processingParametersFilePath);
}

bool CMacroArgumentReader::Read(SSetupConcentrationAveragingArguments& out) const
{
    if (!Int(0, out.intervalCount) || !Int(1, out.averagingType) || !Int(2, out.writeFlag) ||
        !String(3, out.averagingFilePath))
        return false;
    // Four parameters precede three groups of four, so group k starts at 4 + 4 * k: positions 4, 8
    // and 12, the last group ending at 15.
    for (int k = 0; k < 3; ++k) {
        SAveragingInterval& interval = out.intervals[k];
        // Cleared before the test below, so that a group left out holds the struct's own defaults
        // and nothing from an earlier use of out.
        interval = SAveragingInterval{};
        // Only the first position of a group is tested. If a statement writes just the averaging
        // time, the other three are read from the defaults the parser filled in.
        if (!IsSupplied(4 + 4 * k)) continue;
        if (!Int(4 + 4 * k, interval.averagingTime) || !Int(5 + 4 * k, interval.units) ||
            !Int(6 + 4 * k, interval.startIndex) || !Int(7 + 4 * k, interval.endIndex))
            return false;
    }
    return true;
}

bool CMacroArgumentReader::Read(SSetupFtirArguments& out) const
{
    // The getter follows the width of the field: a number too large for a 16-bit field is reported
    // as out of range by Short rather than cut down to fit.
    return Short(0, out.coAddedScans) && Int(1, out.collectionStartInterval) && Short(2, out.pathLength) &&
           Short(3, out.ftirMode) && Int(4, out.resolution) && Int(5, out.automaticStop) &&
           Int(6, out.stopCount) && Int(7, out.automaticGain) && Short(8, out.gain) &&
           String(9, out.memo) && Int(10, out.alignmentMode);
}

bool CMacroArgumentReader::Read(SSetupSiteArguments& out) const
{
    // Positions 0 to 17 must stay in the order of the procedure's declared parameters; a parameter
    // added in the middle shifts every index after it.
    return String(0, out.retroLocationName) && String(1, out.locationName) && String(2, out.city) &&
           String(3, out.state) && String(4, out.country) && Double(5, out.pressure) &&
           Short(6, out.humidity) && Short(7, out.manualWeatherValue) && Short(8, out.temperature) &&
           Short(9, out.windDirection) && Short(10, out.windSpeed) && String(11, out.operatorName) &&
           Short(12, out.sensorDirection) && Int(13, out.useWeatherStation) && Int(14, out.usePositioner) &&
           Float(15, out.azimuth) && Float(16, out.elevation) && Int(17, out.useLiquidNitrogenController);
}

bool CMacroArgumentReader::Read(STruncateSavedDataArguments& out) const
{
    return Float(0, out.lowerLimit) && Float(1, out.upperLimit);
}
