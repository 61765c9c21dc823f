/*
 * Keeps a results file's header as one raw byte block plus an object for each kind of sub-header.
 * The getters and setters decode and encode the block in place, so the block is always ready to be
 * written as it stands. Flags inside the block decide which sub-headers follow it on file, in kind
 * order, and Write, Read and GetSize all go by them. Read therefore has to load and check the
 * block before it can touch a sub-header. Messages of both directions collect in m_report, which
 * each call clears first.
 */
#include "core/results/result_hdr.h"

#include "core/results/data_to_save_sub_header.h"
#include "core/results/processing_source_sub_header.h"
#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/string_printf.h"
#include "core/util/system_utils.h"
#include "platform/status_reporting.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace {
// "KAV Results" padded with blanks to 31 characters.
const char kMagic[] = "KAV Results                    ";
// The size includes the closing NUL: 11 letters and blanks of "KAV Results", 20 padding blanks and
// the NUL make 32. A lost blank would stop the build here instead of making Read refuse good
// files.
static_assert(sizeof kMagic == 32);
constexpr int kVersionTextSize = 16;
constexpr int kProductVersionIndex = 7;

// The block's fields, at the offsets the class publishes; the sub-header flags follow at the
// offsets of their kinds.
namespace fields {
using record_layout::Number;
using record_layout::Text;
// Each text field allows one character less than its width, which leaves room for the terminator
// that Read looks for in the paths.
constexpr Text kMagicText{CResultHdr::kMagic, 32, 31};
constexpr Number<uint16_t> kMajor{CResultHdr::kMajor};
constexpr Number<uint16_t> kMinor{CResultHdr::kMinor};
constexpr Number<int32_t> kRecordCount{CResultHdr::kRecordCount};
constexpr Text kBackgroundPath{CResultHdr::kBackgroundPath, CResultHdr::kPathSize, CResultHdr::kPathSize - 1};
constexpr Text kSourcePath{CResultHdr::kSourcePath, CResultHdr::kPathSize, CResultHdr::kPathSize - 1};
constexpr Text kSetupPath{CResultHdr::kSetupPath, CResultHdr::kPathSize, CResultHdr::kPathSize - 1};
constexpr Number<uint16_t> kGeneralParameter{CResultHdr::kGeneralParameter};
constexpr Number<double> kResolution{CResultHdr::kResolution};
constexpr Number<uint16_t> kNeuralNetworkResultCount{CResultHdr::kNeuralNetworkResultCount};
constexpr Number<uint16_t> kNeuralNetworkRegionCount{CResultHdr::kNeuralNetworkRegionCount};
constexpr Number<uint32_t> kCreationTime{CResultHdr::kCreationTime};
constexpr Text kVersionText{CResultHdr::kVersionText, kVersionTextSize, kVersionTextSize - 1};
constexpr Number<int32_t> kRecordSize{CResultHdr::kRecordSize};

// The sub-header flags are not in this list, so the assertion below does not compare them with the
// other fields. A field added to the block must also be kept clear of the GetSubHeaderFlagOffset
// positions.
constexpr auto kResultsHeaderFields = record_layout::Fields<CResultHdr::kBlockSize>(
    kMagicText, kMajor, kMinor, kRecordCount, kBackgroundPath, kSourcePath, kSetupPath, kGeneralParameter,
    kResolution, kNeuralNetworkResultCount, kNeuralNetworkRegionCount, kCreationTime, kVersionText, kRecordSize);
static_assert(kResultsHeaderFields.FitAndDoNotOverlap());

// The offset depends on the kind, so the field is built on each call instead of being a constant
// like the others.
Number<uint16_t> SubHeaderFlag(EResultsSubHeader kind)
{
    return {static_cast<size_t>(GetSubHeaderFlagOffset(kind))};
}
} // namespace fields

// Gives false so that a check can report and leave in a single return statement.
bool Refuse(CUserReport& report, const std::string& text)
{
    report.Box(text);
    return false;
}
} // namespace

// The search stops after n bytes, so a field without a NUL is never read past its end. An empty
// text, whose first byte is 0, passes.
bool ContainsTerminator(const uint8_t* field, size_t n)
{
    return std::memchr(field, 0, n) != nullptr;
}

