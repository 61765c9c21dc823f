// The files of a data document: the source kind of a file, the spectrum objects made for it,
// opening an existing file (results files with their processing source, background and saved
// spectra) and creating the files of a new document; the document title.

#include "app/document/kav_doc.h"

#include "app/document/document_host.h"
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
#include "core/util/path_utils.h"
#include "platform/regular_file.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "reports/averaging/mol_avg_ptr_class.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace {

constexpr unsigned kSharedRead = CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary;
constexpr unsigned kProtectedRead = CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary;
constexpr unsigned kCreate = CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;
constexpr unsigned kUpdate = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;

const char* kBackgroundFilter = "Background (*.bgd)|*.bgd|Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc||";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string DoesNotContain(const std::string& path, const char* kinds)
{
    return "File " + path + " does not contain " + kinds + " data.";
}

// A new data file appears with its header or not at all (a crash before its header would leave
// a file no reader takes); the start of the run writes the header again with its start time.
bool CreateDataFileWithHeader(CSpectrum& spectrum, const std::string& path)
{
    CKavFile& file = *spectrum.GetFile();
    CFileException error;
    if (!OpenForCreation(file, path, kCreate, &error)) {
        ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    bool header = false;
    try {
        header = spectrum.WriteHeaderToFile();  // says itself what failed
    } catch (const CFileException& failed) {
        ShowFileIoErrorText("Error writing file header.", path, failed.m_cause);
    }
    if (!header || !CommitCreation(file, kCreate, &error)) {
        if (header)
            ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
        AbandonCreation(file);
        return false;
    }
    return true;
}

} // namespace

bool CKavDoc::GetFileSourceKind(const std::string& path, int& kind, CFileException* error, bool alwaysOpen)
{
    const std::string extension = Lower(GetPathExtension(path));
    const bool open = alwaysOpen || extension == "spc" ||
                      (extension == "dat" && (m_bOpenedFromFile || !IsCollectingFromFtir()));
    CKavFile file;
    if (open && !file.Open(path, kSharedRead, error))
        return false;
    if (extension == "bgd") {
        kind = kBackgroundDocument;
    } else if (extension == "dat") {
        if (!open) {
            kind = kCollectionDocument;
        } else {
            CProcessingSourceParameters parameters;
            if (!parameters.ReadFromFile(file, path))
                return false;
            kind = SourceKindOfDataKind(parameters.GetDataKind());
        }
    } else if (extension == "rlt") {
        kind = kProcessingDocument;
    } else if (extension == "spc") {
        CSpcFileHeader header;
        if (header.Read(file, path) != 0)
            return false;
        kind = SourceKindOfSpcYType(header.GetYType());
    }
    if (file.IsOpen())
        file.Abort();
    return true;
}

bool CKavDoc::IdentifySourceFile(const std::string& path)
{
    CFileException error;
    if (!GetFileSourceKind(path, m_nDocumentType, &error, false)) {
        ShowMessage("The file extension is not recognized or\n the SPC file type is not supported.");
        return false;
    }
    return true;
}

bool CKavDoc::CreateSourceSpectrum(int kind)
{
    try {
        switch (kind) {
        case kBackgroundDocument:
        case kCollectionDocument:
            m_pSignalInterferogram = std::make_unique<CInterferogram>();
            m_pProcessingSource = m_pSignalInterferogram.get();
            break;
        case kAbsorbanceSourceDocument:
            m_pAbsorbance = std::make_unique<CAbsorbance>();
            m_pProcessingSource = m_pAbsorbance.get();
            break;
        case kTransmittanceSourceDocument:
            m_pTransmittance = std::make_unique<CTransmittance>();
            m_pProcessingSource = m_pTransmittance.get();
            break;
        case kSingleBeamSourceDocument:
            m_pSignalSingleBeam = std::make_unique<CSingleBeam>();
            m_pProcessingSource = m_pSignalSingleBeam.get();
            break;
        case kOtherSpectrumDocument:
            m_pArbitrarySpectrum = std::make_unique<CArbitrarySpectrum>();
            m_pProcessingSource = m_pArbitrarySpectrum.get();
            break;
        default: break;
        }
    } catch (const std::bad_alloc&) {
        ShowMemoryError(__LINE__);
        return false;
    }
    return true;
}

