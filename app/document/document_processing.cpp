/*
 * Builds and wires together the objects a data document processes with, and reads stored result
 * records back for the playback step. The results record and the alarm tracker start out null, so
 * code using them has to check first.
 */
#include "app/document/document_processing.h"

#include "analysis/alarms/mol_track.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/kav_file.h"
#include "devices/diagnostics/cal_gas.h"
#include "devices/diagnostics/peak_amplitude_search.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "processing/execution/algorithms_execution.h"
#include "reports/averaging/concentration_averager.h"

CDocumentProcessing::CDocumentProcessing(const CProgressDisplay* progress, const CUserEditors* algorithmEditors,
                                         CMemoryPool* pool)
    : resultsFile(std::make_unique<CKavFile>()),
      resultHdr(std::make_unique<CResultHdr>()),
      questions(std::make_unique<CInteractionQuestions>(algorithmEditors)),
      // What a run says is shown as each step ends, in order with what the algorithms show.
      algorithmsExecution(
          std::make_unique<CAlgorithmsExecution>([](const CUserReport& report) { ShowUserReport(report); }, progress)),
      averaging(std::make_unique<CConcentrationAverager>()),
      calGas(std::make_unique<CCalGas>()),
      peakAmplitudeSearch(std::make_unique<CFtirPeakAmplitudeSearchData>())
{
    // The algorithms get a raw pointer here; questions is declared before algorithmsExecution, so
    // it is destroyed after it.
    algorithmsExecution->GetSignalProcessingInformation().AskThrough(questions.get());
    algorithmsExecution->GetSignalProcessingInformation().DrawBuffersFrom(pool);
}

// Defaulted here because the header only forward-declares the member types, and unique_ptr needs
// them complete to delete them.
CDocumentProcessing::~CDocumentProcessing() = default;

bool CDocumentProcessing::ReadResultsRecord(int frame)
{
    // Returns false without showing a report; the null test must come first.
    if (!results || !resultsFile->IsOpen()) return false;
    const bool read = results->ReadFrame(*resultsFile, frame);
    // The report is shown whether or not the read succeeded, so a failed read can still explain
    // itself.
    ShowAndClearUserReport(results->GetReport());
    return read;
}