CResultHdr::CResultHdr()
{
    // Plain kMagic is the class's offset of the field, while ::kMagic is the 32-byte text itself;
    // the copy includes its NUL.
    std::memcpy(m_block.data() + kMagic, ::kMagic, sizeof ::kMagic);
    SetVersion(kMajorVersion, kMinorVersion);
    ResetCreationTime();
    SetVersionText(GetVersionInfoString(kProductVersionIndex));
    // A kind may come back without an object. Such a null entry is kept, and Write and Read refuse
    // the header if that kind is flagged.
    for (int k = 0; k < kResultsSubHeaderCount; ++k)
        m_subHeaders[k] = CreateResultsSubHeader(static_cast<EResultsSubHeader>(k));
    // The two sub-headers the header itself fills are always there.
    auto& source = m_subHeaders[static_cast<size_t>(EResultsSubHeader::ProcessingSource)];
    // The cast gives null both for a missing object and for one of another class, so either is
    // replaced. The typed getters below dereference these two entries without a test and depend on
    // this.
    if (!dynamic_cast<CProcessingSourceResultsFileHeader*>(source.get()))
        source = std::make_unique<CProcessingSourceResultsFileHeader>();
    auto& dataToSave = m_subHeaders[static_cast<size_t>(EResultsSubHeader::DataToSave)];
    if (!dynamic_cast<CDataToSaveResultsFileHeader*>(dataToSave.get())) dataToSave = CDataToSaveResultsFileHeader::Create();
    m_constructed = true;
}

// The sub-headers are held by unique pointers, so each one is cloned and the copy shares none with
// its source. Kinds without an object stay null.
CResultHdr::CResultHdr(const CResultHdr& other)
    : m_block(other.m_block), m_constructed(other.m_constructed), m_sizeOnFile(other.m_sizeOnFile),
      m_report(other.m_report)
{
    for (int k = 0; k < kResultsSubHeaderCount; ++k)
        if (other.m_subHeaders[k]) m_subHeaders[k] = other.m_subHeaders[k]->Clone();
}

CResultHdr& CResultHdr::operator=(const CResultHdr& other)
{
    if (this == &other) return *this;
    // All cloning happens in the temporary. If a clone throws, this header is still unchanged, and
    // the sub-headers are then moved over without a second copy.
    CResultHdr copy(other);
    m_block = copy.m_block;
    m_subHeaders = std::move(copy.m_subHeaders);
    m_constructed = copy.m_constructed;
    m_sizeOnFile = copy.m_sizeOnFile;
    m_report = copy.m_report;
    return *this;
}

CResultHdr::~CResultHdr() = default;

// Counts what Write would put on file at this moment. With only the processing source (1006 bytes)
// and the data to save (2108 bytes) flagged, the result is kBlockSize + 3114. A flagged kind
// without an object adds nothing here, but Write and Read fail on it before they store a size.
int CResultHdr::GetSize() const
{
    int size = kBlockSize;
    for (int k = 0; k < kResultsSubHeaderCount; ++k) {
        const auto kind = static_cast<EResultsSubHeader>(k);
        if (IsSubHeaderFlagged(kind) && m_subHeaders[k]) size += m_subHeaders[k]->GetSize();
    }
    return size;
}

