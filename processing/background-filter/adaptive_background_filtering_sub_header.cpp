/*
 * Turns the adaptive background filtering setup into the bytes of a results file sub-header and
 * back. Encode and Decode work on memory alone and can give the reason for a refusal; Write and
 * Read add the file access and turn refusals and file exceptions into one status line. GetSize and
 * Encode both take their names from NamesToStore, so the size announced matches the bytes of a
 * list that Encode accepts. The free functions at the end put the sub-header into a results
 * header, find it there and register how an empty one is made.
 */
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"

#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <cstring>

namespace {
// Both prefixes end in a comma and a space because the cause is appended to them directly.
const char kWriteError[] = "Error writing the ABF results file header, ";
const char kReadError[] = "Error reading the ABF results file header, ";

// Sends the names through AddChemical just as Decode does, so the result can be compared with a
// decoded list: the records A, B, A give A, B.
std::vector<std::string> WithoutRepeats(const std::vector<std::string>& names)
{
    CAdaptiveBackgroundFilteringAlgorithmParameters list;
    for (const std::string& name : names) list.AddChemical(name);
    return list.chemicalsToSubtract;
}

using AbfHeader = CAdaptiveBackgroundFilteringResultsFileHeader;
using AbfParameters = CAdaptiveBackgroundFilteringAlgorithmParameters;

// The head: the upwind sector and the name count; one name per record follows it.
constexpr auto kAbfSectorFields = record_layout::Fields<AbfHeader::kHeadSize>(
    record_layout::Member(record_layout::Number<float>{0}, &AbfParameters::upwindDirectionLowerLimit),
    record_layout::Member(record_layout::Number<float>{4}, &AbfParameters::upwindDirectionUpperLimit));
constexpr record_layout::Number<int16_t> kAbfNameCount{8};
// Stops the build if the count overlapped a limit or left the head: the floats take bytes 0 to 3
// and 4 to 7, the count bytes 8 and 9.
static_assert(record_layout::FitAndDoNotOverlap(AbfHeader::kHeadSize, kAbfSectorFields,
                                                record_layout::Fields<AbfHeader::kHeadSize>(kAbfNameCount)));

// A name up to its NUL, never past its field; the encoder checks its length first.
constexpr record_layout::Text kAbfName{0, AbfHeader::kNameSize, AbfHeader::kNameSize};
static_assert(record_layout::Fields<AbfHeader::kRecordSize>(kAbfName).FitAndDoNotOverlap());
} // namespace

// Returns a reference to one of two members, and Encode compares its address to tell which.
// Records A, B, A decode to the list A, B; while the parameters still hold A, B, all three records
// are returned. Once the list differs, in order as well as in content, the list itself is
// returned.
const std::vector<std::string>& CAdaptiveBackgroundFilteringResultsFileHeader::NamesToStore() const
{
    if (m_readFromFile && WithoutRepeats(m_namesOnFile) == parameters.chemicalsToSubtract) return m_namesOnFile;
    return parameters.chemicalsToSubtract;
}

// Checks nothing, so it also gives a size for a list that Encode refuses. Three names give 32 + 3
// x 64 = 224 bytes.
int CAdaptiveBackgroundFilteringResultsFileHeader::GetSize() const
{
    return kHeadSize + kRecordSize * static_cast<int>(NamesToStore().size());
}

std::vector<uint8_t> CAdaptiveBackgroundFilteringResultsFileHeader::Encode(std::string* refusal) const
{
    const std::vector<std::string>& names = NamesToStore();
    // 0x7FFF is 32767, the largest number the signed 16-bit count can hold.
    if (names.size() > 0x7FFF) {
        if (refusal) *refusal = "the list of chemicals to subtract holds more names than the header can count.";
        return {};
    }
    // A new name keeps its terminator in the field: one that filled it would read back
    // unterminated. Records read from a file go back as they were.
    const std::size_t longest = &names == &m_namesOnFile ? kNameSize : kNameSize - 1;
    for (const std::string& name : names) {
        // In a new list a name of 31 characters passes and one of 32 is refused; a name of 32 that
        // came from a file passes, since it fits the field it was read from.
        if (name.size() > longest) {
            if (refusal)
                *refusal = "the chemical name \"" + name + "\" is longer than " + std::to_string(kNameSize - 1) +
                           " characters.";
            return {};
        }
    }
    // The zero fill is part of the format: nothing below writes the rest of the head or the second
    // half of a record.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(kHeadSize + kRecordSize * names.size()), 0);
    kAbfSectorFields.Write(parameters, bytes.data());
    kAbfNameCount.Write(bytes.data(), names.size());
    // Record k starts at 32 + 64 x k, so the third name is put at byte 160.
    for (std::size_t k = 0; k < names.size(); ++k) kAbfName.Put(bytes.data() + kHeadSize + kRecordSize * k, names[k]);
    return bytes;
}

