/*
 * Keeps the results of one frame in memory and moves them to and from a results file as one binary
 * record: a fixed frame part, arbitrated results, the CLS region block, CLS averages, neural
 * network results and the flagged algorithm blocks. The header given at construction supplies the
 * version, counts and sub-header flags on which the layout depends. Sizes are worked out through
 * Shape and SizeOf, which writing uses to check and pad a record and reading to find it. Tables
 * are sized at construction, so a record with other counts is refused before its parts are
 * decoded. Messages gather in m_report, and a cleared valid field marks a frame that could not be
 * read.
 */
#include "core/results/results.h"

#include "core/results/frame_dependent_block.h"
#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

namespace {
using record_layout::Number;

// The frame part's fields, at the offsets the class publishes; the algorithm blocks' flags
// follow at the offsets of their kinds.
constexpr Number<uint16_t> kValidField{CResults::kValid};
constexpr Number<uint16_t> kArbitratedCountField{CResults::kArbitratedCount};
constexpr Number<uint16_t> kClsRegionChemicalCountField{CResults::kClsRegionChemicalCount};
constexpr Number<uint16_t> kClsAverageCountField{CResults::kClsAverageCount};
constexpr Number<uint16_t> kClsRegionCountField{CResults::kClsRegionCount};
constexpr Number<uint16_t> kNeuralNetworkCountField{CResults::kNeuralNetworkCount};
constexpr Number<uint32_t> kFrameTimeField{CResults::kFrameTime};
constexpr Number<uint16_t> kAlarmLevelField{CResults::kAlarmLevel};

// Lists the frame part's own fields for the compile-time check below. The algorithm blocks' flags
// are not in the list, so the check does not cover their offsets.
constexpr auto kFramePartFields = record_layout::Fields<CResults::kFramePartSize>(
    kValidField, kArbitratedCountField, kClsRegionChemicalCountField, kClsAverageCountField, kClsRegionCountField,
    kNeuralNetworkCountField, kFrameTimeField, kAlarmLevelField);
// Two fields sharing bytes would overwrite each other without any error at run time; a wrong
// offset stops the build here instead.
static_assert(kFramePartFields.FitAndDoNotOverlap());

// Serves offsets known only at run time. A negative offset would turn into a huge size_t, so a
// kind without a flag in the frame part must be sorted out before the call, as SetBlockFlag and
// IsBlockFlagged do.
Number<uint16_t> FramePartField(int offset)
{
    return {static_cast<size_t>(offset)};
}

// The entry count that heads the CLS region block of files from version 1.10 on.
constexpr Number<int16_t> kClsEntryCount{0};

// Goes with a return value of true: running past the last record is no failure. A caller tells it
// from a frame that was read by the cleared valid field.
const char kEndOfResults[] = "End Of Existing Results";

struct BlockTexts {
    const char* description;
    const char* writeFailure;
};
// Indexed by the numeric value of EResultsRecordBlock, so the order must follow the enum, emission
// rate first. A missing entry would still compile but leave null pointers, from which no
// std::string can be built.
constexpr std::array<BlockTexts, kResultsRecordBlockCount> kBlockTexts{{
    {"emission rate", "Error writing emission rate results"},
    {"frame dependent parameters", "Error writing frame dependent parameters results record"},
    {"results statistics", "Error writing results statistics results record"},
    {"NEA noise", "Error writing NEA noise results record"},
    {"water line alignment", "Error writing water line alignment results record"},
    {"spectral library search", "Error writing spectral library search results record"},
}};

// Adds the closing bracket and full stop itself, so second has to end with an opening bracket.
// With 5 on file and 4 in the object the text ends in "(4)." followed by the tail.
std::string CountMismatch(const char* first, int fromFile, const char* second, int object, const char* tail = "")
{
    return std::string(first) + std::to_string(fromFile) + second + std::to_string(object) + ")." + tail;
}

// Returns false so that a caller can report and fail in one statement. It does not touch the
// results; the callers clear them first.
bool Damaged(CUserReport& report, const std::string& detail)
{
    report.Box("Error reading results:\n" + detail + " The results file is damaged.");
    return false;
}
} // namespace

// What decides a record's size, kept apart from the object so that sizes can be computed for
// another record's frame part or with single counts replaced. The counts are 64 bits wide because
// a 16-bit count times a record size, summed over the parts, could pass the range of int.
struct CResults::Shape {
    int64_t arbitrated = 0;
    int64_t clsChemicals = 0;
    int64_t clsAverages = 0;
    int64_t clsRegions = 0;
    int64_t neuralNetworkResults = 0;
    int64_t neuralNetworkRegions = 0;
    std::array<bool, kResultsRecordBlockCount> blocks{};
};

// --- construction ------------------------------------------------------------------------------

CResults::CResults(CResultHdr* header, int arbitratedCount, int clsChemicalCount, int clsRegionCount)
    : m_header(header)
{
    // The counts go into the frame part before they are checked, cut to 16 bits: 65537 would stand
    // there as 1. Such an object is told by m_allocationOk, not by its counts.
    SetFramePartField(kArbitratedCount, static_cast<uint16_t>(arbitratedCount));
    SetFramePartField(kClsRegionChemicalCount, static_cast<uint16_t>(clsChemicalCount));
    // There are as many averages as arbitrated results; InitializeArbitratedResults pairs the two
    // by index.
    SetFramePartField(kClsAverageCount, static_cast<uint16_t>(arbitratedCount));
    SetFramePartField(kClsRegionCount, static_cast<uint16_t>(clsRegionCount));
    SetFrameTime(static_cast<uint32_t>(std::time(nullptr)));
    MakeBlocks();

    // The upper bound is what a 16-bit field of the frame part can hold. The product is taken in
    // 64 bits, since 65535 times 65535 is 4,294,836,225 and does not fit in an int.
    auto inRange = [](int n) { return n >= 0 && n <= 0xFFFF; };
    if (!inRange(arbitratedCount) || !inRange(clsChemicalCount) || !inRange(clsRegionCount) ||
        static_cast<int64_t>(clsChemicalCount) * clsRegionCount > kMaxClsRegionEntries) {
        m_allocationOk = false;
        return;
    }
    // These members, not the frame part, are what a record read later is compared with. The frame
    // part is overwritten by each read, while they keep the sizes the tables were made for.
    m_arbitratedCount = arbitratedCount;
    m_clsRegionChemicalCount = clsChemicalCount;
    m_clsAverageCount = arbitratedCount;
    m_clsRegionCount = clsRegionCount;
    // Running out of memory does not leave the constructor as an exception. It turns
    // m_allocationOk false, and the tables may then be shorter than the counts set above.
    try {
        m_clsRegions.reserve(clsChemicalCount);
        // The table is indexed by chemical first and region second, the same order in which the
        // records of older files lie in the block.
        for (int j = 0; j < clsChemicalCount; ++j) m_clsRegions.emplace_back(clsRegionCount);
        m_clsAverages.resize(arbitratedCount);
        m_arbitrated.resize(arbitratedCount);
    } catch (const std::bad_alloc&) {
        m_allocationOk = false;
    }
}

