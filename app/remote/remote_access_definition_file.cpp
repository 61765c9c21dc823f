#include "app/remote/remote_access_definition_file.h"

#include "app/remote/mount_table.h"
#include "core/util/byte_order.h"
#include "core/util/system_utils.h"
#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "platform/regular_file.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <algorithm>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

using byte_order::GetLE;
using byte_order::PutLE;

// Header offsets.
enum : int {
    kHVersion = 32,
    kHProgramVersion = 34,
    kHLn2Connected = 50,
    kHProbe2Reported = 52,
    kHDetectorLevel = 54,
    kHDetectorLoss = 58,
    kHSupplyLevel = 62,
    kHSupplyLoss = 66,
    kHReadingsTime = 70,
    kHReadingsValid = 78,
    kHProbe2Option = 80,
    kHProbe2Warning = 82,
    kHSupplyEmpty = 86,
    kHLn2Status = 90,
    kHPosConnected = 118,
    kHAzimuth = 120,
    kHElevation = 124,
    kHPositionTime = 128,
    kHPositionValid = 136,
    kHPosStatus = 138,
    kHWeatherConnected = 154,
    kHWeatherStatus = 156,
    kHWeatherIo = 158,
};
// Record offsets.
enum : int { kRState = 260, kRNext = 262, kRPrevious = 266, kRBlocked = 270, kRTime = 272, kRAmplitude = 280, kRThreshold = 284 };

constexpr int kMagicSize = 32;
constexpr int kProgramVersionSize = 16;

std::mutex g_hookMutex;
std::function<void()> g_recordWriteHook;
std::atomic<int> g_readerLockWait{CRemoteAccessDefinitionFile::kLockWaitMs};

// The field's text up to its first NUL within its width.
std::string FieldText(const uint8_t* field, size_t width)
{
    const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, width));
    return std::string(reinterpret_cast<const char*>(field), end ? static_cast<size_t>(end - field) : width);
}

void PutText(uint8_t* field, size_t width, const std::string& text)
{
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

} // namespace

// --- device fields --------------------------------------------------------------------------------

CRemoteHardwareFields CRemoteHardwareFields::FromState(const CHardwareState& state)
{
    CRemoteHardwareFields f;
    const CDevice& ln2Device = state.GetDevice(kLiquidNitrogenController);
    const CDevice& positionerDevice = state.GetDevice(kPositioner);
    const CDevice& weatherDevice = state.GetDevice(kWeatherStation);
    f.ln2Connected = ln2Device.IsConnected() ? 1 : 0;
    if (const CLiquidNitrogenController* ln2 = state.GetLiquidNitrogenController()) {
        f.ln2Probe2ReportedValid = ln2->IsProbe2ReportedValid() ? 1 : 0;
        f.detectorLevel = ln2->GetDetectorLevel();
        f.detectorLossRate = ln2->GetDetectorLossRatePerDay();
        f.supplyLevel = ln2->GetSupplyLevel();
        f.supplyLossRate = ln2->GetSupplyLossRatePerDay();
        f.readingsTime = ln2->GetReadingsTime();
        f.readingsValid = ln2->AreReadingsValid() ? 1 : 0;
        f.probe2Connected = ln2->IsProbe2Connected() ? 1 : 0;
        f.probe2WarningLevel = ln2->GetProbe2WarningLevel();
        f.supplyEmptyLevel = CLiquidNitrogenController::kEmptyLevel;
        f.ln2Status = static_cast<int16_t>(ln2->GetDeviceStatus());
    }
    f.positionerConnected = positionerDevice.IsConnected() ? 1 : 0;
    if (const CPositioner* positioner = state.GetPositioner()) {
        f.azimuth = positioner->GetCurrentAzimuth();
        f.elevation = positioner->GetCurrentElevation();
        f.positionTime = positioner->GetCurrentPositionTime();
        f.positionValid = positioner->IsPositionKnown() ? 1 : 0;
        f.positionerStatus = static_cast<int16_t>(positioner->GetStatus());
    }
    f.weatherConnected = weatherDevice.IsConnected() ? 1 : 0;
    if (const CWeatherStation* weather = state.GetWeatherStation()) {
        f.weatherStatus = static_cast<int16_t>(weather->GetDeviceStatus());
        f.weatherIoStatus = static_cast<int16_t>(weather->GetIoStatus());
    }
    return f;
}