bool CKavDoc::CreateDataKindSpectrum(int kind)
{
    try {
        switch (kind) {
        case kSaveInterferogram: {
            const bool wasSource = m_pProcessingSource == m_pSignalInterferogram.get() && m_pSignalInterferogram;
            m_pSignalInterferogram = std::make_unique<CInterferogram>();
            if (wasSource)
                m_pProcessingSource = m_pSignalInterferogram.get();
            return true;
        }
        case kSaveBackgroundSingleBeam: {
            const bool wasBackground = m_pBackground == m_pBackgroundSingleBeam.get() && m_pBackgroundSingleBeam;
            m_pBackgroundSingleBeam = std::make_unique<CSingleBeam>();
            if (wasBackground)
                m_pBackground = m_pBackgroundSingleBeam.get();
            return true;
        }
        case kSaveSignalSingleBeam: {
            const bool wasSource = m_pProcessingSource == m_pSignalSingleBeam.get() && m_pSignalSingleBeam;
            m_pSignalSingleBeam = std::make_unique<CSingleBeam>();
            if (wasSource)
                m_pProcessingSource = m_pSignalSingleBeam.get();
            return true;
        }
        case kSaveAbsorbance: {
            const bool wasSource = m_pProcessingSource == m_pAbsorbance.get() && m_pAbsorbance;
            m_pAbsorbance = std::make_unique<CAbsorbance>();
            if (wasSource)
                m_pProcessingSource = m_pAbsorbance.get();
            return true;
        }
        case kSaveTransmittance:
            m_pTransmittance = std::make_unique<CTransmittance>();
            return true;
        default: return false;
        }
    } catch (const std::bad_alloc&) {
        ShowMemoryError(__LINE__);
        return false;
    }
}

bool CKavDoc::OnOpenDocument(const std::string& path)
{
    m_bOpenedFromFile = true;
    m_bPlaybackMode = true;
    m_bModified = false;
    m_strPathName = path;
    if (const std::string notAFile = CheckRegularFile(path); !notAFile.empty()) {
        ShowMessage("Failed to open document: " + notAFile);
        return false;
    }
    {
        CKavFile scratch;
        CFileException error;
        if (!scratch.Open(path, kSharedRead, &error)) {
            ShowMessage("Failed to open document.");
            return false;
        }
        scratch.Abort();
    }
    if (!IdentifySourceFile(path))
        return false;
    m_nRunMode = kRunStopped;
    m_bRunStarted = false;

    if (m_nDocumentType == kProcessingDocument) {
        CFileException error;
        if (!m_pResultsFile->Open(path, kSharedRead, &error)) {
            ShowMessage("Failed to open document.");
            return false;
        }
        if (!m_pResultHdr->Read(*m_pResultsFile)) {
            m_pResultsFile->Abort();
            return false;
        }
        if (m_pResultHdr->IsSubHeaderFlagged(EResultsSubHeader::DataToSave))
            m_DataToSave = m_pResultHdr->GetDataToSaveHeader().GetDataToSave();
        if (m_pResultHdr->GetRecordCount() <= 0) { // below zero: a damaged count
            ShowMessage("The file contains no results data.");
            m_pResultsFile->Abort();
            return false;
        }
        try {
            m_pResultsFile->Seek(m_pResultHdr->GetSizeOnFile(), CFile::begin);
        } catch (const CFileException&) {
        }
        CResults probe(*m_pResultsFile);
        if (!probe.IsAllocationOk()) {
            ShowMessage("Could not get information from the file to create the results object.");
            m_pResultsFile->Abort();
            return false;
        }
        try {
            m_pResults = std::make_unique<CResults>(m_pResultHdr.get(), probe.GetProbeArbitratedCount(),
                                                    probe.GetProbeClsChemicalCount(), probe.GetProbeClsRegionCount());
        } catch (const std::bad_alloc&) {
            m_pResults.reset();
        }
        if (!m_pResults || !m_pResults->IsAllocationOk()) {
            m_pResults.reset();
            ShowMemoryError(__LINE__);
            m_pResultsFile->Abort();
            return false;
        }
        m_pAveraging->CreateAveragingWindows(probe.GetProbeArbitratedCount());
        return true;
    }
    if (!CreateSourceSpectrum(m_nDocumentType))
        return false;
    CFileException error;
    if (!m_pProcessingSource->GetFile()->Open(path, kSharedRead, &error)) {
        ShowMessage("Failed to open document.");
        return false;
    }
    if (!m_pProcessingSource->ReadHeaderFromFile())
        return false;
    // A header of zero bytes (a sparse or zero-filled file) passes for a file without frames:
    // nothing of it could be shown.
    if (m_pProcessingSource->GetSourceParameters().GetPointCount() <= 0) {
        ShowMessage("Failed to open document: " + path + " holds no data (its header gives no points).");
        return false;
    }
    return true;
}