// Probes a record: it reads just the frame part to learn the counts with which a full results
// object has to be created. The counts end up in the probe members. The file is left behind the
// frame part, so a caller who wants the whole record has to seek back.
CResults::CResults(CKavFile& file)
{
    MakeBlocks();
    unsigned got = 0;
    try {
        got = file.Read(m_framePart.data(), kFramePartSize);
    } catch (const CFileException&) {
        got = 0;
    }
    // A short read and a file exception, which sets got to 0, end the same way.
    m_allocationOk = got == kFramePartSize;
    if (m_allocationOk) {
        m_probeArbitratedCount = GetFramePartField(kArbitratedCount);
        m_probeClsChemicalCount = GetFramePartField(kClsRegionChemicalCount);
        m_probeClsRegionCount = GetFramePartField(kClsRegionCount);
        // Counts of more results than the file holds after the frame part are damaged: they
        // would size a results object (and a document's averaging) for nothing.
        const uint64_t needed = uint64_t(m_probeArbitratedCount) * CArbitratedResult::kSize +
                                uint64_t(GetFramePartField(kClsAverageCount)) * CClsResultRecord::kSize;
        try {
            // The position is already behind the frame part. Only arbitrated results and averages
            // are added up, so this is a lower bound: it catches absurd counts but does not prove
            // that the record is complete.
            if (file.GetPosition() + needed > file.GetLength()) m_allocationOk = false;
        } catch (const CFileException&) {
            m_allocationOk = false;
        }
    }
    // The object holds none of the results the frame part announced, so its valid field, counts
    // and block flags are wiped. Otherwise it would answer as if a frame had been read.
    m_framePart.fill(0);
    m_clsRegionChemicalCount = 0;
}

CResults::~CResults() = default;

// Fills the slot of each kind, flagged or not, because sizing a new file's records asks unflagged
// blocks for their size too. A slot may stay empty for a kind without an object, which is why
// users of GetBlock test for null.
void CResults::MakeBlocks()
{
    for (int k = 0; k < kResultsRecordBlockCount; ++k)
        m_blocks[k] = CreateResultsRecordBlock(static_cast<EResultsRecordBlock>(k), m_header);
}

// --- frame part ----------------------------------------------------------------------------------

uint16_t CResults::GetFramePartField(int offset) const { return FramePartField(offset).Get(m_framePart.data()); }
void CResults::SetFramePartField(int offset, uint16_t value) { FramePartField(offset).Put(m_framePart.data(), value); }
int CResults::GetValid() const { return GetFramePartField(kValid); }
void CResults::SetValid(int valid) { SetFramePartField(kValid, static_cast<uint16_t>(valid)); }
uint32_t CResults::GetFrameTime() const { return kFrameTimeField.Get(m_framePart.data()); }
void CResults::SetFrameTime(uint32_t seconds) { kFrameTimeField.Put(m_framePart.data(), seconds); }
// Takes the time straight from raw bytes, without a results object being filled. The pointer must
// lead to the start of a frame part that reaches at least to the end of the time field.
uint32_t CResults::PeekFrameTime(const uint8_t* framePart) { return kFrameTimeField.Get(framePart); }
int CResults::GetAlarmLevel() const { return GetFramePartField(kAlarmLevel); }
void CResults::SetAlarmLevel(int level) { SetFramePartField(kAlarmLevel, static_cast<uint16_t>(level)); }

// Emission rate has no flag in the frame part: the file header's sub-header flag decides for all
// records of the file at once. The other kinds are flagged record by record. Without a header,
// emission rate counts as absent.
bool CResults::IsBlockFlagged(EResultsRecordBlock kind) const
{
    if (kind == EResultsRecordBlock::EmissionRate)
        return m_header && m_header->IsSubHeaderFlagged(EResultsSubHeader::EmissionRate);
    return GetFramePartField(GetRecordBlockFlagOffset(kind)) != 0;
}

// A negative offset stands for a kind without a flag in the frame part, and the call then does
// nothing.
void CResults::SetBlockFlag(EResultsRecordBlock kind, uint16_t flag)
{
    const int offset = GetRecordBlockFlagOffset(kind);
    if (offset >= 0) SetFramePartField(offset, flag);
}

// Writes the value to the valid field and to the flags of kinds 1 and up; kind 0 is skipped since
// the header flags it. Counts, tables and blocks stay as they are, so the object can be read into
// again, but old names and values remain and must not be used without looking at the valid field.
void CResults::ClearResults(int value)
{
    SetValid(value);
    for (int k = 1; k < kResultsRecordBlockCount; ++k)
        SetFramePartField(GetRecordBlockFlagOffset(static_cast<EResultsRecordBlock>(k)), static_cast<uint16_t>(value));
}

// Makes the block if the slot has none of this type, so that a reference can always be returned.
// The presence flag is not set: a block filled through this reference is written only once
// SetBlockFlag has been called for it.
CFrameDependentParametersResultsRecord& CResults::GetFrameDependentParameters()
{
    auto* block = GetBlockAs<CFrameDependentParametersBlock>(EResultsRecordBlock::FrameDependentParameters);
    if (!block) {
        m_blocks[static_cast<size_t>(EResultsRecordBlock::FrameDependentParameters)] =
            std::make_unique<CFrameDependentParametersBlock>();
        block = GetBlockAs<CFrameDependentParametersBlock>(EResultsRecordBlock::FrameDependentParameters);
    }
    return block->GetRecord();
}

// --- sizes ---------------------------------------------------------------------------------------

bool CResults::IsOldFormat() const
{
    // Without a header the answer is false, the same as for a newer file, so callers to whom the
    // difference matters test m_header themselves.
    return m_header && !m_header->HasRecordSizeField();
}

// Needs the flag as well as the object: a flagged sub-header for which nothing is registered
// counts as no CLS parameters.
bool CResults::HasClsParameters() const
{
    return m_header && m_header->IsSubHeaderFlagged(EResultsSubHeader::Cls) &&
           m_header->GetSubHeader(EResultsSubHeader::Cls) != nullptr;
}

