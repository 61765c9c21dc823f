/*
 * Maps a path to one of three shared reader objects. The extension is looked up first, then the
 * start of the file is probed and the position put back for the reader that follows. Recognized
 * content can veto the extension's choice but never replaces it.
 */
#include "core/spectra/source_parameters_reader.h"

#include "core/spectra/interferogram_source_reader.h"
#include "core/spectra/path_parts.h"
#include "core/spectra/results_source_reader.h"
#include "core/spectra/source_file_format.h"
#include "core/spectra/spc_source_reader.h"
#include "core/util/file.h"
#include "platform/user_report.h"

#include <cstdint>

namespace {

// The first bytes of the file; fewer (or none) when it is shorter or cannot be read, in which
// case the reader's own checks report the file.
size_t ReadFirstBytes(CFile& file, uint8_t* bytes, size_t count)
{
    if (!file.IsOpen()) return 0;
    uint64_t position = 0;
    try {
        position = file.GetPosition();
    } catch (const CFileException&) {
        return 0;
    }
    unsigned got = 0;
    try {
        file.SeekToBegin();
        got = file.Read(bytes, static_cast<unsigned>(count));
    } catch (const CFileException&) {
        // A failed read counts as no bytes, which makes the content unrecognized and leaves the
        // extension to decide.
        got = 0;
    }
    try {
        file.Seek(static_cast<int64_t>(position), CFile::begin);
    } catch (const CFileException&) {
        // The reader meets the same failure and reports it.
    }
    return got;
}

} // namespace

const ISourceParametersReader* ChooseSourceParametersReader(CFile& file, const std::string& path,
                                                            CUserReport& report)
{
    // The readers live until the program ends, so the returned pointer stays valid and the caller
    // must not delete it.
    static const CResultsSourceReader results;
    static const CInterferogramSourceReader interferogram;
    static const CSpcSourceReader spc;

    const std::string ext = spectra_paths::LowerExtension(path);
    const ESourceFileFormat named = SourceFileFormatOfExtension(ext);
    if (named == ESourceFileFormat::kUnrecognized) {
        report.Box("Unrecognized file extension \"" + ext + "\"");
        return nullptr;
    }
    uint8_t first[kSourceFormatProbeSize] = {};
    const ESourceFileFormat found = SourceFileFormatOfContent(first, ReadFirstBytes(file, first, sizeof first));
    // A ".dat" file that starts with the results header's name is refused here; a 20-byte ".dat"
    // file is too short to recognize and passes.
    if (found != ESourceFileFormat::kUnrecognized && found != named) {
        report.Box("The file's extension \"." + ext + "\" names " + DescribeSourceFileFormat(named) +
                   ", but the file is " + DescribeSourceFileFormat(found) + "; it is not read.\nFile: " + path);
        return nullptr;
    }
    switch (named) {
    case ESourceFileFormat::kResults: return &results;
    case ESourceFileFormat::kIdaData: return &interferogram;
    case ESourceFileFormat::kSpc: return &spc;
    case ESourceFileFormat::kUnrecognized: break;
    }
    return nullptr;
}

// Tests nothing itself: the caller has already found the count negative, and can return this
// result directly as its own failure.
bool RefuseNegativeFrameCount(int stopScan, const std::string& path, CUserReport& report)
{
    report.Box("The file gives " + std::to_string(stopScan) + " frames; a file holds no frames or more.\nFile: " +
               path);
    return false;
}
