// The summary report (.sum): a spreadsheet form (comma-separated, chemical names quoted) or a
// text form (columns aligned with blanks), lines ending in a line feed alone.

#include "reports/statistics/summary_analysis.h"

#include "core/util/number_format.h"
#include "core/util/output_path_check.h"
#include "core/util/system_utils.h"
#include "platform/atomic_file.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cerrno>

namespace {

// The number links this text to the LoadStringResource call in WriteReport; change both together.
const CStringTableRegistration kTexts{{59152, "Error occurred writing file header."}};

// A fixed floor, not an estimate of the report's size; exactly 500000 free bytes is enough to go
// on.
constexpr uint64_t kMinimumFreeBytes = 500000;

const char* IntervalKindName(int kind)
{
    switch (kind) {
    case CSummaryAnalysis::kDaily: return "Daily";
    case CSummaryAnalysis::kWeekly: return "Weekly";
    default: return "Monthly";
    }
}

// Only ever lengthens: a line already at or past the width is left as it is, so no text is cut.
void PadTo(std::string& line, size_t width)
{
    if (line.size() < width) line.append(width - line.size(), ' ');
}

// A value in the text form: at its column's start, or one blank after a longer value before it.
void PlaceValue(std::string& line, size_t column, const std::string& value)
{
    // With column 10, a line of 7 characters gets three blanks and the value starts at 10. A line
    // of 10 or more gets a single blank instead, so the value starts at 11 or later but never runs
    // into the one before.
    if (line.size() < column)
        PadTo(line, column);
    else if (!line.empty())
        line += ' ';
    line += value;
}

// The report's lines for one analysis; rows and header lines follow the output form.
class CReportBuilder {
public:
    // Keeps a reference to the analysis, which must outlive the builder. The selected rows are
    // sorted into the two lists first, because BuildHeaders reads them and, in the text form,
    // records the column positions that the value rows need later.
    explicit CReportBuilder(const CSummaryAnalysis& analysis) : m_a(analysis), m_text(analysis.outputForm == 1)
    {
        // Going through the indexes upwards keeps both lists in table order, so headers and values
        // meet in the same column.
        for (int i = 0; i < kSummaryStatisticCount; ++i) {
            if (!m_a.parameters[i].selected) continue;
            (i < kChemicalStatisticCount ? m_chemicalRows : m_weatherRows).push_back(i);
        }
        BuildHeaders(m_chemicalRows, m_chemicalHeader, m_chemicalColumns, true);
        BuildHeaders(m_weatherRows, m_weatherHeader, m_weatherColumns, false);
    }

    std::string Build() const
    {
        std::string out;
        auto line = [&out](const std::string& text) {
            out += text;
            out += '\n';
        };
        line("SUMMARY REPORT");
        line("Date Performed: " + CZonedTime().Format("%m/%d/%y"));
        line(std::string("Type Of Summary: ") + IntervalKindName(m_a.intervalKind));
        line("Period: " + m_a.GetPeriodStart().Format("%m/%d/%y") + " - " + LastDayOfPeriod());
        // The unit applies to chemical rows only, so a report of weather alone leaves this line
        // out.
        if (!m_chemicalRows.empty())
            line("Chemical Units: " + GetSummaryConcentrationUnitsLabel(m_a.concentrationUnits));
        line("Source Data Files: ");
        for (const std::string& file : m_a.selectedFiles) line("  " + file);

        // Position 0 means no more dates. GetNextDate moves the position on, so the loop has no
        // step of its own and the continue below cannot repeat a date.
        for (int datePosition = m_a.GetFirstDatePosition(); datePosition != 0;) {
            std::string date;
            CBeamPathArray* paths = nullptr;
            m_a.GetNextDate(datePosition, date, paths);
            line("");
            line("Date: " + date);
            // A date without beam paths still shows its date line.
            if (!paths) continue;
            for (int pathPosition = paths->GetFirstPosition(); pathPosition != 0;) {
                std::string path;
                CStatisticalArray* chemicals = nullptr;
                paths->GetNext(pathPosition, path, chemicals);
                line("BeamPath: " + path);
                // The header lines appear even when the path has no chemicals; a name whose lookup
                // gives null is passed over.
                if (!m_chemicalRows.empty()) {
                    for (const std::string& header : m_chemicalHeader) line(header);
                    if (chemicals) {
                        for (const std::string& name : chemicals->GetNames())
                            if (const CChemicalStatistics* statistics = chemicals->Lookup(name))
                                line(ChemicalRow(name, *statistics));
                    }
                    line("");
                }
                if (!m_weatherRows.empty()) {
                    for (const std::string& header : m_weatherHeader) line(header);
                    line(WeatherRow(paths->GetWeatherStatistics()));
                    line("");
                }
            }
        }
        return out;
    }

private:
    // The local date before the period end: the end is a local midnight, so the day before it
    // is found on the calendar (24 hours back from a midnight after a 23-hour day would name
    // the day before that).
    std::string LastDayOfPeriod() const
    {
        // Noon leaves a wide margin for clock changes. For an end of 1 April 00:00, noon on 1
        // April less 24 hours is 31 March at 12:00, or at 11:00 or 13:00 across a one-hour change,
        // and still the right date. The time is built in the end's own zone because the year,
        // month and day are local to it.
        const CZonedTime& end = m_a.GetPeriodEnd();
        const CTimeStamp local = end.GetLocalTime();
        CZonedTime noon(local.GetYear(), local.GetMonth(), local.GetDay(), 12, 0, 0, 0, end.GetTimeZone());
        noon -= CTimeStampSpan(1, 0, 0, 0, 0);
        return noon.Format("%m/%d/%y");
    }

