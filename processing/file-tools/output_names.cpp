/*
 * Builds output file names from paths, type numbers, frame numbers and resolution indexes by
 * string work alone, without touching the disk. Numbers and resolution suffixes go through
 * InsertBeforeExtension, which counts four characters from the end and does not look for a dot.
 */
#include "processing/file-tools/output_names.h"
#include "core/util/string_printf.h"

#include <cstdio>

namespace {

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Inserts text before the last four characters (the ".ext" of the names the tools make).
std::string InsertBeforeExtension(const std::string& base, const std::string& text)
{
    // A base shorter than four characters has the text put in front of all of it: "ab" with "01"
    // gives "01ab".
    const size_t cut = base.size() >= 4 ? base.size() - 4 : 0;
    return base.substr(0, cut) + text + base.substr(cut);
}

} // namespace

std::string SpectrumTypeSuffix(int type)
{
    switch (type) {
    case 0: return "_a";
    case 1: return "_t";
    case 2: return "_s";
    case 3: return "_da";
    default: return "_?";
    }
}

std::string SpectrumOutputNameFromSignal(const std::string& signalPath, int type)
{
    std::string name = FileNameOf(signalPath);
    // The last dot is the one that cuts: "/data/run.1.ida" with type 1 gives "run.1_t.spc".
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + SpectrumTypeSuffix(type) + ".spc";
}

std::string SpectrumBaseOutputName(const std::string& outputPath, const std::string& signalPath, int type,
                                   bool severalSignalFiles)
{
    if (!severalSignalFiles) return outputPath;
    std::string folder = outputPath;
    // An empty folder gets no slash, which would otherwise turn the name into one at the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + SpectrumOutputNameFromSignal(signalPath, type);
}

int DecimalDigits(int n)
{
    return std::snprintf(nullptr, 0, "%d", n);
}

std::string NumberedOutputName(const std::string& base, int number, int digits)
{
    // digits is a minimum width: 7 with 3 digits gives 007, while 1234 with 3 digits stays 1234.
    const std::string text = StringPrintf("%0*d", digits, number);
    return InsertBeforeExtension(base, text);
}

const char* InterferogramResolutionSuffix(int index)
{
    static const char* const kSuffixes[7] = {"_5", "01", "02", "04", "08", "16", "32"};
    return index >= 0 && index < 7 ? kSuffixes[index] : "";
}

std::string InterferogramOutputName(const std::string& outputPath, int resolutionIndex, bool severalResolutions)
{
    if (!severalResolutions) return outputPath;
    return InsertBeforeExtension(outputPath, InterferogramResolutionSuffix(resolutionIndex));
}
