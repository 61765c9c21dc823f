#include "tools/rlt-check/results_file_check.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "reports/lookups/results_lookups.h"

#include <ctime>
#include <ostream>
#include <string>

namespace {

// What the reader said last (a box, else a status text), for the fault's line.
std::string ReaderMessage(const CRecordingInteraction& said)
{
    std::string status;
    for (auto it = said.events.rbegin(); it != said.events.rend(); ++it) {
        if (it->kind == CRecordingInteraction::Kind::Box) return it->text;
        if (it->kind == CRecordingInteraction::Kind::Status && status.empty()) status = it->text;
    }
    return status;
}

std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string UtcText(uint32_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

// "frame 12 at 2026-12-12 18:40:01 UTC" (the frame number when the record carries it).
std::string FrameText(int recordNumber, const CResults& record)
{
    std::string text = "record " + std::to_string(recordNumber);
    if (const CFrameDependentParametersResultsRecord* frame = GetFrameParameters(record))
        text += ", frame " + std::to_string(frame->GetScanNumber());
    return text + ", " + UtcText(record.GetFrameTime());
}

} // namespace

ResultsFileCheckOutcome CheckResultsFile(const std::string& path, std::ostream& out)
{
    // The reader's boxes and status texts are kept, not shown.
    CRecordingInteraction said;
    CScopedUserInteraction install(said);

    out << "file: " << path << "\n";
    CResultsFileReader reader;
    const CResultsFileReader::Status opened = reader.OpenHeader(path);
    ShowAndClearUserReport(reader.GetReport());
    switch (opened) {
    case CResultsFileReader::kOk: break;
    case CResultsFileReader::kOpenFailed:
        out << "header does not read: the file cannot be opened\n";
        return kResultsFileUnreadable;
    default:
        out << "header does not read: " << OneLine(ReaderMessage(said)) << "\n";
        return kResultsFileUnreadable;
    }
    const int32_t counted = reader.GetHeader().GetRecordCount();
    const int64_t headerSize = reader.GetHeader().GetSizeOnFile();
    const int64_t length = static_cast<int64_t>(reader.GetFile().GetLength());
    if (counted < 0) {
        out << "header does not read: it counts " << counted << " records\n";
        return kResultsFileUnreadable;
    }
    out << "records: " << counted << "\n";
    // The zone the station recorded its times in (empty on a machine without a zone database).
    const std::string zone = reader.GetHeader().GetProcessingSourceParameters().Acquisition().TimeZone().GetTimeZoneName();
    out << "time zone: " << (zone.empty() ? "(none)" : zone) << "\n";
    if (counted == 0) {
        if (length > headerSize) out << "beyond count: " << (length - headerSize) << " bytes\n";
        return kResultsFileReads;
    }

    said.Clear();
    const CResultsFileReader::Status prepared = reader.PrepareRecord();
    ShowAndClearUserReport(reader.GetReport());
    if (prepared != CResultsFileReader::kOk) {
        out << "record 1 does not read: "
            << (length <= headerSize ? std::string("the file ends at its header") : OneLine(ReaderMessage(said)))
            << "\n";
        return kResultsRecordDoesNotRead;
    }
    CResults& record = reader.GetRecord();
    const int64_t recordSize = record.GetFileRecordSize();
    out << "record size: " << recordSize << "\n";
    const int64_t whole = recordSize > 0 ? (length - headerSize) / recordSize : 0;

    std::string first;
    for (int n = 1; n <= counted; ++n) {
        if (n > whole) {
            const int64_t start = headerSize + static_cast<int64_t>(n - 1) * recordSize;
            out << "record " << n << " does not read: "
                << (start < length ? "the file ends inside it (" + std::to_string(length - start) + " of " +
                                         std::to_string(recordSize) + " bytes)"
                                   : std::string("the file ends before it"))
                << "; the header counts " << counted << ", the file holds " << whole << " whole\n";
            if (!first.empty()) out << "first: " << first << "\n";
            return kResultsRecordDoesNotRead;
        }
        said.Clear();
        const bool read = record.ReadFrame(reader.GetFile(), n);
        ShowAndClearUserReport(record.GetReport());
        if (!read) {
            const std::string why = OneLine(ReaderMessage(said));
            out << "record " << n << " does not read: " << (why.empty() ? "the reader refused it" : why) << "\n";
            if (!first.empty()) out << "first: " << first << "\n";
            return kResultsRecordDoesNotRead;
        }
        if (n == 1) first = FrameText(n, record);
        if (n == counted) {
            out << "first: " << first << "\n";
            out << "last: " << FrameText(n, record) << "\n";
        }
    }
    const int64_t beyond = length - headerSize - static_cast<int64_t>(counted) * recordSize;
    if (beyond > 0) out << "beyond count: " << beyond << " bytes\n";
    return kResultsFileReads;
}
