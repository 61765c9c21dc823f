// The results commands of a data document: the concentration averages over its stored records,
// the history windows, the gas calibration setup and the export of its current frame.

#include "app/document/results_commands.h"

#include "app/document/document_command_ids.h"
#include "app/document/document_state.h"
#include "app/document/document_view_reads.h"
#include "app/document/output_files.h"
#include "app/document/record_loads.h"

#include "analysis/nea/nea_noise_results.h"
#include "app/document/document_texts.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/file_creation.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/spc_writer.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "devices/diagnostics/cal_gas.h"
#include "platform/atomic_file.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "processing/chemicals/chemical_definitions.h"
#include "reports/averaging/concentration_averager.h"
#include "view-document/document_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

// --- gas calibration -------------------------------------------------------------------------------

void CResultsCommands::OnSetupGasCalibration()
{
    // Without definitions there is no analyte list to offer, and the command ends with the
    // calibration unchanged.
    const CChemicalDefinitions* definitions = m_reads.GetChemicalDefinitions();
    if (!definitions)
        return;
    // The name list is refilled in place before the copy below is made, so the copy is taken with
    // the new names, and they stay even when the dialog is cancelled.
    std::vector<std::string>& names = m_processing.calGas->GetNames();
    names.clear();
    int position = definitions->GetFirstPosition();
    // GetNextDefinition moves position on while it hands out a definition; position 0 ends the
    // walk, and an empty set starts there.
    while (position != 0) {
        std::string name;
        const CChemicalDefinition* definition = nullptr;
        definitions->GetNextDefinition(position, name, definition);
        if (definition && definition->analyte)
            names.push_back(name);
    }
    // The dialog edits a copy. Only an accepted dialog is assigned back, so a cancel leaves the
    // gas values as they were.
    CCalGas edited(*m_processing.calGas);
    if (!m_windows.DocumentDialogs().RunCalibrationDialog(edited))
        return;
    *m_processing.calGas = edited;
    if (m_spectra.signalInterferogram) {
        CProcessingSourceParameters& parameters = m_spectra.signalInterferogram->GetSourceParameters();
        // Only gas 0 reaches the interferogram's parameters, however many gases the setup holds.
        if (const CCalGasData* gas = m_processing.calGas->GetGas(0)) {
            parameters.Acquisition().CalibrationGas().SetCalibrationGasDefined(1);
            parameters.Acquisition().CalibrationGas().SetCalibrationGasConcentration(gas->concentration);
            parameters.Acquisition().CalibrationGas().SetGasCellPathLength(CCalGasData::kGasCellPathLength);
            parameters.Acquisition().CalibrationGas().SetCalibrationGasUnits(gas->units);
            // At most 32 characters are passed on: a 40-character name loses its last 8, a shorter
            // one goes whole.
            parameters.Acquisition().CalibrationGas().SetCalibrationGasName(gas->name.substr(0, 32));
        } else {
            // Only the flag and the name are reset. Concentration, units and path length are not
            // touched here, so the flag has to be tested before they are used.
            parameters.Acquisition().CalibrationGas().SetCalibrationGasDefined(0);
            parameters.Acquisition().CalibrationGas().SetCalibrationGasName("");
        }
    }
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kSetup);
}

// --- export ----------------------------------------------------------------------------------------

void CResultsCommands::OnExportData()
{
    CExportDataChoice choice;
    // The export says where it went: the dialog is gone by then.
    if (m_windows.DocumentDialogs().RunExportData(m_reads, choice) && ExportData(choice))
        ShowStatusMessage("Exported " + choice.data + " to " + choice.path + " (" + choice.format + ")", true);
}