void CRemoteHardwareFields::ApplyTo(CHardwareState& state) const
{
    state.GetDevice(kLiquidNitrogenController).SetConnected(ln2Connected != 0);
    if (CLiquidNitrogenController* ln2 = state.GetLiquidNitrogenController()) {
        // The file holds loss rates per day; the controller keeps them per hour.
        if (readingsValid != 0)
            ln2->SetLevels(ln2Probe2ReportedValid != 0, detectorLevel, detectorLossRate / 24.0f, supplyLevel,
                           supplyLossRate / 24.0f, readingsTime);
        ln2->SetProbe2ValuesValid(probe2Connected != 0);
        ln2->SetDeviceStatus(ln2Status);
    }
    state.GetDevice(kPositioner).SetConnected(positionerConnected != 0);
    if (CPositioner* positioner = state.GetPositioner()) {
        if (positionValid != 0) positioner->SetCurrentPosition(azimuth, elevation, positionTime);
        positioner->SetStatus(positionerStatus);
    }
    state.GetDevice(kWeatherStation).SetConnected(weatherConnected != 0);
    if (CWeatherStation* weather = state.GetWeatherStation()) weather->SetDeviceStatus(weatherStatus);
}

// --- header ---------------------------------------------------------------------------------------

CRemoteAccessDefinitionFileHeader::CRemoteAccessDefinitionFileHeader()
    : m_strMagic(kMagic), m_nVersion(kVersion), m_strProgramVersion(GetVersionInfoString(7))
{
}

std::array<uint8_t, CRemoteAccessDefinitionFileHeader::kSize>
CRemoteAccessDefinitionFileHeader::Encode(const CRemoteHardwareFields& f) const
{
    std::array<uint8_t, kSize> b{};
    PutText(b.data(), kMagicSize, m_strMagic);
    PutLE<int16_t>(&b[kHVersion], m_nVersion);
    PutText(&b[kHProgramVersion], kProgramVersionSize, m_strProgramVersion);
    PutLE<int16_t>(&b[kHLn2Connected], f.ln2Connected);
    PutLE<int16_t>(&b[kHProbe2Reported], f.ln2Probe2ReportedValid);
    PutLE<float>(&b[kHDetectorLevel], f.detectorLevel);
    PutLE<float>(&b[kHDetectorLoss], f.detectorLossRate);
    PutLE<float>(&b[kHSupplyLevel], f.supplyLevel);
    PutLE<float>(&b[kHSupplyLoss], f.supplyLossRate);
    PutLE<int64_t>(&b[kHReadingsTime], f.readingsTime);
    PutLE<int16_t>(&b[kHReadingsValid], f.readingsValid);
    PutLE<int16_t>(&b[kHProbe2Option], f.probe2Connected);
    PutLE<float>(&b[kHProbe2Warning], f.probe2WarningLevel);
    PutLE<float>(&b[kHSupplyEmpty], f.supplyEmptyLevel);
    PutLE<int16_t>(&b[kHLn2Status], f.ln2Status);
    PutLE<int16_t>(&b[kHPosConnected], f.positionerConnected);
    PutLE<float>(&b[kHAzimuth], f.azimuth);
    PutLE<float>(&b[kHElevation], f.elevation);
    PutLE<int64_t>(&b[kHPositionTime], f.positionTime);
    PutLE<int16_t>(&b[kHPositionValid], f.positionValid);
    PutLE<int16_t>(&b[kHPosStatus], f.positionerStatus);
    PutLE<int16_t>(&b[kHWeatherConnected], f.weatherConnected);
    PutLE<int16_t>(&b[kHWeatherStatus], f.weatherStatus);
    PutLE<int16_t>(&b[kHWeatherIo], f.weatherIoStatus);
    return b;
}

