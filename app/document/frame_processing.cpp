// Processing one frame (the chains, averages, alarms, sounds, summaries, history and the
// station's windows) and saving it: the results record, the selected spectra, and the
// conversion of the results file to text every n frames.

#include "app/document/kav_doc.h"

#include "app/document/document_host.h"
#include "app/document/document_texts.h"
#include "analysis/alarms/mol_track.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/automatic_file_names.h"
#include "core/results/frame_dependent_block.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/ida_file_header.h"
#include "core/util/kav_file.h"
#include "core/util/system_utils.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/execution/algorithms_execution.h"
#include "reports/averaging/mol_avg_ptr_class.h"
#include "reports/conversion/results_converter.h"
#include "reports/summaries/concentration_feeding.h"
#include "reports/summaries/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr ProgressColor kProcessingBarColor = 0x0000FF00;
// How long the station waits for followers that read a header it rewrites (then it writes).
constexpr int kHeaderLockWaitMs = 1000;

std::string FrameText(const char* format, int frame)
{
    char text[160];
    std::snprintf(text, sizeof text, format, frame);
    return text;
}

} // namespace

CFrameDependentParametersResultsRecord FrameParametersFromScanHeader(const CScanHdr& scan)
{
    return CFrameDependentParametersResultsRecord(
        scan.GetScanNumber(), scan.GetZpdPosition(), scan.GetGain(), scan.GetScansCoAdded(), scan.GetScansDiscarded(),
        static_cast<uint32_t>(scan.GetScanTime()), scan.GetWeatherValid(), scan.GetAuxiliaryValueRaw() * 0.125f,
        static_cast<uint32_t>(scan.GetWeatherTime()), scan.GetTemperatureRaw() / 512.0f,
        scan.GetHumidityRaw() / 512.0f, scan.GetWindSpeedRaw() / 512.0f, scan.GetWindDirectionRaw() / 128.0f,
        scan.GetWindDirectionStdDevRaw() / 128.0f, scan.GetPressureRaw() / 32.0f,
        scan.GetZpdPeakToPeakRaw() / 512.0f, scan.GetZpdPercentFullScaleRaw() / 512.0f);
}

void CKavDoc::ProcessFrameTimed()
{
    m_host.BeginWaitCursor();
    ProcessFrame();
    m_host.EndWaitCursor();
    UpdateAllViews(nullptr, EUpdateHint::kFrameProcessed);
}

