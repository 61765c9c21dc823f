// The files of a data document: the source kind of a file, the spectrum objects made for it,
// opening an existing file (results files with their processing source, background and saved
// spectra) and creating the files of a new document; the document title.

#include "app/document/document_opening.h"

#include "app/document/document_host.h"
#include "app/document/document_run_control.h"
#include "app/document/document_seams.h"
#include "app/document/document_state.h"
#include "app/document/document_view_reads.h"
#include "app/document/output_files.h"
#include "app/document/document_texts.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/data_to_save_sub_header.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/spc_file.h"
#include "core/util/file_creation.h"
#include "core/util/kav_file.h"
#include "core/util/lower_case.h"
#include "core/util/path_utils.h"
#include "platform/run_fault.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "reports/averaging/concentration_averager.h"

#include <algorithm>
#include <new>

namespace {

// The shared flags let other programs keep writing the file while it is read, so a file still
// being recorded can be viewed. The protected flags below refuse writers for as long as the file
// is open.
constexpr unsigned kSharedRead = CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary;
constexpr unsigned kProtectedRead = CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary;

const char* kBackgroundFilter = "Background (*.bgd)|*.bgd|Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc||";

std::string DoesNotContain(const std::string& path, const char* kinds)
{
    return "File " + path + " does not contain " + kinds + " data.";
}

// A new data file appears with its header or not at all (a crash before its header would leave
// a file no reader takes); the start of the run writes the header again with its start time.
bool CreateDataFileWithHeader(CSpectrum& spectrum, const std::string& path, const CRunFaults& faults)
{
    // The spectrum owns this file object and it is used without a null check, so the spectrum must
    // come with one.
    CKavFile& file = *spectrum.GetFile();
    // The folder is made before the open, which would otherwise fail on a missing one.
    faults.MakeMissingOutputFolder(path);
    CFileException error;
    if (!OpenForCreation(file, path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause, error.m_heldBy);
        faults.ReportCreationFault(path, error.m_cause);
        return false;
    }
    // Starts false so that a header write that throws ends in the same place as one that reports
    // failure: the creation is abandoned below.
    bool header = false;
    try {
        header = ShowUserReportAndPass(spectrum.WriteHeaderToFile(), spectrum.GetReport());  // says itself what failed
    } catch (const CFileException& failed) {
        ShowFileIoErrorText("Error writing file header.", path, failed.m_cause);
    }
    // The commit runs only after a written header. If the header failed, its words were already
    // shown above, so the inner test speaks only for a failed commit. Both cases then abandon the
    // creation.
    if (!header || !CommitCreation(file, &error)) {
        if (header) {
            ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
            faults.ReportCreationFault(path, error.m_cause);
        }
        AbandonCreation(file);
        return false;
    }
    return true;
}

} // namespace

// Finds the kind in one of two ways: a .dat file met while the document collects from the FTIR is
// taken as a collection by its extension alone, and everything else goes through IdentifyFile. A
// true result therefore does not prove that the file exists or was opened; LocateFile checks the
// path separately for that reason.
bool CDocumentOpening::GetFileSourceKind(const std::string& path, int& kind, CFileException* error, bool alwaysOpen,
                                         std::unique_ptr<CKavFile>* keep)
{
    const std::string extension = LowerCase(GetPathExtension(path));
    // An .spc file is always opened. A .dat file is opened for a document opened from a file or
    // one not collecting from the FTIR. Other extensions are opened here only with alwaysOpen. The
    // extension is lowered first, so RUN.DAT and run.dat are treated alike.
    const bool open = alwaysOpen || extension == "spc" ||
                      (extension == "dat" && (m_profile.openedFromFile || !m_reads.IsCollectingFromFtir()));
    // Cleared before the open, so a file that cannot be opened never inherits the refusal of an
    // earlier call, and IdentifySourceFile still shows its own message for it.
    m_headerRefusalSaid = false;
    // Kept on the heap so that the open file can be handed to the caller through keep without
    // opening it a second time.
    auto opened = std::make_unique<CKavFile>();
    CKavFile& file = *opened;
    if (open && !file.Open(path, kSharedRead, error))
        return false;
    if (!open && extension == "dat") {
        kind = kCollectionDocument;
    } else {
        const SFileKindFound identity = IdentifyFile(file, path, kind);
        ShowUserReport(identity.report);
        if (!identity.identified) {
            m_headerRefusalSaid = identity.refusalSaid;
            return false;
        }
        kind = identity.kind;
    }
    // The caller's pointer is set only when a file is really open; otherwise it stays as it was,
    // so callers must be ready for an empty one. Without keep the file is closed here.
    if (keep && file.IsOpen())
        *keep = std::move(opened);
    else if (file.IsOpen())
        file.Abort();
    return true;
}