void CRemoteAccessDefinitionFileHeader::Decode(const std::array<uint8_t, kSize>& b)
{
    m_strMagic = FieldText(b.data(), kMagicSize);
    m_nVersion = GetLE<int16_t>(&b[kHVersion]);
    m_strProgramVersion = FieldText(&b[kHProgramVersion], kProgramVersionSize);
    CRemoteHardwareFields& f = m_Fields;
    f.ln2Connected = GetLE<int16_t>(&b[kHLn2Connected]);
    f.ln2Probe2ReportedValid = GetLE<int16_t>(&b[kHProbe2Reported]);
    f.detectorLevel = GetLE<float>(&b[kHDetectorLevel]);
    f.detectorLossRate = GetLE<float>(&b[kHDetectorLoss]);
    f.supplyLevel = GetLE<float>(&b[kHSupplyLevel]);
    f.supplyLossRate = GetLE<float>(&b[kHSupplyLoss]);
    f.readingsTime = GetLE<int64_t>(&b[kHReadingsTime]);
    f.readingsValid = GetLE<int16_t>(&b[kHReadingsValid]);
    f.probe2Connected = GetLE<int16_t>(&b[kHProbe2Option]);
    f.probe2WarningLevel = GetLE<float>(&b[kHProbe2Warning]);
    f.supplyEmptyLevel = GetLE<float>(&b[kHSupplyEmpty]);
    f.ln2Status = GetLE<int16_t>(&b[kHLn2Status]);
    f.positionerConnected = GetLE<int16_t>(&b[kHPosConnected]);
    f.azimuth = GetLE<float>(&b[kHAzimuth]);
    f.elevation = GetLE<float>(&b[kHElevation]);
    f.positionTime = GetLE<int64_t>(&b[kHPositionTime]);
    f.positionValid = GetLE<int16_t>(&b[kHPositionValid]);
    f.positionerStatus = GetLE<int16_t>(&b[kHPosStatus]);
    f.weatherConnected = GetLE<int16_t>(&b[kHWeatherConnected]);
    f.weatherStatus = GetLE<int16_t>(&b[kHWeatherStatus]);
    f.weatherIoStatus = GetLE<int16_t>(&b[kHWeatherIo]);
}

bool CRemoteAccessDefinitionFileHeader::Write(CKavFile& file, const CHardwareState& state)
{
    m_Fields = CRemoteHardwareFields::FromState(state);
    const std::array<uint8_t, kSize> bytes = Encode(m_Fields);
    try {
        const uint64_t position = file.GetPosition();
        // A reader that holds the header a little longer than it should does not stop the
        // station: after the wait the header is written all the same.
        CFileRangeLock lock(file, position, kSize, true, CRemoteAccessDefinitionFile::kLockWaitMs);
        file.Write(bytes.data(), kSize);
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing the remote access definition file header, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CRemoteAccessDefinitionFileHeader::Read(CKavFile& file, CHardwareState& state)
{
    m_bBusy = false;
    std::array<uint8_t, kSize> bytes{};
    try {
        file.SeekToBegin();
        CFileRangeLock lock(file, 0, kSize, false, CRemoteAccessDefinitionFile::GetReaderLockWait());
        if (!lock.IsHeld()) {
            m_bBusy = true;
            return false;
        }
        if (file.Read(bytes.data(), kSize) != static_cast<unsigned>(kSize)) return false;
    } catch (const CFileException& e) {
        ShowMessage("Error reading the remote access definition file header, " + e.GetErrorText());
        return false;
    }
    CRemoteAccessDefinitionFileHeader read;
    read.Decode(bytes);
    if (read.m_strMagic != kMagic) {
        ShowMessage("This is not a valid remote access definition file.");
        return false;
    }
    if (read.m_nVersion != kVersion) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Remote access definition file version %d is not supported. This version of Sorvane supports "
                      "remote access definition file version %d.",
                      read.m_nVersion, kVersion);
        ShowMessage(std::string(text) + "\n\nThis remote access definition file was created by Sorvane version " +
                    read.m_strProgramVersion + ".");
        return false;
    }
    m_strMagic = read.m_strMagic;
    m_nVersion = read.m_nVersion;
    m_strProgramVersion = read.m_strProgramVersion;
    m_Fields = read.m_Fields;
    m_Fields.ApplyTo(state);
    return true;
}