// Takes one of three routes by choice.data and choice.format: the NEA results write their own
// text, the signal interferogram as delimited text is written here as counts, and whatever is left
// goes to the SPC writer. The path check comes before all three. True means that the chosen writer
// reported success.
bool CResultsCommands::ExportData(const CExportDataChoice& choice)
{
    const SReplacing replacing{.questions = m_outputFiles.ReplacementQuestions(),
                               .agreed = &m_outputFiles.AgreedReplacements()};
    // This runs before anything is opened, so a refused path leaves the disk untouched. The
    // refusal report is filled by the check and lives just for this statement.
    if (CUserReport refusal; !CheckOutputPath({"export file", choice.path}, m_outputFiles.RunFiles(), {},
                                              "The export", refusal, replacing)) {
        ShowUserReport(refusal);
        return false;
    }
    if (choice.data == "NEA Noise results") {
        // A missing record and a record without this block both end as null and give the same
        // message.
        const auto* nea = m_processing.results ? m_processing.results->GetBlockAs<CNeaNoiseResults>(EResultsRecordBlock::NeaNoise) : nullptr;
        if (!nea) {
            ShowMessage(LoadStringResource(kTextNoNeaNoiseResults));
            return false;
        }
        CUserReport told;
        return ShowUserReportAndPass(nea->ExportToDelimitedAscii(choice.path, told), told);
    }
    if (choice.data == "Signal Interferogram" && choice.format == "Delimited ASCII text") {
        if (!m_spectra.signalInterferogram)
            return false;
        const CProcessingSourceParameters& parameters = m_spectra.signalInterferogram->GetSourceParameters();
        // The count is the divisor of the next step; 0 would make the volts per count infinite or
        // not a number.
        if (parameters.Acquisition().Instrument().GetFullScaleCount() == 0) {
            ShowMessage("The interferogram's full scale count is 0: its points cannot be written as counts.");
            return false;
        }
        // The points are held in volts, and dividing by this factor turns them back into counts.
        // With 10 V over 32768 counts the factor is 0.00030517578125, so a point of 0.5 V gives
        // 1638.4 and is written as 1638.
        const double voltsPerCount =
            static_cast<double>(parameters.Acquisition().Instrument().GetFullScaleVoltage()) / static_cast<double>(parameters.Acquisition().Instrument().GetFullScaleCount());
        // The factor is itself a divisor in the loop, so zero has to be refused as well as a
        // result that is not finite.
        if (voltsPerCount == 0.0 || !std::isfinite(voltsPerCount)) {
            ShowMessage("The interferogram's full scale voltage is 0: its points cannot be written as counts.");
            return false;
        }
        const CFloatArray& buffer = m_spectra.signalInterferogram->GetCollectionBuffer();
        const int n = parameters.Axis().GetPointCount();
        std::string text;
        // The max keeps a negative point count from turning into a huge size_t. Sixteen characters
        // a line is just an estimate; the string grows if lines are longer.
        text.reserve(static_cast<size_t>(std::max(n, 0)) * 16);
        // Two limits hold: the axis says how many points count, and kBufferSize keeps a larger
        // point count from reading past the buffer.
        for (int i = 0; i < n && i < CInterferogram::kBufferSize; ++i) {
            const long long counts = std::llround(static_cast<double>(buffer.GetData()[i]) / voltsPerCount);
            // Points are numbered from 1, so the first line of the example above would read "1,
            // 1638".
            text += std::to_string(i + 1) + ", " + std::to_string(counts) + "\n";
        }
        if (!WriteFileAtomically(choice.path, text)) {
            ShowMessage("Error opening file " + choice.path + ", " + GetSystemErrorText(errno));
            return false;
        }
        return true;
    }
    // One row for each exportable spectrum: object is what gets written, timeSource is where its
    // time is taken from. Either can be null when the document does not hold that spectrum.
    struct Choice {
        const char* name;
        CSpectrum* object;
        CSpectrum* timeSource;
    };
    // In a background document the interferogram held as the signal is the background one, so the
    // background choice exports that.
    CSpectrum* backgroundInterferogram =
        m_profile.kind == kBackgroundDocument ? m_spectra.signalInterferogram.get() : m_spectra.backgroundInterferogram.get();
    const Choice choices[] = {
        {"Signal Interferogram", m_spectra.signalInterferogram.get(), m_spectra.signalInterferogram.get()},
        {"Background Interferogram", backgroundInterferogram, m_spectra.backgroundInterferogram.get()},
        {"Transmittance", m_spectra.transmittance.get(), m_spectra.processingSource},
        {"Absorbance", m_spectra.absorbance.get(), m_spectra.processingSource},
        {"Signal Single Beam", m_spectra.signalSingleBeam.get(), m_spectra.processingSource},
        {"Background Single Beam", m_spectra.backgroundSingleBeam.get(), m_spectra.backgroundSingleBeam.get()},
    };
    const Choice* chosen = nullptr;
    for (const Choice& c : choices)
        if (choice.data == c.name)
            chosen = &c;
    // An unknown name and a spectrum the document does not hold both end here, without a message.
    if (!chosen || !chosen->object)
        return false;
    {
        // Whether a file can be made there, without touching what is at the path now.
        CKavFile test;
        CFileException error;
        if (!OpenForCreation(test, choice.path, CFile::modeWrite, &error)) {
            ShowMessage("Error occurred opening file " + choice.path);
            return false;
        }
        // The trial is given up and the file object leaves with this block before a writer opens
        // the same path.
        AbandonCreation(test);
    }
    // Any format name other than the two tested here, not just one particular name, selects type
    // 2.
    const int type = choice.format == "Grams for Macintosh" ? 1 : choice.format == "LabCalc" ? 0 : 2;
    // A row without a time source falls back to the exported spectrum, which is known to be
    // non-null here, so the calls below can dereference it.
    CSpectrum* timeSource = chosen->timeSource ? chosen->timeSource : chosen->object;
    const CSelectedTimeZone* zone = m_windows.TimeZone();
    const int64_t time = UtcToWallClockForData(timeSource->GetTime(zone), timeSource->GetSourceParameters(), zone);
    bool written = false;
    // The rows are told apart by pointer. This writer receives the zone instead of the converted
    // time, unlike the two below.
    if (chosen->object == m_spectra.backgroundSingleBeam.get()) {
        written = CSpcWriter::ExportSpectrum(chosen->object, choice.path, type, zone);
    } else if (chosen->object->GetSampleArray()) {
        // Having a sample array is what sends a spectrum to the interferogram writer, whatever its
        // name in the table.
        written = CSpcWriter::WriteInterferogram(*chosen->object, choice.path, time, type);
    } else {
        // The co-added scans and the memo line describe the measurement, so they come from the
        // processing source; the spectrum's own are used when there is none.
        const CSpectrum* source = m_spectra.processingSource ? m_spectra.processingSource : chosen->object;
        written = CSpcWriter::WriteSpectrum(chosen->object, choice.path, type, time,
                                            source->GetScanHeader().GetScansCoAdded(),
                                            source->GetSourceParameters().Acquisition().GetMemoLine1());
    }
    if (!written)
        ShowMessage("Conversion of file failed.");
    return written;
}

