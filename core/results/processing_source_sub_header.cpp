/*
 * Carries the processing-source parameters to and from a results file as one record. Writing has a
 * single path, while reading picks one of two by the file's extension; both fill m_parameters.
 */
#include "core/results/processing_source_sub_header.h"

#include "core/spectra/frame_parameter_records.h"
#include "core/util/kav_file.h"
#include "core/util/path_utils.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cctype>

namespace {
bool IsResultsFileName(const std::string& path)
{
    // Case is folded first, so "RUN.RLT" counts as a results file. The unsigned char parameter
    // keeps std::tolower defined for bytes above 127.
    std::string ext = GetPathExtension(path);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "rlt";
}
} // namespace

int CProcessingSourceResultsFileHeader::GetSize() const
{
    return static_cast<int>(CProcessingSourceParameters::GetRecordSize());
}

bool CProcessingSourceResultsFileHeader::Write(CKavFile& file, CUserReport&) const
{
    CFrameIndependentParametersResultsRecord record(m_parameters);
    return record.Write(file);
}

bool CProcessingSourceResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    const std::string path = file.GetFileName();
    if (IsResultsFileName(path)) return m_parameters.ReadFromFile(file, path);
    CFrameIndependentParametersResultsRecord record;
    // Checked before reading so that a short file gets its own message: from position 2000, a
    // 1006-byte record needs a file length of at least 3006.
    if (file.GetLength() < file.GetPosition() + record.GetSize()) {
        report.StatusLine("Error reading frame independent parameters results record, " +
                              GetFileExceptionText(kFileEndOfFile),
                          true);
        return false;
    }
    if (!record.Read(file)) return false;
    // The parameters change only after the whole record has been read.
    m_parameters.TakeFromRecord(record);
    return true;
}

std::unique_ptr<CResultsFileSubHeader> CProcessingSourceResultsFileHeader::Clone() const
{
    return std::make_unique<CProcessingSourceResultsFileHeader>(*this);
}
