// Processing one frame (CFrameProcessor): the chains, averages, alarms, sounds, summaries,
// history and the station's windows, then saving it and converting the results to text every
// n frames; and the frame-dependent parameters of a record from its scan header.

#include "app/document/frame_processing.h"

#include "app/document/document_processing.h"
#include "app/document/document_profile.h"
#include "app/document/document_run_state.h"
#include "app/document/frame_spectra.h"
#include "app/document/frame_writer.h"
#include "app/document/results_histories.h"
#include "core/results/data_to_save.h"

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
#include "core/util/string_printf.h"
#include "core/util/system_utils.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "reports/averaging/concentration_averager.h"
#include "reports/conversion/results_converter.h"
#include "reports/summaries/concentration_feeding.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"
#include "platform/user_report.h"

#include <chrono>
#include <utility>
#include <cstdio>

namespace {

constexpr ProgressColor kProcessingBarColor = 0x0000FF00;

} // namespace

// The raw header fields are scaled to floating-point values, each with its own divisor: a
// temperature of 10240 gives 10240 / 512 = 20.0, a wind direction of 11520 gives 11520 / 128 =
// 90.0 and a pressure of 32000 gives 32000 / 32 = 1000.0. The arguments go by position and many
// neighbours have the same type, so the compiler would not notice two that were swapped.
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

// The source must still hold the frame the record belongs to, since both the time and the scan
// header are read from it now. The block flag is set together with the data, to mark the block as
// filled in. Only the record's frame time goes through the zone; the times inside the block are
// taken as the scan header gives them.
void StampFrameRecord(CResults& record, CSpectrum& source, const CSelectedTimeZone* zone)
{
    record.SetFrameTime(static_cast<uint32_t>(source.GetTime(zone)));
    record.GetFrameDependentParameters() = FrameParametersFromScanHeader(source.GetScanHeader());
    record.SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);
}

CFrameProcessor::CFrameProcessor(IStationHost& station, IDocumentWindowHost& windows, CParts parts,
                                 std::function<void()> frameProcessed)
    : m_station(station),
      m_windows(windows),
      m_run(parts.run),
      m_enterProcessing(std::move(parts.enterProcessing)),
      m_profile(parts.profile),
      m_spectra(parts.spectra),
      m_processing(parts.processing),
      m_histories(parts.histories),
      m_writer(parts.writer),
      m_DataToSave(parts.dataToSave),
      m_Scheduler(parts.scheduler),
      m_strPathName(parts.pathName),
      m_frameProcessed(std::move(frameProcessed)),
      m_ProgressCallback(windows.ProgressDisplay())
{
}

// The text file may still be open from the last conversion. Abort closes it without throwing, as
// CFile does in MFC, which suits a destructor.
CFrameProcessor::~CFrameProcessor()
{
    if (m_ResultsTextFile && m_ResultsTextFile->IsOpen())
        m_ResultsTextFile->Abort();
}

// A frame number of 0 or less switches the conversion off even when on is true: ProcessFrame tests
// for it before it takes the remainder, which also avoids a division by zero.
void CFrameProcessor::SetConvertEveryFrames(bool on, int frames)
{
    m_bConvertResultsToText = on;
    m_nConvertEveryFrames = frames;
}

// The callback runs last, after the frame's saves and any text conversion, so whoever is told
// finds the files up to date. It must hold a function, as calling an empty std::function throws.
void CFrameProcessor::ProcessFrameTimed()
{
    m_windows.BeginWaitCursor();
    ProcessFrame();
    m_windows.EndWaitCursor();
    m_frameProcessed();
}

