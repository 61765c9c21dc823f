/*
 * Gathers a run's noise outputs frame by frame into per-region statistics and a pass flag, and
 * turns them into file records and delimited text. SetFrameOutput with update drives a run: it
 * stores the frame, brings the sums up to date, publishes statistics and limits, sets the flag,
 * then releases old outputs. Reading a record instead takes the stored statistics as they are.
 * Record sizes and region loops follow the header's sub-header, which must therefore be in place
 * before frames are added or records read. Reading and writing share one table of byte positions
 * per layout.
 */
#include "analysis/nea/nea_noise_results.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/record_layout.h"
#include "core/util/kav_file.h"
#include "core/util/number_format.h"
#include "core/util/registration_at_start.h"
#include "platform/atomic_file.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {
constexpr unsigned kTextNoResults = 2077;
constexpr unsigned kTextOpenError = 59143;
const CStringTableRegistration kNoiseResultsTexts{
    {kTextNoResults, "No NEA noise results are available."},
    {kTextOpenError, "Error occurred opening file "},
};

// Turns a short read into the same exception type as a failed one, so each caller's single catch
// block covers truncated files too.
void ReadExactly(CKavFile& file, uint8_t* buffer, unsigned size)
{
    if (file.Read(buffer, size) != size) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}

// The format must take exactly one int; a message beyond 159 characters is cut.
void InternalError(const char* format, int number, CUserReport& report)
{
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    report.Box(text);
}

// Gives GetRegions something to refer to when there is no sub-header. The default constructor
// fills in three regions, so they have to be removed; the static is built once, at the first call.
const CNeaNoiseAlgorithmParameters& NoRegions()
{
    static const CNeaNoiseAlgorithmParameters empty = [] {
        CNeaNoiseAlgorithmParameters p;
        p.RemoveAll();
        return p;
    }();
    return empty;
}

using NeaHeader = CNeaNoiseResultsFileHeader;
using NeaResults = CNeaNoiseResults;

// The sub-header: its region count, then one entry per region.
constexpr record_layout::Number<int16_t> kNeaRegionCount{0};

// A flat copy of a region, since the field table works through pointers to data members and
// CNeaNoiseRegion keeps its own private. The scan count is an int here but takes only 16 bits in
// the file.
struct CStoredNeaRegion {
    float start = 0.0f;
    float end = 0.0f;
    float noiseLimit = 0.0f;
    int referenceScanCount = 0;
};

// The fields use bytes 0 to 13 of the 24; the rest stays zero because Encode starts from a zeroed
// buffer.
constexpr auto kNeaRegionFields = record_layout::Fields<NeaHeader::kRegionSize>(
    record_layout::Member(record_layout::Number<float>{0}, &CStoredNeaRegion::start),
    record_layout::Member(record_layout::Number<float>{4}, &CStoredNeaRegion::end),
    record_layout::Member(record_layout::Number<float>{8}, &CStoredNeaRegion::noiseLimit),
    record_layout::Member(record_layout::Number<int16_t>{12}, &CStoredNeaRegion::referenceScanCount));
static_assert(kNeaRegionFields.FitAndDoNotOverlap());

// The frame record's head; one entry per region follows it.
struct CNeaFrameHead {
    int frame = 0;  // unsigned, so that frames beyond 32767 keep their number (up to 65535)
    int regions = 0;
    int pass = 0;
};

constexpr auto kNeaFrameHeadFields = record_layout::Fields<NeaResults::kHeadSize>(
    record_layout::Member(record_layout::Number<uint16_t>{0}, &CNeaFrameHead::frame),
    record_layout::Member(record_layout::Number<int16_t>{2}, &CNeaFrameHead::regions),
    record_layout::Member(record_layout::Number<int16_t>{4}, &CNeaFrameHead::pass));
static_assert(kNeaFrameHeadFields.FitAndDoNotOverlap());

// A region's entry: five noise, bias and slope triples (the frame's, then the minimum, maximum,
// mean and standard deviation over the run), then the noise limit.
constexpr size_t kTripleSize = 24;
constexpr auto kTripleFields = record_layout::Fields<kTripleSize>(
    record_layout::Member(record_layout::Number<double>{0}, &CNeaNoiseRegionOutput::noise),
    record_layout::Member(record_layout::Number<double>{8}, &CNeaNoiseRegionOutput::bias),
    record_layout::Member(record_layout::Number<double>{16}, &CNeaNoiseRegionOutput::slope));