// Gives 0 without a header, and -1 when the header has CLS parameters but no layout is registered
// to size them. SizeOf hands the -1 on. Without parameters, 3 chemicals and 4 regions take 12
// records in a version 1.9 file, but just the empty head in a 1.10 file.
int64_t CResults::ClsRegionBlockSize(int chemicals, int regions) const
{
    if (!m_header) return 0;
    if (!HasClsParameters()) {
        // Without CLS parameters the block is still there: from version 1.10 on its head with no
        // entry, before that C x R records.
        if (m_header->IsVersionAtLeast(1, 10)) return kEmptyClsRegionBlockSize;
        return static_cast<int64_t>(CClsResultRecord::kSize) * chemicals * regions;
    }
    const auto layout = GetClsRegionResultsLayout();
    if (!layout) return -1;
    return layout->GetSize(*m_header, chemicals, regions);
}

// Must run after SizeOf has succeeded for the same header: the layout is used here without a null
// test, and a missing one shows up as the size of -1 that makes WriteRecord give up beforehand.
bool CResults::WriteClsRegionBlock(CKavFile& file)
{
    const int chemicals = GetFramePartField(kClsRegionChemicalCount);
    const int regions = GetFramePartField(kClsRegionCount);
    if (HasClsParameters()) {
        return GetClsRegionResultsLayout()->Write(file, *m_header, m_clsRegions, chemicals, regions, m_report);
    }
    if (m_header->IsVersionAtLeast(1, 10)) {
        // Zero bytes give an entry count of 0, the one value ReadClsRegionBlock accepts where the
        // header holds no CLS parameters.
        const uint8_t head[kEmptyClsRegionBlockSize] = {};  // no entry
        file.Write(head, kEmptyClsRegionBlockSize);
        return true;
    }
    const CClsResultRecord empty;
    for (int i = 0; i < chemicals; ++i)
        for (int j = 0; j < regions; ++j) {
            // The frame part's counts decide how many records go out. A place the table does not
            // have is filled with a default record, so the block keeps the size SizeOf computed.
            const bool held = i < static_cast<int>(m_clsRegions.size()) && j < static_cast<int>(m_clsRegions[i].size());
            file.Write(held ? m_clsRegions[i][j].Bytes() : empty.Bytes(), CClsResultRecord::kSize);
        }
    return true;
}

// With withEveryBlock false, the blocks this frame part flags are counted; with true, those the
// header allows, which gives the room a record may ever need. The neural network counts come from
// the header and not from the frame part, so callers that want the frame's real number replace it
// afterwards.
CResults::Shape CResults::ShapeOfFramePart(const uint8_t* framePart, bool withEveryBlock) const
{
    Shape s;
    s.arbitrated = kArbitratedCountField.Get(framePart);
    s.clsChemicals = kClsRegionChemicalCountField.Get(framePart);
    s.clsAverages = kClsAverageCountField.Get(framePart);
    s.clsRegions = kClsRegionCountField.Get(framePart);
    s.neuralNetworkResults = m_header ? m_header->GetNeuralNetworkResultCount() : 0;
    s.neuralNetworkRegions = m_header ? m_header->GetNeuralNetworkRegionCount() : 0;
    s.blocks[0] = m_header && m_header->IsSubHeaderFlagged(EResultsSubHeader::EmissionRate);
    for (int k = 1; k < kResultsRecordBlockCount; ++k) {
        const auto kind = static_cast<EResultsRecordBlock>(k);
        const CResultsRecordBlock* block = GetBlock(kind);
        if (withEveryBlock)
            s.blocks[k] = block && (!m_header || block->MayAppear(*m_header));
        else
            s.blocks[k] = FramePartField(GetRecordBlockFlagOffset(kind)).Get(framePart) != 0;
    }
    return s;
}

// Returns -1 when the CLS region block cannot be sized, which callers must test before using the
// sum. A block that is marked present but has no object adds nothing.
int64_t CResults::SizeOf(const Shape& s) const
{
    const int64_t cls = ClsRegionBlockSize(static_cast<int>(s.clsChemicals), static_cast<int>(s.clsRegions));
    if (cls < 0) return -1;
    int64_t size = kFramePartSize + CArbitratedResult::kSize * s.arbitrated + cls + CClsResultRecord::kSize * s.clsAverages +
                   s.neuralNetworkResults * CNeuralNetworkResult::GetRecordSize(static_cast<int>(s.neuralNetworkRegions));
    for (int k = 0; k < kResultsRecordBlockCount; ++k) {
        const CResultsRecordBlock* block = GetBlock(static_cast<EResultsRecordBlock>(k));
        if (s.blocks[k] && block) size += block->GetSize();
    }
    return size;
}

int CResults::GetRecordSize() const
{
    const int64_t size = SizeOf(ShapeOfFramePart(m_framePart.data(), false));
    // The clamp turns the -1 of an unknown CLS layout into 0, so 0 here means that the size could
    // not be determined.
    return static_cast<int>(std::clamp<int64_t>(size, 0, INT32_MAX));
}

int CResults::GetFileRecordSize() const
{
    // Records without a common size are as long as their own contents.
    if (!m_header || IsOldFormat()) return GetRecordSize();
    if (m_header->GetRecordSize() > 0) return m_header->GetRecordSize();
    // The first record of a file fixes the size for all later ones, so room is made for each block
    // the header allows. If this frame needs 900 bytes and all allowed blocks together 1200, the
    // records become 1200 bytes long. The maximum covers a block that is flagged although the
    // header does not allow it.
    const int64_t room = SizeOf(ShapeOfFramePart(m_framePart.data(), true));
    return static_cast<int>(std::clamp<int64_t>(std::max<int64_t>(room, GetRecordSize()), 0, INT32_MAX));
}

// --- writing -------------------------------------------------------------------------------------

