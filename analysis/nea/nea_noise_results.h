#pragma once
// The NEA noise test in results: the frame results' CNeaNoiseResults, which keeps every frame's
// output of a run with the statistics over the run (minimum, maximum, mean and population
// standard deviation of noise, bias and slope per region), the region specs scaled to the
// latest frame's co-added scans and the pass flag; the NEA part of each frame record; the NEA
// sub-header with the regions; and the comma-delimited export of a run. Little-endian.
//
// Record part: i16 current frame (low 16 bits, read back as unsigned), i16 region count R,
// i16 pass flag, 10 zero bytes, then per region 136 bytes: 15 doubles (the frame's noise, bias
// and slope, then minimum, maximum, mean and standard deviation of each), f32 scaled limit,
// 12 zero bytes.
// Sub-header: i16 R, 14 zero bytes, then per region f32 start, f32 end, f32 noise limit, i16 reference
// scan count and 10 zero bytes.

#include "analysis/nea/nea_noise_parameters.h"
#include "analysis/nea/nea_released_values.h"
#include "core/results/results_file_parts.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CResultHdr;
class CResults;

class CNeaNoiseResultsFileHeader : public CResultsFileSubHeader {
public:
    static constexpr int kHeadSize = 16;
    static constexpr int kRegionSize = 24;

    int GetSize() const override { return kHeadSize + kRegionSize * parameters.GetRegionCount(); }
    // Failures leave logged status lines in the report.
    bool Write(CKavFile& file, CUserReport& report) const override;
    // The regions read replace the present ones (a different count empties the set first). A
    // negative count is refused.
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    std::vector<uint8_t> Encode() const;

    CNeaNoiseAlgorithmParameters parameters;
};

class CNeaNoiseResults : public CResultsRecordBlock {
public:
    static constexpr int kHeadSize = 16;
    static constexpr int kRegionSize = 136;
    // The outputs a run's frames keep whole behind the latest one (SetFrameOutput with update):
    // of the older ones only the noise, bias and slope of each region stay for the export, the
    // latest of them in memory and the rest in a scratch file (CNeaReleasedValues).
    static constexpr int kFrameOutputsKept = 1440;

    // Bound to the NEA regions of the header (none without a header or NEA sub-header).
    explicit CNeaNoiseResults(const CResultHdr* header);

    // --- record block ---------------------------------------------------------------------
    int GetSize() const override { return GetFrameRecordSize(); }
    bool Write(CKavFile& file) const override { return WriteFrameRecord(file); }
    bool Read(CKavFile& file) override { return ReadFrameRecord(file); }
    bool MayAppear(const CResultHdr& header) const override;

    // 16 + 136 x the header's region count.
    int GetFrameRecordSize() const;
    // Checks that the current frame's output and every statistic exist for each region
    // (internal-error box and false otherwise, nothing written), then writes the part whole.
    bool WriteFrameRecord(CKavFile& file) const;
    // Reads a part; its region count must be the header's. The statistics, limit and pass flag
    // are taken as stored; the frame's output goes to the stored frame index.
    bool ReadFrameRecord(CKavFile& file);
    // The part's bytes (false with the internal-error box when something is missing).
    bool EncodeFrameRecord(std::vector<uint8_t>& bytes) const;
    bool DecodeFrameRecord(const uint8_t* bytes, std::size_t size);

    // --- the run ------------------------------------------------------------------------------
    // Copies the output into entry k (frames count from 1); with update, recomputes the
    // statistics and the pass flag, makes k the current frame and lets go of the summed outputs
    // more than kFrameOutputsKept frames behind it.
    void SetFrameOutput(int k, const CNeaNoiseOutput& output, bool update);
    // Statistics from the frames 1 .. highest whose output is present and valid; incremental
    // while frames are only added behind the last one counted.
    void UpdateStatistics();
    // Pass unless some region's scaled limit is below its mean noise; a run with no counted
    // frame, or without regions, does not pass.
    void UpdatePassFlag();
    // The same statistics computed afresh in two passes (what the incremental update must give).
    void RecomputeStatistics();

    void SetMinimum(int i, const CNeaNoiseRegionOutput& value) { SetEntry(m_minimum, i, value); }
    void SetMaximum(int i, const CNeaNoiseRegionOutput& value) { SetEntry(m_maximum, i, value); }
    void SetMean(int i, const CNeaNoiseRegionOutput& value) { SetEntry(m_mean, i, value); }
    void SetStandardDeviation(int i, const CNeaNoiseRegionOutput& value) { SetEntry(m_standardDeviation, i, value); }
    void SetSpec(int i, float limit);