// Collects everything in local objects and assigns the members only after the last check, so a
// refusal leaves the header as it was. Bytes after the counted records are ignored.
bool CAdaptiveBackgroundFilteringResultsFileHeader::Decode(const uint8_t* bytes, std::size_t size,
                                                           std::string* refusal)
{
    if (size < static_cast<std::size_t>(kHeadSize)) {
        if (refusal) *refusal = GetFileExceptionText(kFileEndOfFile);
        return false;
    }
    const int count = kAbfNameCount.Get(bytes);
    if (count < 0) {
        if (refusal) *refusal = "the number of chemicals is negative.";
        return false;
    }
    // The negative count has to be refused before this, because it would turn into a huge unsigned
    // number here. A count of 2 needs 160 bytes.
    if (size < static_cast<std::size_t>(kHeadSize) + static_cast<std::size_t>(kRecordSize) * count) {
        if (refusal) *refusal = GetFileExceptionText(kFileEndOfFile);
        return false;
    }
    CAdaptiveBackgroundFilteringAlgorithmParameters read;
    kAbfSectorFields.Read(bytes, read);
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) {
        // The name is kept as read before AddChemical can drop it as a repeat; that is what lets
        // the same records be written again.
        names.push_back(kAbfName.Get(bytes + kHeadSize + kRecordSize * k));
        read.AddChemical(names.back());
    }
    // The confirmation is not among the bytes, so the present value is carried over; otherwise the
    // assignment below would replace it with that of a new object.
    read.setupConfirmed = parameters.setupConfirmed;
    parameters = read;
    m_namesOnFile = std::move(names);
    m_readFromFile = true;
    return true;
}

bool CAdaptiveBackgroundFilteringResultsFileHeader::Write(CKavFile& file, CUserReport& report) const
{
    std::string refusal;
    const std::vector<uint8_t> bytes = Encode(&refusal);
    // An accepted list gives at least the 32 bytes of the head, even without names, so empty bytes
    // can only mean a refusal.
    if (bytes.empty()) {
        report.StatusLine(kWriteError + refusal, true);
        return false;
    }
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& error) {
        report.StatusLine(kWriteError + GetFileExceptionText(error.m_cause), true);
        return false;
    }
}

// Reads in two steps because the head has to tell how many records follow. It asks the file for
// exactly the counted bytes, so the data after the sub-header is left for the next reader.
bool CAdaptiveBackgroundFilteringResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    try {
        std::vector<uint8_t> bytes(kHeadSize);
        if (file.Read(bytes.data(), kHeadSize) != static_cast<unsigned>(kHeadSize)) {
            report.StatusLine(kReadError + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
        const int count = kAbfNameCount.Get(bytes.data());
        // A negative count skips the body, which keeps it from becoming a huge length, and goes on
        // to Decode, which refuses it with its own text.
        if (count > 0) {
            // At most 64 x 32767 = 2097088 bytes, so the product cannot overflow.
            const unsigned body = static_cast<unsigned>(kRecordSize) * static_cast<unsigned>(count);
            bytes.resize(kHeadSize + body);
            if (file.Read(bytes.data() + kHeadSize, body) != body) {
                report.StatusLine(kReadError + GetFileExceptionText(kFileEndOfFile), true);
                return false;
            }
        }
        std::string refusal;
        if (!Decode(bytes.data(), bytes.size(), &refusal)) {
            report.StatusLine(kReadError + refusal, true);
            return false;
        }
        return true;
    } catch (const CFileException& error) {
        report.StatusLine(kReadError + GetFileExceptionText(error.m_cause), true);
        return false;
    }
}

std::unique_ptr<CResultsFileSubHeader> CAdaptiveBackgroundFilteringResultsFileHeader::Clone() const
{
    // The copy includes the names read from the file and their flag, so a clone stores the same
    // records as its source.
    return std::make_unique<CAdaptiveBackgroundFilteringResultsFileHeader>(*this);
}

// The new sub-header starts from the parameters alone, without names read from a file, so its
// records follow the given list.
void SetAdaptiveBackgroundFilteringParameters(CResultHdr& header,
                                              const CAdaptiveBackgroundFilteringAlgorithmParameters& parameters)
{
    header.SetSubHeader(EResultsSubHeader::AdaptiveBackgroundFiltering,
                        std::make_unique<CAdaptiveBackgroundFilteringResultsFileHeader>(parameters), 1);
}

const CAdaptiveBackgroundFilteringResultsFileHeader* GetAdaptiveBackgroundFilteringResultsFileHeader(
    const CResultHdr& header)
{
    // The flag decides: a sub-header that is not flagged counts as absent.
    if (!header.IsSubHeaderFlagged(EResultsSubHeader::AdaptiveBackgroundFiltering)) return nullptr;
    return header.GetSubHeaderAs<CAdaptiveBackgroundFilteringResultsFileHeader>(
        EResultsSubHeader::AdaptiveBackgroundFiltering);
}

void RegisterAdaptiveBackgroundFilteringResultsFileHeader()
{
    RegisterResultsSubHeader(EResultsSubHeader::AdaptiveBackgroundFiltering,
                             [] { return std::make_unique<CAdaptiveBackgroundFilteringResultsFileHeader>(); });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_processing_background_filter, RegisterAdaptiveBackgroundFilteringResultsFileHeader);
