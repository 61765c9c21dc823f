#include "core/spectra/interferogram_source_reader.h"

#include "core/spectra/data_kind.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/file.h"
#include "platform/user_report.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {
// Sample width of the frames of an IDA file.
uint64_t IdaSampleWidth(int kind, int integerType)
{
    if (kind != kKindInterferogram) return 8;
    return integerType == 0 ? 1 : (integerType == 1 ? 2 : 4);
}
bool IsIdaPath(const std::string& path)
{
    std::string extension;
    if (const size_t dot = path.find_last_of('.'); dot != std::string::npos && path.find('/', dot) == std::string::npos)
        for (char c : path.substr(dot + 1)) extension.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return extension == "dat" || extension == "bgd";
}

// The values of an IDA header that no instrument writes: a number that is not finite in any of
// the axis and scan fields, a negative or (with frames) zero resolution are refused, since every
// frame's wavenumbers follow from them. (An SPC file's converted header carries only what SPC
// holds, so these apply to IDA files only.)
bool CheckIdaHeaderValues(const CIntFileHdr& header, int16_t stopScan, const std::string& path, CUserReport& report)
{
    struct SField {
        size_t offset;
        const char* name;
    };
    constexpr SField kFinite[] = {
        {CIntFileHdr::kScanSpeed, "scan speed"},           {CIntFileHdr::kMirrorVelocity, "mirror velocity"},
        {CIntFileHdr::kSampleFrequency, "sample frequency"}, {CIntFileHdr::kStopFrequency, "last wavenumber"},
        {CIntFileHdr::kMaximumWavenumber, "maximum wavenumber"},
    };
    char buf[240];
    for (const SField& field : kFinite) {
        const double value = header.GetF64(field.offset);
        if (std::isfinite(value)) continue;
        std::snprintf(buf, sizeof buf, "The file header gives a %s of %g, which must be a finite number.", field.name,
                      value);
        report.Box(std::string(buf) + "\nFile: " + path);
        return false;
    }
    const double resolution = header.GetF64(CIntFileHdr::kResolution);
    if (resolution < 0 || (resolution == 0 && stopScan > 0)) {
        std::snprintf(buf, sizeof buf, "The file header gives a resolution of %g cm-1, which must be above 0.",
                      resolution);
        report.Box(std::string(buf) + "\nFile: " + path);
        return false;
    }
    return true;
}
} // namespace

bool CInterferogramSourceReader::Read(CFile& file, const std::string& path,
                                      CProcessingSourceParameters& parameters, CUserReport& report) const
{
    parameters.Acquisition().SetFilePath(path);
    CIntFileHdr header;
    if (!header.ReadOrConvert(file, path, parameters.GetSpcHeader(), report)) return false;
    if (!header.Validate(report)) return false;
    // The frequency axis of every frame follows from these two.
    const double resolution = header.GetF64(CIntFileHdr::kResolution);
    const double first = header.GetF64(CIntFileHdr::kStartFrequency);
    if (!std::isfinite(resolution) || !std::isfinite(first)) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "The file header gives a resolution of %g cm-1 and a first wavenumber of %g cm-1; "
                      "both must be finite numbers.",
                      resolution, first);
        report.Box(std::string(buf) + "\nFile: " + path);
        return false;
    }
    const int16_t stopScan = header.GetI16(CIntFileHdr::kStopScan);
    if (stopScan < 0) return RefuseNegativeFrameCount(stopScan, path, report);
    if (IsIdaPath(path) && !CheckIdaHeaderValues(header, stopScan, path, report)) return false;
    if (stopScan > 0) {
        if (!header.HasScanData(file, report)) return false;
        // The frames the header announces must have a size that fits the file.
        const int kind = HeaderByteToDataKind(header.Bytes()[CIntFileHdr::kDataKindCode]);
        const uint64_t n = header.GetU16(CIntFileHdr::kScanSize);
        const uint64_t width = IdaSampleWidth(kind, header.GetI16(CIntFileHdr::kIntegerType));
        uint64_t length = 0;
        try {
            length = file.GetLength();
        } catch (const CFileException&) {
            // A length that cannot be read is 0: the frames do not fit and the file is refused below.
        }
        if (n == 0 || IdaFrameOffset(2, n, width) > length) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "The file header gives %llu points per frame, which does not fit the "
                          "file's %llu bytes.",
                          static_cast<unsigned long long>(n), static_cast<unsigned long long>(length));
            report.Box(std::string(buf) + "\nFile: " + path);
            return false;
        }
    }
    parameters.TakeFromIdaHeader(header, false);
    return true;
}
