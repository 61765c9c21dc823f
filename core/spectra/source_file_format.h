#pragma once
// The formats a spectrum's source parameters are read from: the one a file's extension names
// and the one its first bytes show. A reader is chosen by the first and confirmed by the second.

#include <cstddef>
#include <cstdint>
#include <string>

enum class ESourceFileFormat { kUnrecognized, kResults, kIdaData, kSpc };

// The bytes from the start of a file that SourceFileFormatOfContent looks at.
constexpr size_t kSourceFormatProbeSize = 64;

// ".rlt" results, ".dat" and ".bgd" IDA data, ".spc" SPC (the extension in lower case).
ESourceFileFormat SourceFileFormatOfExtension(const std::string& lowerExtension);
// What the first bytes of a file plainly are: the results header's name of its format, the
// IDA header's collection date and start time texts, or the SPC header's version byte where an
// IDA header keeps those texts and the bytes there are no texts. Unrecognized otherwise (a bare
// frame-independent record, a header without its date, too few bytes): the extension decides.
ESourceFileFormat SourceFileFormatOfContent(const uint8_t* bytes, size_t count);
// "a results file", "an IDA data file", "an SPC file".
std::string DescribeSourceFileFormat(ESourceFileFormat format);