void CKavDoc::ProcessFrame()
{
    struct CDepth {
        int& depth;
        explicit CDepth(int& d) : depth(d) { ++depth; }
        ~CDepth() { --depth; }
    } processing(m_nFrameProcessingDepth);
    ShowStatusMessage(FrameText("Processing started for frame %d", m_nCurrentFrame), true);
    m_ProgressCallback.BeginProgress("Processing:", kProcessingBarColor);
    CAlgorithmsExecution& execution = *m_pAlgorithmsExecution;
    CInterferogram* frame = m_pSignalInterferogram.get();

    m_ProgressCallback.BeginPhase(70);
    execution.RunConcentrationDetermination(frame, m_pBackgroundSingleBeam.get(), m_pSignalSingleBeam.get(),
                                            m_pAbsorbance.get(), m_pTransmittance.get(), m_pResults.get(),
                                            &m_ProgressCallback);
    m_ProgressCallback.Progress(100, 100);
    m_ProgressCallback.EndPhase();

    const bool needsAbsorbance = execution.IsClsSelected() ||
                                 execution.GetSignalProcessingInformation().GetAlgorithm(kSpectralLibrarySearchIndex)->IsSelected();
    if (needsAbsorbance && m_pAbsorbance) {
        if (!m_pAbsorbanceBeforeModifying || m_pAbsorbanceBeforeModifying->GetPointCount() != m_pAbsorbance->GetPointCount())
            m_pAbsorbanceBeforeModifying = std::make_unique<CAbsorbance>(*m_pAbsorbance);
        else
            *m_pAbsorbanceBeforeModifying = *m_pAbsorbance;
    }

    const bool analysed = m_nDocumentType == kProcessingDocument && !m_bOpenedFromFile &&
                          execution.IsConcentrationAlgorithmSelected() && m_pResults && m_pProcessingSource;
    if (analysed) {
        m_pResults->InitializeArbitratedResults();
        m_pResults->SetFrameTime(static_cast<uint32_t>(m_pProcessingSource->GetTime()));
        m_pResults->GetFrameDependentParameters() = FrameParametersFromScanHeader(m_pProcessingSource->GetScanHeader());
        m_pResults->SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);

        m_ProgressCallback.BeginPhase(20);
        execution.RunResultsModifying(frame, m_pBackgroundSingleBeam.get(), m_pSignalSingleBeam.get(),
                                      m_pAbsorbance.get(), m_pTransmittance.get(), m_pResults.get(),
                                      &m_ProgressCallback);
        m_ProgressCallback.Progress(100, 100);
        m_ProgressCallback.EndPhase();
        m_ProgressCallback.BeginPhase(8);
        execution.RunResultsProcessing(frame, m_pBackgroundSingleBeam.get(), m_pSignalSingleBeam.get(),
                                       m_pAbsorbance.get(), m_pTransmittance.get(), m_pResults.get(),
                                       &m_ProgressCallback);
        m_ProgressCallback.Progress(100, 100);
        m_ProgressCallback.EndPhase();

        m_pAveraging->AddConcentrationResults(*m_pResults, m_pProcessingSource->GetSourceParameters(), &m_Scheduler);
        if (m_pAlarmTracker)
            m_pAlarmTracker->UpdateAlarmLevel(m_pResults.get());
        PlayAlarmSounds();
        if (!m_pSummaryA)
            m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
        if (!m_pSummaryB)
            m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
        AddFrameToConcentrationSummary(m_nCurrentFrame, m_pResults.get(), m_pSummaryA.get(), false);
        AddFrameToConcentrationSummary(m_nCurrentFrame, m_pResults.get(), m_pSummaryB.get(), true);
        EnsureConcentrationHistory();
        AddFrameToConcentrationHistory(m_nCurrentFrame, m_pResults.get(), m_pHistory.get());
        m_host.RefreshDetectedChemicals();
        m_host.RefreshSaturationWarning();
        if (m_host.IsDcsHardwarePresent())
            m_host.UpdateDcsOutputs();
    }

    bool resultsWritten = false;
    if (m_nDocumentType == kProcessingDocument && !m_bOpenedFromFile && m_pResults &&
        (execution.IsConcentrationAlgorithmSelected() || execution.IsNeaNoiseSelected()) &&
        m_DataToSave.ShouldSaveFrame(kSaveResults, *m_pResults)) {
        const int32_t before = m_pResultHdr->GetRecordCount();
        SaveFrameResults();
        resultsWritten = m_pResultHdr->GetRecordCount() > before;
    }

    const int alarmLevel = m_pResults ? m_pResults->GetAlarmLevel() : 0;
    for (int kind = kSaveBackgroundSingleBeam; kind <= kSaveTransmittance; ++kind) {
        CSpectrum* toSave = GetSpectrumToSave(kind);
        CSpectrum* own = GetKindSpectrum(kind);
        if (!toSave || !own || !m_DataToSave.ShouldSaveFrameAtAlarmLevel(kind, alarmLevel))
            continue;
        // The frame counts claim the new frame only once it is on the file: a frame skipped for
        // a full disk leaves them as they were.
        const int16_t ownCount = own->GetSourceParameters().GetStopScan();
        const int16_t saveCount = toSave->GetSourceParameters().GetStopScan();
        own->GetSourceParameters().SetStopScan(static_cast<int16_t>(ownCount + 1));
        if (toSave != own)
            toSave->GetSourceParameters().SetStopScan(static_cast<int16_t>(saveCount + 1));
        bool written = false;
        const std::string& path = m_DataToSave.GetFilePath(kind);
        const std::string label = m_DataToSave.GetKindName(kind);
        if (m_DataToSave.GetTruncate() && m_DataToSave.IsSpectrumKind(kind)) {
            CSpectrum copy(*toSave);
            if (copy.Truncate(m_DataToSave.GetTruncateStart(), m_DataToSave.GetTruncateEnd()))
                written = SaveFrameDataReported(*own->GetFile(), copy, path, label);
        } else {
            written = SaveFrameDataReported(*own->GetFile(), *toSave, path, label);
        }
        if (!written) {
            own->GetSourceParameters().SetStopScan(ownCount);
            if (toSave != own)
                toSave->GetSourceParameters().SetStopScan(saveCount);
        }
    }
    m_ProgressCallback.Progress(100, 100);
    m_ProgressCallback.EndProgress();

    if (resultsWritten && m_bConvertResultsToText && m_nConvertEveryFrames > 0 &&
        m_nCurrentFrame % m_nConvertEveryFrames == 0)
        ConvertResultsToText();
}