// The order matters: the chains fill the results, the alarm tracker then sets the level that the
// sounds and the spectrum saves go by, the results record is written, and only then can the text
// conversion read it from the file.
void CFrameProcessor::ProcessFrame()
{
    // The named local keeps the scope alive until the function returns, so it covers the saves and
    // the conversion too; without a name it would end on this line.
    const CProcessingScope processing = m_enterProcessing();
    ShowStatusMessage(StringPrintf("Processing started for frame %d", m_run.CurrentFrame()), true);
    m_ProgressCallback.BeginProgress("Processing:", kProcessingBarColor);
    CAlgorithmsExecution& execution = *m_processing.algorithmsExecution;
    CInterferogram* frame = m_spectra.signalInterferogram.get();

    // The record is analysed for a processing run's own frames, not for a file opened to be
    // looked at.
    SFrameRoadOptions road;
    // The source belongs in this condition because the averaging after the run dereferences it
    // without another test.
    road.analyse = m_profile.kind == kProcessingDocument && !m_profile.openedFromFile && m_spectra.processingSource;
    road.progress = &m_ProgressCallback;
    // The callbacks capture locals by reference, so the options must not be kept beyond this call.
    // The step's report is shown for every step; the copying below is for concentration
    // determination alone.
    road.afterStep = [&](EFrameRoadStep step, const CUserReport& report) {
        ShowUserReport(report);
        if (step != EFrameRoadStep::kConcentrationDetermination)
            return;
        // The absorbance as determined, before the results-modifying chain changes it.
        const bool needsAbsorbance =
            execution.IsClsSelected() ||
            execution.GetSignalProcessingInformation().GetAlgorithm(kSpectralLibrarySearchIndex)->IsSelected();
        if (needsAbsorbance && m_spectra.absorbance) {
            // The copy is assigned into the existing object while the point count stays the same.
            // A new object is made for the first frame and whenever the count changes.
            if (!m_spectra.absorbanceBeforeModifying ||
                m_spectra.absorbanceBeforeModifying->GetPointCount() != m_spectra.absorbance->GetPointCount())
                m_spectra.absorbanceBeforeModifying = std::make_unique<CAbsorbance>(*m_spectra.absorbance);
            else
                *m_spectra.absorbanceBeforeModifying = *m_spectra.absorbance;
        }
    };
    road.stamp = [&](CResults& record) { StampFrameRecord(record, *m_spectra.processingSource, m_windows.TimeZone()); };
    // The spectra and results are lent as plain pointers while the document's state keeps owning
    // them, so the steps below read the outcome from m_spectra and m_processing.
    const SFrameRoadOutcome outcome =
        RunFrameRoad(execution,
                     {frame, m_spectra.backgroundSingleBeam.get(), m_spectra.signalSingleBeam.get(),
                      m_spectra.absorbance.get(), m_spectra.transmittance.get()},
                     m_processing.results.get(), road);

    if (outcome.analysed) {
        m_processing.averaging->AddConcentrationResults(*m_processing.results, m_spectra.processingSource->GetSourceParameters(), &m_Scheduler,
                                                        m_windows.TimeZone());
        // Clearing the report after showing it keeps this frame's messages from appearing again
        // with the next one.
        ShowAndClearUserReport(m_processing.averaging->GetReport());
        if (m_processing.alarmTracker)
            m_processing.alarmTracker->UpdateAlarmLevel(m_processing.results.get());
        // Must come after UpdateAlarmLevel, since the sound is chosen by the level in the record.
        PlayAlarmSounds();
        m_histories.AddFrame(m_run.CurrentFrame(), m_processing.results.get());
        m_windows.RefreshDetectedChemicals();
        m_windows.RefreshSaturationWarning();
        m_station.UpdateDcsOutputs();
    } else if (m_profile.kind == kProcessingDocument && !m_profile.openedFromFile && execution.IsNeaNoiseSelected() &&
               m_processing.results && (frame || m_spectra.processingSource)) {
        // A NEA test's record, like any other, carries its own frame's collection time, not the
        // time its results were made: the frame's interferogram has it (the NEA test computes
        // no absorbance that would carry it on).
        CSpectrum* collected = frame ? static_cast<CSpectrum*>(frame) : m_spectra.processingSource;
        m_processing.results->SetFrameTime(static_cast<uint32_t>(collected->GetTime(m_windows.TimeZone())));
    }

    bool resultsWritten = false;
    if (m_profile.kind == kProcessingDocument && !m_profile.openedFromFile && m_processing.results &&
        (execution.IsConcentrationAlgorithmSelected() || execution.IsNeaNoiseSelected()) &&
        m_DataToSave.ShouldSaveFrame(kSaveResults, *m_processing.results)) {
        // Success is read from the header's record count: 10 before and 11 after means the record
        // was written. If it stays at 10, the text conversion at the end is left out for this
        // frame.
        const int32_t before = m_processing.resultHdr->GetRecordCount();
        m_writer.SaveFrameResults();
        resultsWritten = m_processing.resultHdr->GetRecordCount() > before;
    }

    // Without results the level counts as 0, so spectra can still be saved by a document that
    // makes no results.
    const int alarmLevel = m_processing.results ? m_processing.results->GetAlarmLevel() : 0;
    // The loop steps through the kinds as integers, so those from the first to the last must stay
    // consecutive. toSave is the spectrum written, while own supplies the file; they can be the
    // same object, hence the comparisons below.
    for (int kind = kSaveBackgroundSingleBeam; kind <= kSaveTransmittance; ++kind) {
        CSpectrum* toSave = m_spectra.GetSpectrumToSave(kind);
        CSpectrum* own = m_spectra.GetKindSpectrum(kind);
        if (!toSave || !own || !m_DataToSave.ShouldSaveFrameAtAlarmLevel(kind, alarmLevel))
            continue;
        // The frame counts claim the new frame only once it is on the file: a frame skipped for
        // a full disk leaves them as they were.
        const int16_t ownCount = own->GetSourceParameters().Acquisition().GetStopScan();
        // Both counts are remembered because they may differ, and after a failed write each has to
        // return to its own value.
        const int16_t saveCount = toSave->GetSourceParameters().Acquisition().GetStopScan();
        // The raised count has to be in place before the write, as the spectrum handed to the
        // writer carries it, and so does the truncated copy made from it.
        own->GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(ownCount + 1));
        if (toSave != own)
            toSave->GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(saveCount + 1));
        bool written = false;
        // The count the file's header now gives (the writer goes by the file when another
        // program cut it short).
        int16_t onFile = 0;
        const std::string& path = m_DataToSave.GetFilePath(kind);
        const std::string label = m_DataToSave.GetKindName(kind);
        if (m_DataToSave.GetTruncate() && m_DataToSave.IsSpectrumKind(kind)) {
            // Truncation works on a copy so that the live spectrum keeps its full range. If it
            // fails, its report is shown, nothing is written and the counts are put back below.
            CSpectrum copy(*toSave);
            if (ShowUserReportAndPass(copy.Truncate(m_DataToSave.GetTruncateStart(), m_DataToSave.GetTruncateEnd()),
                                      copy.GetReport()))
                written = m_writer.SaveFrameDataReported(*own->GetFile(), copy, path, label);
            onFile = copy.GetSourceParameters().Acquisition().GetStopScan();
        } else {
            written = m_writer.SaveFrameDataReported(*own->GetFile(), *toSave, path, label);
            onFile = toSave->GetSourceParameters().Acquisition().GetStopScan();
        }
        // The file held fewer frames than the counts assumed. With saveCount 40 and ownCount 50, a
        // header that now gives 36 means 41 - 36 = 5 dropped frames: toSave takes 36 and own
        // becomes 51 - 5 = 46. Own is lowered by the difference instead of taking 36, as its count
        // may run separately.
        if (written && onFile != saveCount + 1) {
            const int dropped = saveCount + 1 - onFile;
            toSave->GetSourceParameters().Acquisition().SetStopScan(onFile);
            if (toSave != own)
                own->GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(ownCount + 1 - dropped));
        } else if (!written) {
            own->GetSourceParameters().Acquisition().SetStopScan(ownCount);
            if (toSave != own)
                toSave->GetSourceParameters().Acquisition().SetStopScan(saveCount);
        }
    }
    m_ProgressCallback.Progress(100, 100);
    // The processing bar is ended before the conversion starts a bar of its own on the same
    // display.
    m_ProgressCallback.EndProgress();

    // With n = 10 the conversion runs after frames 10, 20 and 30. If frame 20 wrote no record,
    // nothing is converted until frame 30.
    if (resultsWritten && m_bConvertResultsToText && m_nConvertEveryFrames > 0 &&
        m_run.CurrentFrame() % m_nConvertEveryFrames == 0)
        ConvertResultsToText();
}