// Stores the kind found straight into the profile, which OpenNewFile and LocateSourceFiles later
// branch on.
bool CDocumentOpening::IdentifySourceFile(const std::string& path)
{
    CFileException error;
    if (!GetFileSourceKind(path, m_profile.kind, &error, false)) {
        // A header reader that refused the file has said why, once: a second box would only
        // guess at the reason.
        if (!m_headerRefusalSaid)
            ShowMessage("The file extension is not recognized or\n the SPC file type is not supported.");
        return false;
    }
    return true;
}

// Makes the spectrum object for a kind and points processingSource at it. The unique_ptr member
// owns the object and processingSource only refers to it, so the two must change together.
// Allocation comes before either assignment, so running out of memory leaves the earlier object
// and pointer in place.
bool CDocumentOpening::CreateSourceSpectrum(int kind)
{
    try {
        switch (kind) {
        case kBackgroundDocument:
        case kCollectionDocument:
            m_spectra.signalInterferogram = std::make_unique<CInterferogram>();
            m_spectra.processingSource = m_spectra.signalInterferogram.get();
            break;
        case kAbsorbanceSourceDocument:
            m_spectra.absorbance = std::make_unique<CAbsorbance>();
            m_spectra.processingSource = m_spectra.absorbance.get();
            break;
        case kTransmittanceSourceDocument:
            m_spectra.transmittance = std::make_unique<CTransmittance>();
            m_spectra.processingSource = m_spectra.transmittance.get();
            break;
        case kSingleBeamSourceDocument:
            m_spectra.signalSingleBeam = std::make_unique<CSingleBeam>();
            m_spectra.processingSource = m_spectra.signalSingleBeam.get();
            break;
        case kOtherSpectrumDocument:
            m_spectra.arbitrarySpectrum = std::make_unique<CArbitrarySpectrum>();
            m_spectra.processingSource = m_spectra.arbitrarySpectrum.get();
            break;
        // A kind without a source spectrum, such as a results document, creates nothing and still
        // returns true, leaving processingSource unchanged. Callers that use the pointer
        // afterwards must rule such kinds out first, as LocateSourceFiles and OpenNewFile do.
        default: break;
        }
    } catch (const std::bad_alloc&) {
        ShowDocumentMemoryError(__LINE__);
        return false;
    }
    return true;
}

