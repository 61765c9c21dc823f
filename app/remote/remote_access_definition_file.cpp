#include "app/remote/remote_access_definition_file.h"

#include "app/remote/mount_table.h"
#include "core/util/file_creation.h"
#include "core/util/record_layout.h"
#include "core/util/stored_data_kind.h"
#include "core/util/system_utils.h"
#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "platform/regular_file.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

using record_layout::Member;
using record_layout::Number;
using record_layout::Text;
using Header = CRemoteAccessDefinitionFileHeader;
using Hardware = CRemoteHardwareFields;
using Record = CRemoteAccessRecord;

// The header's own fields; the texts fill their fields with no room kept for a NUL.
constexpr auto kHeaderFields = record_layout::Fields<Header::kSize>(
    Member(Text{0, 32, 32}, &Header::m_strMagic), Member(Number<int16_t>{32}, &Header::m_nVersion),
    Member(Text{34, 16, 16}, &Header::m_strProgramVersion));

// The device values after them.
constexpr auto kHardwareFields = record_layout::Fields<Header::kSize>(
    Member(Number<int16_t>{50}, &Hardware::ln2Connected),
    Member(Number<int16_t>{52}, &Hardware::ln2Probe2ReportedValid),
    Member(Number<float>{54}, &Hardware::detectorLevel), Member(Number<float>{58}, &Hardware::detectorLossRate),
    Member(Number<float>{62}, &Hardware::supplyLevel), Member(Number<float>{66}, &Hardware::supplyLossRate),
    Member(Number<int64_t>{70}, &Hardware::readingsTime), Member(Number<int16_t>{78}, &Hardware::readingsValid),
    Member(Number<int16_t>{80}, &Hardware::probe2Connected), Member(Number<float>{82}, &Hardware::probe2WarningLevel),
    Member(Number<float>{86}, &Hardware::supplyEmptyLevel), Member(Number<int16_t>{90}, &Hardware::ln2Status),
    Member(Number<int16_t>{118}, &Hardware::positionerConnected), Member(Number<float>{120}, &Hardware::azimuth),
    Member(Number<float>{124}, &Hardware::elevation), Member(Number<int64_t>{128}, &Hardware::positionTime),
    Member(Number<int16_t>{136}, &Hardware::positionValid), Member(Number<int16_t>{138}, &Hardware::positionerStatus),
    Member(Number<int16_t>{154}, &Hardware::weatherConnected), Member(Number<int16_t>{156}, &Hardware::weatherStatus),
    Member(Number<int16_t>{158}, &Hardware::weatherIoStatus));
static_assert(record_layout::FitAndDoNotOverlap(Header::kSize, kHeaderFields, kHardwareFields));

// Where a record write is held for its mid-write hook: between the state and the next index.
constexpr size_t kRecordNextIndex = 262;

constexpr auto kRecordFields = record_layout::Fields<Record::kSize>(
    Member(Text{0, Record::kPathSize, Record::kPathSize}, &Record::m_strPath),
    Member(Number<int16_t>{260}, &Record::m_nState), Member(Number<int32_t>{kRecordNextIndex}, &Record::m_nNextIndex),
    Member(Number<int32_t>{266}, &Record::m_nPreviousIndex), Member(Number<int16_t>{270}, &Record::m_bBeamBlocked),
    Member(Number<int64_t>{272}, &Record::m_tBlockTime), Member(Number<float>{280}, &Record::m_fAmplitude),
    Member(Number<float>{284}, &Record::m_fThreshold));
static_assert(kRecordFields.FitAndDoNotOverlap());

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Why the file at the path is not the station's own definition file to go on with (empty: it
// is). Looked at through a descriptor opened without following a link: a link, a file that
// shares its content with another name (a hard link), anything else than a regular file, or one
// whose content does not begin as a definition file's does is not written into.
std::string WhyNotOwnDefinitionFile(const std::string& path, SFileIdentity& looked)
{
    EFileKind kind = EFileKind::Missing;
    const int fd = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0, &kind);
    if (fd < 0) {
        if (errno == ELOOP)
            return "it is a symbolic link";
        if (kind != EFileKind::Regular && kind != EFileKind::Missing)
            return std::string("it is ") + DescribeFileKind(kind);
        return std::string("it cannot be opened (") + std::strerror(errno) + ")";
    }
    std::string reason;
    struct stat st {};
    const std::array<uint8_t, Header::kSize> expected = kHeaderFields.Encode(Header());
    std::array<uint8_t, 32> magic{};
    looked = GetFileIdentity(fd);
    if (::fstat(fd, &st) != 0) {
        reason = std::string("it cannot be looked at (") + std::strerror(errno) + ")";
    } else if (st.st_nlink != 1) {
        reason = "it has " + std::to_string(st.st_nlink) + " links: its content is also another file's";
    } else if (::pread(fd, magic.data(), magic.size(), 0) != static_cast<ssize_t>(magic.size()) ||
               !std::equal(magic.begin(), magic.end(), expected.begin())) {
        reason = "it does not begin as a remote access definition file does";
    }
    ::close(fd);
    return reason;
}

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
    std::array<uint8_t, kSize> b = kHeaderFields.Encode(*this);
    kHardwareFields.Write(f, b.data());
    return b;
}