static_assert(kTripleFields.FitAndDoNotOverlap());
// The order is the file's order, as the value times the triple size gives the place: kMeanTriple
// is 3, so the mean starts at byte 72. kTripleCount has to stay last.
enum ETriple : size_t { kFrameTriple, kMinimumTriple, kMaximumTriple, kMeanTriple, kDeviationTriple, kTripleCount };
// Follows the five triples at 5 x 24 = 120 and ends at 124, inside the 136 bytes of a region's
// entry.
constexpr record_layout::Number<float> kNeaSpec{kTripleSize * kTripleCount};
static_assert(kNeaSpec.Where().offset + kNeaSpec.Where().width <= NeaResults::kRegionSize);

void PutTriple(uint8_t* entry, ETriple which, const CNeaNoiseRegionOutput& v)
{
    kTripleFields.Write(v, entry + kTripleSize * which);
}

CNeaNoiseRegionOutput GetTriple(const uint8_t* entry, ETriple which)
{
    CNeaNoiseRegionOutput v{};
    kTripleFields.Read(entry + kTripleSize * which, v);
    return v;
}

// The comma ends the cell rather than separating two, so exported lines end in a comma as well.
std::string Number(double value)
{
    return FormatEngineeringNotation(value, 3) + ",";
}

// Quotes inside the text are not doubled, so callers must pass labels without any.
std::string Text(const std::string& text)
{
    return "\"" + text + "\",";
}
} // namespace

// --- sub-header ------------------------------------------------------------------------------------

std::vector<uint8_t> CNeaNoiseResultsFileHeader::Encode() const
{
    // Zeroing first gives the unused bytes of the head and the entries a fixed value. Three
    // regions take 16 + 3 x 24 = 88 bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(GetSize()), 0);
    const int count = parameters.GetRegionCount();
    kNeaRegionCount.Write(bytes.data(), count);
    for (int i = 0; i < count; ++i) {
        // GetRegion is null only outside 0 .. count - 1, which i never leaves, so it can be
        // dereferenced unchecked.
        const CNeaNoiseRegion& region = *parameters.GetRegion(i);
        const CStoredNeaRegion stored{region.GetStart(), region.GetEnd(), region.GetSpec(),
                                      region.GetReferenceScanCount()};
        kNeaRegionFields.Write(stored, bytes.data() + kHeadSize + kRegionSize * i);
    }
    return bytes;
}