// Replaces the spectrum that holds one kind of saved data. Assigning the new object destroys the
// old one, and processingSource or background may still refer to it, so the cases that re-point
// them compare the addresses before the replacement; afterwards the old address could no longer be
// matched.
bool CDocumentOpening::CreateDataKindSpectrum(int kind)
{
    try {
        switch (kind) {
        case kSaveInterferogram: {
            // The second test keeps two null pointers from counting as a match: with no source and
            // no interferogram yet, the new object must not become the processing source.
            const bool wasSource = m_spectra.processingSource == m_spectra.signalInterferogram.get() && m_spectra.signalInterferogram;
            m_spectra.signalInterferogram = std::make_unique<CInterferogram>();
            if (wasSource)
                m_spectra.processingSource = m_spectra.signalInterferogram.get();
            return true;
        }
        case kSaveBackgroundSingleBeam: {
            // The same care for the background, which refers to either the background single beam
            // or the background interferogram; only the first is replaced here.
            const bool wasBackground = m_spectra.background == m_spectra.backgroundSingleBeam.get() && m_spectra.backgroundSingleBeam;
            m_spectra.backgroundSingleBeam = std::make_unique<CSingleBeam>();
            if (wasBackground)
                m_spectra.background = m_spectra.backgroundSingleBeam.get();
            return true;
        }
        case kSaveSignalSingleBeam: {
            const bool wasSource = m_spectra.processingSource == m_spectra.signalSingleBeam.get() && m_spectra.signalSingleBeam;
            m_spectra.signalSingleBeam = std::make_unique<CSingleBeam>();
            if (wasSource)
                m_spectra.processingSource = m_spectra.signalSingleBeam.get();
            return true;
        }
        case kSaveAbsorbance: {
            const bool wasSource = m_spectra.processingSource == m_spectra.absorbance.get() && m_spectra.absorbance;
            m_spectra.absorbance = std::make_unique<CAbsorbance>();
            if (wasSource)
                m_spectra.processingSource = m_spectra.absorbance.get();
            return true;
        }
        case kSaveTransmittance:
            m_spectra.transmittance = std::make_unique<CTransmittance>();
            return true;
        // Kinds without a spectrum of their own, such as the results, are refused without a
        // message.
        default: return false;
        }
    } catch (const std::bad_alloc&) {
        ShowDocumentMemoryError(__LINE__);
        return false;
    }
}

// ReadOpenedFile does all the reading into a separate result, and the document takes over its
// objects only when both the read and the run reset succeeded. A results file brings in no spectra
// here: its source, background and saved spectra are opened later by LocateSourceFiles.
bool CDocumentOpening::OnOpenDocument(const std::string& path)
{
    m_profile.openedFromFile = true;
    m_parts.runControl.SetPlaybackMode(true);
    m_reads.SetModifiedFlag(false);
    m_state.pathName = path;
    SOpenedFile opened = ReadOpenedFile({path, m_profile.kind, m_windows.NetworkShares()});
    // The hold depends only on the path having been opened, so it is taken even when the file is
    // then not identified or the reset is refused.
    if (opened.pathOpened)
        HoldOpenedFile(path);
    // A run whose reset is refused (the refusal is in the status log) opens nothing.
    bool reset = true;
    if (opened.identified) {
        // The kind changes only for an identified file; otherwise the profile keeps its earlier
        // kind and the run is not reset.
        m_profile.kind = opened.kind;
        reset = m_parts.runControl.ResetRun();
    }
    // Shown before the outcome is tested, so what the reader had to say appears for a failed open
    // as well as a successful one.
    ShowUserReport(opened.report);
    if (opened.failure == EOpenFailure::OutOfMemory)
        ShowDocumentMemoryError(__LINE__);
    if (!opened.Succeeded() || !reset)
        return false;
    // The results file, its header and the results move in together. LocateSourceFiles reads the
    // header for the paths of the other files, so this must have happened before it is called.
    if (opened.kind == kProcessingDocument) {
        m_processing.resultsFile = std::move(opened.resultsFile);
        m_processing.resultHdr = std::move(opened.resultHdr);
        m_processing.results = std::move(opened.results);
        // Without this sub-header the table of saved kinds stays as the document had it.
        if (m_processing.resultHdr->IsSubHeaderFlagged(EResultsSubHeader::DataToSave))
            m_DataToSave = m_processing.resultHdr->GetDataToSaveHeader().GetDataToSave();
        m_processing.averaging->CreateAveragingWindows(opened.arbitratedCount);
        return true;
    }
    // Only the spectra that the reader made replace the document's own; an empty pointer leaves
    // the existing object alone.
    if (opened.interferogram)
        m_spectra.signalInterferogram = std::move(opened.interferogram);
    if (opened.absorbance)
        m_spectra.absorbance = std::move(opened.absorbance);
    if (opened.transmittance)
        m_spectra.transmittance = std::move(opened.transmittance);
    if (opened.singleBeam)
        m_spectra.signalSingleBeam = std::move(opened.singleBeam);
    if (opened.arbitrary)
        m_spectra.arbitrarySpectrum = std::move(opened.arbitrary);
    // Moving a unique_ptr leaves its object at the same address, so the source pointer stays valid
    // after the moves above.
    m_spectra.processingSource = opened.source;
    return true;
}