bool CResults::WriteRecord(CKavFile& file)
{
    // Everything that can be checked is checked before the first byte is written, so a refusal in
    // this part leaves the file untouched.
    m_report.Clear();
    if (!m_header) {
        m_report.StatusLine("Error writing results, the results belong to no results file header.", true);
        return false;
    }
    const uint16_t fileResults = m_header->GetNeuralNetworkResultCount();
    const uint16_t fileRegions = m_header->GetNeuralNetworkRegionCount();
    // Fewer results than the header states are fine, but each must have exactly the header's
    // number of regions, because that number sets its size. With a header of 4 results and 2
    // regions, 3 results of 2 regions pass and a single one of 3 regions is refused.
    bool neuralNetworkFits = m_neuralNetwork.size() <= fileResults;
    for (const auto& result : m_neuralNetwork)
        if (result->GetRegionResults().size() != fileRegions) neuralNetworkFits = false;
    if (!neuralNetworkFits) {
        m_report.StatusLine("Error writing neural network results, the results do not have the counts of the results "
                            "file header.",
                            true);
        return false;
    }
    // A flagged block is written, and only where the header holds the parameters it belongs to.
    for (int k = 0; k < kResultsRecordBlockCount; ++k) {
        const auto kind = static_cast<EResultsRecordBlock>(k);
        if (!IsBlockFlagged(kind)) continue;
        const CResultsRecordBlock* block = GetBlock(kind);
        if (!block) {
            m_report.StatusLine(std::string(kBlockTexts[k].writeFailure) + ", the " + kBlockTexts[k].description +
                                    " results are not known to this program.",
                                true);
            return false;
        }
        if (!block->MayAppear(*m_header)) {
            m_report.StatusLine(std::string(kBlockTexts[k].writeFailure) + ", the results file header holds no " +
                                    kBlockTexts[k].description + " parameters.",
                                true);
            return false;
        }
    }
    // WriteBody loops up to the counts in the frame part and indexes the tables without a test, so
    // the tables must be at least that long.
    if (m_arbitrated.size() < GetFramePartField(kArbitratedCount) ||
        m_clsAverages.size() < GetFramePartField(kClsAverageCount)) {
        m_report.StatusLine("Error writing results, the results object holds fewer results than its counts.", true);
        return false;
    }
    // Set just before writing, since ReadBody goes by this field to know how many neural network
    // results to take.
    SetFramePartField(kNeuralNetworkCount, static_cast<uint16_t>(m_neuralNetwork.size()));

    Shape shape = ShapeOfFramePart(m_framePart.data(), false);
    // The size is that of the results really held. If the header states 4 and the frame has 3, the
    // place of the fourth becomes part of the padding in files with a common record size.
    shape.neuralNetworkResults = static_cast<int64_t>(m_neuralNetwork.size());
    const int64_t size = SizeOf(shape);
    if (size < 0) {
        m_report.StatusLine("Error writing CLS region results, no layout of them is known to this program.", true);
        return false;
    }
    // Noted before writing: the size goes into the header only at the end, once the record is
    // known to be on file.
    const bool fixesRecordSize = !IsOldFormat() && m_header->GetRecordSize() <= 0;
    const int64_t recordSize = IsOldFormat() ? size : GetFileRecordSize();
    // A longer record would run into the next one, or shift all later records away from the places
    // ReadFrame computes for them.
    if (size > recordSize) {
        m_report.StatusLine(StringPrintf("Error writing results, the record of this frame takes %lld bytes, more than "
                                         "the %lld bytes of each record of this results file.",
                                         static_cast<long long>(size), static_cast<long long>(recordSize)),
                            true);
        return false;
    }

    uint64_t start = 0;
    bool appending = false;
    bool ok = false;
    try {
        start = file.GetPosition();
        // Remembered for the clean-up after a failure. Only a record at the end may be cut off
        // again; shortening the file after a failed rewrite in its middle would lose the records
        // that follow.
        appending = start >= file.GetLength();
        // The record's fields go to the file in one write.
        file.BeginWriteGather();
        ok = WriteBody(file);
        if (ok) {
            const int64_t written = static_cast<int64_t>(file.GetPosition() - start);
            // Compares what WriteBody produced with what SizeOf promised. If a part writes more or
            // less than the size it states, padding and later seeks would be off, so the record is
            // dropped.
            if (written != size) {
                m_report.StatusLine(StringPrintf("Error writing results, the record took %lld bytes instead of %lld.",
                                                 static_cast<long long>(written), static_cast<long long>(size)),
                                    true);
                ok = false;
            } else if (recordSize > size) {
                // Brings the record to the common size. With 900 bytes of contents and a record
                // size of 1200, 300 zero bytes follow, and the next frame starts 1200 bytes after
                // this one.
                const std::vector<uint8_t> padding(static_cast<size_t>(recordSize - size), 0);
                file.Write(padding.data(), static_cast<unsigned>(padding.size()));
            }
        }
        // Inside the try block because handing over the gathered bytes can fail like any other
        // write. After a mismatch they are discarded instead.
        if (ok) file.EndWriteGather();
        else file.DiscardWriteGather();
    } catch (const CFileException& e) {
        file.DiscardWriteGather();
        m_report.Box("Error writing results, " + GetFileExceptionText(e.m_cause));
        ok = false;
    }
    if (!ok) {
        // Nothing of a failed append stays behind: the next record goes where this one should have.
        if (appending) {
            try {
                file.SetLength(start);
                file.Seek(static_cast<int64_t>(start), CFile::begin);
            } catch (const CFileException& e) {
                // The failed write was reported; what is left of it on the file is said too.
                m_report.StatusLine("Error removing a partly written results record, " + GetFileExceptionText(e.m_cause),
                                    true);
            }
        }
        return false;
    }
    // Changes the header in memory only. Until the caller writes it to the file again, a reader
    // has to derive the record size from the first record.
    if (fixesRecordSize) m_header->SetRecordSize(static_cast<int32_t>(recordSize));
    return true;
}

// The order of the parts is the file format, and ReadBody takes them in the same order, so a
// change here needs the same change there. File exceptions pass through to WriteRecord. On other
// failures the part's own message comes first and the general line after it.
bool CResults::WriteBody(CKavFile& file)
{
    file.Write(m_framePart.data(), kFramePartSize);
    const int arbitrated = GetFramePartField(kArbitratedCount);
    for (int i = 0; i < arbitrated; ++i) {
        if (!m_arbitrated[i].Write(file, m_report)) {
            m_report.StatusLine("Error writing arbitrated results", true);
            return false;
        }
    }
    if (!WriteClsRegionBlock(file)) {
        m_report.StatusLine("Error writing CLS region results", true);
        return false;
    }
    const int averages = GetFramePartField(kClsAverageCount);
    for (int i = 0; i < averages; ++i) {
        if (!m_clsAverages[i].Write(file, m_report)) {
            m_report.StatusLine("Error writing CLS output average results", true);
            return false;
        }
    }
    for (const auto& result : m_neuralNetwork) {
        if (!result->Write(file, m_report)) {
            m_report.StatusLine("Error writing neural network results", true);
            return false;
        }
    }
    for (int k = 0; k < kResultsRecordBlockCount; ++k) {
        const auto kind = static_cast<EResultsRecordBlock>(k);
        const CResultsRecordBlock* block = GetBlock(kind);
        if (!IsBlockFlagged(kind) || !block) continue;
        const bool written = block->Write(file);
        // Taken over before the result is tested, so the block's own messages stand ahead of the
        // general line and are kept on success too.
        TakeReportOf(*block);
        if (!written) {
            m_report.StatusLine(kBlockTexts[k].writeFailure, true);
            return false;
        }
    }
    return true;
}

// --- reading -------------------------------------------------------------------------------------