void CKavDoc::ConvertResultsToText()
{
    std::string textPath;
    if (m_Scheduler.IsEnabled() && m_Scheduler.IsStarted()) {
        textPath = MakeDefaultTextResultsFilePath(m_Scheduler.GetFileLetter(), m_Scheduler.GetDirectory());
    } else {
        textPath = m_strPathName;
        const size_t dot = textPath.find_last_of('.');
        if (dot != std::string::npos)
            textPath.resize(dot);
        textPath += ".txt";
    }
    m_ProgressCallback.BeginProgress("Converting:", kProcessingBarColor);
    if (!m_ResultsTextFile)
        m_ResultsTextFile = std::make_unique<CKavFile>();
    if (m_ResultsTextFile->IsOpen())
        m_ResultsTextFile->Abort();
    ConvertResultsToDelimitedText(m_strPathName, textPath, m_ConvertOptions, &m_ProgressCallback);
    m_ResultsTextFile->Open(textPath, CFile::modeRead | CFile::shareDenyWrite);
    m_ProgressCallback.Progress(100, 100);
    m_ProgressCallback.EndProgress();
}

bool CKavDoc::SaveFrameData(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label)
{
    return SaveFrame(file, spectrum, path, label) != kFrameFailed;
}

bool CKavDoc::SaveFrameDataReported(CKavFile& file, CSpectrum& spectrum, const std::string& path,
                                    const std::string& label)
{
    return SaveFrame(file, spectrum, path, label) == kFrameWritten;
}

CKavDoc::FrameSave CKavDoc::SaveFrame(CKavFile& file, CSpectrum& spectrum, const std::string& path,
                                      const std::string& label)
{
    if (!CheckDiskSpace(path)) {
        ShowStatusMessage(FrameText("Frame %d: Insufficient disk space to save ", m_nCurrentFrame) + label, true);
        return kFrameSkipped;
    }
    uint64_t end = 0;
    try {
        end = file.SeekToEnd();
    } catch (const CFileException& error) {
        ShowFileIoError(kTextSeekEnd, path, error.m_cause);
        return kFrameFailed;
    }
    bool written = false;
    try {
        written = spectrum.WriteFrame(file, path);
    } catch (const CFileException&) {
        written = false;
    }
    if (!written) {
        // A frame cut short would shift every later frame: the file goes back to its whole
        // frames.
        try {
            file.SetLength(end);
        } catch (const CFileException&) {
            // The failed write is reported just below; a file that cannot be cut back keeps its tail.
        }
        ShowMessage("Error writing " + label + " data");
        StopProcessing("Stop since writing spectrum data failed", true);
        return kFrameFailed;
    }
    try {
        file.SeekToBegin();
    } catch (const CFileException& error) {
        ShowFileIoError(kTextSeekBegin, path, error.m_cause);
        return kFrameFailed;
    }
    bool header = false;
    try {
        CFileRangeLock lock(file, 0, CIntFileHdr::kSize, true, kHeaderLockWaitMs);
        header = spectrum.WriteSourceHeader(file, path);
    } catch (const CFileException&) {
        header = false;
    }
    if (!header) {
        ShowMessage("Error writing frame independent parameters");
        return kFrameFailed;
    }
    FlushOutputFile(file);
    SetModifiedFlag();
    return kFrameWritten;
}

