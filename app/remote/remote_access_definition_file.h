#pragma once
// Remote access definition files (.rad): how a station publishes its activity so that other
// stations can follow it over a shared folder. A 520-byte header holds the station's device
// states; after it come 288-byte records, one per document path the station has measured with:
// the path, whether the document is open, the links of a document whose files rolled over, and
// its beam-block state. The station keeps its own file ("active.rad") open for writing; readers
// open it for reading at each use.
//
// The station writes each header and record with one write under a write lock on its bytes;
// readers hold a read lock on the bytes they read and wait for it at most a second, after which
// the read reports that the file is busy ("not now") and the reader tries again later. So no
// reader ever takes in a half-written header or record.

#include "core/util/kav_file.h"
#include "platform/disk_sync_thread.h"
#include "platform/held_files.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CHardwareState;

// The device values of a header, as stored.
struct CRemoteHardwareFields {
    int16_t ln2Connected = 0;
    int16_t ln2Probe2ReportedValid = 0;
    float detectorLevel = 0.0f;
    float detectorLossRate = 0.0f;
    float supplyLevel = 0.0f;
    float supplyLossRate = 0.0f;
    int64_t readingsTime = 0;
    int16_t readingsValid = 0;
    int16_t probe2Connected = 0;
    float probe2WarningLevel = 0.0f;
    float supplyEmptyLevel = 0.0f;
    int16_t ln2Status = 0;
    int16_t positionerConnected = 0;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    int64_t positionTime = 0;
    int16_t positionValid = 0;
    int16_t positionerStatus = 0;
    int16_t weatherConnected = 0;
    int16_t weatherStatus = 0;
    int16_t weatherIoStatus = 0;

    bool operator==(const CRemoteHardwareFields&) const = default;
    // The values of a machine's devices.
    static CRemoteHardwareFields FromState(const CHardwareState& state);
    // Into a followed machine's devices through their setters (which refresh the status
    // windows and the status bar): connected states, readings and position when valid, the
    // supply-probe option and the status codes. The weather I/O status and the thresholds stay
    // in the fields.
    void ApplyTo(CHardwareState& state) const;
};

class CRemoteAccessDefinitionFileHeader {
public:
    static constexpr int kSize = 520;
    static constexpr int16_t kVersion = 2;
    static constexpr const char* kMagic = "Remote Access Definition";

    // The magic, version 2 and this program's version.
    CRemoteAccessDefinitionFileHeader();

    // The 520 bytes of the header with these device values.
    std::array<uint8_t, kSize> Encode(const CRemoteHardwareFields& fields) const;
    // Takes magic, version, program version and the device values from the bytes (no checks).
    void Decode(const std::array<uint8_t, kSize>& bytes);

    // Writes the header at the file's position, the device values from the state. A file
    // exception: "Error writing the remote access definition file header, " + cause (logged).
    bool Write(CKavFile& file, const CHardwareState& state);
    // Reads at offset 0 under a read lock and checks the header; on success the state takes
    // the device values. Fewer than 520 bytes: false without a message. Another magic or
    // version: its box, false. A lock that could not be had within lockWaitMs: false, IsBusy()
    // true, no message.
    bool Read(CKavFile& file, CHardwareState& state, int lockWaitMs);
    bool IsBusy() const { return m_bBusy; }

    std::string m_strMagic;
    int16_t m_nVersion;
    std::string m_strProgramVersion;
    CRemoteHardwareFields m_Fields;

private:
    bool m_bBusy = false;
};

class CRemoteAccessRecord {
public:
    static constexpr int kSize = 288;
    static constexpr int kPathSize = 260;
    enum State : int { kClosed = 0, kOpen = 1, kContinues = 2 };

    // An empty path, closed, no next or previous record (-1), not blocked, the current time.
    CRemoteAccessRecord();

    std::array<uint8_t, kSize> Encode() const;
    void Decode(const std::array<uint8_t, kSize>& bytes);

    // Writes at the file's position; a midWrite given runs between the state and the next
    // index, the file's range lock held. A file exception: "Error writing the remote access
    // record, " + cause (logged), false.
    bool Write(CKavFile& file, const std::function<void()>& midWrite = {}) const;
    // Reads at the file's position under a read lock. Fewer bytes: false without a message; a
    // file exception: "Error reading the remote access record, " + cause (logged), false; a lock
    // that could not be had within lockWaitMs: false and IsBusy().
    bool Read(CKavFile& file, int lockWaitMs);
    bool IsBusy() const { return m_bBusy; }

    std::string m_strPath;
    int m_nState = kClosed;
    int m_nNextIndex = -1;
    int m_nPreviousIndex = -1;
    int m_bBeamBlocked = 0;
    int64_t m_tBlockTime = 0;
    float m_fAmplitude = 0.0f;
    float m_fThreshold = 0.0f;

private:
    bool m_bBusy = false;
};

// The beam-block window's entry of a document, as records carry it.
struct CBeamBlockData {
    int64_t startTime = 0;
    float amplitude = 0.0f;
    float threshold = 0.0f;
};

class CRemoteAccessDefinitionFile : public CKavFile {
public:
    static constexpr int kLockWaitMs = 1000;

