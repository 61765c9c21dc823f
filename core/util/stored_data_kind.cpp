#include "core/util/stored_data_kind.h"

#include "core/spectra/ida_file_header.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// As many first bytes as any of the kinds needs: a setup file's banner may follow a few lines.
constexpr size_t kLook = 64 * 1024;

// The results header's magic (CResultHdr) and the remote access definition file's
// (CRemoteAccessDefinitionFileHeader), each at offset 0; the setup file's version banner
// (CSignalProcessingInformation), on a line of its own text.
constexpr char kResultsMagic[] = "KAV Results                    ";
constexpr char kRemoteAccessMagic[] = "Remote Access Definition";
constexpr char kSetupBanner[] = "Script(Version_";

bool StartsWith(const std::string& bytes, const char* prefix, size_t length)
{
    return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

int16_t Int16At(const std::string& bytes, size_t offset)
{
    const auto lo = static_cast<unsigned char>(bytes[offset]), hi = static_cast<unsigned char>(bytes[offset + 1]);
    return static_cast<int16_t>(lo | (hi << 8));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The IDA header as its reader accepts it (512 bytes; integer type 0..3, precipitation 0..9,
// collect mode 0..4) with a date field "mm/dd/yy" as the writer puts it: 512 zero bytes are no
// data file.
bool IsIdaDataHeader(const std::string& bytes)
{
    using H = CIntFileHdr;
    if (bytes.size() < H::kSize)
        return false;
    const int16_t integerType = Int16At(bytes, H::kIntegerType);
    const int16_t precipitation = Int16At(bytes, H::kPrecipitation);
    const int16_t collectMode = Int16At(bytes, H::kCollectMode);
    const char* date = bytes.data() + H::kDate;
    const bool dated = IsDigit(date[0]) && IsDigit(date[1]) && date[2] == '/' && IsDigit(date[3]) &&
                       IsDigit(date[4]) && date[5] == '/' && IsDigit(date[6]) && IsDigit(date[7]);
    return integerType >= 0 && integerType <= 3 && precipitation >= 0 && precipitation <= 9 && collectMode >= 0 &&
           collectMode <= 4 && dated;
}

bool IsText(const std::string& bytes)
{
    return bytes.find('\0') == std::string::npos;
}

// The macro scanner's first token, past blanks, line ends and // comments: a procedure name
// (a letter, then letters, digits and _) followed by "(".
bool StartsWithProcedureCall(const std::string& bytes)
{
    size_t at = 0;
    for (;;) {
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
            ++at;
        if (bytes.compare(at, 2, "//") != 0)
            break;
        at = bytes.find('\n', at);
        if (at == std::string::npos)
            return false;
    }
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (at >= bytes.size() || !isLetter(bytes[at]))
        return false;
    while (at < bytes.size() && (isLetter(bytes[at]) || IsDigit(bytes[at]) || bytes[at] == '_'))
        ++at;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t'))
        ++at;
    return at < bytes.size() && bytes[at] == '(';
}

} // namespace

SStoredData StoredDataOfBytes(const std::string& bytes)
{
    if (StartsWith(bytes, kResultsMagic, sizeof kResultsMagic - 1))
        return {EStoredData::kResults};
    if (StartsWith(bytes, kRemoteAccessMagic, sizeof kRemoteAccessMagic - 1) &&
        bytes.size() > sizeof kRemoteAccessMagic - 1 && bytes[sizeof kRemoteAccessMagic - 1] == '\0')
        return {EStoredData::kRemoteAccess};
    if (IsIdaDataHeader(bytes))
        return {EStoredData::kData, static_cast<unsigned char>(bytes[CIntFileHdr::kDataKindCode])};
    if (!IsText(bytes))
        return {};
    // The setup reader looks for its banner on any line; a setup file starts with it.
    if (bytes.find(kSetupBanner) != std::string::npos)
        return {EStoredData::kSetup};
    if (StartsWithProcedureCall(bytes))
        return {EStoredData::kMacro};
    return {};
}

SStoredData StoredDataOf(const std::string& path, const std::string& folder)
{
    if (path.empty())
        return {};
    std::filesystem::path p(path);
    if (p.is_relative() && !folder.empty())
        p = std::filesystem::path(folder) / p;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    std::ifstream in(p, std::ios::binary);
    std::string bytes(kLook, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return StoredDataOfBytes(bytes);
}

std::string DescribeStoredData(const SStoredData& data)
{
    switch (data.kind) {
    case EStoredData::kNone: return {};
    case EStoredData::kResults: return "a results file";
    case EStoredData::kSetup: return "a setup file";
    case EStoredData::kMacro: return "a macro";
    case EStoredData::kRemoteAccess: return "a remote access definition file";
    case EStoredData::kData: break;
    }
    switch (data.dataType) {
    case 0: return "an interferogram data file";
    case 1: return "a single beam data file";
    case 2: return "an absorbance data file";
    case 3: return "a transmittance data file";
    default: return "a data file";
    }
}
