/*
 * Holds a data file's header as one block of kSize raw bytes, in which fields are put and read in
 * place, so writing it out needs no conversion step. The block is filled either straight from a
 * file or field by field from an SPC header, depending on the file's extension. Loading runs
 * neither Validate nor HasScanData, so a true result from ReadOrConvert does not mean that the
 * contents are plausible or that frames follow. IdaFrameOffset gives the position of a frame
 * behind the header.
 */
#include "core/spectra/ida_file_header.h"
#include "core/spectra/ida_header_fields.h"

#include "core/util/byte_order.h"
#include "core/util/record_layout.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/path_parts.h"
#include "core/spectra/spc_file.h"
#include "core/util/file.h"
#include "platform/user_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace byte_order;
using namespace ida_header;

// Zeroes the block first, so fields not set below read as 0 or empty text. Date and time are
// local; tm_mon counts from 0, hence the + 1, and tm_year counts from 1900, so 124 is stored as
// 24.
CIntFileHdr::CIntFileHdr()
{
    std::memset(m_bytes, 0, kSize);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    kDateField.Put(m_bytes, buf);
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    kStartTimeField.Put(m_bytes, buf);
    kFtirModeField.Put(m_bytes, 1);
    kDataKindCodeField.Put(m_bytes, 5);
}

bool CIntFileHdr::Write(CFile& file, CUserReport& report) const
{
    // A closed file gives false without a report; only a file exception is reported.
    if (!file.IsOpen()) return false;
    try {
        file.SeekToBegin();
        file.Write(m_bytes, kSize);
        return true;
    } catch (const CFileException& e) {
        report.FileError("Error occurred writing file header.", "NO FILE", e.m_cause);
        return false;
    }
}

// For dat and bgd files the header is taken as stored and spcHeader stays untouched; any other
// extension is read as SPC and converted.
bool CIntFileHdr::ReadOrConvert(CFile& file, const std::string& path, CSpcFileHeader& spcHeader,
                                CUserReport& report)
{
    if (!file.IsOpen()) return false;
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext == "dat" || ext == "bgd") {
        try {
            file.SeekToBegin();
            // Reading into a local buffer keeps m_bytes unchanged when the file is too short or
            // the read throws.
            uint8_t buf[kSize] = {};
            unsigned got = file.Read(buf, kSize);
            if (got < kSize) {
                report.Box("Error reading file header.\n Incorrect File Format. \n\nFile: " + path);
                return false;
            }
            std::memcpy(m_bytes, buf, kSize);
        } catch (const CFileException& e) {
            report.FileError("Error reading file header.", path, e.m_cause);
            return false;
        }
        float voltage = kFullScaleVoltageField.Get(m_bytes);
        // An infinite or NaN voltage becomes 0 in memory only; the file keeps its bytes.
        if (!std::isfinite(voltage)) kFullScaleVoltageField.Put(m_bytes, 0.0f);
        return true;
    }
    // Read gives 0 on success, the reverse of the bool results here.
    if (spcHeader.Read(file, path, report) != 0) return false;
    ConvertFromSpc(spcHeader, path);
    return true;
}

bool CIntFileHdr::Validate(CUserReport& report) const
{
    const int16_t integerType = kIntegerTypeField.Get(m_bytes);
    const int16_t precipitation = kPrecipitationField.Get(m_bytes);
    const int16_t collectMode = kCollectModeField.Get(m_bytes);
    if (integerType >= 0 && integerType <= 3 && precipitation >= 0 && precipitation <= 9 &&
        collectMode >= 0 && collectMode <= 4)
        return true;
    report.Box("The file header does not contain the proper format.");
    return false;
}

bool CIntFileHdr::HasScanData(CFile& file, CUserReport& report) const
{
    if (!file.IsOpen()) return false;
    uint64_t length = 0;
    try {
        length = file.GetLength();
    } catch (const CFileException&) {
        // A failed length query counts as an empty file, so it ends in the same message.
        length = 0;
    }
    // Strictly greater, because a file of exactly kSize bytes is a header with no frames.
    if (length > kSize) return true;
    report.Box("The file does not contain scan data.");
    return false;
}