void CRemoteAccessDefinitionFileHeader::Decode(const std::array<uint8_t, kSize>& b)
{
    kHeaderFields.Read(b.data(), *this);
    kHardwareFields.Read(b.data(), m_Fields);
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

bool CRemoteAccessDefinitionFileHeader::Read(CKavFile& file, CHardwareState& state, int lockWaitMs)
{
    m_bBusy = false;
    std::array<uint8_t, kSize> bytes{};
    try {
        file.SeekToBegin();
        CFileRangeLock lock(file, 0, kSize, false, lockWaitMs);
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
    return kRecordFields.Encode(*this);
}

void CRemoteAccessRecord::Decode(const std::array<uint8_t, kSize>& b)
{
    kRecordFields.Read(b.data(), *this);
}

bool CRemoteAccessRecord::Write(CKavFile& file, const std::function<void()>& midWrite) const
{
    const std::array<uint8_t, kSize> bytes = Encode();
    try {
        const uint64_t position = file.GetPosition();
        CFileRangeLock lock(file, position, kSize, true, CRemoteAccessDefinitionFile::kLockWaitMs);
        if (midWrite) {
            // Held between the state and the next index, where a torn record misleads most.
            file.Write(bytes.data(), kRecordNextIndex);
            midWrite();
            file.Write(bytes.data() + kRecordNextIndex, kSize - kRecordNextIndex);
        } else {
            file.Write(bytes.data(), kSize);
        }
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing the remote access record, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CRemoteAccessRecord::Read(CKavFile& file, int lockWaitMs)
{
    m_bBusy = false;
    std::array<uint8_t, kSize> bytes{};
    try {
        const uint64_t position = file.GetPosition();
        CFileRangeLock lock(file, position, kSize, false, lockWaitMs);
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


CRemoteAccessDefinitionFile::CRemoteAccessDefinitionFile(bool mapRecordPaths) : m_bMapRecordPaths(mapRecordPaths) {}

bool CRemoteAccessDefinitionFile::OpenActiveFile(const std::string& folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += "active.rad";
    return OpenActive(path, nullptr);
}

bool CRemoteAccessDefinitionFile::OpenActive(const std::string& path, const std::vector<CRemoteAccessRecord>* carried)
{
    if (IsOpen()) Abort();
    m_activeIdentity = {};
    m_strActivePath = path;
    // A missing file is made whole through the writer: its header written under a temporary name
    // of the writer's own, then renamed into place, so that a crash leaves no file or one with its
    // header, and nothing planted at a name the station would choose is followed. An existing one
    // (the station's own from an earlier start) is opened to go on with: its records stay, a link
    // planted at its name is not followed.
    CFileException error;
    bool opened = false;
    struct stat named {};
    bool fresh = ::lstat(path.c_str(), &named) != 0 && errno == ENOENT;
    SFileIdentity looked;
    if (!fresh) {
        // Another file of the station's that happens to bear the name (its only name) is not
        // written into, nor replaced.
        if (const SStoredData held = S_ISREG(named.st_mode) && named.st_nlink == 1 ? StoredDataOf(path) : SStoredData{};
            held.IsKept() && held.kind != EStoredData::kRemoteAccess) {
            ShowStatusMessage("The remote access definition file " + path + " already holds " + DescribeStoredData(held) +
                                  ": it is kept, and this station's activity is not published.",
                              true);
            return false;
        }
        // Anything else that is not the station's own file is left as it is: a new file takes
        // its name (a link is replaced, never followed; the file it named is not touched). What
        // was put in the place of the station's file while it ran is not gone on with, whatever
        // it holds.
        if (carried) {
            fresh = true;
        } else if (const std::string reason = WhyNotOwnDefinitionFile(path, looked); !reason.empty()) {
            ShowStatusMessage("The remote access definition file " + path + " is not gone on with: " + reason +
                                  ". A new one takes its name; what it named is left as it was.",
                              true);
            fresh = true;
        }
    }
    if (fresh) {
        opened = OpenForCreation(*this, path, modeReadWrite | shareDenyWrite | typeBinary, &error);
        if (opened) {
            const CHardwareState* state = m_hardwareState ? m_hardwareState() : nullptr;
            std::optional<CHardwareState> none;
            if (!state) state = &none.emplace();
            if (!m_Header.Write(*this, *state)) {
                AbandonCreation(*this);
                return false;
            }
            // Each record at its own index: the records' links are indexes.
            for (const CRemoteAccessRecord& record : carried ? *carried : std::vector<CRemoteAccessRecord>{}) {
                if (!record.Write(*this)) {
                    AbandonCreation(*this);
                    return false;
                }
            }
            opened = CommitCreation(*this, &error);
        }
    } else {
        // The file looked at, and only it.
        opened = OpenIdentified(path, modeReadWrite | shareDenyWrite | typeBinary, looked, &error);
    }
    if (!opened) {
        char text[600];
        std::snprintf(text, sizeof text, "Error %d opening RAD file %s. %s", error.m_osError, path.c_str(),
                      error.GetErrorText().c_str());
        ShowStatusMessage(text, true);
        return false;
    }
    m_activeIdentity = GetIdentity();
    m_heldActive = CHeldFile("remote access definition file", path);
    if (!WriteHeader()) return false;
    CloseRecordsOfDeadRuns();
    return true;
}

namespace {

// What stands at the name of a definition file that is no longer the station's.
std::string DescribeReplacement(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "it is gone";
    if (S_ISLNK(st.st_mode)) return "a symbolic link stands at its name";
    if (S_ISFIFO(st.st_mode)) return "a FIFO stands at its name";
    if (S_ISDIR(st.st_mode)) return "a folder stands at its name";
    if (!S_ISREG(st.st_mode)) return "a special file stands at its name";
    if (st.st_nlink > 1) return "another file with other names (hard links) stands at its name";
    return "another file stands at its name";
}

} // namespace

bool CRemoteAccessDefinitionFile::KeepOwnFile()
{
    if (NamesFile(m_strActivePath, m_activeIdentity)) return true;
    // The new file replaced again before its first header: not written, said by the open.
    if (m_renewing) return false;
    // A name that cannot be looked at now (the folder unreadable for a moment) is no replacement:
    // the station's file is still the one open.
    if (errno != kReplacedFileErrno && errno != ENOENT) return true;
    // The records as the station last wrote them, from its own file (open still, whatever its name).
    std::vector<CRemoteAccessRecord> records;
    try {
        const int64_t length = static_cast<int64_t>(GetLength());
        for (int index = 0; RecordOffsetFromIndex(index) + CRemoteAccessRecord::kSize <= length; ++index) {
            CRemoteAccessRecord record;
            if (!ReadRecord(index, record)) break;
            records.push_back(record);
        }
    } catch (const CFileException&) {
    }
    const std::string path = m_strActivePath;
    ShowStatusMessage("The remote access definition file " + path + " was replaced while the station ran: " +
                          DescribeReplacement(path) +
                          ". It is not written into; a new file of this station's own takes its name, with its " +
                          std::to_string(records.size()) + (records.size() == 1 ? " record." : " records."),
                      true);
    // A sync refused on what stands there now is not a failure of the new file.
    m_headerSync->WaitUntilSynced();
    (void)m_headerSync->TakeFailure();
    m_renewing = true;
    const bool opened = OpenActive(path, &records);
    m_renewing = false;
    return opened;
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
            if (!record.Write(*this, m_recordWriteHook)) break;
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
    if (!KeepOwnFile()) return false;
    try {
        SeekToBegin();
    } catch (const CFileException& e) {
        ShowStatusMessage("Error seeking to start of remote access definition file, " + e.GetErrorText(), true);
        return false;
    }
    const CHardwareState* state = m_hardwareState ? m_hardwareState() : nullptr;
    // A station's own devices are nearly always there: a set of none (three devices made, their
    // settings read) only when they are not.
    std::optional<CHardwareState> none;
    if (!state) state = &none.emplace();
    if (!m_Header.Write(*this, *state)) return false;
    // Said once, by the first write after the failure; this header is synced again.
    const int failedSync = m_headerSync->TakeFailure();
    m_headerSync->Request(GetFilePath(), m_activeIdentity);
    if (failedSync != 0) {
        ShowStatusMessage("Error flushing the remote access definition file, " +
                              GetFileExceptionText(FileExceptionCauseFromErrno(failedSync)),
                          true);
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
    const bool read = m_Header.Read(*this, state, m_readerLockWait);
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
            if (!record.Read(*this, m_readerLockWait)) {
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
    const bool read = record.Read(*this, m_readerLockWait);
    m_bBusy = record.IsBusy();
    return read;
}

int CRemoteAccessDefinitionFile::WriteRecord(const std::string& path, int state, int nextIndex, int previousIndex)
{
    if (!IsOpen()) {
        ShowStatusMessage("RAD file not open!", true);
        return -1;
    }
    if (!KeepOwnFile()) return -1;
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
    record.Write(*this, m_recordWriteHook);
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
