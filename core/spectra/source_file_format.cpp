#include "core/spectra/source_file_format.h"

#include <cstring>

namespace {

// The first 32 bytes of every results file: the results header's name of its format.
constexpr char kResultsFormatName[] = "KAV Results                    ";
static_assert(sizeof kResultsFormatName == 32);

// IDA header fields that hold the collection date and start time.
constexpr size_t kIdaDate = 10;
constexpr size_t kIdaStartTime = 20;
constexpr size_t kIdaTextsEnd = 40;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// "NN?NN?NN" and a NUL, with ? the separator: how the program writes dates and times.
bool IsClockText(const uint8_t* p, char separator)
{
    for (size_t i = 0; i < 8; ++i) {
        const bool ok = (i == 2 || i == 5) ? p[i] == static_cast<uint8_t>(separator) : IsDigit(p[i]);
        if (!ok) return false;
    }
    return p[8] == 0;
}

bool IsTextByte(uint8_t c) { return c == 0 || (c >= 0x20 && c < 0x7F); }

} // namespace

ESourceFileFormat SourceFileFormatOfExtension(const std::string& ext)
{
    if (ext == "rlt") return ESourceFileFormat::kResults;
    if (ext == "dat" || ext == "bgd") return ESourceFileFormat::kIdaData;
    if (ext == "spc") return ESourceFileFormat::kSpc;
    return ESourceFileFormat::kUnrecognized;
}

ESourceFileFormat SourceFileFormatOfContent(const uint8_t* bytes, size_t count)
{
    if (count >= 32 && std::memcmp(bytes, kResultsFormatName, 32) == 0) return ESourceFileFormat::kResults;
    if (count < kIdaTextsEnd) return ESourceFileFormat::kUnrecognized;
    if (IsClockText(bytes + kIdaDate, '/') && IsClockText(bytes + kIdaStartTime, ':'))
        return ESourceFileFormat::kIdaData;
    // The version byte alone could be the second letter of an IDA header's file name: an SPC
    // header also has numbers (its x range) where an IDA header has texts.
    const uint8_t version = bytes[1];
    if (version == 'K' || version == 'L' || version == 'M') {
        for (size_t i = kIdaDate; i < kIdaTextsEnd; ++i)
            if (!IsTextByte(bytes[i])) return ESourceFileFormat::kSpc;
    }
    return ESourceFileFormat::kUnrecognized;
}

std::string DescribeSourceFileFormat(ESourceFileFormat format)
{
    switch (format) {
    case ESourceFileFormat::kResults: return "a results file";
    case ESourceFileFormat::kIdaData: return "an IDA data file";
    case ESourceFileFormat::kSpc: return "an SPC file";
    case ESourceFileFormat::kUnrecognized: break;
    }
    return "a file of no known format";
}