// The block goes first because its flags tell the reader which sub-headers follow. A false return
// can leave part of the header on file, and m_sizeOnFile then keeps its former value.
bool CResultHdr::Write(CKavFile& file) const
{
    m_report.Clear();
    try {
        file.Write(m_block.data(), kBlockSize);
        for (int k = 0; k < kResultsSubHeaderCount; ++k) {
            const auto kind = static_cast<EResultsSubHeader>(k);
            // An object that is present but not flagged stays in memory only.
            if (!IsSubHeaderFlagged(kind)) continue;
            const CResultsFileSubHeader* sub = m_subHeaders[k].get();
            // SetSubHeaderFlag can flag a kind that has no object. Skipping it silently would
            // leave a flag on file with no bytes behind it, and the reader would take what follows
            // for that sub-header.
            if (!sub) {
                m_report.StatusLine(std::string("Error writing results header, ") + GetSubHeaderDescription(kind) +
                                        " are flagged but not known to this program.",
                                    true);
                return false;
            }
            // The bytes are measured by file position and not taken on trust, since a wrong length
            // would shift everything after this sub-header. A data-to-save part that moved the
            // position by 2100 would be reported as 2100 bytes instead of 2108.
            const uint64_t before = file.GetPosition();
            if (!sub->Write(file, m_report)) return false;
            const uint64_t written = file.GetPosition() - before;
            if (written != static_cast<uint64_t>(sub->GetSize())) {
                m_report.StatusLine(std::string("Error writing results header, ") + GetSubHeaderDescription(kind) +
                                        " took " + std::to_string(written) + " bytes instead of " +
                                        std::to_string(sub->GetSize()) + ".",
                                    true);
                return false;
            }
        }
    } catch (const CFileException& e) {
        m_report.StatusLine("Error writing results header, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
    // Set only after every part has been written, so it describes a complete header.
    m_sizeOnFile = GetSize();
    return true;
}

// The checks run from the cheapest identity test to the sub-headers, and the first failure ends
// the reading. The file's bytes go straight into m_block, so after a refusal the header holds
// those bytes and no longer its former values.
bool CResultHdr::Read(CKavFile& file)
{
    m_report.Clear();
    try {
        if (file.Read(m_block.data(), kBlockSize) != static_cast<unsigned>(kBlockSize))
            return Refuse(m_report, "Error reading results header.\nAn incorrect number of bytes were read.");
    } catch (const CFileException& e) {
        return Refuse(m_report, "Error reading results header, " + GetFileExceptionText(e.m_cause));
    }

    // The whole text is compared, padding blanks included, before any other field is given a
    // meaning.
    if (fields::kMagicText.Get(m_block.data()) != ::kMagic) return Refuse(m_report, "The requested file is not a results file.");

    // The three paths must each end within their own field; this is settled before anything uses
    // them as text.
    if (!ContainsTerminator(m_block.data() + kBackgroundPath, kPathSize))
        return Refuse(m_report, "The background file name in the result file header is not valid.");
    if (!ContainsTerminator(m_block.data() + kSourcePath, kPathSize))
        return Refuse(m_report, "The signal interferogram file name in the results file header is not valid.");
    if (!ContainsTerminator(m_block.data() + kSetupPath, kPathSize))
        return Refuse(m_report, "The algorithm parameters file name in the results file header is not valid.");

    const int major = GetMajorVersion();
    const int minor = GetMinorVersion();
    // The major version must match exactly, while the minor one may lie anywhere from
    // kOldestMinorVersion to kMinorVersion, both included. The creator's version is added to the
    // message so that the user can tell which program wrote the file.
    if (major != kMajorVersion || minor < kOldestMinorVersion || minor > kMinorVersion) {
        return Refuse(m_report, StringPrintf("Results file version %d.%d is not supported. This version of Sorvane supports "
                                   "results file versions %d.%d through %d.%d.",
                                   major, minor, kMajorVersion, kOldestMinorVersion, kMajorVersion, kMinorVersion)
                      + "\n\nThis results file was created by Sorvane version " + GetCreatorVersion() + ".");
    }

    // The resolution the records were computed at: no run computes at a resolution that is not
    // a number or below 0.
    if (const double resolution = GetProcessingResolution(); !std::isfinite(resolution) || resolution < 0)
        return Refuse(m_report, StringPrintf("The results file header gives a processing resolution of %g cm-1, "
                                             "which must be a finite number not below 0. The results file is damaged.",
                                             resolution));

    try {
        for (int k = 0; k < kResultsSubHeaderCount; ++k) {
            const auto kind = static_cast<EResultsSubHeader>(k);
            // The flags now come from the file's block, so objects of unflagged kinds are not read
            // and keep what they held before.
            if (!IsSubHeaderFlagged(kind)) continue;
            CResultsFileSubHeader* sub = m_subHeaders[k].get();
            // Without an object the length of this part is unknown, so it cannot be skipped to
            // reach the next one.
            if (!sub)
                return Refuse(m_report, std::string("Error reading results header.\nThe file holds ") +
                              GetSubHeaderDescription(kind) + ", which this version of Sorvane cannot read.");
            const uint64_t before = file.GetPosition();
            // The sub-header has the report for its own messages, so nothing is added here.
            if (!sub->Read(file, m_report)) return false;
            // The difference is unsigned: a reader that ended 10 bytes before its start would give
            // 2^64 - 10, which fails the comparison below just as a short read does.
            const uint64_t read = file.GetPosition() - before;
            if (read != static_cast<uint64_t>(sub->GetSize()))
                return Refuse(m_report, std::string("Error reading results header.\nThe header's ") +
                              GetSubHeaderDescription(kind) + " take " + std::to_string(read) +
                              " bytes on file, but their size is " + std::to_string(sub->GetSize()) +
                              " bytes. The results file is damaged.");
        }
    } catch (const CFileException& e) {
        return Refuse(m_report, "Error reading results header, " + GetFileExceptionText(e.m_cause));
    }
    // Taken after the sub-headers are read, so that a size depending on their content would be the
    // one from the file.
    m_sizeOnFile = GetSize();
    return true;
}

// Meant for messages: an empty field gives a phrase in place of a number, while GetVersionText
// returns the field as it is.
std::string CResultHdr::GetCreatorVersion() const
{
    const std::string text = fields::kVersionText.Get(m_block.data());
    return text.empty() ? "1.2.9 or earlier" : text;
}

// --- block fields ------------------------------------------------------------------------------

uint16_t CResultHdr::GetMajorVersion() const { return fields::kMajor.Get(m_block.data()); }
uint16_t CResultHdr::GetMinorVersion() const { return fields::kMinor.Get(m_block.data()); }

// Changes only the two numbers in the block; nothing else in the header is converted to suit them.
void CResultHdr::SetVersion(uint16_t major, uint16_t minor)
{
    fields::kMajor.Put(m_block.data(), major);
    fields::kMinor.Put(m_block.data(), minor);
}

// The minor number counts only when the major ones are equal, and as a number: against 1.9, both
// 2.0 and 1.10 pass while 1.8 does not.
bool CResultHdr::IsVersionAtLeast(uint16_t major, uint16_t minor) const
{
    return GetMajorVersion() > major || (GetMajorVersion() == major && GetMinorVersion() >= minor);
}

// GetRecordSize decodes its bytes whatever the version is, so this has to be asked first for a
// header read from an older file.
bool CResultHdr::HasRecordSizeField() const
{
    return IsVersionAtLeast(1, 9);
}

int32_t CResultHdr::GetRecordCount() const { return fields::kRecordCount.Get(m_block.data()); }
void CResultHdr::SetRecordCount(int32_t count) { fields::kRecordCount.Put(m_block.data(), count); }
int32_t CResultHdr::GetRecordSize() const { return fields::kRecordSize.Get(m_block.data()); }
void CResultHdr::SetRecordSize(int32_t size) { fields::kRecordSize.Put(m_block.data(), size); }

// The path getters build a new string from the block on each call, so a result stays valid after
// the field is set again.
std::string CResultHdr::GetBackgroundFileName() const { return fields::kBackgroundPath.Get(m_block.data()); }
void CResultHdr::SetBackgroundFileName(const std::string& p) { fields::kBackgroundPath.Put(m_block.data(), p); }
std::string CResultHdr::GetSourceFileName() const { return fields::kSourcePath.Get(m_block.data()); }
void CResultHdr::SetSourceFileName(const std::string& p) { fields::kSourcePath.Put(m_block.data(), p); }
std::string CResultHdr::GetChemicalSetupFileName() const { return fields::kSetupPath.Get(m_block.data()); }
void CResultHdr::SetChemicalSetupFileName(const std::string& p) { fields::kSetupPath.Put(m_block.data(), p); }

uint16_t CResultHdr::GetGeneralParameter() const { return fields::kGeneralParameter.Get(m_block.data()); }
void CResultHdr::SetGeneralParameter(uint16_t v) { fields::kGeneralParameter.Put(m_block.data(), v); }
double CResultHdr::GetProcessingResolution() const { return fields::kResolution.Get(m_block.data()); }
void CResultHdr::SetProcessingResolution(double r) { fields::kResolution.Put(m_block.data(), r); }
uint16_t CResultHdr::GetNeuralNetworkResultCount() const { return fields::kNeuralNetworkResultCount.Get(m_block.data()); }
void CResultHdr::SetNeuralNetworkResultCount(uint16_t n) { fields::kNeuralNetworkResultCount.Put(m_block.data(), n); }
uint16_t CResultHdr::GetNeuralNetworkRegionCount() const { return fields::kNeuralNetworkRegionCount.Get(m_block.data()); }
void CResultHdr::SetNeuralNetworkRegionCount(uint16_t m) { fields::kNeuralNetworkRegionCount.Put(m_block.data(), m); }
uint32_t CResultHdr::GetCreationTime() const { return fields::kCreationTime.Get(m_block.data()); }
void CResultHdr::SetCreationTime(uint32_t t) { fields::kCreationTime.Put(m_block.data(), t); }
// The field holds the clock's seconds in 32 unsigned bits, so the wider time value is narrowed
// here.
void CResultHdr::ResetCreationTime() { SetCreationTime(static_cast<uint32_t>(std::time(nullptr))); }
std::string CResultHdr::GetVersionText() const { return fields::kVersionText.Get(m_block.data()); }
void CResultHdr::SetVersionText(const std::string& t) { fields::kVersionText.Put(m_block.data(), t); }

// --- sub-headers -------------------------------------------------------------------------------

uint16_t CResultHdr::GetSubHeaderFlag(EResultsSubHeader kind) const
{
    return fields::SubHeaderFlag(kind).Get(m_block.data());
}

// Touches only the block. Clearing a flag keeps the object but takes it out of GetSize and Write,
// and setting one creates no object.
void CResultHdr::SetSubHeaderFlag(EResultsSubHeader kind, uint16_t flag)
{
    fields::SubHeaderFlag(kind).Put(m_block.data(), flag);
}

// Gives the object whether or not its kind is flagged, and null where there is none. The header
// keeps ownership, so the pointer ends with the next SetSubHeader for that kind or with an
// assignment to the header. A kind outside the array throws std::out_of_range.
CResultsFileSubHeader* CResultHdr::GetSubHeader(EResultsSubHeader kind)
{
    return m_subHeaders.at(static_cast<size_t>(kind)).get();
}

const CResultsFileSubHeader* CResultHdr::GetSubHeader(EResultsSubHeader kind) const
{
    return m_subHeaders.at(static_cast<size_t>(kind)).get();
}

// Takes ownership, destroys the former object and sets the flag in the same call so that the two
// agree. For ProcessingSource and DataToSave the object must be of the class the typed getters ask
// for, because they dereference the result.
void CResultHdr::SetSubHeader(EResultsSubHeader kind, std::unique_ptr<CResultsFileSubHeader> subHeader, uint16_t flag)
{
    m_subHeaders.at(static_cast<size_t>(kind)) = std::move(subHeader);
    SetSubHeaderFlag(kind, flag);
}

// Changes made through this reference do not set the flag. SetProcessingSourceParameters does
// both, and so makes sure that the parameters reach the file.
CProcessingSourceParameters& CResultHdr::GetProcessingSourceParameters()
{
    return GetSubHeaderAs<CProcessingSourceResultsFileHeader>(EResultsSubHeader::ProcessingSource)->GetParameters();
}

const CProcessingSourceParameters& CResultHdr::GetProcessingSourceParameters() const
{
    return GetSubHeaderAs<CProcessingSourceResultsFileHeader>(EResultsSubHeader::ProcessingSource)->GetParameters();
}

void CResultHdr::SetProcessingSourceParameters(const CProcessingSourceParameters& parameters)
{
    GetProcessingSourceParameters() = parameters;
    SetSubHeaderFlag(EResultsSubHeader::ProcessingSource, 1);
}

// The caller has to see to the DataToSave flag itself; filling the table through this reference
// does not put it on file.
CDataToSaveResultsFileHeader& CResultHdr::GetDataToSaveHeader()
{
    return *GetSubHeaderAs<CDataToSaveResultsFileHeader>(EResultsSubHeader::DataToSave);
}

const CDataToSaveResultsFileHeader& CResultHdr::GetDataToSaveHeader() const
{
    return *GetSubHeaderAs<CDataToSaveResultsFileHeader>(EResultsSubHeader::DataToSave);
}

// Null has two causes: the kind is not flagged, or its object does not offer the interface. The
// flag is tested first because an unflagged object can exist without having been filled from the
// file.
const IClsChemicalRoles* CResultHdr::GetClsChemicalRoles() const
{
    if (!IsSubHeaderFlagged(EResultsSubHeader::Cls)) return nullptr;
    return dynamic_cast<const IClsChemicalRoles*>(GetSubHeader(EResultsSubHeader::Cls));
}

// Follows the same two steps as GetClsChemicalRoles, so callers must expect null here too. The
// result belongs to the header and must not outlive the sub-header.
const IFilteredChemicals* CResultHdr::GetFilteredChemicals() const
{
    if (!IsSubHeaderFlagged(EResultsSubHeader::AdaptiveBackgroundFiltering)) return nullptr;
    return dynamic_cast<const IFilteredChemicals*>(GetSubHeader(EResultsSubHeader::AdaptiveBackgroundFiltering));
}