// --- loads over the stored records ------------------------------------------------------------------

bool CResultsCommands::ReReadCurrentFrame()
{
    // Frames count from 1. With no record or no current frame there is nothing to restore, and
    // that counts as success.
    if (!m_processing.results || m_run.CurrentFrame() < 1)
        return true;
    if (m_processing.ReadResultsRecord(m_run.CurrentFrame()))
        return true;
    ShowStatusMessage("Error occurred reading results", true);
    ShowMessage(LoadStringResource(kTextReadingResults) + "\n" + m_processing.resultsFile->GetFileName());
    return false;
}

// Prepares an averager, lets the user edit its parameters, then passes the stored records through
// it one at a time. ReadResultsRecord replaces the document's current record on each turn, which
// is why the current frame is read again before the views are updated.
void CResultsCommands::OnCalculateConcentrationAverages()
{
    if (!m_reads.IsResultsPlayback())
        return;
    // The interval and the windows are set before the dialog opens, because the dialog edits this
    // same averager.
    m_processing.averaging = std::make_unique<CConcentrationAverager>(m_windows.DiskSpace());
    if (m_spectra.processingSource)
        m_processing.averaging->SetCollectionInterval(m_spectra.processingSource->GetSourceParameters().Acquisition().Instrument().GetDataInterval());
    if (m_processing.results)
        m_processing.averaging->CreateAveragingWindows(m_processing.results->GetArbitratedCount());
    if (!m_windows.DocumentDialogs().EditAveragingParameters(*m_processing.averaging, m_Scheduler))
        return;
    UserInteraction().PumpMessages();
    // Every stored record, however many frames the source has (a results file without its
    // source keeps as many frames as records).
    const int stored = RecordsToLoad(*m_processing.resultsFile, *m_processing.resultHdr, m_processing.results.get());
    // This minimum of 1 serves the progress bar. The loop runs to stored, so an empty file reads
    // no record.
    const int count = std::max(1, stored);
    m_windows.BeginWaitCursor();
    {
        // The inner block ends the guard and the progress bar before the current frame is read
        // again; the document no longer counts as processing for this load by then.
        CLoadGuard guard(m_enterProcessing(), m_windows.LongWork(),
                         "Computing the averages of " + m_processing.resultsFile->GetFilePath(), stored);
        CLoopProgress progress(m_windows.ProgressDisplay(), "Computing:", count);
        int frame = 1;
        // KeepLoading takes the records finished, not the one about to be read: a cancel seen at
        // frame 51 reports 50. The frame is declared outside the loop for that message.
        for (; frame <= stored && guard.KeepLoading(frame - 1); ++frame) {
            if (!m_processing.ReadResultsRecord(frame)) {
                ShowStatusMessage("Error occurred reading results", true);
                ShowMessage(LoadStringResource(kTextReadingResults) + "\n" + m_processing.resultsFile->GetFileName());
                // A failed read is not a cancel: Ended stays false, so the message below is not
                // added to this one, and the averages gathered so far remain.
                break;
            }
            // A record marked not valid adds nothing to the averages but still moves the progress
            // bar.
            if (m_processing.results->GetValid() != 0 && m_spectra.processingSource)
            {
                m_processing.averaging->AddConcentrationResults(*m_processing.results, m_spectra.processingSource->GetSourceParameters(),
                                                      &m_Scheduler, m_windows.TimeZone());
                ShowAndClearUserReport(m_processing.averaging->GetReport());
            }
            progress.Advance();
        }
        if (guard.Ended())
            SayLoadEnded("Computing the averages", m_processing.resultsFile->GetFilePath(), frame - 1, stored,
                         "the averages cover the records read");
    }
    // Has to come before the view update, or the views would find the last record of the loop in
    // place of the current frame.
    ReReadCurrentFrame();
    m_windows.EndWaitCursor();
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kHistory);
}

void CResultsCommands::OnShowHistoryWindow(unsigned commandId)
{
    const bool missing = commandId == ID_WINDOW_LIBRARY_SEARCH_HISTORY ? !m_state.histories.GetLibrarySearchHistory()
                                                                       : !m_state.histories.GetConcentrationHistory();
    // A load that was cancelled shows no window: it would show part of the run.
    if (m_run.IsPlayback() && missing) {
        // A false from LoadResultsHistory does not by itself mean a cancel, since it is also
        // returned when there was nothing to load. The window is held back only when the load was
        // possible and there is still no concentration history.
        const bool loadable = m_reads.IsResultsPlayback();
        if (!m_state.histories.LoadResultsHistory() && loadable && !m_state.histories.GetConcentrationHistory())
            return;
    }
    m_windows.ShowDocumentWindow(m_reads, commandId);
}