// --- record ---------------------------------------------------------------------------------------

CRemoteAccessRecord::CRemoteAccessRecord() : m_tBlockTime(Now()) {}

std::array<uint8_t, CRemoteAccessRecord::kSize> CRemoteAccessRecord::Encode() const
{
    std::array<uint8_t, kSize> b{};
    PutText(b.data(), kPathSize, m_strPath);
    PutLE<int16_t>(&b[kRState], static_cast<int16_t>(m_nState));
    PutLE<int32_t>(&b[kRNext], m_nNextIndex);
    PutLE<int32_t>(&b[kRPrevious], m_nPreviousIndex);
    PutLE<int16_t>(&b[kRBlocked], static_cast<int16_t>(m_bBeamBlocked));
    PutLE<int64_t>(&b[kRTime], m_tBlockTime);
    PutLE<float>(&b[kRAmplitude], m_fAmplitude);
    PutLE<float>(&b[kRThreshold], m_fThreshold);
    return b;
}

void CRemoteAccessRecord::Decode(const std::array<uint8_t, kSize>& b)
{
    m_strPath = FieldText(b.data(), kPathSize);
    m_nState = GetLE<int16_t>(&b[kRState]);
    m_nNextIndex = GetLE<int32_t>(&b[kRNext]);
    m_nPreviousIndex = GetLE<int32_t>(&b[kRPrevious]);
    m_bBeamBlocked = GetLE<int16_t>(&b[kRBlocked]);
    m_tBlockTime = GetLE<int64_t>(&b[kRTime]);
    m_fAmplitude = GetLE<float>(&b[kRAmplitude]);
    m_fThreshold = GetLE<float>(&b[kRThreshold]);
}

bool CRemoteAccessRecord::Write(CKavFile& file) const
{
    const std::array<uint8_t, kSize> bytes = Encode();
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(g_hookMutex);
        hook = g_recordWriteHook;
    }
    try {
        const uint64_t position = file.GetPosition();
        CFileRangeLock lock(file, position, kSize, true, CRemoteAccessDefinitionFile::kLockWaitMs);
        if (hook) {
            // Held between the state and the next index, where a torn record misleads most.
            file.Write(bytes.data(), kRNext);
            hook();
            file.Write(bytes.data() + kRNext, kSize - kRNext);
        } else {
            file.Write(bytes.data(), kSize);
        }
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing the remote access record, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CRemoteAccessRecord::Read(CKavFile& file)
{
    m_bBusy = false;
    std::array<uint8_t, kSize> bytes{};
    try {
        const uint64_t position = file.GetPosition();
        CFileRangeLock lock(file, position, kSize, false, CRemoteAccessDefinitionFile::GetReaderLockWait());
        if (!lock.IsHeld()) {
            m_bBusy = true;
            return false;
        }
        if (file.Read(bytes.data(), kSize) != static_cast<unsigned>(kSize)) return false;
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading the remote access record, " + e.GetErrorText(), true);
        return false;
    }
    Decode(bytes);
    return true;
}

// --- file -----------------------------------------------------------------------------------------

void CRemoteAccessDefinitionFile::SetRecordWriteHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(g_hookMutex);
    g_recordWriteHook = std::move(hook);
}

void CRemoteAccessDefinitionFile::SetReaderLockWait(int milliseconds) { g_readerLockWait = milliseconds; }
int CRemoteAccessDefinitionFile::GetReaderLockWait() { return g_readerLockWait; }

CRemoteAccessDefinitionFile::CRemoteAccessDefinitionFile(bool mapRecordPaths) : m_bMapRecordPaths(mapRecordPaths) {}

