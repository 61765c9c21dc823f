#pragma once
// CResults: one frame's results in memory and the codec of its record in a results file. A
// record is the 64-byte frame part, the arbitrated results, the CLS region results, the CLS
// averages, the neural-network results, the emission-rate block and the flagged algorithm
// blocks (results_file_parts.h), in that order. The CLS region results are there in every
// record, also when the header holds no CLS parameters (then an empty block: from version 1.10
// on its 8-byte head with no entry). A flagged block is always written, and only when the
// header holds the parameters it belongs to (CResultsRecordBlock::MayAppear).
//
// Every record of a file takes the size the header states: a record is padded with zeros up
// to it, and the first record of a file fixes it with room for every block that may appear in
// the file, so that seeking by a fixed stride stays right for the whole file.

#include "core/results/arbitrated_result.h"
#include "core/results/baseline_distortion_results.h"
#include "core/results/cls_result_record.h"
#include "core/results/neural_network_result.h"
#include "core/results/results_file_parts.h"
#include "platform/user_report.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFrameDependentParametersResultsRecord;

// Over 60 members: one accessor per field of a frame's results record as the .rlt file holds it.
class CResults {
public:
    static constexpr int kFramePartSize = 64;
    // Largest CLS region table (chemicals x regions) a results object takes on.
    static constexpr int64_t kMaxClsRegionEntries = 1 << 20;

    enum FrameOffset : int {
        kValid = 0,
        kArbitratedCount = 2,
        kClsRegionChemicalCount = 4,
        kClsAverageCount = 6,
        kClsRegionCount = 8,
        kNeuralNetworkCount = 10,
        kFrameTime = 12,
        kAlarmLevel = 16,
    };

    // For the header's file: A arbitrated results, C x R CLS region results and A CLS
    // averages, default-constructed; the algorithm blocks made for the header. Counts outside
    // 0 to 65535, or a region table beyond kMaxClsRegionEntries, leave the allocation flag FALSE.
    CResults(CResultHdr* header, int arbitratedCount, int clsChemicalCount, int clsRegionCount);
    // Probes the record at the file's position: keeps its arbitrated count, CLS region
    // chemical count and region count (GetProbe...), so that the real object can be made.
    explicit CResults(CKavFile& file);
    ~CResults();
    CResults(const CResults&) = delete;
    CResults& operator=(const CResults&) = delete;

    // --- sizes ---------------------------------------------------------------------------------
    // 64 + 80 x A + the CLS region block + 48 x averages + N x (86 + 280 x M) (N and M of the
    // header) + the emission-rate block + each flagged block.
    int GetRecordSize() const;
    // The size every record of the header's file takes: the header's record size once set;
    // before the first record, the size with room for every block that may appear (files of
    // version 1.8 and older: this record's own size).
    int GetFileRecordSize() const;

    // --- file ----------------------------------------------------------------------------------
    // WriteRecord, ReadFrame, ReadRecord, SetNeuralNetworkResults and AppendResultsRecord each
    // start a new GetReport(): what they have to tell the user (why they failed, "End Of
    // Existing Results") is left there for the caller to show.
    //
    // Writes the record at the file's position, padded to the file's record size (which it
    // fixes in the header when that is still 0). A record that does not fit is refused before
    // anything is written; a failed append leaves the file as it was.
    bool WriteRecord(CKavFile& file);
    // Frame n (from 1). At or past the end (or where only part of a record is there yet): TRUE,
    // the results cleared and "End Of Existing Results".
    bool ReadFrame(CKavFile& file, int frameNumber);
    // The record at the file's position.
    bool ReadRecord(CKavFile& file);
    // What the last of those operations had to tell the user.
    const CUserReport& GetReport() const { return m_report; }
    CUserReport& GetReport() { return m_report; }

    // --- filling -------------------------------------------------------------------------------
    // Valid flag and the five presence flags.
    void ClearResults(int value);
    // Names from the header's CLS parameters (analytes only), values from the CLS averages.
    void InitializeArbitratedResults();
    // The CLS averages (in the chemical order of the CLS input) packed by their status words,
    // and the region results. Nothing happens when either is missing.
    void SetClsResults(const std::vector<CClsResultRecord>* averages, const CClsRegionTable* regionResults);
    // The same, leaving out the chemicals adaptive background filtering lists.
    void SetClsResultsFiltered(const std::vector<CClsResultRecord>* averages, const CClsRegionTable* regionResults);
    // One result per output entry, each with the header's region count of region results.
    // Before the file's record size is fixed the entries set the header's counts; afterwards
    // the counts stay those of the file, and entries or weight files beyond them are left out
    // (with a logged status line in GetReport()).
    void SetNeuralNetworkResults(const std::vector<CNeuralNetworkOutputEntry>& output);

    // --- questions -----------------------------------------------------------------------------
    int FindArbitratedChemical(const std::string& name) const;
    bool AnyChemicalDetected() const;
    bool AnyChemicalSaturated() const;

