/*
 * Holds the list of chemicals to subtract and the upwind sector, moves them to and from the text
 * body of a setup file, and checks them against the CLS setup. Write and Read must keep the same
 * line order, since the body has no field names and the count alone tells how many name lines
 * follow. Read checks form and count only; whether the limits span a sector and the names are
 * analytes is left to ValidateParameters, which a caller runs separately.
 */
#include "processing/background-filter/adaptive_background_filtering_parameters.h"

#include "core/util/toolbar_progress_meter_callback.h"
#include "platform/user_report.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/framework/spi_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

const char kAbfEqualLimitsMessage[] =
    "The upwind direction lower and upper limits are the same. An upwind direction sector must be specified.";

namespace {
const char kEndOfFileMessage[] =
    "Unexpectedly reached end of file while reading the adaptive background filtering algorithm parameters.";

constexpr ProgressColor kValidationBarColor = 0x00FF0000;

// The next line of the body; at the end of the stream the end-of-file message goes to the report.
bool ReadBodyLine(std::istream& in, std::string& line, CUserReport& report, std::size_t limit = kSpiLineLimit)
{
    if (ReadSpiLine(in, line, limit)) return true;
    // The box appears only for a plain end of file; other failures return false silently.
    if (in.eof() && !in.bad()) report.Box(kEndOfFileMessage);
    return false;
}

// The number at the start of the line; what follows it on the line is ignored.
bool ParseFloat(const std::string& line, float& value)
{
    const char* begin = line.c_str();
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // otherwise look like a failure. value is written only when parsing succeeds.
    errno = 0;
    const float parsed = std::strtof(begin, &end);
    if (end == begin || errno == ERANGE) return false;
    value = parsed;
    return true;
}

bool ParseInt(const std::string& line, long& value)
{
    const char* begin = line.c_str();
    char* end = nullptr;
    errno = 0;
    // Parsing stops at the first character that is not a digit, so "3.7" gives 3.
    const long parsed = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE) return false;
    value = parsed;
    return true;
}
} // namespace

void CAdaptiveBackgroundFilteringAlgorithmParameters::AddChemical(const std::string& name)
{
    if (!IsChemicalToSubtract(name)) chemicalsToSubtract.push_back(name);
}

bool CAdaptiveBackgroundFilteringAlgorithmParameters::IsChemicalToSubtract(const std::string& name) const
{
    return std::find(chemicalsToSubtract.begin(), chemicalsToSubtract.end(), name) != chemicalsToSubtract.end();
}

bool CAdaptiveBackgroundFilteringAlgorithmParameters::Write(std::ostream& out) const
{
    if (!out.good()) return false;
    // The stream's default float form: six significant digits, no trailing zeros.
    out << upwindDirectionLowerLimit << '\n' << upwindDirectionUpperLimit << '\n' << chemicalsToSubtract.size() << '\n';
    for (const std::string& name : chemicalsToSubtract) out << name << '\n';
    return !out.fail();
}

bool CAdaptiveBackgroundFilteringAlgorithmParameters::Read(std::istream& in, CUserReport& report)
{
    chemicalsToSubtract.clear();
    std::string line;
    float lower = 0.0f, upper = 0.0f;
    long count = 0;
    if (!ReadBodyLine(in, line, report) || !ParseFloat(line, lower)) return false;
    if (!ReadBodyLine(in, line, report) || !ParseFloat(line, upper)) return false;
    if (!ReadBodyLine(in, line, report) || !ParseInt(line, count)) return false;
    // Assigned only after all three numbers have parsed, so a bad number leaves the old limits in
    // place, although the list is already empty by then.
    upwindDirectionLowerLimit = lower;
    upwindDirectionUpperLimit = upper;
    if (!CheckSpiCount(count, 0, kMaxChemicals, "chemicals selected for adaptive background filtering",
                       "The number of chemicals must be between 0 and " + std::to_string(kMaxChemicals) +
                           ", inclusive.",
                       report))
        return false;
    for (long k = 0; k < count; ++k) {
        // A section heading in place of a name means the body holds fewer names than its count
        // says. The names read before it stay in the list when this returns false.
        if (!ReadBodyLine(in, line, report, kMaxNameLength) || IsSpiSectionHeading(line)) return false;
        // Both of two equal names are kept, as the file lists them.
        chemicalsToSubtract.push_back(line);
    }
    return true;
}

bool CAdaptiveBackgroundFilteringAlgorithmParameters::ValidateParameters(const CCLSAlgorithm* cls,
                                                                        CToolBarProgressMeterCallback* progress,
                                                                        CUserReport& report) const
{
    // The comparison is exact, so 0 and 360 count as different and give a sector covering every
    // direction. It returns before the progress display begins, so there is none to end.
    if (upwindDirectionLowerLimit == upwindDirectionUpperLimit) {
        report.Box(kAbfEqualLimitsMessage);
        return false;
    }
    if (progress) progress->BeginProgress("Validating ABF:", kValidationBarColor);
    // The floor of 1 avoids dividing by zero for an empty list. Whole-number division may stop
    // short of 100: three chemicals step by 33 and end at 99.
    const uint32_t step = 100u / static_cast<uint32_t>(std::max<std::size_t>(chemicalsToSubtract.size(), 1));
    uint32_t done = 0;
    bool valid = true;
    for (const std::string& name : chemicalsToSubtract) {
        if (!IsClsAnalyteChemical(name, cls)) {
            report.Box(name + " is selected for adaptive background filtering but is not selected for concentration "
                              "calculation.");
            // The loop goes on after a wrong name so that one pass reports them all and the
            // progress display is still ended.
            valid = false;
        }
        done += step;
        if (progress) progress->Progress(done, 100);
    }
    if (progress) progress->EndProgress();
    return valid;
}