    // A reader maps the records' paths onto its own root; the station's own file compares
    // them as written.
    explicit CRemoteAccessDefinitionFile(bool mapRecordPaths = true);

    static int64_t RecordOffsetFromIndex(int index) { return CRemoteAccessDefinitionFileHeader::kSize + int64_t(CRemoteAccessRecord::kSize) * index; }
    static int RecordIndexFromOffset(int64_t offset)
    {
        return static_cast<int>((offset - CRemoteAccessDefinitionFileHeader::kSize) / CRemoteAccessRecord::kSize);
    }

    // Where the station's own device states and beam blocks come from.
    void SetHardwareStateSource(std::function<const CHardwareState*()> source) { m_hardwareState = std::move(source); }
    void SetBeamBlockLookup(std::function<bool(const std::string&, CBeamBlockData&)> lookup) { m_beamBlocks = std::move(lookup); }

    // The station's own file: folder + "active.rad", opened for reading and writing, created
    // when missing and never truncated, denying writing to others; then the header is written.
    // Failure: "Error %d opening RAD file %s. %s" (logged), false.
    // Then the records that runs left open when they ended without closing them (a crash, a
    // kill: their file is gone or no writer holds it) are marked closed, so followers do not
    // take them for live documents.
    // Each later write first makes sure the name still names the file the station opened: one
    // replaced meanwhile (a link, a FIFO, another file put at its name, or gone) is said at
    // once, is not written into, and a new file of the station's own takes its name with the
    // records the station had, so that followers never watch a file the station left.
    bool OpenActiveFile(const std::string& folder);
    // That last step alone; the number of records closed.
    int CloseRecordsOfDeadRuns();
    // Whether a run still writes the file of a record: its writer's lock is held (asked, not
    // taken). A missing file or one that is not a regular file has none; a file that cannot be
    // looked at is taken as alive.
    static bool HasLiveWriter(const std::string& path);
    const std::string& GetActivePath() const { return m_strActivePath; }
    // The header at offset 0 with the station's device states. The bytes are in the file when
    // it returns (a reader sees them, a kill of the program keeps them); the sync to the disk
    // is left to a thread of the file's own, so that the window's thread, which writes a header
    // every frame, never waits for the disk. A sync that failed is reported by the next write
    // ("Error flushing the remote access definition file, " + cause), which then answers false.
    bool WriteHeader();
    // Waits until the headers written so far are on the disk.
    void WaitForHeaderSync() { m_headerSync->WaitUntilSynced(); }
    // How the header's thread syncs the file (tests make it fail or hold it).
    void SetHeaderDiskSync(CDiskSyncThread::DiskSync sync) { m_headerSync = std::make_unique<CDiskSyncThread>(std::move(sync)); }
    // Rewrites the path's record in place or appends one; the record's index, or -1.
    int WriteRecord(const std::string& path, int state, int nextIndex, int previousIndex);
    // Rewrites the path's record with its own state and indexes and the current beam block.
    bool UpdateRecord(const std::string& path);
    bool FindRecord(const std::string& path, int64_t& offset);
    bool FindRecordIndex(const std::string& path, int& index);
    bool ReadRecord(int index, CRemoteAccessRecord& record);
    // A record's path as this file's reader finds it.
    std::string MapRecordPath(const std::string& path) const;
    // The last header or record read failed only because the station held its bytes.
    bool IsBusy() const { return m_bBusy; }
    // Reads the header into the state (the busy flag follows the read).
    bool ReadHeader(CHardwareState& state);

    CRemoteAccessDefinitionFileHeader m_Header;

    // What runs halfway through each record this file writes, between the state and the next
    // index (tests hold the writer there); none by default.
    void SetRecordWriteHook(std::function<void()> hook) { m_recordWriteHook = std::move(hook); }
    // How long this file's reads wait for a lock (tests shorten it).
    void SetReaderLockWait(int milliseconds) { m_readerLockWait = milliseconds; }
    int GetReaderLockWait() const { return m_readerLockWait; }

private:
    // Opens the file at the path; carried: the records of a replaced file of the station's, for
    // a new file made in its place (never one found there).
    bool OpenActive(const std::string& path, const std::vector<CRemoteAccessRecord>* carried);
    // Whether writes may go on: the path still names the station's file, or a new one of its own
    // has taken the place of one replaced.
    bool KeepOwnFile();

    int m_readerLockWait = kLockWaitMs;
    bool m_bMapRecordPaths;
    mutable std::string m_strMappedReference;  // the path whose locality m_bReferenceIsLocal holds
    mutable bool m_bReferenceIsLocal = false;
    bool m_bBusy = false;
    std::string m_strActivePath;
    SFileIdentity m_activeIdentity;  // the file the station opened at m_strActivePath
    bool m_renewing = false;
    // The active file, held while the station keeps it open: no output is written over it.
    CHeldFile m_heldActive;
    std::function<const CHardwareState*()> m_hardwareState;
    std::function<bool(const std::string&, CBeamBlockData&)> m_beamBlocks;
    std::function<void()> m_recordWriteHook;
    std::unique_ptr<CDiskSyncThread> m_headerSync = std::make_unique<CDiskSyncThread>();
};
