#include "core/spectra/ida_file_header.h"

#include "core/util/byte_order.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/path_parts.h"
#include "core/spectra/spc_file.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace byte_order;

CIntFileHdr::CIntFileHdr()
{
    std::memset(m_bytes, 0, kSize);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    SetText(kDate, 10, buf, 9);
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    SetText(kStartTime, 10, buf, 9);
    SetU16(kFtirMode, 1);
    m_bytes[kDataKindCode] = 5;
}

bool CIntFileHdr::Write(CFile& file) const
{
    if (!file.IsOpen()) return false;
    try {
        file.SeekToBegin();
        file.Write(m_bytes, kSize);
        return true;
    } catch (const CFileException& e) {
        ShowFileIoErrorText("Error occurred writing file header.", "NO FILE", e.m_cause);
        return false;
    }
}

bool CIntFileHdr::ReadOrConvert(CFile& file, const std::string& path, CSpcFileHeader& spcHeader)
{
    if (!file.IsOpen()) return false;
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext == "dat" || ext == "bgd") {
        try {
            file.SeekToBegin();
            uint8_t buf[kSize] = {};
            unsigned got = file.Read(buf, kSize);
            if (got < kSize) {
                ShowMessage("Error reading file header.\n Incorrect File Format. \n\nFile: " + path);
                return false;
            }
            std::memcpy(m_bytes, buf, kSize);
        } catch (const CFileException& e) {
            ShowFileIoErrorText("Error reading file header.", path, e.m_cause);
            return false;
        }
        float voltage = GetF32(kFullScaleVoltage);
        if (!std::isfinite(voltage)) SetF32(kFullScaleVoltage, 0.0f);
        return true;
    }
    if (spcHeader.Read(file, path) != 0) return false;
    ConvertFromSpc(spcHeader, path);
    return true;
}

bool CIntFileHdr::Validate() const
{
    const int16_t integerType = GetI16(kIntegerType);
    const int16_t precipitation = GetI16(kPrecipitation);
    const int16_t collectMode = GetI16(kCollectMode);
    if (integerType >= 0 && integerType <= 3 && precipitation >= 0 && precipitation <= 9 &&
        collectMode >= 0 && collectMode <= 4)
        return true;
    ShowMessage("The file header does not contain the proper format.");
    return false;
}

bool CIntFileHdr::HasScanData(CFile& file) const
{
    if (!file.IsOpen()) return false;
    uint64_t length = 0;
    try {
        length = file.GetLength();
    } catch (const CFileException&) {
        length = 0;
    }
    if (length > kSize) return true;
    ShowMessage("The file does not contain scan data.");
    return false;
}

void CIntFileHdr::ConvertFromSpc(const CSpcFileHeader& spc, const std::string& path)
{
    m_bytes[kDataKindCode] = SpcYTypeToHeaderByte(spc.GetYType());
    SetF64(kStartFrequency, spc.GetFirstX());
    SetF64(kStopFrequency, spc.GetLastX());
    SetU16(kScanSize, static_cast<uint16_t>(spc.GetPointCount()));
    SetI16(kIntegerType, 3);
    const uint32_t subfiles = spc.GetSubfileCount();
    SetI16(kStopScan, static_cast<int16_t>(subfiles > 32767 ? 32767 : subfiles));
    SetText(kFileName, 10, spectra_paths::Title(path, 9), 9);
    SetF64(kResolution, spc.GetResolution());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:00", spc.GetHour(), spc.GetMinute());
    SetText(kStartTime, 10, buf, 9);
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", spc.GetMonth(), spc.GetDay(), spc.GetYear() % 100);
    SetText(kDate, 10, buf, 9);
    SetText(kMemoLine1, 64, spc.GetComment(), 63);
}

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

uint64_t IdaFrameOffset(int frameNumber, uint64_t pointCount, uint64_t sampleWidth)
{
    return CIntFileHdr::kSize + static_cast<uint64_t>(frameNumber - 1) * (64 + pointCount * sampleWidth);
}