bool CResults::ReadFrame(CKavFile& file, int frameNumber)
{
    // Frames count from 1. A frame past the end gives true with cleared results and the
    // end-of-results line; false is for a missing header, a bad frame number, damage and file
    // errors.
    m_report.Clear();
    if (!m_header) {
        ClearResults(0);
        return false;
    }
    try {
        const int64_t length = static_cast<int64_t>(file.GetLength());
        const int64_t headerSize = m_header->GetSize();
        if (frameNumber < 1) {
            ClearResults(0);
            m_report.StatusLine("Error reading results, there is no frame " + std::to_string(frameNumber) + ".", true);
            return false;
        }
        int64_t recordSize = 0;
        if (m_header->HasRecordSizeField() && m_header->GetRecordSize() > 0) {
            recordSize = m_header->GetRecordSize();
            // A record that cannot even hold the frame part has no counts to go by.
            if (recordSize < kFramePartSize) {
                ClearResults(0);
                return Damaged(m_report, "The record size of " + std::to_string(recordSize) +
                               " bytes in the results file header is too small for a results record.");
            }
        } else {
            // No record size on file (old files, or a file whose header was not yet rewritten after
            // its first record): it follows from the first record.
            uint8_t first[kFramePartSize];
            file.Seek(headerSize, CFile::begin);
            if (headerSize + kFramePartSize > length || file.Read(first, kFramePartSize) != kFramePartSize) {
                ClearResults(0);
                m_report.StatusLine(kEndOfResults, true);
                return true;
            }
            // Must use the same shape as GetFileRecordSize does when writing: newer files reserve
            // room for each allowed block, while old files hold just the flagged ones. For old
            // files the size of the first record is then taken for all of them.
            recordSize = SizeOf(ShapeOfFramePart(first, !IsOldFormat()));
            if (recordSize < 0) {
                ClearResults(0);
                m_report.Box("Error reading results:\nThe records hold CLS region results, but no layout of them is "
                             "known to this program.");
                return false;
            }
        }
        // With a header of 3000 bytes and records of 1200, frame 3 starts at 3000 + 2 * 1200 =
        // 5400. The product is formed in 64 bits so that high frame numbers do not overflow.
        const int64_t offset = headerSize + static_cast<int64_t>(frameNumber - 1) * recordSize;
        if (offset + recordSize > length) {
            // Past the end, or a record still being appended.
            ClearResults(0);
            m_report.StatusLine(kEndOfResults, true);
            return true;
        }
        file.Seek(offset, CFile::begin);
        // The record size is passed as the limit too, so no part may reach into the next record.
        const bool ok = ReadRecordWithin(file, recordSize, recordSize);
        // ReadBody may fail at one algorithm block and leave the results before it standing. Here
        // the whole frame is dropped in that case, while ReadRecord leaves them in place.
        if (!ok) ClearResults(0);
        return ok;
    } catch (const CFileException& e) {
        m_report.StatusLine("Error reading results, " + GetFileExceptionText(e.m_cause), true);
        ClearResults(0);
        return false;
    }
}

// Reads at the file's current position. The limit is the whole rest of the file, and
// GetFileRecordSize just says how much to fetch at once. Afterwards the file stands behind the
// last part decoded, not behind the padding, so going on to the next record of a padded file takes
// a seek.
bool CResults::ReadRecord(CKavFile& file)
{
    m_report.Clear();
    try {
        const uint64_t position = file.GetPosition();
        const uint64_t length = file.GetLength();
        if (position >= length) {
            ClearResults(0);
            m_report.StatusLine(kEndOfResults, true);
            return true;
        }
        return ReadRecordWithin(file, static_cast<int64_t>(length - position), GetFileRecordSize());
    } catch (const CFileException& e) {
        m_report.StatusLine("Error reading results, " + GetFileExceptionText(e.m_cause), true);
        ClearResults(0);
        return false;
    }
}

// The record is taken from the file in one read and its parts are decoded from memory. A part
// that the bytes read do not hold (a record cut short by the end of the file, or one larger than
// is taken at once) and the parts other code reads itself (the CLS region results, the
// algorithm blocks) are read from the file at their place (served from the bytes read, where
// they hold them), so that every check, message and the file's position afterwards are those of
// reading the record part by part.
class CResults::CRecordBytes {
public:
    // Keeps the pointer and copies nothing, so the buffer must neither move nor change while the
    // object lives. The count is the number of bytes really read, which may be less than the
    // record.
    CRecordBytes(CKavFile& file, uint64_t start, const uint8_t* bytes, int64_t count)
        : m_file(file), m_start(start), m_bytes(bytes), m_count(count),
          m_window(file, start, bytes, static_cast<size_t>(count))
    {
    }
    // Whether the next n bytes are in memory.
    bool Holds(int64_t n) const { return m_used + n <= m_count; }
    // Does not test the range; ask Holds for the same number of bytes first.
    const uint8_t* Take(int64_t n)
    {
        const uint8_t* at = m_bytes + m_used;
        m_used += n;
        return at;
    }
    const uint8_t* Peek() const { return m_bytes + m_used; }
    // The file at the next part, for a part read from it; Done takes note of how far it read.
    CKavFile& File()
    {
        m_file.Seek(static_cast<int64_t>(m_start + m_used), CFile::begin);
        return m_file;
    }
    // Has to follow a successful read through File, or the next part would be decoded from the
    // wrong place. If 100 bytes were used and the part took 40 from the file, m_used becomes 140.
    void Done() { m_used = static_cast<int64_t>(m_file.GetPosition() - m_start); }
    int64_t Used() const { return m_used; }
    // Leaves the file where reading part by part would have left it.
    void Finish() { m_file.Seek(static_cast<int64_t>(m_start + m_used), CFile::begin); }

private:
    CKavFile& m_file;
    uint64_t m_start;
    const uint8_t* m_bytes;
    int64_t m_count;
    // Distance of the next part from the record's start. It can pass m_count once a part has been
    // read from the file beyond the bytes in memory; Holds then answers false and the remaining
    // parts come from the file as well.
    int64_t m_used = 0;
    // The parts read from the file take what the bytes hold from them, without a system call.
    CFileReadWindow m_window;
};

namespace {
// The most of a record taken in one read; the rest of a larger record is read part by part.
constexpr int64_t kLargestRecordRead = 16 << 20;
}