bool CKavDoc::SaveFrameResults()
{
    const std::string path = m_pResultsFile->GetFileName();
    if (!CheckDiskSpace(path)) {
        ShowStatusMessage(FrameText("Frame %d: Insufficient disk space to save results", m_nCurrentFrame), true);
        return true;
    }
    CKavFile& file = *m_pResultsFile;
    try {
        file.SeekToEnd();
    } catch (const CFileException& error) {
        ShowFileIoError(kTextSeekEnd, path, error.m_cause);
        return false;
    }
    if (!m_pResults->WriteRecord(file)) {
        ShowMessage(LoadStringResource(kTextWritingResults) + "\n\n" + path);
        StopProcessing("Stop since writing results failed", true);
        return false;
    }
    if (m_pResultHdr->GetRecordSize() == 0)
        m_pResultHdr->SetRecordSize(m_pResults->GetFileRecordSize());
    m_pResultHdr->SetRecordCount(m_pResultHdr->GetRecordCount() + 1);
    if (m_pProcessingSource)
        m_pResultHdr->SetProcessingSourceParameters(m_pProcessingSource->GetSourceParameters());
    try {
        file.SeekToBegin();
    } catch (const CFileException& error) {
        ShowFileIoError(kTextSeekBegin, path, error.m_cause);
        return false;
    }
    // Followers read the header under a read lock: they never see it half rewritten.
    bool headerWritten = false;
    {
        CFileRangeLock lock(file, 0, static_cast<uint64_t>(m_pResultHdr->GetSize()), true, kHeaderLockWaitMs);
        headerWritten = m_pResultHdr->Write(file);
    }
    if (!headerWritten) {
        ShowMessage(LoadStringResource(kTextWritingResultsHeader));
        return false;
    }
    FlushOutputFile(file);
    SetModifiedFlag();
    return true;
}

void CKavDoc::FlushOutputFile(CKavFile& file)
{
    // A live frame goes to the disk at once; a file run, which can be run again, flushes at
    // most once a second and at its end (the writes themselves keep their order either way).
    const auto now = std::chrono::steady_clock::now();
    if (!IsCollectingFromFtir() && now - m_lastFlush < std::chrono::seconds(1)) {
        m_bFlushPending = true;
        return;
    }
    try {
        file.Flush();
    } catch (const CFileException&) {
        // A failed flush leaves the data in the file's buffer; the next write or the close reports.
    }
    m_lastFlush = now;
}

void CKavDoc::FlushPendingOutputFiles()
{
    if (!m_bFlushPending)
        return;
    m_bFlushPending = false;
    auto flush = [](CKavFile* file) {
        if (file && file->IsOpen()) {
            try {
                file->Flush();
            } catch (const CFileException&) {
                // As above: the next write or the close reports a file that cannot be written.
            }
        }
    };
    flush(m_pResultsFile.get());
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind)
        if (CSpectrum* spectrum = GetKindSpectrum(kind))
            flush(spectrum->GetFile());
    m_lastFlush = std::chrono::steady_clock::now();
}

bool CKavDoc::CheckDiskSpace(const std::string& path)
{
    uint64_t freeBytes = 0, totalBytes = 0;
    if (!GetDiskSpace(path, freeBytes, totalBytes)) {
        // A disk that cannot be asked is not taken for full: the write itself reports.
        return true;
    }
    const auto low = static_cast<uint64_t>(static_cast<double>(totalBytes) * 0.05);
    return m_host.SetDriveState(path, freeBytes, low, kDiskFullBytes) != kDriveSpaceFull;
}

void CKavDoc::PlayAlarmSounds()
{
    if (!m_pResults)
        return;
    const int level = m_pResults->GetAlarmLevel();
    if (level == 3 && m_host.IsSoundEnabled(kSoundAboveTrigger)) {
        m_host.PlaySoundEvent(kSoundAboveTrigger);
        return;
    }
    if ((level == 1 || level == 3) && m_host.IsSoundEnabled(kSoundAboveWarning)) {
        m_host.PlaySoundEvent(kSoundAboveWarning);
        return;
    }
    if (m_pResults->AnyChemicalDetected() && m_host.IsSoundEnabled(kSoundChemicalDetected))
        m_host.PlaySoundEvent(kSoundChemicalDetected);
}
