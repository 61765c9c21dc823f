#include "app/document/opened_file.h"

#include "app/document/document_profile.h"
#include "app/document/stored_frames.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "core/util/kav_file.h"
#include "core/util/lower_case.h"
#include "core/util/path_utils.h"
#include "platform/status_reporting.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

SOpenedFile::SOpenedFile() = default;
SOpenedFile::~SOpenedFile() = default;
SOpenedFile::SOpenedFile(SOpenedFile&&) noexcept = default;
SOpenedFile& SOpenedFile::operator=(SOpenedFile&&) noexcept = default;

bool IsMacroFile(const std::string& path) { return LowerCase(GetPathExtension(path)) == "mac"; }

std::string MacroIsNotADocumentText(const std::string& path)
{
    return "Failed to open document: " + path +
           " is a macro, not a document. Run it with Tools > Macro... or give it on the command line.";
}

namespace {

const char* const kExtensionNotRecognized = "The file extension is not recognized or\n the SPC file type is not supported.";

constexpr unsigned kOpenForReading = CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary;

// "Failed to open document: <path>: no such file or directory." with the system's reason, or
// the file layer's when the system gave none.
std::string OpenFailure(const std::string& path, const CFileException& error)
{
    // A refused share lock leaves errno of the lock call, which says less than the cause.
    const bool systemReason = error.m_osError != 0 && error.m_cause != kFileSharingViolation;
    std::string reason = systemReason ? std::string(std::strerror(error.m_osError)) : error.GetErrorText();
    if (!reason.empty())
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    while (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    return "Failed to open document: " + path + ": " + reason + ".";
}

// The open refuses what is no regular file with one of these; what the path names is then
// looked at again, for the message only.
bool RefusedAsNoRegularFile(const CFileException& error)
{
    return error.m_osError == EISDIR || error.m_osError == ENODEV || error.m_osError == ENXIO ||
           error.m_osError == EOPNOTSUPP;
}

// The whole records a results file holds after its header: a copied or cut file may hold fewer
// than its header counts, and a frame the file does not hold cannot be shown. -1 when the
// record size is not known.
int64_t CountWholeRecords(CKavFile& file, const CResultHdr& header, const CResults& results)
{
    const int64_t recordSize = header.GetRecordSize() > 0 ? header.GetRecordSize() : results.GetFileRecordSize();
    if (recordSize <= 0)
        return -1;
    try {
        const int64_t length = static_cast<int64_t>(file.GetLength());
        const int64_t start = header.GetSizeOnFile();
        return length > start ? (length - start) / recordSize : 0;
    } catch (const CFileException&) {
        return -1;
    }
}

SOpenedFile Fail(SOpenedFile opened, EOpenFailure failure, const std::string& text = {})
{
    opened.failure = failure;
    if (!text.empty())
        opened.report.Box(text);
    return opened;
}

SOpenedFile ReadResultsFile(SOpenedFile opened, std::unique_ptr<CKavFile> file, const std::string& path)
{
    const char* noResults = "The file contains no results data.";
    try {
        opened.resultHdr = std::make_unique<CResultHdr>();
    } catch (const std::bad_alloc&) {
        return Fail(std::move(opened), EOpenFailure::OutOfMemory);
    }
    CResultHdr& header = *opened.resultHdr;
    if (!header.Read(*file)) {
        opened.report.Append(header.GetReport());
        return Fail(std::move(opened), EOpenFailure::HeaderRefused);
    }
    if (header.GetRecordCount() <= 0) // below zero: a damaged count
        return Fail(std::move(opened), EOpenFailure::NoResults, noResults);
    try {
        file->Seek(header.GetSizeOnFile(), CFile::begin);
    } catch (const CFileException&) {
        // Reading the header left the file at its end already; should the seek fail, the probe
        // below reads from there, and a probe that cannot read says so.
    }
    CResults probe(*file);
    if (!probe.IsAllocationOk())
        return Fail(std::move(opened), EOpenFailure::NoResultsObject,
                    "Could not get information from the file to create the results object.");
    try {
        opened.results = std::make_unique<CResults>(&header, probe.GetProbeArbitratedCount(),
                                                    probe.GetProbeClsChemicalCount(), probe.GetProbeClsRegionCount());
    } catch (const std::bad_alloc&) {
        opened.results.reset();
    }
    if (!opened.results || !opened.results->IsAllocationOk()) {
        opened.results.reset();
        return Fail(std::move(opened), EOpenFailure::OutOfMemory);
    }
    // The frames are the records the file holds: a header that counts more (a copy taken while
    // the station was writing, a file cut short) is taken at the file's word, in memory only;
    // the file is open for reading.
    const int64_t whole = CountWholeRecords(*file, header, *opened.results);
    if (whole >= 0 && whole < header.GetRecordCount()) {
        if (whole == 0)
            return Fail(std::move(opened), EOpenFailure::NoResults, noResults);
        const std::string said = "The results file " + path + " counts " + std::to_string(header.GetRecordCount()) +
                                 " records but holds " + std::to_string(whole) + " whole: its frames are those " +
                                 std::to_string(whole) + ".";
        opened.report.StatusLine(said, true);
        opened.report.Box(said);
        header.SetRecordCount(static_cast<int32_t>(whole));
    }
    opened.arbitratedCount = probe.GetProbeArbitratedCount();
    opened.resultsFile = std::move(file);
    return opened;
}

// The spectrum of the kind's class, in its slot; false for a kind without one.
bool MakeSourceSpectrum(SOpenedFile& opened)
{
    switch (opened.kind) {
    case kBackgroundDocument:
    case kCollectionDocument:
        opened.interferogram = std::make_unique<CInterferogram>();
        opened.source = opened.interferogram.get();
        return true;
    case kAbsorbanceSourceDocument:
        opened.absorbance = std::make_unique<CAbsorbance>();
        opened.source = opened.absorbance.get();
        return true;
    case kTransmittanceSourceDocument:
        opened.transmittance = std::make_unique<CTransmittance>();
        opened.source = opened.transmittance.get();
        return true;
    case kSingleBeamSourceDocument:
        opened.singleBeam = std::make_unique<CSingleBeam>();
        opened.source = opened.singleBeam.get();
        return true;
    case kOtherSpectrumDocument:
        opened.arbitrary = std::make_unique<CArbitrarySpectrum>();
        opened.source = opened.arbitrary.get();
        return true;
    default: return false;
    }
}

// The header as the identification read it is taken as it is.
SOpenedFile ReadDataFile(SOpenedFile opened, std::unique_ptr<CKavFile> file, const std::string& path,
                         const SFileKindFound& identity)
{
    try {
        if (!MakeSourceSpectrum(opened))
            return Fail(std::move(opened), EOpenFailure::NoSpectrum);
    } catch (const std::bad_alloc&) {
        return Fail(std::move(opened), EOpenFailure::OutOfMemory);
    }
    CSpectrum& source = *opened.source;
    source.AdoptFile(std::move(file));
    bool header = false;
    if (identity.dataHeader) {
        header = source.TakeSourceHeader(*identity.dataHeader, path);
    } else if (identity.spcHeader) {
        CProcessingSourceParameters read;
        CUserReport said;
        header = read.TakeReadSpcHeader(*source.GetFile(), *identity.spcHeader, path, said);
        opened.report.Append(said);
        if (header) {
            header = source.TakeSourceHeader(read, path);
            // Parameters copy without their SPC header, and the frames are read by it.
            source.GetSourceParameters().GetSpcHeader() = read.GetSpcHeader();
        }
    } else {
        header = source.ReadHeaderFromFile();
    }
    opened.report.Append(source.GetReport());
    if (!header)
        return Fail(std::move(opened), EOpenFailure::HeaderRefused);
    // A header of zero bytes (a sparse or zero-filled file) passes for a file without frames:
    // nothing of it could be shown.
    const int points = source.GetSourceParameters().Axis().GetPointCount();
    if (points <= 0)
        return Fail(std::move(opened), EOpenFailure::NoPoints,
                    "Failed to open document: " + path + " holds no data (its header gives no points).");
    // Interferograms longer than the collection buffer cannot be read: said once here, not once
    // for every frame stepped to.
    if (opened.interferogram && points > CInterferogram::kBufferSize)
        return Fail(std::move(opened), EOpenFailure::FramesDoNotFit,
                    "Failed to open document: " + CInterferogram::FramesDoNotFitText(points, path));
    // A header counting more frames than the file holds is said once, and the frames held go.
    TakeStoredFrames(source, path, opened.report);
    return opened;
}

} // namespace

SOpenedFile ReadOpenedFile(const SOpenRequest& request)
{
    const std::string& path = request.path;
    SOpenedFile opened;
    if (IsMacroFile(path))
        return Fail(std::move(opened), EOpenFailure::Macro, MacroIsNotADocumentText(path));
    // A path that may hang is looked at on a worker first; any other is only opened, and the
    // open itself refuses what is no regular file.
    if (request.shares.MayHang(path)) {
        if (const std::string notAFile = CheckRegularFile(path, request.shares); !notAFile.empty())
            return Fail(std::move(opened), EOpenFailure::NotAFile, "Failed to open document: " + notAFile);
    }
    auto file = std::make_unique<CKavFile>();
    if (CFileException error; !file->Open(path, kOpenForReading, &error)) {
        if (RefusedAsNoRegularFile(error)) {
            if (const std::string notAFile = WhyNotARegularFile(path, GetFileKind(path)); !notAFile.empty())
                return Fail(std::move(opened), EOpenFailure::NotAFile, "Failed to open document: " + notAFile);
        }
        return Fail(std::move(opened), EOpenFailure::CannotOpen, OpenFailure(path, error));
    }
    opened.pathOpened = true;

    SFileKindFound identity = IdentifyFile(*file, path, request.kindBefore);
    opened.report.Append(identity.report);
    opened.kind = identity.kind;
    if (!identity.identified)
        return Fail(std::move(opened), EOpenFailure::NotIdentified,
                    identity.refusalSaid ? "" : kExtensionNotRecognized);
    opened.identified = true;

    if (opened.kind == kProcessingDocument)
        return ReadResultsFile(std::move(opened), std::move(file), path);
    return ReadDataFile(std::move(opened), std::move(file), path, identity);
}

SFileKindFound IdentifyFile(CFile& file, const std::string& path, int kindBefore)
{
    SFileKindFound identity;
    identity.kind = kindBefore;
    const std::string extension = LowerCase(GetPathExtension(path));
    if (extension == "bgd") {
        identity.kind = kBackgroundDocument;
    } else if (extension == "dat") {
        CProcessingSourceParameters& read = identity.dataHeader.emplace();
        if (!read.ReadFromFile(file, path, identity.report)) {
            identity.dataHeader.reset();
            identity.refusalSaid = !identity.report.IsEmpty();
            return identity;
        }
        identity.kind = SourceKindOfDataKind(read.Acquisition().GetDataKind());
    } else if (extension == "rlt") {
        identity.kind = kProcessingDocument;
    } else if (extension == "spc") {
        CSpcFileHeader& read = identity.spcHeader.emplace();
        if (read.Read(file, path, identity.report) != 0) {
            identity.spcHeader.reset();
            identity.refusalSaid = true;
            return identity;
        }
        identity.kind = SourceKindOfSpcYType(read.GetYType());
    }
    identity.identified = true;
    return identity;
}

int SourceKindOfDataKind(int dataKind)
{
    switch (dataKind) {
    case kKindInterferogram: return kCollectionDocument;
    case kKindAbsorbance: return kAbsorbanceSourceDocument;
    case kKindTransmittance: return kTransmittanceSourceDocument;
    case kKindSingleBeam: return kSingleBeamSourceDocument;
    default: return kOtherSpectrumDocument;
    }
}

int SourceKindOfSpcYType(int yType)
{
    switch (yType) {
    case 1: return kCollectionDocument;
    case 2: return kAbsorbanceSourceDocument;
    case 128: return kTransmittanceSourceDocument;
    case 130: return kSingleBeamSourceDocument;
    default: return kOtherSpectrumDocument;
    }
}