// Shared end of ReadFrame and ReadRecord. The limit is the most the record may occupy, counted
// from its start, and parts that need more are refused. readAhead is merely the expected length: a
// wrong value costs extra reads but does not change what is decoded.
bool CResults::ReadRecordWithin(CKavFile& file, int64_t limit, int64_t readAhead)
{
    const uint64_t start = file.GetPosition();
    // At least the frame part is asked for, even with a readAhead of 0, and at most 16 MiB: of an
    // expected 20 MiB, the last 4 are read part by part.
    const size_t wanted =
        static_cast<size_t>(std::clamp<int64_t>(std::min(limit, readAhead), kFramePartSize, kLargestRecordRead));
    // The buffer only grows and is reused from frame to frame. Bytes left from an earlier record
    // lie beyond got and are never looked at.
    if (m_recordBytes.size() < wanted) m_recordBytes.resize(wanted);
    const unsigned got = file.Read(m_recordBytes.data(), static_cast<unsigned>(wanted));
    if (got == 0 && file.IsAtEndOfFile()) {
        ClearResults(0);
        m_report.StatusLine(kEndOfResults, true);
        return true;
    }
    CRecordBytes record(file, start, m_recordBytes.data(), got);
    std::memcpy(m_framePart.data(), m_recordBytes.data(), std::min<size_t>(got, kFramePartSize));
    if (got < kFramePartSize) {
        file.Seek(static_cast<int64_t>(start + got), CFile::begin);
        ClearResults(0);
        return false;
    }
    record.Take(kFramePartSize);
    std::string mismatch;
    // The tables were sized when the object was created and the loops in ReadBody run over those
    // sizes, so a record with other counts cannot be taken in. The first difference found is the
    // one reported: an object made for 4 arbitrated results refuses a record with 5 without
    // looking at the CLS counts.
    if (GetFramePartField(kArbitratedCount) != m_arbitratedCount)
        mismatch = CountMismatch("Error reading results:\nThe number of chemicals for arbitrated results value read "
                                 "from the file (",
                                 GetFramePartField(kArbitratedCount),
                                 ")\n is not equal to the number of chemicals for arbitrated results that the results "
                                 "object was originally created for (",
                                 m_arbitratedCount);
    else if (GetFramePartField(kClsRegionChemicalCount) != m_clsRegionChemicalCount)
        mismatch = CountMismatch("Error reading results:\nThe number of chemicals for CLS output region data value "
                                 "read from the file (",
                                 GetFramePartField(kClsRegionChemicalCount),
                                 ")\n is not equal to the number of chemicals for CLS output region data that the "
                                 "results object was originally created for (",
                                 m_clsRegionChemicalCount);
    else if (GetFramePartField(kClsAverageCount) != m_clsAverageCount)
        mismatch = CountMismatch("Error reading results:\nThe number of chemicals for CLS output average data value "
                                 "read from the file (",
                                 GetFramePartField(kClsAverageCount),
                                 ")\n is not equal to the number of chemicals for CLS output average data that the "
                                 "results object was originally created for (",
                                 m_clsAverageCount,
                                 "\nThis is probably caused by a change in the CLS input file since these results "
                                 "were generated.");
    else if (GetFramePartField(kClsRegionCount) != m_clsRegionCount)
        mismatch = CountMismatch("Error reading results:\nThe number of regions for CLS output region data value read "
                                 "from the file (",
                                 GetFramePartField(kClsRegionCount),
                                 ")\nis not equal to the number of regions for CLS output region data the results "
                                 "object was originally created for (",
                                 m_clsRegionCount);
    if (!mismatch.empty()) {
        record.Finish();
        m_report.Box(mismatch);
        ClearResults(0);
        return false;
    }
    const bool ok = ReadBody(record, limit);
    // Done on success and failure alike, because the read above fetched ahead and left the file
    // further on than the parts that were used.
    record.Finish();
    return ok;
}

// Counterpart of WriteClsRegionBlock with the same three forms of the block. It needs a header,
// and a layout if there are CLS parameters; ReadBody has made sure of both before calling.
bool CResults::ReadClsRegionBlock(CRecordBytes& record)
{
    if (HasClsParameters()) {
        const bool read = GetClsRegionResultsLayout()->Read(record.File(), *m_header, m_clsRegions,
                                                            m_clsRegionChemicalCount, m_clsRegionCount, m_report);
        record.Done();
        return read;
    }
    // Cannot be -1 here, since that value arises only with CLS parameters, which were dealt with
    // above.
    const int64_t size = ClsRegionBlockSize(m_clsRegionChemicalCount, m_clsRegionCount);
    std::vector<uint8_t> bytes;
    const uint8_t* p = nullptr;
    if (record.Holds(size)) {
        p = record.Take(size);
    } else {
        bytes.resize(static_cast<size_t>(size));
        try {
            CKavFile& file = record.File();
            // A short read is turned into an exception so that it ends in the same message and
            // return as a real file error.
            if (file.Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size())
                throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
        } catch (const CFileException& e) {
            m_report.StatusLine("Error reading the CLS region results, " + e.GetErrorText(), true);
            return false;
        }
        record.Done();
        p = bytes.data();
    }
    if (m_header->IsVersionAtLeast(1, 10)) {
        const int entries = kClsEntryCount.Get(p);
        // Entries cannot be sized without the CLS parameters, so the place of everything after
        // them would be unknown.
        if (entries != 0) {
            m_report.StatusLine("Error reading the CLS region results, the record holds " + std::to_string(entries) +
                                    " entries but the results file header holds no CLS parameters.",
                                true);
            return false;
        }
        return true;
    }
    // Chemical by chemical, with all regions of one together: with 4 regions, chemical 2 and
    // region 1 are found in record 2 * 4 + 1 = 9.
    for (int i = 0; i < m_clsRegionChemicalCount; ++i)
        for (int j = 0; j < m_clsRegionCount; ++j)
            m_clsRegions[i][j] =
                CClsResultRecord::FromBytes(p + (static_cast<size_t>(i) * m_clsRegionCount + j) * CClsResultRecord::kSize);
    return true;
}