    // --- frame part ----------------------------------------------------------------------------
    int GetValid() const;
    void SetValid(int valid);
    uint32_t GetFrameTime() const;
    void SetFrameTime(uint32_t seconds);
    // The frame time of a frame part read from a file (kFramePartSize bytes).
    static uint32_t PeekFrameTime(const uint8_t* framePart);
    int GetAlarmLevel() const;
    void SetAlarmLevel(int level);
    uint16_t GetFramePartField(int offset) const;
    bool IsBlockFlagged(EResultsRecordBlock kind) const;
    void SetBlockFlag(EResultsRecordBlock kind, uint16_t flag);
    const uint8_t* GetFramePart() const { return m_framePart.data(); }

    // --- parts -----------------------------------------------------------------------------------
    CResultHdr* GetHeader() const { return m_header; }
    int GetArbitratedCount() const { return m_arbitratedCount; }
    int GetClsRegionChemicalCount() const { return m_clsRegionChemicalCount; }
    int GetClsAverageCount() const { return m_clsAverageCount; }
    int GetClsRegionCount() const { return m_clsRegionCount; }
    std::vector<CArbitratedResult>& GetArbitratedResults() { return m_arbitrated; }
    const std::vector<CArbitratedResult>& GetArbitratedResults() const { return m_arbitrated; }
    CClsRegionTable& GetClsRegionResults() { return m_clsRegions; }
    const CClsRegionTable& GetClsRegionResults() const { return m_clsRegions; }
    std::vector<CClsResultRecord>& GetClsAverages() { return m_clsAverages; }
    const std::vector<CClsResultRecord>& GetClsAverages() const { return m_clsAverages; }
    std::vector<std::unique_ptr<CNeuralNetworkResult>>& GetNeuralNetworkResults() { return m_neuralNetwork; }
    const std::vector<std::unique_ptr<CNeuralNetworkResult>>& GetNeuralNetworkResults() const { return m_neuralNetwork; }
    bool IsAllocationOk() const { return m_allocationOk; }
    int GetProbeArbitratedCount() const { return m_probeArbitratedCount; }
    int GetProbeClsChemicalCount() const { return m_probeClsChemicalCount; }
    int GetProbeClsRegionCount() const { return m_probeClsRegionCount; }

    // The algorithm block of a kind (null when nothing is registered for it).
    CResultsRecordBlock* GetBlock(EResultsRecordBlock kind) { return m_blocks.at(static_cast<size_t>(kind)).get(); }
    const CResultsRecordBlock* GetBlock(EResultsRecordBlock kind) const { return m_blocks.at(static_cast<size_t>(kind)).get(); }
    template <typename T>
    T* GetBlockAs(EResultsRecordBlock kind) { return dynamic_cast<T*>(GetBlock(kind)); }
    template <typename T>
    const T* GetBlockAs(EResultsRecordBlock kind) const { return dynamic_cast<const T*>(GetBlock(kind)); }
    CFrameDependentParametersResultsRecord& GetFrameDependentParameters();
    // The baseline distortion block (in memory only: records never carry it).
    CBaselineDistortionResults& GetBaselineDistortionResults() { return m_baselineDistortion; }
    const CBaselineDistortionResults& GetBaselineDistortionResults() const { return m_baselineDistortion; }

private:
    struct Shape;
    Shape ShapeOfFramePart(const uint8_t* framePart, bool withEveryBlock) const;
    int64_t SizeOf(const Shape& shape) const;
    // Head of the CLS region block of a record (from version 1.10 on): its entry count, 0 when
    // the header holds no CLS parameters.
    static constexpr int kEmptyClsRegionBlockSize = 8;
    int64_t ClsRegionBlockSize(int chemicals, int regions) const;
    bool HasClsParameters() const;
    bool IsOldFormat() const;
    class CRecordBytes;
    bool WriteClsRegionBlock(CKavFile& file);
    bool ReadClsRegionBlock(CRecordBytes& record);
    // limit: the bytes the record may take; readAhead: how many to take in the first read.
    bool ReadRecordWithin(CKavFile& file, int64_t limit, int64_t readAhead);
    bool ReadBody(CRecordBytes& record, int64_t limit);
    // Whether the header holds the sub-header a flagged block of a record belongs to.
    bool HeaderHoldsParametersOf(EResultsRecordBlock kind, const CResultsRecordBlock& block) const;
    bool WriteBody(CKavFile& file);
    // Moves what the block had to say into this object's report.
    void TakeReportOf(const CResultsRecordBlock& block);
    void MakeBlocks();
    void SetFramePartField(int offset, uint16_t value);

    std::array<uint8_t, kFramePartSize> m_framePart{};
    CResultHdr* m_header = nullptr;
    int m_arbitratedCount = 0;
    int m_clsRegionChemicalCount = 0;
    int m_clsAverageCount = 0;
    int m_clsRegionCount = 0;
    std::vector<CArbitratedResult> m_arbitrated;
    CClsRegionTable m_clsRegions;
    std::vector<CClsResultRecord> m_clsAverages;
    std::vector<std::unique_ptr<CNeuralNetworkResult>> m_neuralNetwork;
    bool m_allocationOk = true;
    int m_probeArbitratedCount = 0;
    int m_probeClsChemicalCount = 0;
    int m_probeClsRegionCount = 0;
    std::array<std::unique_ptr<CResultsRecordBlock>, kResultsRecordBlockCount> m_blocks;
    std::vector<uint8_t> m_recordBytes;  // the record being read, taken in one read
    CBaselineDistortionResults m_baselineDistortion;
    CUserReport m_report;
};