    // Fills the three header lines. The text form also records where each column starts, for
    // PlaceValue; the spreadsheet form leaves the columns empty, since commas separate its fields.
    void BuildHeaders(const std::vector<int>& rows, std::array<std::string, 3>& header, std::vector<size_t>& columns,
                      bool chemical) const
    {
        if (!m_text) {
            // The first field stands above the chemical names, or above the empty field that opens
            // a weather row, so the statistics start in the second field of header and data alike.
            header = chemical ? std::array<std::string, 3>{" ", "\"Chemical\"", ""}
                              : std::array<std::string, 3>{"Weather Data:", " ", " "};
            for (int row : rows) {
                header[0] += "," + m_a.parameters[row].header1;
                header[1] += "," + m_a.parameters[row].header2;
                header[2] += "," + Unit(row);
            }
            return;
        }
        if (chemical) {
            header = {std::string(8, ' '), "Chemical", std::string(8, ' ')};
            // 8 is the length of "Chemical". A longest name of 12 gives a width of 14, so the
            // first value column starts at 14; shorter names never bring it below 10.
            const size_t width = static_cast<size_t>(std::max(8, m_a.longestChemicalName)) + 2;
            for (std::string& h : header) PadTo(h, width);
        } else {
            // All three lines start 14 characters long, the length of "Weather Data: ", so the
            // first column starts at 14.
            header = {"Weather Data: ", std::string(14, ' '), std::string(14, ' ')};
        }
        for (int row : rows) {
            const CSummaryParameter& p = m_a.parameters[row];
            const std::string unit = Unit(row);
            // The three lines are equally long at this point in every pass, so the length of the
            // first is the start of the column in all of them.
            const size_t start = header[0].size();
            // The widest of the texts sets the column, with two blanks after it. For "Detects
            // Below" over "Warning Threshold", 13 and 17 characters with no unit, the width is 19;
            // short headers still get 10.
            const size_t width = std::max({size_t{8}, p.header1.size(), p.header2.size(), unit.size()}) + 2;
            columns.push_back(start);
            header[0] += p.header1;
            header[1] += p.header2;
            header[2] += unit;
            // Brings the lines back to equal length, which the next column's start relies on.
            for (std::string& h : header) PadTo(h, start + width);
        }
    }

    std::string Unit(int row) const { return GetSummaryUnitText(row, m_a.concentrationUnits, m_a.weatherUnits); }

    // The quotes in the spreadsheet form keep a comma inside a chemical name from splitting the
    // field.
    std::string ChemicalRow(const std::string& name, const CChemicalStatistics& statistics) const
    {
        std::string row = m_text ? name : "\"" + name + "\"";
        for (size_t i = 0; i < m_chemicalRows.size(); ++i) {
            // The list holds only indexes below kChemicalStatisticCount, so the chemical getter is
            // set. Position i also picks the column, as BuildHeaders pushed the columns in this
            // same order.
            const std::string value = FormatEngineeringNotation(m_a.parameters[m_chemicalRows[i]].GetValue(statistics), 5);
            if (m_text)
                PlaceValue(row, m_chemicalColumns[i], value);
            else
                row += "," + value;
        }
        return row;
    }

    std::string WeatherRow(const CWeatherStatistics& weather) const
    {
        // Starts empty because a weather row has no name: the spreadsheet line opens with a comma,
        // and the text line is padded up to the first column.
        std::string row;
        for (size_t i = 0; i < m_weatherRows.size(); ++i) {
            // An interval without weather samples has no weather to show (not 0 and 9999).
            const std::string value = weather.GetCount() == 0
                                          ? "N/A"
                                          : FormatEngineeringNotation(m_a.parameters[m_weatherRows[i]].GetValue(weather), 5);
            if (m_text)
                PlaceValue(row, m_weatherColumns[i], value);
            else
                row += "," + value;
        }
        return row;
    }

    const CSummaryAnalysis& m_a;
    bool m_text;
    std::vector<int> m_chemicalRows;
    std::vector<int> m_weatherRows;
    std::array<std::string, 3> m_chemicalHeader;
    std::array<std::string, 3> m_weatherHeader;
    // Both column lists are filled in the text form only, so they may be indexed only when m_text
    // is true.
    std::vector<size_t> m_chemicalColumns;
    std::vector<size_t> m_weatherColumns;
};

} // namespace

// Checks the path, then the free space, and only then builds and writes. Each failure leaves its
// message in the caller's report and returns false; the checks come first so that a refusal
// happens before the output is touched.
bool CSummaryAnalysis::WriteReport(CUserReport& told, const DiskSpaceQuery& diskSpace)
{
    // The report never goes over one of the results files it summarises, a device or a folder.
    std::vector<SNamedFile> inputs;
    for (const std::string& file : selectedFiles)
        inputs.push_back({"results file", file});
    // The refusal is collected separately and joined to the caller's report only when the path is
    // turned down.
    if (CUserReport refusal; !CheckOutputPath({"summary report", outputFileName}, inputs, {}, "The summary", refusal)) {
        told.Append(refusal);
        return false;
    }
    if (GetDiskFreeBytes(outputFileName, diskSpace) < kMinimumFreeBytes) {
        told.StatusLine("Insufficient disk space to write concentration averaging data.", true);
        return false;
    }
    // The whole text is made in memory first, so the write below gets it in one piece.
    const std::string report = CReportBuilder(*this).Build();
    // Written whole through a temporary file: a full disk leaves the old report or none, never
    // a cut one.
    if (!WriteFileAtomically(outputFileName, report)) {
        told.FileError(LoadStringResource(59152), outputFileName, FileExceptionCauseFromErrno(errno));
        return false;
    }
    told.StatusLine("Done", true);
    return true;
}