    // Null when missing, and for a frame let go behind the window.
    const CNeaNoiseOutput* GetFrameOutput(int k) const;
    // Region i's noise, bias and slope of frame k, whole or let go (false when the frame has no
    // output, or its values cannot be read back; a region the output lacks reads as zeros).
    bool GetFrameValues(int k, int i, CNeaNoiseRegionOutput& value) const;
    bool HasFrameValues(int k) const;
    const CNeaNoiseRegionOutput* GetMinimum(int i) const { return GetEntry(m_minimum, i); }
    const CNeaNoiseRegionOutput* GetMaximum(int i) const { return GetEntry(m_maximum, i); }
    const CNeaNoiseRegionOutput* GetMean(int i) const { return GetEntry(m_mean, i); }
    const CNeaNoiseRegionOutput* GetStandardDeviation(int i) const { return GetEntry(m_standardDeviation, i); }
    const float* GetSpec(int i) const;
    // Entries including the empty entry 0 (0 when no frame was stored).
    int GetFrameEntryCount() const { return m_framesBase + static_cast<int>(m_frames.size()); }
    int GetHighestFrameIndex() const { return GetFrameEntryCount() == 0 ? 0 : GetFrameEntryCount() - 1; }
    // Frames of which this object holds an entry (whole or let go) in memory; a run's others are
    // in its scratch file. Bounded while the file can be written.
    int GetFramesInMemory() const
    {
        return static_cast<int>(m_frames.size() + m_replaced.size()) + m_released.GetFramesInMemory();
    }
    int GetCurrentFrame() const { return m_currentFrame; }
    bool GetPassFlag() const { return m_pass; }
    int GetCountedFrames() const { return m_counted; }
    // The header's regions (an empty set without them).
    const CNeaNoiseAlgorithmParameters& GetRegions() const;

    // The run as comma-delimited text (CR LF line ends); "No NEA noise results are available."
    // without frames, the file-error box when the file cannot be written or the values let go
    // cannot be read back from the scratch file (both in the report).
    bool ExportToDelimitedAscii(const std::string& path, CUserReport& report) const;
    // Empty when the values let go cannot be read back.
    std::string FormatDelimitedAscii() const;

private:
    using Entries = std::vector<std::optional<CNeaNoiseRegionOutput>>;
    static void SetEntry(Entries& entries, int i, const CNeaNoiseRegionOutput& value);
    static const CNeaNoiseRegionOutput* GetEntry(const Entries& entries, int i);

    // Running sums of the frames counted so far (Welford's mean and squared deviations).
    struct Accumulator {
        double minimum[3];
        double maximum[3];
        double mean[3];
        double m2[3];
    };
    void ResetAccumulators(int regions);
    void Accumulate(const CNeaNoiseOutput& output, int regions);
    void PublishStatistics(int regions);

    bool FormatDelimitedAscii(std::string& text) const;

    const CResultHdr* m_header = nullptr;
    // Entries m_framesBase, m_framesBase + 1, ...: a run's entries are let go from the front once
    // their values are kept in m_released. A deque grows and shrinks by small blocks, where a
    // vector's growth would copy its whole contents into a block twice as large and leave the
    // old one as a hole in the heap.
    std::deque<std::unique_ptr<CNeaNoiseOutput>> m_frames;
    int m_framesBase = 0;
    // Outputs set again for entries below m_framesBase (an output set anew for a frame let go).
    std::map<int, std::unique_ptr<CNeaNoiseOutput>> m_replaced;
    Entries m_minimum, m_maximum, m_mean, m_standardDeviation;
    std::vector<std::optional<float>> m_spec;
    bool m_pass = true;
    int m_currentFrame = 0;

    std::vector<Accumulator> m_sums;
    int m_counted = 0;
    // Frames 1 .. m_accumulatedUpTo are in the sums; -1 when the sums must be rebuilt.
    int m_accumulatedUpTo = -1;
    // The outputs of frames 1 .. m_releasedUpTo were let go after they were summed; what the
    // export needs of them stays: frame k's values are m_released's frame k - 1.
    int m_releasedUpTo = 0;
    CNeaReleasedValues m_released;
};

// What the frame results and the header offer for the test (the container knows the parts only
// by kind): the NEA part of the record and the regions of the header.
// Adds the output as the next frame of the record's NEA results and flags the part.
void SetNeaNoiseResults(CResults& record, const CNeaNoiseOutput& output);
CNeaNoiseResults* GetNeaNoiseResults(CResults& record);
const CNeaNoiseResults* GetNeaNoiseResults(const CResults& record);
// Copies the algorithm's regions into the header's NEA sub-header and flags it.
void SetNeaNoiseParameters(CResultHdr& header, const CNeaNoiseAlgorithmParameters& regions);

// Makes the results container create the NEA sub-header and record part.
// Done when a program that links this library starts; nobody needs to call it.
void RegisterNeaNoiseResultsParts();
