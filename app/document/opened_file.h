#pragma once
// Reading a file given as a document: what it is (its source kind), its header, and for a
// results file its results object, or for a data file its spectrum with the frames it holds,
// all from one open of the path. The reading shows nothing: what the user is to be told (the
// readers' notes, the failure's text) is in the report, in order, for the document's open to
// show once.
//
//     SOpenedFile opened = ReadOpenedFile({path, profile.kind, shares});
//     ShowUserReport(opened.report);

#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "platform/regular_file.h"
#include "platform/user_report.h"

#include <memory>
#include <optional>
#include <string>

class CAbsorbance;
class CFile;
class CArbitrarySpectrum;
class CInterferogram;
class CKavFile;
class CResultHdr;
class CResults;
class CSingleBeam;
class CSpectrum;
class CTransmittance;

// The source kind of a file: .bgd 0 (not read); .dat by its header's data kind (1
// interferogram, 3 absorbance, 4 transmittance, 5 single beam, 6 any other); .rlt 2; .spc by
// its y type (1 -> 1, 2 -> 3, 128 -> 4, 130 -> 5, any other 6). -1 for another extension.
int SourceKindOfDataKind(int dataKind);
int SourceKindOfSpcYType(int yType);

// A .mac file is a macro: it is run (Tools > Macro..., the command line), never opened as a
// document. The box that says so when one is given as a document.
bool IsMacroFile(const std::string& path);
std::string MacroIsNotADocumentText(const std::string& path);

// What a file holds, by its extension and, for a .dat or .spc file, by its header read from
// the file open for it. Nothing is shown: the header reader's words are in the report.
struct SFileKindFound {
    bool identified = false;
    // For another extension, the kind given.
    int kind = 0;
    // The header reader refused the file and said why; a refusal not explained is the
    // extension's ("The file extension is not recognized...").
    bool refusalSaid = false;
    CUserReport report;
    // The header as read (a .dat file's parameters, a .spc file's SPC header), for the
    // spectrum of the file to take over instead of reading it again.
    std::optional<CProcessingSourceParameters> dataHeader;
    std::optional<CSpcFileHeader> spcHeader;
};
SFileKindFound IdentifyFile(CFile& file, const std::string& path, int kindBefore);

struct SOpenRequest {
    std::string path;
    // The kind a file of another extension keeps (the document's kind until then).
    int kindBefore = 0;
    SNetworkShares shares;
};

enum class EOpenFailure {
    None,
    Macro,             // a .mac file: run, never opened
    NotAFile,          // a folder, FIFO, device, or a network path that did not answer
    CannotOpen,        // the system refused the open
    NotIdentified,     // the header reader refused it, or the extension is not one of ours
    NoResults,         // a results file without a whole record
    NoResultsObject,   // the first record says nothing the results object could be made of
    OutOfMemory,
    HeaderRefused,     // the data file's header, read for its spectrum, was refused
    NoPoints,          // a header that gives no points
    FramesDoNotFit,    // interferograms longer than the collection buffer
    NoSpectrum,        // a kind no spectrum is made for
};

struct SOpenedFile {
    SOpenedFile();
    ~SOpenedFile();
    SOpenedFile(SOpenedFile&&) noexcept;
    SOpenedFile& operator=(SOpenedFile&&) noexcept;

    EOpenFailure failure = EOpenFailure::None;
    bool Succeeded() const { return failure == EOpenFailure::None; }
    // The path was opened (the document holds it from then on).
    bool pathOpened = false;
    // The kind was found (the document's run starts afresh from then on).
    bool identified = false;
    int kind = 0;
    // Every note and the failure's text, in the order they arose.
    CUserReport report;

    // A results file (kind 2): the file, open for reading the records, its header and the
    // results object for it (made over this header); the first record's arbitrated count.
    std::unique_ptr<CKavFile> resultsFile;
    std::unique_ptr<CResultHdr> resultHdr;
    std::unique_ptr<CResults> results;
    int arbitratedCount = 0;

    // A data file: its spectrum in the slot of its class, the file open in it for its frames.
    CSpectrum* source = nullptr;
    std::unique_ptr<CInterferogram> interferogram;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    std::unique_ptr<CSingleBeam> singleBeam;
    std::unique_ptr<CArbitrarySpectrum> arbitrary;
};

// Opens the path once (shared read) and reads what the document needs of it.
SOpenedFile ReadOpenedFile(const SOpenRequest& request);