// Expects the frame part in m_framePart, with its counts already compared with the tables, and
// record standing right behind it. The limit includes the frame part.
bool CResults::ReadBody(CRecordBytes& record, int64_t limit)
{
    auto remaining = [&] { return limit - record.Used(); };

    Shape shape = ShapeOfFramePart(m_framePart.data(), false);
    shape.neuralNetworkResults = GetFramePartField(kNeuralNetworkCount);
    shape.neuralNetworkRegions = 0; // each result states its own count, checked as it is read
    // Algorithm blocks are left out of this first estimate and checked one by one below. The loop
    // starts at 1, so an emission rate block flagged by the header stays in.
    for (int k = 1; k < kResultsRecordBlockCount; ++k) shape.blocks[k] = false;
    const int64_t fixedPart = SizeOf(shape);
    if (fixedPart < 0) {
        m_report.Box("Error reading results:\nThe record holds CLS region results, but no layout of them is known to "
                     "this program.");
        ClearResults(0);
        return false;
    }
    // Tested before anything is decoded, so that a damaged count, such as 60000 neural network
    // results in a short record, is refused at once instead of filling memory first.
    if (fixedPart > limit) {
        ClearResults(0);
        return Damaged(m_report, "The record's counts need " + std::to_string(fixedPart) + " bytes, but the record has " +
                       std::to_string(limit) + ".");
    }

    for (int i = 0; i < m_arbitratedCount; ++i) {
        if (record.Holds(CArbitratedResult::kSize)) {
            m_arbitrated[i].FromBytes(record.Take(CArbitratedResult::kSize));
            continue;
        }
        const bool read = m_arbitrated[i].Read(record.File(), m_report);
        record.Done();
        if (!read) {
            ClearResults(0);
            return false;
        }
    }
    // Without a header SizeOf counts this block as 0 bytes, so it is passed over here as well.
    if (m_header && !ReadClsRegionBlock(record)) {
        ClearResults(0);
        return false;
    }
    for (int i = 0; i < m_clsAverageCount; ++i) {
        if (record.Holds(CClsResultRecord::kSize)) {
            m_clsAverages[i] = CClsResultRecord::FromBytes(record.Take(CClsResultRecord::kSize));
            continue;
        }
        const bool read = m_clsAverages[i].Read(record.File(), m_report);
        record.Done();
        if (!read) {
            ClearResults(0);
            return false;
        }
    }

    const int neuralNetworkCount = GetFramePartField(kNeuralNetworkCount);
    for (int k = 0; k < neuralNetworkCount; ++k) {
        auto result = std::make_unique<CNeuralNetworkResult>();
        // -1 stands for a size not yet known because the head is not in memory.
        int64_t size = -1;
        if (record.Holds(CNeuralNetworkResult::kHeadSize))
            size = CNeuralNetworkResult::GetRecordSize(CNeuralNetworkResult::PeekRegionCount(record.Peek()));
        // Decoding from memory needs a known size that fits both the record and the bytes read.
        // Otherwise Read is given the bytes that remain and does the checking and reporting.
        if (size >= 0 && size <= remaining() && record.Holds(size)) {
            result->FromBytes(record.Take(size));
        } else {
            const bool read = result->Read(record.File(), remaining(), m_report);
            record.Done();
            if (!read) {
                ClearResults(0);
                return false;
            }
        }
        // The result object is replaced, not refilled, so pointers to the neural network results
        // of the record read before become invalid.
        if (k < static_cast<int>(m_neuralNetwork.size()))
            m_neuralNetwork[k] = std::move(result);
        else
            m_neuralNetwork.push_back(std::move(result));
    }
    // A record with fewer results than the one read before it keeps none of that one's.
    if (static_cast<int>(m_neuralNetwork.size()) > neuralNetworkCount) m_neuralNetwork.resize(neuralNetworkCount);

    for (int k = 0; k < kResultsRecordBlockCount; ++k) {
        const auto kind = static_cast<EResultsRecordBlock>(k);
        if (!IsBlockFlagged(kind)) continue;
        CResultsRecordBlock* block = GetBlock(kind);
        if (!block) {
            // A block this program does not know: it and whatever follows it cannot be placed,
            // so they are left out; the results before them stand.
            for (int later = std::max(k, 1); later < kResultsRecordBlockCount; ++later)
                SetBlockFlag(static_cast<EResultsRecordBlock>(later), 0);
            return true;
        }
        if (!HeaderHoldsParametersOf(kind, *block)) {
            // Its size and meaning come from a sub-header the file lacks: not to be guessed.
            m_report.StatusLine(std::string("Error reading results, the record holds ") + kBlockTexts[k].description +
                                    " results but the results file header holds no " + kBlockTexts[k].description +
                                    " parameters.",
                                true);
            SetBlockFlag(kind, 0);
            return false;
        }
        // Tested here because the block's Read is given the file but no limit, and could run on
        // into the next record.
        if (block->GetSize() > remaining()) {
            ClearResults(0);
            return Damaged(m_report, std::string("The ") + kBlockTexts[k].description +
                           " results do not fit in the record.");
        }
        const bool read = block->Read(record.File());
        TakeReportOf(*block);
        record.Done();
        if (!read) {
            // Emission rate has no flag of its own in the record that could be cleared, so the
            // whole frame is given up. For the other kinds just the failed block is marked absent,
            // and the results read before it stay valid.
            if (k == 0)
                ClearResults(0);
            else
                SetBlockFlag(kind, 0);
            return false;
        }
        // For files without a usable record size the amplitudes that came with the block are not
        // kept.
        if (kind == EResultsRecordBlock::FrameDependentParameters && IsOldFormat())
            GetFrameDependentParameters().ClearAmplitudes();
    }
    return true;
}

// Moves the messages: clearing the block's report keeps them from showing up again the next time
// the block is used.
void CResults::TakeReportOf(const CResultsRecordBlock& block)
{
    m_report.Append(block.GetReport());
    block.GetReport().Clear();
}

bool CResults::HeaderHoldsParametersOf(EResultsRecordBlock kind, const CResultsRecordBlock& block) const
{
    // Files before version 1.14 kept no water-line alignment sub-header, yet their records may
    // hold the block.
    if (!m_header) return true;
    // More lenient than the test in WriteRecord: without the sub-header, a version 1.13 file may
    // still hold the block and is read, while in a 1.14 file the block is refused.
    if (kind == EResultsRecordBlock::WaterLineAlignment)
        return m_header->IsSubHeaderFlagged(EResultsSubHeader::WaterLineAlignment) ||
               !m_header->IsVersionAtLeast(1, 14);
    return block.MayAppear(*m_header);
}

// --- filling -------------------------------------------------------------------------------------

void CResults::SetClsResults(const std::vector<CClsResultRecord>* averages, const CClsRegionTable* regions)
{
    if (!averages || !regions) return;
    // The input lists all chemicals, the table just those that get a stored average, so slot moves
    // on its own. With the statuses computed, something else and store-as-zero, the first goes to
    // slot 0, the second takes none and the third goes to slot 1.
    size_t slot = 0;
    for (const CClsResultRecord& average : *averages) {
        if (average.GetStatus() == CClsResultRecord::kStatusComputed) {
            if (slot < m_clsAverages.size()) m_clsAverages[slot] = average;
            ++slot;
        } else if (average.GetStatus() == CClsResultRecord::kStatusStoreAsZero) {
            if (slot < m_clsAverages.size()) m_clsAverages[slot] = CClsResultRecord(0.0, 0.0, 0.0, 1, 1, 1, 0);
            ++slot;
        }
    }
    // Regions are copied index by index as far as both tables reach. Places the input does not
    // cover keep what they held.
    for (size_t j = 0; j < regions->size() && j < m_clsRegions.size(); ++j)
        for (size_t r = 0; r < (*regions)[j].size() && r < m_clsRegions[j].size(); ++r)
            m_clsRegions[j][r] = (*regions)[j][r];
}

