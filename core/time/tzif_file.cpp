/*
 * Extracts the rule text from the end of a compiled zone file. ReadTzifRuleText loads the file
 * whole, and ParseTzifRuleText steps over two header-and-data blocks, the first with 4-byte times
 * and the second with 8-byte times, to the line that follows. The data itself is not decoded; only
 * the counts in the headers are used. On failure `error` is set and `rule` keeps its old value.
 */
#include "core/time/tzif_file.h"

#include <cstdint>
#include <fstream>

namespace {
constexpr std::size_t kHeaderSize = 44;
// Larger files are not zone files.
constexpr std::uintmax_t kMaxFileSize = 1u << 20;

std::uint32_t GetBigEndian32(const std::string& bytes, std::size_t at)
{
    // Does no bounds check; DataBlockSize makes sure of the full header first. The unsigned view
    // keeps bytes above 0x7F from being sign-extended.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Size of the data block that follows the header at `at`, or false when the header is bad.
bool DataBlockSize(const std::string& bytes, std::size_t at, int timeSize, std::uint64_t& size)
{
    if (bytes.size() < at + kHeaderSize || bytes.compare(at, 4, "TZif") != 0) return false;
    const std::uint64_t isUtCount = GetBigEndian32(bytes, at + 20);
    const std::uint64_t isStdCount = GetBigEndian32(bytes, at + 24);
    const std::uint64_t leapCount = GetBigEndian32(bytes, at + 28);
    const std::uint64_t timeCount = GetBigEndian32(bytes, at + 32);
    const std::uint64_t typeCount = GetBigEndian32(bytes, at + 36);
    const std::uint64_t charCount = GetBigEndian32(bytes, at + 40);
    // With 8-byte times, 236 transitions, 6 types, 20 name characters and the other counts 0, this
    // is 1888 + 236 + 36 + 20 = 2180 bytes. The 64-bit counts keep the sum from overflowing.
    size = timeCount * timeSize + timeCount + typeCount * 6 + charCount + leapCount * (timeSize + 4) + isStdCount +
           isUtCount;
    return true;
}
} // namespace

bool ParseTzifRuleText(const std::string& bytes, std::string& rule, std::string& error)
{
    std::uint64_t firstBlock = 0;
    if (!DataBlockSize(bytes, 0, 4, firstBlock)) {
        error = "it is not a compiled zone file";
        return false;
    }
    const char version = bytes[4];
    if (version < '2') {
        error = "the zone file is of the first version, which carries no rule";
        return false;
    }
    const std::uint64_t second = kHeaderSize + firstBlock;
    std::uint64_t secondBlock = 0;
    if (second > bytes.size() || !DataBlockSize(bytes, static_cast<std::size_t>(second), 8, secondBlock)) {
        error = "the zone file is cut short or damaged";
        return false;
    }
    // With a first block of 1000 bytes the second header is at 1044; a second block of 2180 puts
    // this newline at 3268 and the rule at 3269.
    const std::uint64_t footer = second + kHeaderSize + secondBlock;
    if (footer >= bytes.size() || bytes[static_cast<std::size_t>(footer)] != '\n') {
        error = "the zone file is cut short or damaged";
        return false;
    }
    const std::size_t start = static_cast<std::size_t>(footer) + 1;
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
        error = "the zone file's rule is cut short";
        return false;
    }
    // An empty line is well formed but gives no rule to build a zone from, so it counts as a
    // failure.
    if (end == start) {
        error = "the zone file carries no rule";
        return false;
    }
    rule = bytes.substr(start, end - start);
    return true;
}

bool ReadTzifRuleText(const std::string& path, std::string& rule, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the zone file cannot be opened";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = "the zone file cannot be read";
        return false;
    }
    // Tested before the buffer is allocated, so a huge file costs no memory; exactly 1048576 bytes
    // still pass.
    if (static_cast<std::uintmax_t>(size) > kMaxFileSize) {
        error = "it is not a compiled zone file";
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), size);
    if (in.gcount() != size) {
        error = "the zone file cannot be read";
        return false;
    }
    return ParseTzifRuleText(bytes, rule, error);
}