bool CRemoteAccessDefinitionFile::OpenActiveFile(const std::string& folder)
{
    if (IsOpen()) Abort();
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += "active.rad";
    m_strActivePath = path;
    CFileException error;
    if (!Open(path, modeCreate | modeNoTruncate | modeReadWrite | shareDenyWrite | typeBinary, &error)) {
        char text[600];
        std::snprintf(text, sizeof text, "Error %d opening RAD file %s. %s", error.m_osError, path.c_str(),
                      error.GetErrorText().c_str());
        ShowStatusMessage(text, true);
        return false;
    }
    if (!WriteHeader()) return false;
    CloseRecordsOfDeadRuns();
    return true;
}

// A run's writer holds its file open denying writing to others for as long as the run lives
// (a lock the system drops when the process dies): a file with no such lock now, or that is gone,
// has no writer. A file that cannot be looked at for another reason is taken as alive. The lock
// is only asked about, never taken, so the question cannot stand in the writer's way.
bool CRemoteAccessDefinitionFile::HasLiveWriter(const std::string& path)
{
    const EFileKind kind = GetFileKind(path);
    if (kind == EFileKind::Missing) return ::access(path.c_str(), F_OK) == 0;
    if (kind != EFileKind::Regular) return false;
    return CFile::FindWriter(path) != CFile::EWriter::None;
}

int CRemoteAccessDefinitionFile::CloseRecordsOfDeadRuns()
{
    int closed = 0;
    try {
        const int64_t length = static_cast<int64_t>(GetLength());
        for (int index = 0; RecordOffsetFromIndex(index) + CRemoteAccessRecord::kSize <= length; ++index) {
            CRemoteAccessRecord record;
            if (!ReadRecord(index, record)) break;
            if (record.m_strPath.empty() || record.m_nState == CRemoteAccessRecord::kClosed ||
                HasLiveWriter(record.m_strPath))
                continue;
            // Closed in place; its links and beam block stay as the run left them.
            record.m_nState = CRemoteAccessRecord::kClosed;
            Seek(RecordOffsetFromIndex(index), begin);
            if (!record.Write(*this)) break;
            ++closed;
        }
        if (closed > 0) Flush();
    } catch (const CFileException& e) {
        ShowStatusMessage("Error closing the records of ended runs in " + m_strActivePath + ", " + e.GetErrorText(), true);
    }
    if (closed > 0)
        WriteStatusLog(std::to_string(closed) + (closed == 1 ? " record" : " records") + " of " + m_strActivePath +
                       " left open by runs that ended without closing them marked closed");
    return closed;
}