bool CNeaNoiseResultsFileHeader::Write(CKavFile& file, CUserReport& report) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& e) {
        report.StatusLine("Error writing the NEA noise results file header, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

// Collects the regions in a local set and assigns it only after the last one has been read, so a
// truncated file or a negative count leaves the present regions as they were. A count of 0 is
// accepted and gives an empty set.
bool CNeaNoiseResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        const int count = kNeaRegionCount.Get(head);
        if (count < 0) {
            report.StatusLine("Error reading the NEA noise results file header, the number of regions is negative.",
                              true);
            return false;
        }
        CNeaNoiseAlgorithmParameters read;
        // Without this the three default regions would remain: a file with one region would
        // replace entry 0 and keep the other two.
        read.RemoveAll();
        for (int i = 0; i < count; ++i) {
            uint8_t p[kRegionSize];
            ReadExactly(file, p, kRegionSize);
            CStoredNeaRegion stored;
            kNeaRegionFields.Read(p, stored);
            read.SetRegion(i, CNeaNoiseRegion(stored.start, stored.end, stored.noiseLimit, stored.referenceScanCount));
        }
        parameters = read;
        return true;
    } catch (const CFileException& e) {
        report.StatusLine("Error reading the NEA noise results file header, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

std::unique_ptr<CResultsFileSubHeader> CNeaNoiseResultsFileHeader::Clone() const
{
    return std::make_unique<CNeaNoiseResultsFileHeader>(*this);
}

// --- the results of a run ----------------------------------------------------------------------------

CNeaNoiseResults::CNeaNoiseResults(const CResultHdr* header) : m_header(header) {}

// Looks the sub-header up on each call instead of keeping a copy, so regions put into the header
// later are seen here too. The reference belongs to the header's sub-header and must not be held
// across a change of it.
const CNeaNoiseAlgorithmParameters& CNeaNoiseResults::GetRegions() const
{
    if (m_header)
        if (const auto* sub = m_header->GetSubHeaderAs<CNeaNoiseResultsFileHeader>(EResultsSubHeader::NeaNoise))
            return sub->parameters;
    return NoRegions();
}

// Decided by the sub-header's flag alone, because a record part cannot be sized or decoded without
// the regions stored there.
bool CNeaNoiseResults::MayAppear(const CResultHdr& header) const
{
    return header.IsSubHeaderFlagged(EResultsSubHeader::NeaNoise);
}

// Changes with the header's regions: three give 16 + 3 x 136 = 424 bytes, none gives the head
// alone.
int CNeaNoiseResults::GetFrameRecordSize() const
{
    return kHeadSize + kRegionSize * GetRegions().GetRegionCount();
}

// Entries skipped by the growth stay empty rather than zero, so GetEntry can tell a statistic
// never set from one that is 0.
void CNeaNoiseResults::SetEntry(Entries& entries, int i, const CNeaNoiseRegionOutput& value)
{
    if (i < 0) return;
    if (i >= static_cast<int>(entries.size())) entries.resize(static_cast<size_t>(i) + 1);
    entries[static_cast<size_t>(i)] = value;
}

const CNeaNoiseRegionOutput* CNeaNoiseResults::GetEntry(const Entries& entries, int i)
{
    if (i < 0 || i >= static_cast<int>(entries.size()) || !entries[static_cast<size_t>(i)]) return nullptr;
    return &*entries[static_cast<size_t>(i)];
}

// Grows like SetEntry; a limit not yet set reads as null from GetSpec, and UpdatePassFlag then
// fails the run.
void CNeaNoiseResults::SetSpec(int i, float limit)
{
    if (i < 0) return;
    if (i >= static_cast<int>(m_spec.size())) m_spec.resize(static_cast<size_t>(i) + 1);
    m_spec[static_cast<size_t>(i)] = limit;
}

const float* CNeaNoiseResults::GetSpec(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_spec.size()) || !m_spec[static_cast<size_t>(i)]) return nullptr;
    return &*m_spec[static_cast<size_t>(i)];
}

// Entries from m_framesBase on sit in the deque, shifted by the base; those below it exist only if
// they were set again. With a base of 100, frame 100 is m_frames[0] and frame 99 is looked up in
// m_replaced. Null also stands for a gap left when a later frame was stored first.
const CNeaNoiseOutput* CNeaNoiseResults::GetFrameOutput(int k) const
{
    if (k < 0 || k >= GetFrameEntryCount()) return nullptr;
    if (k < m_framesBase) {
        const auto replaced = m_replaced.find(k);
        return replaced == m_replaced.end() ? nullptr : replaced->second.get();
    }
    return m_frames[static_cast<size_t>(k - m_framesBase)].get();
}

// Stores a copy and, with update, performs the whole per-frame step of a run. Without update the
// statistics, pass flag and current frame stay untouched, which DecodeFrameRecord relies on to
// keep the values it has just read.
void CNeaNoiseResults::SetFrameOutput(int k, const CNeaNoiseOutput& output, bool update)
{
    if (k < 0) return;
    if (k < m_framesBase) {
        m_replaced[k] = std::make_unique<CNeaNoiseOutput>(output);
    } else {
        if (k >= GetFrameEntryCount()) m_frames.resize(static_cast<size_t>(k - m_framesBase) + 1);
        m_frames[static_cast<size_t>(k - m_framesBase)] = std::make_unique<CNeaNoiseOutput>(output);
    }
    // A frame replaced among those already summed makes the sums stale.
    if (k <= m_accumulatedUpTo) m_accumulatedUpTo = -1;
    if (update) {
        // The order matters: UpdatePassFlag compares the limits and means that UpdateStatistics
        // has just published, and the release below goes only as far as the frames already summed.
        UpdateStatistics();
        UpdatePassFlag();
        m_currentFrame = k;
        // A run's frames come one after another: outputs already summed and a window behind the
        // latest are let go (each frame's record holds its own), so a long run's memory stays
        // flat; their entries go once nothing stays of them but the values kept for the export.
        const int regions = GetRegions().GetRegionCount();
        // With 1440 outputs kept, frame 1 is released when frame 1441 arrives. An absent frame is
        // appended too, as null, because frame k has to stay at position k - 1 in m_released.
        for (int old = m_releasedUpTo + 1; old <= std::min(k - kFrameOutputsKept, m_accumulatedUpTo); ++old) {
            std::unique_ptr<CNeaNoiseOutput>& entry = m_frames[static_cast<size_t>(old - m_framesBase)];
            m_released.Append(entry.get(), regions);
            entry.reset();
        }
        // The same bound as the loop's; the maximum keeps the mark from moving back when an
        // earlier frame is set again.
        m_releasedUpTo = std::max(m_releasedUpTo, std::min(k - kFrameOutputsKept, m_accumulatedUpTo));
        // Each pop takes one from the deque's size and adds one to the base, so GetFrameEntryCount
        // does not change. At frame 1441 entries 0 and 1 go, the base becomes 2 and frames 2 to
        // 1441 remain.
        while (m_framesBase <= m_releasedUpTo && m_frames.size() > 1) {
            m_frames.pop_front();
            ++m_framesBase;
        }
    }
}

// A released frame counts as present only if values were kept for it; one that had no output is
// reported with a count of 0.
bool CNeaNoiseResults::HasFrameValues(int k) const
{
    if (GetFrameOutput(k)) return true;
    if (k < 1 || k > m_releasedUpTo) return false;
    bool has = false;
    m_released.Visit(k - 1, k - 1, [&](int, const CNeaNoiseRegionOutput*, int count) { has = count > 0; });
    return has;
}

bool CNeaNoiseResults::GetFrameValues(int k, int i, CNeaNoiseRegionOutput& value) const
{
    // Cleared before anything else, so a region the frame lacks reads as zeros and a failed call
    // leaves no old values behind.
    value = CNeaNoiseRegionOutput();
    if (const CNeaNoiseOutput* output = GetFrameOutput(k)) {
        if (const CNeaNoiseRegionOutput* v = output->GetRegionOutput(i)) value = *v;
        return true;
    }
    if (k < 1 || k > m_releasedUpTo) return false;
    bool has = false;
    // The result of Visit itself is not needed: has turns true only when the callback receives
    // values, so a frame that is not delivered gives false.
    m_released.Visit(k - 1, k - 1, [&](int, const CNeaNoiseRegionOutput* values, int count) {
        has = count > 0;
        if (i >= 0 && i < count) value = values[i];
    });
    return has;
}

// --- statistics ----------------------------------------------------------------------------------------

namespace {
// A frame counts when its output is valid and holds every region.
bool Counts(const CNeaNoiseOutput* output, int regions)
{
    // IsValid passes over missing regions, hence the separate loop below. One region with noise of
    // 0.01 or less excludes the whole frame, which keeps the count the same for all regions.
    if (!output || !output->IsValid()) return false;
    for (int i = 0; i < regions; ++i)
        if (!output->GetRegionOutput(i)) return false;
    return true;
}

// Numbers the values 0 noise, 1 bias, 2 slope, so that the statistics can loop over them; Triple
// puts them back in the same order.
double Component(const CNeaNoiseRegionOutput& v, int c)
{
    return c == 0 ? v.noise : c == 1 ? v.bias : v.slope;
}

CNeaNoiseRegionOutput Triple(const double (&v)[3])
{
    return {v[0], v[1], v[2]};
}
} // namespace

// The extremes start far outside, so the first value counted replaces both. The mark becomes 0
// rather than -1: the sums are usable but hold nothing, and frame 1 is the next to add.
void CNeaNoiseResults::ResetAccumulators(int regions)
{
    m_sums.assign(static_cast<size_t>(regions), Accumulator{{9.9e30, 9.9e30, 9.9e30}, {-9.9e30, -9.9e30, -9.9e30},
                                                            {0, 0, 0}, {0, 0, 0}});
    m_counted = 0;
    m_accumulatedUpTo = 0;
}

// Adds one frame by Welford's method, which needs no earlier frames. The output must have passed
// Counts, since its regions are dereferenced unchecked, and m_sums must hold an entry per region.
void CNeaNoiseResults::Accumulate(const CNeaNoiseOutput& output, int regions)
{
    ++m_counted;
    const double n = m_counted;
    for (int i = 0; i < regions; ++i) {
        Accumulator& a = m_sums[static_cast<size_t>(i)];
        const CNeaNoiseRegionOutput& v = *output.GetRegionOutput(i);
        for (int c = 0; c < 3; ++c) {
            const double x = Component(v, c);
            a.minimum[c] = std::min(a.minimum[c], x);
            a.maximum[c] = std::max(a.maximum[c], x);
            // The square sum multiplies the distance from the old mean by that from the new one,
            // so the mean must be updated in between. Noise of 10 then 14: the mean goes from 10
            // to 12, m2 grows by 4 x 2 = 8, and the deviation is sqrt(8 / 2) = 2.
            const double delta = x - a.mean[c];
            a.mean[c] += delta / n;
            a.m2[c] += delta * (x - a.mean[c]);
        }
    }
}

// Turns the sums into the entries that records, export and pass flag read. The limit follows the
// frame with the highest index, whether or not that frame was counted.
void CNeaNoiseResults::PublishStatistics(int regions)
{
    const CNeaNoiseAlgorithmParameters& set = GetRegions();
    const CNeaNoiseOutput* latest = GetFrameOutput(GetHighestFrameIndex());
    for (int i = 0; i < regions; ++i) {
        const CNeaNoiseRegion& region = *set.GetRegion(i);
        const float reference = static_cast<float>(region.GetReferenceScanCount());
        // The limit for a single scan, which stays in force when the latest frame has no output.
        // For 32 reference scans and a limit of 1000 it is about 5657.
        float limit = std::sqrt(reference) * region.GetSpec();
        if (latest) {
            // Noise falls with the square root of the scans, so more scans tighten the limit: 8
            // scans against a reference of 32 give sqrt(4) x 1000 = 2000. Counts below 1 are taken
            // as 1, which also avoids dividing by zero.
            const float c = latest->GetScanCount() > 1 ? static_cast<float>(latest->GetScanCount()) : 1.0f;
            limit = std::min(limit, std::sqrt(reference / c) * region.GetSpec());
        }
        SetSpec(i, limit);
        // Zeros are stored instead of leaving the entries empty, because EncodeFrameRecord refuses
        // a record with a missing statistic. It also keeps the starting extremes from being
        // published.
        if (m_counted == 0) {
            SetMinimum(i, {});
            SetMaximum(i, {});
            SetMean(i, {});
            SetStandardDeviation(i, {});
            continue;
        }
        const Accumulator& a = m_sums[static_cast<size_t>(i)];
        double deviation[3];
        // Divides by the count, not the count less one, so a single frame gives 0. The maximum
        // keeps a tiny negative rounding error out of the square root.
        for (int c = 0; c < 3; ++c) deviation[c] = std::sqrt(std::max(0.0, a.m2[c]) / m_counted);
        SetMinimum(i, Triple(a.minimum));
        SetMaximum(i, Triple(a.maximum));
        SetMean(i, Triple(a.mean));
        SetStandardDeviation(i, Triple(deviation));
    }
}

// Adds only the frames behind m_accumulatedUpTo. It starts again when the mark is -1 or the number
// of regions no longer matches the sums; changed bounds with the same number do not trigger that.
void CNeaNoiseResults::UpdateStatistics()
{
    const int regions = GetRegions().GetRegionCount();
    if (m_accumulatedUpTo < 0 || static_cast<int>(m_sums.size()) != regions) ResetAccumulators(regions);
    const int highest = GetHighestFrameIndex();
    for (int k = m_accumulatedUpTo + 1; k <= highest; ++k)
        if (const CNeaNoiseOutput* output = GetFrameOutput(k); Counts(output, regions)) Accumulate(*output, regions);
    // The mark also passes frames that were absent or not counted. If one of them is set later,
    // its index is not above the mark, so SetFrameOutput declares the sums stale.
    m_accumulatedUpTo = std::max(m_accumulatedUpTo, highest);
    PublishStatistics(regions);
}

// Works from the outputs still held: one pass per region finds the extremes and the mean, a second
// sums the squared distances from that mean.
void CNeaNoiseResults::RecomputeStatistics()
{
    const int regions = GetRegions().GetRegionCount();
    ResetAccumulators(regions);
    const int highest = GetHighestFrameIndex();
    std::vector<const CNeaNoiseOutput*> counted;
    for (int k = 1; k <= highest; ++k)
        if (const CNeaNoiseOutput* output = GetFrameOutput(k); Counts(output, regions)) counted.push_back(output);
    m_counted = static_cast<int>(counted.size());
    // With nothing counted the loop is skipped, which avoids dividing by zero, and
    // PublishStatistics writes zeros.
    for (int i = 0; i < regions && m_counted > 0; ++i) {
        Accumulator& a = m_sums[static_cast<size_t>(i)];
        double sum[3] = {0, 0, 0};
        for (const CNeaNoiseOutput* output : counted)
            for (int c = 0; c < 3; ++c) {
                const double x = Component(*output->GetRegionOutput(i), c);
                a.minimum[c] = std::min(a.minimum[c], x);
                a.maximum[c] = std::max(a.maximum[c], x);
                sum[c] += x;
            }
        for (int c = 0; c < 3; ++c) a.mean[c] = sum[c] / m_counted;
        for (const CNeaNoiseOutput* output : counted)
            for (int c = 0; c < 3; ++c) {
                const double d = a.mean[c] - Component(*output->GetRegionOutput(i), c);
                a.m2[c] += d * d;
            }
    }
    // Mean and m2 hold the same quantities as in Accumulate, so a later UpdateStatistics can go on
    // from here with the next frame.
    m_accumulatedUpTo = highest;
    PublishStatistics(regions);
}

// Judges the mean noise only; bias, slope and the single frame's noise play no part. It reads
// published values, so UpdateStatistics has to run first.
void CNeaNoiseResults::UpdatePassFlag()
{
    const int regions = GetRegions().GetRegionCount();
    m_pass = m_counted > 0 && regions > 0;
    for (int i = 0; i < regions && m_pass; ++i) {
        const float* limit = GetSpec(i);
        const CNeaNoiseRegionOutput* mean = GetMean(i);
        // Equality passes: with a limit of 2000 a mean of 2000 is accepted and 2000.5 is not. The
        // first failing region ends the loop.
        if (!limit || !mean || *limit < mean->noise) m_pass = false;
    }
}

// --- record part -------------------------------------------------------------------------------------------

bool CNeaNoiseResults::EncodeFrameRecord(std::vector<uint8_t>& bytes) const
{
    // All checks come before the buffer is touched, so on failure the caller's bytes are
    // unchanged. Before the first update or read the current frame is 0, which normally has no
    // output and is refused here.
    const int regions = GetRegions().GetRegionCount();
    const CNeaNoiseOutput* output = GetFrameOutput(m_currentFrame);
    if (!output) {
        InternalError("Internal error, NEA noise output not found for frame %d", m_currentFrame, GetReport());
        return false;
    }
    for (int i = 0; i < regions; ++i) {
        if (!output->GetRegionOutput(i)) {
            InternalError("Internal error, NEA noise region output not found for region %d", i, GetReport());
            return false;
        }
        if (!GetMinimum(i)) {
            InternalError("Internal error, NEA noise minimum not found for region %d", i, GetReport());
            return false;
        }
        if (!GetMaximum(i)) {
            InternalError("Internal error, NEA noise maximum not found for region %d", i, GetReport());
            return false;
        }
        if (!GetMean(i)) {
            InternalError("Internal error, NEA noise mean not found for region %d", i, GetReport());
            return false;
        }
        if (!GetStandardDeviation(i)) {
            InternalError("Internal error, NEA noise standard deviation not found for region %d", i, GetReport());
            return false;
        }
    }
    bytes.assign(static_cast<size_t>(GetFrameRecordSize()), 0);
    // Only the low 16 bits fit the field: frame 65537 is stored as 1.
    kNeaFrameHeadFields.Write(CNeaFrameHead{m_currentFrame & 0xFFFF, regions, m_pass ? 1 : 0}, bytes.data());
    for (int i = 0; i < regions; ++i) {
        uint8_t* p = bytes.data() + kHeadSize + kRegionSize * i;
        PutTriple(p, kFrameTriple, *output->GetRegionOutput(i));
        PutTriple(p, kMinimumTriple, *GetMinimum(i));
        PutTriple(p, kMaximumTriple, *GetMaximum(i));
        PutTriple(p, kMeanTriple, *GetMean(i));
        PutTriple(p, kDeviationTriple, *GetStandardDeviation(i));
        const float* limit = GetSpec(i);
        // The checks above do not cover the limit; a missing one is written as 0.
        kNeaSpec.Put(p, limit ? *limit : 0.0f);
    }
    return true;
}

// A refused encoding has already been reported by EncodeFrameRecord, so it is passed on without a
// second message.
bool CNeaNoiseResults::WriteFrameRecord(CKavFile& file) const
{
    std::vector<uint8_t> bytes;
    if (!EncodeFrameRecord(bytes)) return false;
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& e) {
        GetReport().StatusLine("Error writing the NEA noise results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

// Compares the head, the region count and the full size before changing anything, so a refused
// record leaves the object as it was. The region count comes before the full size because
// ReadFrameRecord passes the head alone when the counts differ. Bytes beyond the record are
// ignored.
bool CNeaNoiseResults::DecodeFrameRecord(const uint8_t* bytes, std::size_t size)
{
    const int regions = GetRegions().GetRegionCount();
    if (size < static_cast<size_t>(kHeadSize)) return false;
    CNeaFrameHead head;
    kNeaFrameHeadFields.Read(bytes, head);
    const int stored = head.regions;
    if (stored != regions) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Error reading the NEA noise results, the record holds %d regions where the results file "
                      "header holds %d.",
                      stored, regions);
        GetReport().StatusLine(text, true);
        return false;
    }
    if (size < static_cast<size_t>(GetFrameRecordSize())) return false;
    const int frame = head.frame;
    CNeaNoiseOutput output;
    for (int i = 0; i < regions; ++i) {
        const uint8_t* p = bytes + kHeadSize + kRegionSize * i;
        output.SetRegionOutput(i, GetTriple(p, kFrameTriple));
        // These cover the run up to the stored frame, so after several records the statistics are
        // those of the one read last.
        SetMinimum(i, GetTriple(p, kMinimumTriple));
        SetMaximum(i, GetTriple(p, kMaximumTriple));
        SetMean(i, GetTriple(p, kMeanTriple));
        SetStandardDeviation(i, GetTriple(p, kDeviationTriple));
        SetSpec(i, kNeaSpec.Get(p));
    }
    m_pass = head.pass != 0;
    m_currentFrame = frame;
    // Frame 0 (the low 16 bits of frame 65536 ...) names no entry: the statistics stand alone.
    if (frame >= 1) SetFrameOutput(frame, output, false);
    return true;
}

// Takes the head first, because the region count in it decides whether the rest has the expected
// length.
bool CNeaNoiseResults::ReadFrameRecord(CKavFile& file)
{
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        const int regions = GetRegions().GetRegionCount();
        std::vector<uint8_t> bytes(head, head + kHeadSize);
        CNeaFrameHead stored;
        kNeaFrameHeadFields.Read(head, stored);
        // On a mismatch the entries are not read; DecodeFrameRecord gets the 16 bytes of the head,
        // logs both counts and returns false. The file then stands just behind the head.
        if (stored.regions == regions) {
            bytes.resize(static_cast<size_t>(GetFrameRecordSize()));
            ReadExactly(file, bytes.data() + kHeadSize, static_cast<unsigned>(bytes.size() - kHeadSize));
        }
        return DecodeFrameRecord(bytes.data(), bytes.size());
    } catch (const CFileException& e) {
        GetReport().StatusLine("Error reading the NEA noise results file header, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

// --- export ---------------------------------------------------------------------------------------------------

std::string CNeaNoiseResults::FormatDelimitedAscii() const
{
    std::string text;
    // A failure can come after the headings and some rows are already in the text, so the partial
    // result is dropped.
    if (!FormatDelimitedAscii(text)) text.clear();
    return text;
}

// Builds two released-and-kept runs of rows between three heading lines and five closing lines.
// Each region takes three columns throughout, with blank cells where a line has less to say, so
// the columns stay aligned.
bool CNeaNoiseResults::FormatDelimitedAscii(std::string& text) const
{
    const CNeaNoiseAlgorithmParameters& set = GetRegions();
    const int regions = set.GetRegionCount();
    const std::string eol = "\r\n";
    text = Text(" ");
    for (int i = 0; i < regions; ++i) {
        char title[80];
        // The bounds lose their fraction here, so 968.7 would show as 968; regions are numbered
        // from 1, unlike in the internal-error messages.
        std::snprintf(title, sizeof title, "Region %d: %4d to %4d cm-1", i + 1, static_cast<int>(set.GetRegion(i)->GetStart()),
                      static_cast<int>(set.GetRegion(i)->GetEnd()));
        text += Text(title) + Text(" ") + Text(" ");
    }
    text += eol + Text("Frame");
    for (int i = 0; i < regions; ++i) text += Text("Noise") + Text("Bias") + Text("Slope");
    text += eol + Text(" ");
    for (int i = 0; i < regions; ++i) text += Text("(uAU)") + Text("(mAU)") + Text("(uAU/cm-1)");
    text += eol;
    // A frame's output, where it is kept, else the values kept when it was let go; a frame never
    // read back in playback has its number alone.
    const auto row = [&](int k, const CNeaNoiseRegionOutput* values, int count) {
        text += std::to_string(k) + ",";
        // The held output goes first, so a frame set again after its release shows its new values
        // instead of the kept ones.
        if (const CNeaNoiseOutput* output = GetFrameOutput(k)) {
            for (int i = 0; i < regions; ++i) {
                const CNeaNoiseRegionOutput* v = output->GetRegionOutput(i);
                const CNeaNoiseRegionOutput value = v ? *v : CNeaNoiseRegionOutput();
                text += Number(value.noise) + Number(value.bias) + Number(value.slope);
            }
        } else if (count > 0) {
            for (int i = 0; i < regions; ++i) {
                const CNeaNoiseRegionOutput value = i < count ? values[i] : CNeaNoiseRegionOutput();
                text += Number(value.noise) + Number(value.bias) + Number(value.slope);
            }
        }
        text += eol;
    };
    const int highest = GetHighestFrameIndex();
    // Positions in m_released count from 0, hence j + 1 for the frame. With nothing released the
    // range is 0 to -1, which is empty; with frame 1 released it is 0 to 0 and the loop below
    // starts at frame 2.
    if (!m_released.Visit(0, std::min(m_releasedUpTo, highest) - 1,
                          [&](int j, const CNeaNoiseRegionOutput* values, int count) { row(j + 1, values, count); }))
        return false;
    for (int k = std::max(m_releasedUpTo, 0) + 1; k <= highest; ++k) row(k, nullptr, 0);
    const struct {
        const char* label;
        const Entries* entries;
    } lines[] = {{"Min", &m_minimum}, {"Max", &m_maximum}, {"Mean", &m_mean}, {"Std Dev", &m_standardDeviation}};
    for (const auto& line : lines) {
        text += Text(line.label);
        for (int i = 0; i < regions; ++i) {
            const CNeaNoiseRegionOutput* v = GetEntry(*line.entries, i);
            const CNeaNoiseRegionOutput value = v ? *v : CNeaNoiseRegionOutput();
            text += Number(value.noise) + Number(value.bias) + Number(value.slope);
        }
        text += eol;
    }
    text += Text("Spec");
    for (int i = 0; i < regions; ++i) {
        const float* limit = GetSpec(i);
        // The limit applies to noise, so it stands in the region's first column and the bias and
        // slope columns stay blank.
        text += Number(limit ? *limit : 0.0) + Text(" ") + Text(" ");
    }
    text += eol;
    return true;
}

// Formats the complete text before the file is touched, so values that cannot be read back leave
// an existing file as it is. Each failure shows its own message in the report and returns false.
bool CNeaNoiseResults::ExportToDelimitedAscii(const std::string& path, CUserReport& report) const
{
    if (GetFrameEntryCount() == 0) {
        report.Box(LoadStringResource(kTextNoResults));
        return false;
    }
    std::string text;
    if (!FormatDelimitedAscii(text)) {
        report.Box("The NEA noise results of the run's earlier frames could not be read back from their scratch file; " +
                   path + " was not written.");
        return false;
    }
    // Cleared so that an error left by some earlier call is not reported as the cause. If the
    // write fails without setting it, EACCES is used instead.
    errno = 0;
    if (!WriteFileAtomically(path, text)) {
        report.FileError(LoadStringResource(kTextOpenError), path, FileExceptionCauseFromErrno(errno != 0 ? errno : EACCES));
        return false;
    }
    return true;
}

// --- the container's side ------------------------------------------------------------------------------------

CNeaNoiseResults* GetNeaNoiseResults(CResults& record)
{
    return record.GetBlockAs<CNeaNoiseResults>(EResultsRecordBlock::NeaNoise);
}

const CNeaNoiseResults* GetNeaNoiseResults(const CResults& record)
{
    return record.GetBlockAs<CNeaNoiseResults>(EResultsRecordBlock::NeaNoise);
}

void SetNeaNoiseResults(CResults& record, const CNeaNoiseOutput& output)
{
    CNeaNoiseResults* results = GetNeaNoiseResults(record);
    // A record without the NEA part is left alone, and its flag is not set either.
    if (!results) return;
    // Frames count from 1, so an empty run starts there and leaves entry 0 unused. After frame 1
    // the entry count is 2, which is the next index.
    const int next = results->GetFrameEntryCount() > 0 ? results->GetFrameEntryCount() : 1;
    results->SetFrameOutput(next, output, true);
    record.SetBlockFlag(EResultsRecordBlock::NeaNoise, 1);
}

// Works on a copy, so later changes to the caller's regions do not reach the header. Results bound
// to this header pick up the new set at their next GetRegions call.
void SetNeaNoiseParameters(CResultHdr& header, const CNeaNoiseAlgorithmParameters& regions)
{
    auto sub = std::make_unique<CNeaNoiseResultsFileHeader>();
    sub->parameters = regions;
    header.SetSubHeader(EResultsSubHeader::NeaNoise, std::move(sub), 1);
}

// Hands the container a factory for each part. The one for the record part passes on the header,
// which CNeaNoiseResults keeps as a plain pointer, so the header must outlive the results made
// from it.
void RegisterNeaNoiseResultsParts()
{
    RegisterResultsSubHeader(EResultsSubHeader::NeaNoise, [] { return std::make_unique<CNeaNoiseResultsFileHeader>(); });
    RegisterResultsRecordBlock(EResultsRecordBlock::NeaNoise,
                               [](const CResultHdr* header) { return std::make_unique<CNeaNoiseResults>(header); });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_analysis_nea, RegisterNeaNoiseResultsParts);