bool CKavDoc::LocateFile(std::string& path, unsigned promptId, const std::string& dialogTitle,
                         const std::string& defaultExtension, const std::string& initialName, const char* filter,
                         bool& available)
{
    for (;;) {
        int kind = 0;
        CFileException error;
        if (GetFileSourceKind(path, kind, &error, false) && PathExists(path))
            return true;
        if (!m_host.IsPromptForMissingFiles()) {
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
        std::string chosen;
        if (!DocumentDialogs().PromptForExistingFile(dialogTitle, defaultExtension, initialName, filter, chosen))
            return false;
        path = chosen;
    }
}

bool CKavDoc::OpenSpectrumFileOf(CSpectrum& spectrum, const std::string& path, unsigned flags)
{
    CFileException error;
    if (!spectrum.GetFile()->Open(path, flags, &error)) {
        ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    return true;
}

bool CKavDoc::LocateSourceFiles()
{
    if (m_nDocumentType == kProcessingDocument) {
        auto mapped = [this](const std::string& path) {
            return m_bRemoteViewer && !path.empty()
                       ? RemoteFollowing().MapPathToRoot(path, m_strRemoteAccessDefinitionPath)
                       : path;
        };
        m_strSourceDataPath = mapped(m_pResultHdr->GetSourceFileName());
        m_bSourceAvailable = !m_strSourceDataPath.empty();
        if (m_bSourceAvailable &&
            !LocateFile(m_strSourceDataPath, kTextMissingSource,
                        "Processing Source File (Interferogram, Single Beam, or Absorbance)", "dat", "*.dat",
                        "Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc||", m_bSourceAvailable))
            return false;
        if (!m_bSourceAvailable) {
            if (!CreateSourceSpectrum(kOtherSpectrumDocument))
                return false;
            m_pArbitrarySpectrum->GetSourceParameters() = m_pResultHdr->GetProcessingSourceParameters();
            m_pArbitrarySpectrum->GetSourceParameters().SetStopScan(
                static_cast<int16_t>(std::min<int32_t>(m_pResultHdr->GetRecordCount(), kFrameCountWrap)));
        } else {
            int kind = 0;
            CFileException error;
            GetFileSourceKind(m_strSourceDataPath, kind, &error, false);
            if (kind == kProcessingDocument || kind == kTransmittanceSourceDocument || kind == kOtherSpectrumDocument) {
                ShowMessage(DoesNotContain(m_strSourceDataPath, "Interferogram, Single beam, or Absorbance"));
                return false;
            }
            if (!CreateSourceSpectrum(kind) || !OpenSpectrumFileOf(*m_pProcessingSource, m_strSourceDataPath, kSharedRead) ||
                !m_pProcessingSource->ReadHeaderFromFile())
                return false;
        }

        m_strBackgroundPath = mapped(m_pResultHdr->GetBackgroundFileName());
        m_bBackgroundAvailable = !m_strBackgroundPath.empty();
        if (m_bBackgroundAvailable &&
            !LocateFile(m_strBackgroundPath, kTextMissingBackground,
                        "Processing Background File (Interferogram or Single Beam)", "bgd", "*.bgd", kBackgroundFilter,
                        m_bBackgroundAvailable))
            return false;
        if (m_bBackgroundAvailable) {
            int kind = 0;
            CFileException error;
            GetFileSourceKind(m_strBackgroundPath, kind, &error, true);
            if (!OpenBackgroundFile(m_strBackgroundPath, kind))
                return false;
        }

        for (int kind = kSaveInterferogram; kind <= kSaveResults; ++kind) {
            std::string path = mapped(m_DataToSave.GetFilePath(kind));
            m_DataToSave.SetFilePath(kind, path);
            const bool wanted = kind != kSaveResults && path != m_strSourceDataPath && m_DataToSave.IsKindSaved(kind) &&
                                !path.empty();
            if (!wanted)
                continue;
            m_DataToSave.SetAvailable(kind, true);
            bool available = true;
            const std::string extension = m_DataToSave.GetExtension(kind);
            if (!LocateFile(path, kTextMissingSpectrum, m_DataToSave.GetKindName(kind) + " File", extension,
                            "*." + extension, kBackgroundFilter, available))
                return false;
            m_DataToSave.SetAvailable(kind, available);
            m_DataToSave.SetFilePath(kind, path);
            if (!available)
                continue;
            if (!CreateDataKindSpectrum(kind))
                return false;
            CSpectrum* spectrum = GetKindSpectrum(kind);
            if (!OpenSpectrumFileOf(*spectrum, path, kSharedRead) || !spectrum->ReadHeaderFromFile())
                return false;
        }
    }

    UpdateTitle();
    if (m_nDocumentType == kProcessingDocument && m_pProcessingSource &&
        m_pProcessingSource->GetSourceParameters().GetRoundTripPathLength() == 0)
        ShowStatusMessage("The path length is zero", true);
    if (m_bRemoteViewer)
        m_nCurrentFrame = GetFrameCount() - 1;
    OnStep();
    return true;
}

bool CKavDoc::OpenBackgroundFile(const std::string& path, int kind)
{
    try {
        if (kind == kBackgroundDocument || kind == kCollectionDocument) {
            m_pBackgroundInterferogram = std::make_unique<CInterferogram>();
            m_pBackground = m_pBackgroundInterferogram.get();
        } else if (kind == kSingleBeamSourceDocument) {
            m_pBackgroundSingleBeam = std::make_unique<CSingleBeam>();
            m_pBackground = m_pBackgroundSingleBeam.get();
        } else {
            ShowMessage(DoesNotContain(path, "Interferogram or Single Beam"));
            return false;
        }
    } catch (const std::bad_alloc&) {
        ShowMemoryError(__LINE__);
        return false;
    }
    if (!OpenSpectrumFileOf(*m_pBackground, path, kProtectedRead))
        return false;
    const bool read = m_pBackground->ReadHeaderFromFile() && m_pBackground->ReadFrameFromFile(1);
    m_pBackground->GetFile()->Abort();
    return read;
}

bool CKavDoc::OpenNewFile(const std::string& path)
{
    switch (m_nDocumentType) {
    case kBackgroundDocument:
    case kCollectionDocument: {
        if (!CreateSourceSpectrum(m_nDocumentType))
            return false;
        m_pProcessingSource->GetSourceParameters().SetFilePath(path);
        m_pProcessingSource->GetSourceParameters().SetTimeZoneFromSystem();
        if (!path.empty() && !CreateDataFileWithHeader(*m_pProcessingSource, path))
            return false;
        UpdateTitle();
        return true;
    }
    case kProcessingDocument: {
        // The results file appears whole, its header written, or not at all.
        if (!path.empty()) {
            CFileException error;
            if (!OpenForCreation(*m_pResultsFile, path, kCreate, &error)) {
                ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
                return false;
            }
        }
        m_pResultHdr->SetSourceFileName(m_strSourceDataPath.substr(0, 259));
        if (IsResultsKindSaved() && m_pResultsFile->IsOpen() && !m_pResultHdr->Write(*m_pResultsFile)) {
            ShowMessage(LoadStringResource(kTextWritingResultsHeader) + "\n\n" + path);
            AbandonCreation(*m_pResultsFile);
            return false;
        }
        if (CFileException error; !CommitCreation(*m_pResultsFile, kCreate, &error)) {
            ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
            return false;
        }
        if (IsCollectingFromFtir()) {
            try {
                m_pSignalInterferogram = std::make_unique<CInterferogram>();
            } catch (const std::bad_alloc&) {
                ShowMemoryError(__LINE__);
                return false;
            }
            m_pProcessingSource = m_pSignalInterferogram.get();
            m_pProcessingSource->GetSourceParameters().SetTimeZoneFromSystem();
            if (m_DataToSave.IsKindSaved(kSaveInterferogram) &&
                !CreateDataFileWithHeader(*m_pProcessingSource, m_strSourceDataPath))
                return false;
            m_pProcessingSource->GetSourceParameters().SetFilePath(m_strSourceDataPath);
            UpdateTitle();
            return true;
        }
        int kind = 0;
        CFileException error;
        if (!GetFileSourceKind(m_strSourceDataPath, kind, &error, false)) {
            ShowFileIoErrorText("Error occurred opening file ", m_strSourceDataPath, error.m_cause);
            return false;
        }
        if (kind != kBackgroundDocument && kind != kCollectionDocument && kind != kAbsorbanceSourceDocument &&
            kind != kSingleBeamSourceDocument) {
            ShowMessage(DoesNotContain(m_strSourceDataPath, "Interferogram, Single beam, or Absorbance"));
            return false;
        }
        if (!CreateSourceSpectrum(kind) || !OpenSpectrumFileOf(*m_pProcessingSource, m_strSourceDataPath, kProtectedRead) ||
            !m_pProcessingSource->ReadHeaderFromFile())
            return false;
        if (m_pProcessingSource->GetSourceParameters().GetStopScan() == 0) {
            ShowMessage("The file does not contain scan data.");
            return false;
        }
        m_pProcessingSource->GetSourceParameters().SetFilePath(m_strSourceDataPath);
        UpdateTitle();
        return true;
    }
    default:
        ShowMessage("CKavDoc::OpenNewFile, Unexpected document type");
        return false;
    }
}

void CKavDoc::UpdateTitle()
{
    if (!m_strPathName.empty()) {
        m_strTitleBase = GetPathFileName(m_strPathName);
        m_bTitleBaseSet = true;
    } else if (!m_bTitleBaseSet) {
        m_strTitleBase = m_strTitle;
        m_bTitleBaseSet = true;
    }
    bool showName = m_host.IsDocumentFileNameInViewTitles();
    bool showLocation = m_host.IsRetroLocationNameInViewTitles();
    const std::string location =
        m_pProcessingSource ? m_pProcessingSource->GetSourceParameters().GetRetroLocationName() : std::string();
    if (location.empty()) {
        showName = true;
        showLocation = false;
    }
    std::string title = m_bRemoteViewer ? RemoteFollowing().GetTitlePrefix(*this, showName) : std::string();
    if (showName)
        title += m_strTitleBase;
    if (showName && showLocation)
        title += " (";
    if (showLocation)
        title += location;
    if (showName && showLocation)
        title += ")";
    m_strTitle = title;
    m_host.UpdateViewFrameTitles(*this);
}