// Fields not set here keep what the object held before, such as the FTIR mode of 1 from the
// constructor.
void CIntFileHdr::ConvertFromSpc(const CSpcFileHeader& spc, const std::string& path)
{
    kDataKindCodeField.Put(m_bytes, SpcYTypeToHeaderByte(spc.GetYType()));
    kStartFrequencyField.Put(m_bytes, spc.GetFirstX());
    kStopFrequencyField.Put(m_bytes, spc.GetLastX());
    kScanSizeField.Put(m_bytes, static_cast<uint16_t>(spc.GetPointCount()));
    kIntegerTypeField.Put(m_bytes, 3);
    const uint32_t subfiles = spc.GetSubfileCount();
    // The field is a signed 16-bit number, so 40000 subfiles are stored as 32767 instead of
    // wrapping to a negative count.
    kStopScanField.Put(m_bytes, static_cast<int16_t>(subfiles > 32767 ? 32767 : subfiles));
    kFileNameField.Put(m_bytes, spectra_paths::Title(path, 9));
    kResolutionField.Put(m_bytes, spc.GetResolution());
    char buf[32];
    // Seconds are written as 00, since only hour and minute are taken from the SPC header.
    std::snprintf(buf, sizeof buf, "%02d:%02d:00", spc.GetHour(), spc.GetMinute());
    kStartTimeField.Put(m_bytes, buf);
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", spc.GetMonth(), spc.GetDay(), spc.GetYear() % 100);
    kDateField.Put(m_bytes, buf);
    // The memo field is raw bytes elsewhere; a comment goes in as text.
    record_layout::Text{H::kMemoLine1, 64, 63}.Put(m_bytes, spc.GetComment());
}

// These accessors take a byte offset into the block and use little-endian order; the caller must
// keep offset plus width within kSize.
int16_t CIntFileHdr::GetI16(size_t off) const { return GetLE<int16_t>(m_bytes + off); }
uint16_t CIntFileHdr::GetU16(size_t off) const { return GetLE<uint16_t>(m_bytes + off); }
int32_t CIntFileHdr::GetI32(size_t off) const { return GetLE<int32_t>(m_bytes + off); }
float CIntFileHdr::GetF32(size_t off) const { return GetLE<float>(m_bytes + off); }
double CIntFileHdr::GetF64(size_t off) const { return GetLE<double>(m_bytes + off); }
std::string CIntFileHdr::GetText(size_t off, size_t width) const { return byte_order::GetText(m_bytes + off, width); }
void CIntFileHdr::SetI16(size_t off, int16_t v) { PutLE(m_bytes + off, v); }
void CIntFileHdr::SetU16(size_t off, uint16_t v) { PutLE(m_bytes + off, v); }
void CIntFileHdr::SetI32(size_t off, int32_t v) { PutLE(m_bytes + off, v); }
void CIntFileHdr::SetF32(size_t off, float v) { PutLE(m_bytes + off, v); }
void CIntFileHdr::SetF64(size_t off, double v) { PutLE(m_bytes + off, v); }
void CIntFileHdr::SetText(size_t off, size_t width, const std::string& text, size_t maxChars)
{
    PutText(m_bytes + off, width, text, maxChars);
}

// Frames count from 1, and each takes 64 bytes for its frame-dependent record plus its points.
// Frame 3 with 1000 points of 4 bytes starts at kSize + 2 * 4064 = kSize + 8128.
uint64_t IdaFrameOffset(int frameNumber, uint64_t pointCount, uint64_t sampleWidth)
{
    return CIntFileHdr::kSize + static_cast<uint64_t>(frameNumber - 1) * (64 + pointCount * sampleWidth);
}