// There are three outcomes. True with available untouched means the file was found, true with
// available cleared means go on without it, and false means the user cancelled and the whole
// opening should end. Available is never set to true here, so the caller must do that before the
// call.
bool CDocumentOpening::LocateFile(std::string& path, unsigned promptId, const std::string& dialogTitle,
                         const std::string& defaultExtension, const std::string& initialName, const char* filter,
                         bool& available, int* found, std::unique_ptr<CKavFile>* keep)
{
    for (;;) {
        int kind = 0;
        CFileException error;
        // The path test is needed because a kind can be settled from the extension without opening
        // anything.
        if (GetFileSourceKind(path, kind, &error, false, keep) && PathExists(path)) {
            if (found)
                *found = kind;
            return true;
        }
        // A file kept in a round that did not succeed is dropped, so the caller cannot receive an
        // open file that belongs to a rejected path.
        if (keep)
            keep->reset();
        // With prompting switched off a missing file is no error: the document opens without it
        // and no box appears.
        if (!m_station.IsPromptForMissingFiles()) {
            available = false;
            return true;
        }
        const std::string text = FormatDocumentText(promptId, path, GetFileExceptionText(error.m_cause));
        const MessageAnswer answer = UserInteraction().ShowMessageBox(text, MessageButtons::YesNoCancel,
                                                                      MessageIcon::Exclamation);
        if (answer == MessageAnswer::Cancel)
            return false;
        if (answer == MessageAnswer::No) {
            available = false;
            return true;
        }
        // Leaving the file dialog without a choice counts as Cancel, not as No.
        std::string chosen;
        if (!m_windows.DocumentDialogs().PromptForExistingFile(dialogTitle, defaultExtension, initialName, filter, chosen))
            return false;
        // The path is the caller's own string, so the choice reaches the caller too. The chosen
        // file then goes through the same checks, and the box returns if it fails them.
        path = chosen;
    }
}