void CFrameProcessor::ConvertResultsToText()
{
    std::string textPath;
    // While the scheduler runs, the text file is named from its file letter and directory.
    // Otherwise it lies beside the results file with the last extension exchanged: run.5.res gives
    // run.5.txt.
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
    // The handle kept from the previous conversion denies writing to others, so it has to be
    // closed before the converter can write to the same path again.
    if (m_ResultsTextFile->IsOpen())
        m_ResultsTextFile->Abort();
    CUserReport report = ShownAtOnceReport();
    // The options are copied so that the time zone, read anew for each conversion, does not change
    // the stored ones.
    CConvertResultsToDelimitedAsciiTextOptions options = m_ConvertOptions;
    options.timeZone = m_windows.TimeZone();
    ConvertResultsToDelimitedText(m_strPathName, textPath, options, &m_ProgressCallback, report);
    // The finished text is held open for reading: other programs can read it but not write to it
    // until the next conversion or the destructor lets it go.
    m_ResultsTextFile->Open(textPath, CFile::modeRead | CFile::shareDenyWrite);
    m_ProgressCallback.Progress(100, 100);
    m_ProgressCallback.EndProgress();
}

// At most one sound is played per frame, the most serious enabled one first. Level 3 with the
// trigger sound switched off falls back to the warning sound, and with that off too, to the
// detection sound. Levels other than 1 and 3 can only reach the detection sound, which depends on
// a detected chemical and not on the level.
void CFrameProcessor::PlayAlarmSounds()
{
    if (!m_processing.results)
        return;
    const int level = m_processing.results->GetAlarmLevel();
    if (level == 3 && m_windows.IsSoundEnabled(kSoundAboveTrigger)) {
        m_windows.PlaySoundEvent(kSoundAboveTrigger);
        return;
    }
    if ((level == 1 || level == 3) && m_windows.IsSoundEnabled(kSoundAboveWarning)) {
        m_windows.PlaySoundEvent(kSoundAboveWarning);
        return;
    }
    if (m_processing.results->AnyChemicalDetected() && m_windows.IsSoundEnabled(kSoundChemicalDetected))
        m_windows.PlaySoundEvent(kSoundChemicalDetected);
}