void CResults::SetClsResultsFiltered(const std::vector<CClsResultRecord>* averages, const CClsRegionTable* regions)
{
    if (!averages || !regions || !m_header) return;
    const IClsChemicalRoles* roles = m_header->GetClsChemicalRoles();
    const IFilteredChemicals* filtered = m_header->GetFilteredChemicals();
    // Without both lists nothing is copied at all; there is no falling back to the unfiltered way.
    if (!roles || !filtered) return;
    // The position in the input serves as the chemical number in the CLS parameters. Positions
    // beyond their count are treated as not filtered.
    auto isFiltered = [&](size_t j) {
        return static_cast<int>(j) < roles->GetChemicalCount() &&
               filtered->IsChemicalFiltered(roles->GetChemicalName(static_cast<int>(j)));
    };
    size_t slot = 0;
    for (size_t j = 0; j < averages->size(); ++j) {
        const CClsResultRecord& average = (*averages)[j];
        const bool listed = isFiltered(j);
        if (average.GetStatus() == CClsResultRecord::kStatusComputed) {
            // A filtered chemical leaves its slot as it was but still uses it up. If A, B and C
            // are computed and B is filtered, A goes to slot 0, slot 1 is untouched and C goes to
            // slot 2.
            if (!listed && slot < m_clsAverages.size()) m_clsAverages[slot] = average;
            ++slot;
        } else if (average.GetStatus() == CClsResultRecord::kStatusStoreAsZero) {
            // A listed chemical keeps its slot too, or every later chemical's result would land
            // under its neighbour's name.
            if (!listed && slot < m_clsAverages.size()) m_clsAverages[slot] = CClsResultRecord(0.0, 0.0, -1.0, 1, 1, 1, 0);
            ++slot;
        }
    }
    for (size_t j = 0; j < regions->size() && j < m_clsRegions.size(); ++j) {
        if (isFiltered(j)) continue;
        for (size_t r = 0; r < (*regions)[j].size() && r < m_clsRegions[j].size(); ++r)
            m_clsRegions[j][r] = (*regions)[j][r];
    }
}

// Starts the arbitrated results off from the CLS averages, so SetClsResults or
// SetClsResultsFiltered has to run first. Without a header or CLS parameters nothing changes, not
// even the valid field.
void CResults::InitializeArbitratedResults()
{
    if (!m_header) return;
    const IClsChemicalRoles* roles = m_header->GetClsChemicalRoles();
    if (!roles) return;
    int i = 0;
    for (int c = 0; c < roles->GetChemicalCount() && i < m_arbitratedCount; ++c) {
        // Only analytes get an arbitrated result. If chemicals 0 and 2 are analytes and 1 is not,
        // they become results 0 and 1, each taking the average of the same index. That works only
        // while the averages' slots follow the same order.
        if (!roles->IsAnalyteInAnyRegion(c)) continue;
        CArbitratedResult& result = m_arbitrated[i];
        result.SetName(roles->GetChemicalName(c));
        if (i < static_cast<int>(m_clsAverages.size())) {
            const CClsResultRecord& average = m_clsAverages[i];
            result.concentration = average.GetConcentration();
            result.uncertainty = average.GetUncertainty();
            result.detectionLimitTerm = average.GetDetectionLimitTerm();
            result.belowDetectionLimit = average.GetBelowDetectionLimit();
            result.invalid = average.GetInvalid();
            result.saturated = average.GetSaturated();
        }
        ++i;
    }
    SetValid(1);
}

// While no record size is fixed, the frame's counts are stored in the header and so shape the
// file's records. Once it is fixed, the frame has to fit the header's counts, and what exceeds
// them is left out with a status line.
void CResults::SetNeuralNetworkResults(const std::vector<CNeuralNetworkOutputEntry>& output)
{
    m_report.Clear();
    m_neuralNetwork.clear();
    size_t widest = 0;
    // All results of a file share one region count, so the widest entry sets it: entries with 2
    // and 3 positions both get 3 regions.
    for (const auto& entry : output) widest = std::max(widest, entry.positions.size());
    size_t count = std::min<size_t>(output.size(), 0xFFFF);
    size_t regions = std::min<size_t>(widest, 0xFFFF);
    if (m_header) {
        if (m_header->GetRecordSize() > 0 && !IsOldFormat()) {
            // The file's records already have their size: its counts hold for every frame.
            const size_t fileCount = m_header->GetNeuralNetworkResultCount();
            const size_t fileRegions = m_header->GetNeuralNetworkRegionCount();
            if (count > fileCount || regions > fileRegions) {
                m_report.StatusLine(StringPrintf("Neural network results: the frame has %zu results with up to %zu "
                                                 "weight files, but the records of this results file hold %zu results "
                                                 "of %zu weight files; the rest is left out.",
                                                 count, regions, fileCount, fileRegions),
                                    true);
            }
            // The number of results may stay below the file's, but the region count must equal it
            // exactly, or WriteRecord would refuse the frame.
            count = std::min(count, fileCount);
            regions = fileRegions;
        } else {
            m_header->SetNeuralNetworkResultCount(static_cast<uint16_t>(count));
            m_header->SetNeuralNetworkRegionCount(static_cast<uint16_t>(regions));
        }
    }
    SetFramePartField(kNeuralNetworkCount, static_cast<uint16_t>(count));
    for (size_t e = 0; e < count; ++e) {
        const CNeuralNetworkOutputEntry& entry = output[e];
        auto result = std::make_unique<CNeuralNetworkResult>();
        result->SetName(entry.chemicalName);
        result->SetValue(entry.value);
        auto& list = result->GetRegionResults();
        list.resize(regions);
        // Regions for which the entry has no position, or a null one, keep the default result that
        // resize gave them.
        for (size_t i = 0; i < regions && i < entry.positions.size(); ++i)
            if (entry.positions[i]) list[i] = CNeuralNetworkRegionResult(entry.positions[i]->weightFile, entry.positions[i]->value);
        m_neuralNetwork.push_back(std::move(result));
    }
}

// --- questions -----------------------------------------------------------------------------------

int CResults::FindArbitratedChemical(const std::string& name) const
{
    // ClearResults leaves the names of an earlier frame in place, so without this test a chemical
    // could be found in a frame that was never read. The comparison below is exact, and the first
    // match counts.
    if (!GetValid()) return -1;
    for (size_t i = 0; i < m_arbitrated.size(); ++i)
        if (m_arbitrated[i].GetName() == name) return static_cast<int>(i);
    return -1;
}

bool CResults::AnyChemicalDetected() const
{
    // An invalid frame detects nothing, though its table may still hold old values. A valid frame
    // with an empty table gives false too.
    if (!GetValid()) return false;
    return std::any_of(m_arbitrated.begin(), m_arbitrated.end(),
                       [](const CArbitratedResult& r) { return r.belowDetectionLimit == 0; });
}

bool CResults::AnyChemicalSaturated() const
{
    if (!GetValid()) return false;
    return std::any_of(m_arbitrated.begin(), m_arbitrated.end(), [](const CArbitratedResult& r) { return r.saturated != 0; });
}