bool CDocumentOpening::OpenSpectrumFileOf(CSpectrum& spectrum, const std::string& path, unsigned flags)
{
    CFileException error;
    if (!spectrum.GetFile()->Open(path, flags, &error)) {
        ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    return true;
}

// Avoids a second open when LocateFile already left the right file open. The paths are compared as
// plain text; an empty pointer, a closed file or a different path leads to a fresh shared open.
bool CDocumentOpening::TakeOrOpenFileOf(CSpectrum& spectrum, std::unique_ptr<CKavFile> file, const std::string& path)
{
    if (file && file->IsOpen() && file->GetFilePath() == path) {
        spectrum.AdoptFile(std::move(file));
        return true;
    }
    return OpenSpectrumFileOf(spectrum, path, kSharedRead);
}

// For a results document this works in a fixed order: source, background, then each saved kind.
// The located source path is needed by the loop over the kinds, and the source spectrum by the
// title. Other kinds of document already have their spectra and go straight to the title and the
// first step. False at any point ends the opening.
bool CDocumentOpening::LocateSourceFiles()
{
    if (m_profile.kind == kProcessingDocument) {
        // For a remote viewer the paths stored in the results are mapped to the root it reads
        // from. An empty path stays empty, since empty means that no file was named.
        auto mapped = [this](const std::string& path) {
            return m_profile.remoteViewer && !path.empty()
                       ? m_station.RemoteFollowing().MapPathToRoot(path, m_profile.remoteAccessDefinitionPath)
                       : path;
        };
        m_profile.sourceDataPath = mapped(m_processing.resultHdr->GetSourceFileName());
        // A results header that names no source skips the search altogether, so nobody is asked
        // about a file that was never recorded.
        m_profile.sourceAvailable = !m_profile.sourceDataPath.empty();
        // The file found is read on as it was opened to find it.
        int sourceKind = 0;
        std::unique_ptr<CKavFile> sourceFile;
        if (m_profile.sourceAvailable &&
            !LocateFile(m_profile.sourceDataPath, kTextMissingSource,
                        "Processing Source File (Interferogram, Single Beam, or Absorbance)", "dat", "*.dat",
                        "Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc||", m_profile.sourceAvailable, &sourceKind,
                        &sourceFile))
            return false;
        // Tested again because LocateFile may have cleared the flag. An arbitrary spectrum then
        // takes the source's place, carrying the parameters saved in the results header, so that
        // code needing a processing source still has one. Its stop scan comes from the record
        // count, capped before the cast to 16 bits.
        if (!m_profile.sourceAvailable) {
            if (!CreateSourceSpectrum(kOtherSpectrumDocument))
                return false;
            m_spectra.arbitrarySpectrum->GetSourceParameters() = m_processing.resultHdr->GetProcessingSourceParameters();
            m_spectra.arbitrarySpectrum->GetSourceParameters().Acquisition().SetStopScan(
                static_cast<int16_t>(std::min<int32_t>(m_processing.resultHdr->GetRecordCount(), kFrameCountWrap)));
        } else {
            const int kind = sourceKind;
            // Checked before CreateSourceSpectrum, which would make no object for a results file
            // and leave nothing valid to read the header into.
            if (kind == kProcessingDocument || kind == kTransmittanceSourceDocument || kind == kOtherSpectrumDocument) {
                ShowMessage(DoesNotContain(m_profile.sourceDataPath, "Interferogram, Single beam, or Absorbance"));
                return false;
            }
            if (!CreateSourceSpectrum(kind) ||
                !TakeOrOpenFileOf(*m_spectra.processingSource, std::move(sourceFile), m_profile.sourceDataPath) ||
                !ShowUserReportAndPass(m_spectra.processingSource->ReadHeaderFromFile(),
                                       m_spectra.processingSource->GetReport()))
                return false;
            // The document's frames are its results: a source that holds more frames than
            // there are records (results cut short, or copied while the station wrote them)
            // shows no frame without its results.
            CProcessingSourceParameters& source = m_spectra.processingSource->GetSourceParameters();
            // With 120 records and a source of 200 scans the stop scan drops to 120; with 300
            // records it stays at 200. The limit is applied before the cast because the stop scan
            // is a 16-bit value.
            const int32_t records = std::min<int32_t>(m_processing.resultHdr->GetRecordCount(), kFrameCountWrap);
            if (source.Acquisition().GetStopScan() > records)
                source.Acquisition().SetStopScan(static_cast<int16_t>(records));
        }

        m_profile.backgroundPath = mapped(m_processing.resultHdr->GetBackgroundFileName());
        m_profile.backgroundAvailable = !m_profile.backgroundPath.empty();
        // The background is opened again, protected from writers while it is read.
        int backgroundKind = 0;
        if (m_profile.backgroundAvailable &&
            !LocateFile(m_profile.backgroundPath, kTextMissingBackground,
                        "Processing Background File (Interferogram or Single Beam)", "bgd", "*.bgd", kBackgroundFilter,
                        m_profile.backgroundAvailable, &backgroundKind))
            return false;
        // LocateFile may have cleared the flag or changed the path, so both are read again here.
        if (m_profile.backgroundAvailable && !OpenBackgroundFile(m_profile.backgroundPath, backgroundKind))
            return false;

        // The loop relies on the saved kinds being consecutive values from the interferogram to
        // the results. The mapped path is written back even for kinds that are then skipped, so
        // the table holds paths this viewer can use.
        for (int kind = kSaveInterferogram; kind <= kSaveResults; ++kind) {
            std::string path = mapped(m_DataToSave.GetFilePath(kind));
            m_DataToSave.SetFilePath(kind, path);
            // A kind whose path equals the source path is skipped because that file is already
            // open as the processing source. The comparison uses the path as located, including
            // one the user chose in the dialog.
            const bool wanted = kind != kSaveResults && path != m_profile.sourceDataPath && m_DataToSave.IsKindSaved(kind) &&
                                !path.empty();
            if (!wanted)
                continue;
            m_DataToSave.SetAvailable(kind, true);
            bool available = true;
            const std::string extension = m_DataToSave.GetExtension(kind);
            int found = 0;
            std::unique_ptr<CKavFile> file;
            if (!LocateFile(path, kTextMissingSpectrum, m_DataToSave.GetKindName(kind) + " File", extension,
                            "*." + extension, kBackgroundFilter, available, &found, &file))
                return false;
            // Stored after the search, since the user may have declined the file or picked
            // another; a declined kind is marked unavailable and the loop goes on to the next.
            m_DataToSave.SetAvailable(kind, available);
            m_DataToSave.SetFilePath(kind, path);
            if (!available)
                continue;
            // Must come before GetKindSpectrum, because it replaces the object and a pointer
            // fetched earlier would refer to a destroyed one.
            if (!CreateDataKindSpectrum(kind))
                return false;
            CSpectrum* spectrum = m_reads.GetKindSpectrum(kind);
            if (!TakeOrOpenFileOf(*spectrum, std::move(file), path) ||
                !ShowUserReportAndPass(spectrum->ReadHeaderFromFile(), spectrum->GetReport()))
                return false;
        }
    }

    UpdateTitle();
    // A path length of zero is only reported; the opening goes on.
    if (m_profile.kind == kProcessingDocument && m_spectra.processingSource &&
        m_spectra.processingSource->GetSourceParameters().Acquisition().Site().GetRoundTripPathLength() == 0)
        ShowStatusMessage("The path length is zero", true);
    // The first frame shown is the open's last part: a refused move or step (logged) opens nothing.
    if (m_profile.remoteViewer && !m_parts.runControl.SetPlaybackPosition(std::max(0, m_reads.GetFrameCount() - 1)))
        return false;
    // A remote viewer has just been placed on its newest frame: 10 frames give position 9, and
    // none gives 0 instead of -1. Other documents step from where they stand.
    return m_parts.runControl.OnStep();
}

// Loads the background completely, header and first frame, and closes the file again, so writers
// are shut out only during the read. The kind decides whether an interferogram or a single beam
// holds it, and background is pointed at that object.
bool CDocumentOpening::OpenBackgroundFile(const std::string& path, int kind)
{
    try {
        if (kind == kBackgroundDocument || kind == kCollectionDocument) {
            m_spectra.backgroundInterferogram = std::make_unique<CInterferogram>();
            m_spectra.background = m_spectra.backgroundInterferogram.get();
        } else if (kind == kSingleBeamSourceDocument) {
            m_spectra.backgroundSingleBeam = std::make_unique<CSingleBeam>();
            m_spectra.background = m_spectra.backgroundSingleBeam.get();
        } else {
            ShowMessage(DoesNotContain(path, "Interferogram or Single Beam"));
            return false;
        }
    } catch (const std::bad_alloc&) {
        ShowDocumentMemoryError(__LINE__);
        return false;
    }
    if (!OpenSpectrumFileOf(*m_spectra.background, path, kProtectedRead))
        return false;
    // The frame is read only if the header was. The outcome is kept in a variable so that the file
    // is closed after a failure too.
    const bool read = ShowUserReportAndPass(m_spectra.background->ReadHeaderFromFile(),
                                            m_spectra.background->GetReport())
                      && ShowUserReportAndPass(m_spectra.background->ReadFrameFromFile(1),
                                               m_spectra.background->GetReport());
    m_spectra.background->GetFile()->Abort();
    return read;
}

// Sets up a new document in two forms. A background or collection gets an interferogram and, if a
// path is given, its data file. A results document gets its results file first and then its
// source, which is either a new interferogram filled from the FTIR or an existing file to be
// processed.
bool CDocumentOpening::OpenNewFile(const std::string& path)
{
    if (!m_parts.outputFiles.CheckOutputPaths(true))
        return false;
    switch (m_profile.kind) {
    case kBackgroundDocument:
    case kCollectionDocument: {
        if (!CreateSourceSpectrum(m_profile.kind))
            return false;
        m_spectra.processingSource->GetSourceParameters().Acquisition().SetFilePath(path);
        CUserReport zoneReport;
        m_spectra.processingSource->GetSourceParameters().Acquisition().TimeZone().SetTimeZoneFromSystem(zoneReport);
        ShowUserReport(zoneReport);
        // An empty path means that nothing is recorded: the document is set up in memory and the
        // call still succeeds.
        if (!path.empty() && !CreateDataFileWithHeader(*m_spectra.processingSource, path, m_station.RunFaults()))
            return false;
        UpdateTitle();
        return true;
    }
    case kProcessingDocument: {
        // The results file appears whole, its header written, or not at all.
        if (!path.empty()) {
            m_station.RunFaults().MakeMissingOutputFolder(path);
            CFileException error;
            if (!OpenForCreation(*m_processing.resultsFile, path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
                ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause, error.m_heldBy);
                m_station.RunFaults().ReportCreationFault(path, error.m_cause);
                return false;
            }
        }
        // The stored source name is cut to its first 259 characters; a path of 300 characters
        // loses its last 41.
        m_processing.resultHdr->SetSourceFileName(m_profile.sourceDataPath.substr(0, 259));
        // The header is written only when results are saved and the file is open, so a run without
        // a results file passes this step. If the write fails, the creation is abandoned and no
        // headerless file is left behind.
        if (m_parts.runControl.IsResultsKindSaved() && m_processing.resultsFile->IsOpen() && !m_processing.resultHdr->Write(*m_processing.resultsFile)) {
            ShowUserReport(m_processing.resultHdr->GetReport());
            ShowMessage(LoadStringResource(kTextWritingResultsHeader) + "\n\n" + path);
            AbandonCreation(*m_processing.resultsFile);
            return false;
        }
        if (CFileException error; !CommitCreation(*m_processing.resultsFile, &error)) {
            ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
            m_station.RunFaults().ReportCreationFault(path, error.m_cause);
            return false;
        }
        if (m_reads.IsCollectingFromFtir()) {
            try {
                m_spectra.signalInterferogram = std::make_unique<CInterferogram>();
            } catch (const std::bad_alloc&) {
                ShowDocumentMemoryError(__LINE__);
                return false;
            }
            m_spectra.processingSource = m_spectra.signalInterferogram.get();
            CUserReport zoneReport;
            m_spectra.processingSource->GetSourceParameters().Acquisition().TimeZone().SetTimeZoneFromSystem(zoneReport);
            ShowUserReport(zoneReport);
            // The source path is given a file only when interferograms are to be saved; otherwise
            // the collected source stays in memory, though its path is still recorded below.
            if (m_DataToSave.IsKindSaved(kSaveInterferogram) &&
                !CreateDataFileWithHeader(*m_spectra.processingSource, m_profile.sourceDataPath, m_station.RunFaults()))
                return false;
            m_spectra.processingSource->GetSourceParameters().Acquisition().SetFilePath(m_profile.sourceDataPath);
            UpdateTitle();
            return true;
        }
        int kind = 0;
        CFileException error;
        if (!GetFileSourceKind(m_profile.sourceDataPath, kind, &error, false)) {
            ShowFileIoErrorText("Error occurred opening file ", m_profile.sourceDataPath, error.m_cause);
            return false;
        }
        // Only interferograms, absorbance and single beams can be processed. Ruling out the rest
        // here also guarantees that CreateSourceSpectrum makes an object for the kind.
        if (kind != kBackgroundDocument && kind != kCollectionDocument && kind != kAbsorbanceSourceDocument &&
            kind != kSingleBeamSourceDocument) {
            ShowMessage(DoesNotContain(m_profile.sourceDataPath, "Interferogram, Single beam, or Absorbance"));
            return false;
        }
        // Opened protected, so no other program can write to the source while the run reads it.
        // Each part depends on the one before: the object, its open file, then the header.
        if (!CreateSourceSpectrum(kind) || !OpenSpectrumFileOf(*m_spectra.processingSource, m_profile.sourceDataPath, kProtectedRead) ||
            !ShowUserReportAndPass(m_spectra.processingSource->ReadHeaderFromFile(),
                                   m_spectra.processingSource->GetReport()))
            return false;
        // A stop scan of zero means there is no frame to process, so the run is refused before it
        // starts.
        if (m_spectra.processingSource->GetSourceParameters().Acquisition().GetStopScan() == 0) {
            ShowMessage("The file does not contain scan data.");
            return false;
        }
        m_spectra.processingSource->GetSourceParameters().Acquisition().SetFilePath(m_profile.sourceDataPath);
        UpdateTitle();
        return true;
    }
    default:
        ShowMessage("CKavDoc::OpenNewFile, Unexpected document type");
        return false;
    }
}

std::string CDocumentOpening::GetTitleBase() const
{
    return m_strTitleBase.empty() ? m_reads.GetTitle() : m_strTitleBase;
}

// Builds the title from an optional viewer prefix, the base name and the location, then stores it
// and passes it on to the view frames. The location comes from the processing source, so this is
// called once that exists.
void CDocumentOpening::UpdateTitle()
{
    // A document with a path takes its file name afresh each time. One without takes its title
    // only once: the composed title is stored below, and reading it back as the base could add the
    // location again on every update.
    if (!m_reads.GetPathName().empty()) {
        m_strTitleBase = GetPathFileName(m_reads.GetPathName());
        m_bTitleBaseSet = true;
    } else if (!m_bTitleBaseSet) {
        m_strTitleBase = m_reads.GetTitle();
        m_bTitleBaseSet = true;
    }
    bool showName = m_station.IsDocumentFileNameInViewTitles();
    bool showLocation = m_station.IsRetroLocationNameInViewTitles();
    const std::string location =
        m_spectra.processingSource ? m_spectra.processingSource->GetSourceParameters().Acquisition().Site().GetRetroLocationName() : std::string();
    // Without a location the name is shown whatever the options say, so the title is not left
    // blank. This is settled before the prefix is asked for, because the prefix depends on whether
    // the name is shown.
    if (location.empty()) {
        showName = true;
        showLocation = false;
    }
    std::string title = m_profile.remoteViewer ? m_station.RemoteFollowing().GetTitlePrefix(m_doc, showName) : std::string();
    if (showName)
        title += m_strTitleBase;
    // The brackets appear only when both parts do: a base of run.spc with location North gives
    // "run.spc (North)", while the location alone gives "North".
    if (showName && showLocation)
        title += " (";
    if (showLocation)
        title += location;
    if (showName && showLocation)
        title += ")";
    m_state.title = title;
    m_windows.UpdateViewFrameTitles(m_reads);
}