bool CRemoteAccessDefinitionFile::WriteHeader()
{
    if (!IsOpen()) {
        ShowStatusMessage("RAD file not open!", true);
        return false;
    }
    try {
        SeekToBegin();
    } catch (const CFileException& e) {
        ShowStatusMessage("Error seeking to start of remote access definition file, " + e.GetErrorText(), true);
        return false;
    }
    CHardwareState none;
    const CHardwareState* state = m_hardwareState ? m_hardwareState() : nullptr;
    if (!m_Header.Write(*this, state ? *state : none)) return false;
    try {
        Flush();
    } catch (const CFileException& e) {
        ShowStatusMessage("Error flushing the remote access definition file, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

std::string CRemoteAccessDefinitionFile::MapRecordPath(const std::string& path) const
{
    if (!m_bMapRecordPaths) return path;
    // A definition file on a file system of this machine maps nothing: found once per file, not
    // by a look at the mount table for each of its records.
    const std::string reference = GetFileName();
    if (reference != m_strMappedReference) {
        CMountEntry mount;
        m_strMappedReference = reference;
        m_bReferenceIsLocal = reference.rfind("//", 0) != 0 && reference.rfind("\\\\", 0) != 0 &&
                              !(FindMount(reference, mount) && IsNetworkFileSystem(mount.fileSystemType));
    }
    return m_bReferenceIsLocal ? path : MapPathToRoot(path, reference);
}

bool CRemoteAccessDefinitionFile::ReadHeader(CHardwareState& state)
{
    const bool read = m_Header.Read(*this, state);
    m_bBusy = m_Header.IsBusy();
    return read;
}

bool CRemoteAccessDefinitionFile::FindRecord(const std::string& path, int64_t& offset)
{
    m_bBusy = false;
    if (!IsOpen()) return false;
    try {
        Seek(CRemoteAccessDefinitionFileHeader::kSize, begin);
    } catch (const CFileException& e) {
        ShowStatusMessage("Error seeking to start of remote access definition file, " + e.GetErrorText(), true);
        return false;
    }
    try {
        while (!IsAtEndOfFile()) {
            const int64_t position = static_cast<int64_t>(GetPosition());
            CRemoteAccessRecord record;
            if (!record.Read(*this)) {
                m_bBusy = record.IsBusy();
                return false;
            }
            if (EqualNoCase(MapRecordPath(record.m_strPath), path)) {
                offset = position;
                return true;
            }
        }
    } catch (const CFileException&) {
        return false;
    }
    return false;
}

bool CRemoteAccessDefinitionFile::FindRecordIndex(const std::string& path, int& index)
{
    int64_t offset = 0;
    if (!FindRecord(path, offset)) return false;
    index = RecordIndexFromOffset(offset);
    return true;
}

bool CRemoteAccessDefinitionFile::ReadRecord(int index, CRemoteAccessRecord& record)
{
    if (!IsOpen()) {
        ShowStatusMessage("RAD file not open!", true);
        return false;
    }
    m_bBusy = false;
    if (index < 0) return false;
    try {
        Seek(RecordOffsetFromIndex(index), begin);
    } catch (const CFileException& e) {
        ShowStatusMessage("Error seeking to start of remote access definition file, " + e.GetErrorText(), true);
        return false;
    }
    const bool read = record.Read(*this);
    m_bBusy = record.IsBusy();
    return read;
}

int CRemoteAccessDefinitionFile::WriteRecord(const std::string& path, int state, int nextIndex, int previousIndex)
{
    if (!IsOpen()) {
        ShowStatusMessage("RAD file not open!", true);
        return -1;
    }
    int64_t offset = 0;
    const bool found = FindRecord(path, offset);
    int64_t position = 0;
    try {
        if (found) {
            position = offset;
        } else {
            // A record cut short by an earlier failure is written over, so that every record
            // stays at its own place.
            const int64_t length = static_cast<int64_t>(GetLength());
            const int64_t records = std::max<int64_t>(0, length - CRemoteAccessDefinitionFileHeader::kSize) /
                                    CRemoteAccessRecord::kSize;
            position = RecordOffsetFromIndex(static_cast<int>(records));
        }
        Seek(position, begin);
    } catch (const CFileException& e) {
        ShowStatusMessage("Error seeking in the remote access definition file, " + e.GetErrorText(), true);
        return -1;
    }
    CRemoteAccessRecord record;
    record.m_strPath = path;
    record.m_nState = state;
    record.m_nNextIndex = nextIndex;
    record.m_nPreviousIndex = previousIndex;
    CBeamBlockData block;
    if (m_beamBlocks && m_beamBlocks(path, block)) {
        record.m_bBeamBlocked = 1;
        record.m_tBlockTime = block.startTime;
        record.m_fAmplitude = block.amplitude;
        record.m_fThreshold = block.threshold;
    } else {
        record.m_bBeamBlocked = 0;
        record.m_tBlockTime = Now();
        record.m_fAmplitude = 0.0f;
        record.m_fThreshold = 0.0f;
    }
    record.Write(*this);
    try {
        Flush();
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing, flushing remote access definition file, " + e.GetErrorText(), true);
        return -1;
    }
    return RecordIndexFromOffset(position);
}

bool CRemoteAccessDefinitionFile::UpdateRecord(const std::string& path)
{
    if (!IsOpen()) {
        ShowStatusMessage("RAD file not open!", true);
        return false;
    }
    int index = 0;
    CRemoteAccessRecord record;
    if (!FindRecordIndex(path, index) || !ReadRecord(index, record)) return false;
    return WriteRecord(record.m_strPath, record.m_nState, record.m_nNextIndex, record.m_nPreviousIndex) != -1;
}
