/*
 * Carries out the statements of a macro: it opens and checks the macro file, lets the interpreter
 * run it, and turns procedure calls into work on the host or on the document the macro made last.
 * Control passes through the event loop: a procedure that has to wait posts or schedules a command
 * and returns, and OnMacroComplete later resumes the macro from the interpreter, which has stayed
 * open. A New procedure has to come before the procedures that need a document, which otherwise
 * report an error. The macro's document is held by a plain pointer, so it must be forgotten when
 * that document goes away.
 */
#include "app/macro/kav_macro_procedures.h"

#include "app/document/kav_doc.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "core/results/automatic_file_names.h"
#include "core/time/time_stamp.h"
#include "core/time/zoned_time.h"
#include "core/util/path_utils.h"
#include "macro/macro_execution.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/spi/signal_processing_information.h"
#include "reports/averaging/concentration_averager.h"
#include "reports/conversion/results_converter.h"

#include <chrono>
#include <cctype>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kNoDocument =
    "No document: run NewCollectAndProcess, NewCollectWithoutProcessing or NewProcessDataFromFile first.";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Cuts the text to at most length bytes; a shorter text comes back whole.
std::string Kept(const std::string& text, size_t length) { return text.substr(0, length); }

} // namespace

// Takes the calendar date of now in the computer's local time and replaces the time of day. The
// result may therefore lie before now: asked at 15:00 for 14:00, it gives 14:00 of the same day.
int64_t LocalTimeToday(int64_t now, int hour, int minute, int second)
{
    const CTimeStamp local = ComputerLocalTimeOf(now);
    return ComputerLocalFieldsToTimeT(local.GetYear(), local.GetMonth(), local.GetDay(), hour, minute, second);
}

std::string FormatMacroWaitTime(int64_t time)
{
    const CTimeStamp local = ComputerLocalTimeOf(time);
    char text[64];
    // Month, day and the last two digits of the year come first: five past nine on 3 July 2031
    // reads 07/03/31 09:05:00.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", local.GetMonth(), local.GetDay(),
                  local.GetYear() % 100, local.GetHour(), local.GetMinute(), local.GetSecond());
    return text;
}

// The start time and the last user stop begin at the same moment in 1971, so neither counts as the
// later one before a macro has started.
CKavMacroProcedures::CKavMacroProcedures(IMacroHost& host, const CLaserWaveNumberSource& laser,
                                         const CRunFaults& faults)
    : m_host(host),
      m_laser(laser),
      m_faults(faults),
      m_macroStartTime(ComputerLocalFieldsToTimeT(1971, 1, 1, 0, 0, 0)),
      m_lastUserStopTime(ComputerLocalFieldsToTimeT(1971, 1, 1, 0, 0, 0))
{
    m_interpreter.SetProcedures(this);
    // A macro's errors are seen as its statement fails, before the run goes on or stops.
    m_interpreter.ReportTo(ShownAtOnceReport());
}

// --- commands ---------------------------------------------------------------------------------

void CKavMacroProcedures::OnRunMacro()
{
    ShowStatusMessage("Run macro program", true);
    if (m_interpreter.IsOpen()) {
        // An open interpreter blocks a new macro only while the macro has a document; without one,
        // the open macro is closed and gives way to the new one.
        if (m_macroDocument) {
            ShowMessage("Cannot run a macro file while another macro file is being executed.");
            return;
        }
        m_interpreter.Close();
    }
    std::string path;
    if (!m_host.PromptForMacroFile(path))
        return;
    // The whole file is parsed before anything runs, so a mistake in the last statement is found
    // before the first one takes effect.
    if (m_interpreter.CheckFile(path) != kParseEndOfFile)
        return;
    m_interpreter.SetPath(path);
    if (!m_interpreter.Open(path))
        return;
    ShowStatusMessage("Running macro " + path, true);
    m_host.DispatchPendingEvents();
    // Set before the first statement runs, because OnMacroComplete weighs it against the last user
    // stop to decide whether the macro goes on.
    m_macroStartTime = m_host.GetCurrentTime();
    ExecuteMacro();
}

// The result says whether the name was taken as a macro, not whether the macro ran: a macro that
// cannot be opened still gives true, and its failure goes to m_faults. False leaves the name to
// the caller.
bool CKavMacroProcedures::StartFromCommandLine(const std::string& fileName, bool announce)
{
    std::string upper = fileName;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The upper-case copy makes the extension test ignore case. More than 4 characters are needed,
    // so "a.mac" passes and ".mac" alone does not.
    if (fileName.size() <= 4 || upper.find(".MAC") == std::string::npos)
        return false;
    // Only a run that ends on a fault has its macro checked whole beforehand. CheckedWhole has
    // already reported the fault when it fails, so nothing more is said here.
    if (m_faults.EndsRunOnFault() && !CheckedWhole(fileName))
        return true;
    m_interpreter.SetPath(fileName);
    if (m_interpreter.Open(fileName)) {
        if (announce)
            ShowStatusMessage("Running macro " + fileName, true);
        m_macroStartTime = m_host.GetCurrentTime();
        ExecuteMacro();
        // Follows the first stretch of the macro, not necessarily its end: a macro that waits
        // returns from ExecuteMacro and goes on later through OnMacroComplete.
        m_faults.ReportStarted();
    } else {
        m_faults.ReportFault(ERunFault::MacroUnreadable, "cannot open the macro " + fileName);
    }
    return true;
}

// Opens the file once just to tell an unreadable macro from one that does not parse, closes it
// again, then parses it to the end. A failing check reports exactly one fault, so the caller must
// not add another.
bool CKavMacroProcedures::CheckedWhole(const std::string& fileName)
{
    // A file that cannot be opened is told as such, as when the run opens it.
    if (!m_interpreter.Open(fileName)) {
        m_faults.ReportFault(ERunFault::MacroUnreadable, "cannot open the macro " + fileName);
        return false;
    }
    m_interpreter.Close();
    const int parsed = m_interpreter.CheckFile(fileName);
    // A file without statements also parses to its end, so the statement count is needed to refuse
    // it.
    if (parsed == kParseEndOfFile && m_interpreter.CheckedStatementCount() > 0)
        return true;
    if (parsed == kParseEndOfFile)
        m_faults.ReportFault(ERunFault::MacroDoesNotParse, "the macro " + fileName + " holds no statement");
    else
        m_faults.ReportFault(ERunFault::MacroDoesNotParse, m_interpreter.LastError().empty()
                                                               ? "the macro " + fileName + " cannot be read whole"
                                                               : m_interpreter.LastError());
    return false;
}

// Reruns the macro under the path the interpreter still holds from its last start. With no path,
// or a file that no longer opens, it reports the fault and returns false.
bool CKavMacroProcedures::StartAgain()
{
    const std::string path = m_interpreter.GetPath();
    m_interpreter.Close();
    if (path.empty() || !m_interpreter.Open(path)) {
        m_faults.ReportFault(ERunFault::MacroUnreadable, "cannot open the macro " + path + " again");
        return false;
    }
    // The new pass begins without a document, so a statement that needs one fails until this pass
    // has made its own, instead of acting on the document of the pass before.
    m_macroDocument = nullptr;
    m_macroStartTime = m_host.GetCurrentTime();
    ExecuteMacro();
    return true;
}

// Continues the macro where it left off, or ignores the completion. The interpreter has to be open
// still, and the start time and the last user stop decide the rest.
void CKavMacroProcedures::OnMacroComplete()
{
    if (ShouldResumeMacro(m_interpreter.IsOpen(), m_macroStartTime, m_lastUserStopTime))
        ExecuteMacro();
}

// Polls without blocking: while a document is busy the command schedules itself again one second
// ahead, which leaves the event loop free for the documents to come to a stop. Once all are idle,
// the run-completed command lets the macro go on. The Stop procedure begins this chain.
void CKavMacroProcedures::OnWaitForDocumentsIdle()
{
    if (m_host.AreAllDocumentsIdle()) {
        m_host.PostCommand(ID_RUN_COMPLETED);
        return;
    }
    char text[80];
    std::snprintf(text, sizeof text, "Waiting %d sec for all documents to stop...", 1);
    ShowStatusMessage(text, true);
    m_host.ScheduleCommand(ID_WAIT_FOR_DOCUMENTS_IDLE, m_host.GetCurrentTime() + 1);
}

// The free function runs the statement loop; the leading :: keeps this member from calling itself.
void CKavMacroProcedures::ExecuteMacro()
{
    ::ExecuteMacro(m_interpreter, *this);
}

// Must be called while the macro's document is still alive, because the comparison goes through
// its Reads(). Without the call m_macroDocument would point at a destroyed document and later
// statements would use it. A different document leaves the macro's own in place.
void CKavMacroProcedures::ForgetMacroDocument(const IDataViewDocument* document)
{
    if (document && m_macroDocument && &m_macroDocument->Reads() == document)
        m_macroDocument = nullptr;
}

// --- helpers ----------------------------------------------------------------------------------

CKavDoc* CKavMacroProcedures::RequireMacroDocument()
{
    // Null comes back with the error already reported, so callers return false without a message
    // of their own.
    if (!m_macroDocument)
        m_interpreter.ReportError(kNoDocument);
    return m_macroDocument;
}

// The commands sent to the host name no document, so the macro's document is made the active one
// before them. Unlike in RequireMacroDocument, a missing document is no error here: nothing is
// activated and the caller still sends its commands.
void CKavMacroProcedures::ActivateMacroDocument()
{
    if (m_macroDocument)
        m_host.ActivateDocument(*m_macroDocument);
}

// The common last step of the three New procedures. It sets file-change synchronization and
// periodic conversion to off in the request; a macro sets these up afterwards with procedures that
// need the document made here. When the host makes no document, the previous macro document stays
// in place.
bool CKavMacroProcedures::CreateMacroDocument(SNewDocumentRequest& request)
{
    request.fileChangeSynchronization = false;
    request.synchronizationStart = m_host.GetCurrentTime();
    request.convertEveryFrames = false;
    request.convertFrameCount = 0;
    CKavDoc* document = m_host.CreateNewDocument(request);
    if (!document)
        return RefuseFirstDocument("the macro's new document was not made");
    m_macroDocument = document;
    m_documentMade = true;
    return true;
}

// Returns false in either case, so a caller can refuse and report in one statement. Once a first
// document has been made, later refusals report no fault here.
bool CKavMacroProcedures::RefuseFirstDocument(const std::string& reason)
{
    // Without its first document the macro collects and writes nothing.
    if (!m_documentMade)
        m_faults.ReportFault(ERunFault::FirstDocumentNotMade, reason);
    return false;
}

bool CKavMacroProcedures::FilesToSaveUsable(const CDataToSave& table, bool pathsComeLater)
{
    // Both checks answer true when they found a fault (shown here).
    CUserReport report;
    // When paths come later only the distinctness check runs. Otherwise a missing path already
    // settles the answer and the || skips the second check, so the report holds the findings of
    // one failed check, not both.
    const bool fault = (!pathsComeLater && table.CheckFilePathsSpecified(report)) || table.CheckFilePathsDistinct(report);
    ShowUserReport(report);
    return !fault;
}

// The caller fills request.dataToSave first, since the check reads it; paths, kind and naming are
// added here. The host is not asked for a document until the files pass.
bool CKavMacroProcedures::CreateCollectionDocument(SNewDocumentRequest& request, int kind,
                                                   const std::string& documentPath, const std::string& dataPath,
                                                   const SAutomaticFileNaming& naming)
{
    // With automatic naming the paths come later.
    if (!FilesToSaveUsable(request.dataToSave, naming.enabled))
        return RefuseFirstDocument("the macro's new document names no usable files");
    request.documentPath = GetFullPath(documentPath);
    request.dataPath = GetFullPath(dataPath);
    request.sourceFlag = false;
    request.documentKind = kind;
    request.naming = naming;
    return CreateMacroDocument(request);
}

// Does not block: the wait is the scheduled run-completed command, and the call returns at once.
// The fault watch is given the seconds left, so a due time 90 seconds ahead allows 90 and one
// already past allows 0.
bool CKavMacroProcedures::WaitUntil(int64_t due)
{
    ShowStatusMessage("Waiting until " + FormatMacroWaitTime(due), true);
    m_host.ScheduleCommand(ID_RUN_COMPLETED, due);
    // A wait the macro asked for: the run need show no other progress until it is over.
    m_faults.MarkProgress(std::chrono::seconds(std::max<int64_t>(0, due - m_host.GetCurrentTime())));
    return true;
}

// --- procedures -------------------------------------------------------------------------------

bool CKavMacroProcedures::ArrangeAllDocumentsWindows()
{
    m_host.SendCommand(ID_WINDOW_ARRANGE_ALL);
    return true;
}

bool CKavMacroProcedures::ArrangeDocumentWindows()
{
    ActivateMacroDocument();
    m_host.SendCommand(ID_WINDOW_ARRANGE_DOCUMENT);
    return true;
}

bool CKavMacroProcedures::AssignDcsChannel(const SAssignDcsChannelArguments& arguments)
{
    if (!m_host.IsDcsServerAttached() && !m_host.AttachDcsServer())
        return false;
    if (!m_host.IsDcsHardwarePresent()) {
        ShowMessage("Cannot assign DCS channels since this computer does not contain any DCS hardware or the DCS "
                    "hardware is not working properly.");
        return false;
    }
    // A name is valid when it is one of the two fixed items or equals a detected chemical's name
    // exactly, case included. The loop can only turn the answer from false to true.
    bool valid = arguments.itemName == "Hardware Status" || arguments.itemName == "Chemical Status";
    for (const std::string& name : m_host.CollectDetectedChemicalNames())
        valid = valid || name == arguments.itemName;
    if (!valid) {
        ShowMessage(arguments.itemName + " is not a valid DCS item name.");
        return false;
    }
    return m_host.AssignDcsItemToChannel(arguments.board, arguments.channel, arguments.itemName);
}

bool CKavMacroProcedures::Close()
{
    ActivateMacroDocument();
    // Posted, not sent, so the three run after this statement has returned. The order matters:
    // save before close, and the run-completed command last, so that the macro resumes after the
    // document was dealt with.
    m_host.PostCommand(ID_DOC_FILE_SAVE);
    m_host.PostCommand(ID_DOC_FILE_CLOSE);
    m_host.PostCommand(ID_RUN_COMPLETED);
    return true;
}

bool CKavMacroProcedures::CloseWindow(const std::string& windowName)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document)
        return false;
    // A name that matches no window is only noted on the status line; false is kept for a missing
    // document.
    if (m_host.CloseDocumentWindows(*document, windowName) == 0)
        ShowStatusMessage("No windows named " + Quoted(windowName) + " found", true);
    return true;
}

bool CKavMacroProcedures::ConvertResultsToDelimitedAsciiText(const SConvertResultsToDelimitedAsciiTextArguments& arguments)
{
    CUserReport report = ShownAtOnceReport();
    // A text over a file of data of another kind is asked about (unattended: answered No, kept).
    CInteractionQuestions questions;
    // The outcome reaches the user through the report alone; for the macro the statement succeeds
    // either way.
    ConvertResultsFileWithProgress(GetFullPath(arguments.resultsFilePath), GetFullPath(arguments.textFilePath),
                                   m_host.ProgressDisplay(), m_host.TimeZone(), report, &questions);
    return true;
}

bool CKavMacroProcedures::ConvertResultsToDelimitedAsciiTextAtFrameRate(const SConvertResultsAtFrameRateArguments& arguments)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document)
        return false;
    const int interval = arguments.frameInterval;
    // An interval of 10 switches the conversion on with 10; 0 or -3 switches it off and is passed
    // on as 0.
    document->SetConvertEveryFrames(interval > 0, interval > 0 ? interval : 0);
    const SDelimitedTextConversionOptions& o = arguments.options;
    // Copied field by field between two separate types: an option added to both has to be added
    // here too, or it keeps its default whatever the macro says.
    CConvertResultsToDelimitedAsciiTextOptions options;
    options.frameParameters = o.frameParameters;
    options.weatherData = o.weatherData;
    options.arbitratedResults = o.arbitratedResults;
    options.clsAverageResults = o.clsAverageResults;
    options.clsRegionResults = o.clsRegionResults;
    options.emissionRateResults = o.emissionRateResults;
    options.librarySearchAverageResults = o.librarySearchAverageResults;
    options.librarySearchRegionResults = o.librarySearchRegionResults;
    options.concentrationUnits = o.concentrationUnits;
    options.weatherUnits = o.weatherUnits;
    options.includeLowConfidenceData = o.includeLowConfidenceData;
    options.includeInterferentRegions = o.includeInterferentRegions;
    options.maximumOutputColumns = o.maximumOutputColumns;
    document->SetConvertToAsciiOptions(options);
    return true;
}

bool CKavMacroProcedures::ConvertToSpcWhenFilesComplete(int32_t dataKind)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document)
        return false;
    // Changes a copy and assigns it back whole, so the other settings in the table carry over as
    // they were.
    CDataToSave table = document->State().dataToSave;
    table.SetConvertToSpc(dataKind, true);
    document->State().dataToSave = table;
    return true;
}

namespace {
// The longest Delay a macro may ask for; anything longer is a mistake in the macro, not a wait.
constexpr int64_t kLongestDelaySeconds = 366LL * 24 * 3600;

// Rebuilds the call with its arguments, such as Delay(1, 30, 0), so that the message shows which
// statement was refused.
std::string DelayCallText(const char* name, const SDelayArguments& a)
{
    return std::string(name) + "(" + std::to_string(a.hours) + ", " + std::to_string(a.minutes) + ", " +
           std::to_string(a.seconds) + ")";
}
} // namespace

bool CKavMacroProcedures::Delay(const SDelayArguments& arguments)
{
    // Summed in 64 bits before the limit is tested: 600000 hours are 2,160,000,000 seconds, more
    // than a 32-bit int can hold.
    const int64_t length =
        int64_t(arguments.hours) * 3600 + int64_t(arguments.minutes) * 60 + int64_t(arguments.seconds);
    // The parts are tested for their sign as well as the sum, since 1 hour and -60 minutes would
    // otherwise pass as a delay of 0. Exactly 8784 hours, or 31,622,400 seconds, is still
    // accepted.
    if (arguments.hours < 0 || arguments.minutes < 0 || arguments.seconds < 0 || length > kLongestDelaySeconds) {
        ShowMessage(DelayCallText("Delay", arguments) +
                    ": a delay is given in hours, minutes and seconds, none of them negative, and may last at most "
                    "366 days (8784 hours).");
        return false;
    }
    const int64_t due = m_host.GetCurrentTime() + int64_t(arguments.hours) * 3600 + int64_t(arguments.minutes) * 60 +
                        int64_t(arguments.seconds);
    return WaitUntil(due);
}

bool CKavMacroProcedures::DelayUntil(const SDelayArguments& arguments)
{
    if (arguments.hours < 0 || arguments.hours > 23 || arguments.minutes < 0 || arguments.minutes > 59 ||
        arguments.seconds < 0 || arguments.seconds > 59) {
        ShowMessage(DelayCallText("DelayUntil", arguments) +
                    ": a time of day is given as an hour from 0 to 23, a minute from 0 to 59 and a second from 0 "
                    "to 59.");
        return false;
    }
    // The date is today's, so a time of day already past gives a due time behind now and is not
    // moved to tomorrow.
    return WaitUntil(LocalTimeToday(m_host.GetCurrentTime(), arguments.hours, arguments.minutes, arguments.seconds));
}

bool CKavMacroProcedures::NewCollectAndProcess(const SNewCollectAndProcessArguments& arguments)
{
    SNewDocumentRequest request;
    // A reference into the request, so what is set on the table below is already part of what the
    // host receives.
    CDataToSave& table = request.dataToSave;
    CUserReport kinds;
    table.ParseKindList(arguments.dataToSaveList, kinds);
    ShowUserReport(kinds);
    table.SetSavePolicy(arguments.framesToSave);
    // The results file names the document and the interferogram file is its data. Both paths come
    // out of the kind list, which therefore has to be parsed first.
    return CreateCollectionDocument(request, 2, table.GetFilePath(kSaveResults), table.GetFilePath(kSaveInterferogram),
                                    arguments.naming);
}

bool CKavMacroProcedures::NewCollectWithoutProcessing(const SNewCollectWithoutProcessingArguments& arguments)
{
    SNewDocumentRequest request;
    CDataToSave& table = request.dataToSave;
    table.SetSavePolicy(arguments.framesToSave);
    // There is no kind list to parse here, so the interferogram is made available and selected by
    // hand. Its file names the document itself, and no separate data path is given.
    table.SetAvailable(kSaveInterferogram, true);
    table.SetSelected(kSaveInterferogram, true);
    table.SetFilePath(kSaveInterferogram, arguments.interferogramFilePath);
    return CreateCollectionDocument(request, 1, arguments.interferogramFilePath, {}, arguments.naming);
}

bool CKavMacroProcedures::NewProcessDataFromFile(const SNewProcessDataFromFileArguments& arguments)
{
    SNewDocumentRequest request;
    CDataToSave& table = request.dataToSave;
    CUserReport kinds;
    table.ParseKindList(arguments.dataToSaveList, kinds);
    ShowUserReport(kinds);
    table.SetSavePolicy(arguments.framesToSave);
    // Comes after the list is parsed, so that an interferogram entry in it is overruled: this
    // document takes its data from a file and does not collect any.
    table.SetSelected(kSaveInterferogram, false);
    CUserReport sourceReport;
    table.SetProcessingSourceFile(arguments.sourceFilePath, sourceReport);
    ShowUserReport(sourceReport);
    // Refused before the factory is asked, as a refusal of the factory's would be.
    if (!FilesToSaveUsable(table, false))
        return RefuseFirstDocument("the macro's new document names no usable files");
    const std::string source = GetFullPath(arguments.sourceFilePath);
    if (!m_host.ValidateProcessingSourceFile(source))
        return RefuseFirstDocument("the macro's source file " + source + " cannot be processed");
    // Here the results file names the document and the existing source file is its data, which
    // sourceFlag marks. No automatic naming is set, which is why the paths were checked as final
    // above.
    request.documentPath = GetFullPath(table.GetFilePath(kSaveResults));
    request.dataPath = source;
    request.sourceFlag = true;
    request.documentKind = 3;
    return CreateMacroDocument(request);
}

bool CKavMacroProcedures::NextDefaultFileNumber()
{
    IncrementDefaultFileNumber();
    return true;
}

bool CKavMacroProcedures::Open(const std::string& filePath)
{
    // An empty path is skipped and still succeeds. A document opened here does not become the
    // macro's document; only the New procedures set that.
    if (!filePath.empty())
        m_host.OpenDocumentFile(filePath);
    return true;
}

bool CKavMacroProcedures::OpenWindow(const std::string& windowName)
{
    // An id of 0 stands for an unknown window name, which is noted on the status line without
    // failing the statement.
    const unsigned id = m_host.GetWindowCommandId(windowName);
    if (id != 0)
        m_host.SendCommand(id);
    else
        ShowStatusMessage("Window name " + Quoted(windowName) + " is unknown", true);
    return true;
}

bool CKavMacroProcedures::ResetMacro()
{
    // The statement loop has gone back to the first statement; "Complete" resumes it through
    // the event loop. A pass that did not wait (it ended within the second of the pass before)
    // resumes at the next second, so that a macro that repeats without waiting leaves the
    // processor to the rest of the program instead of posting itself round at once for ever.
    const int64_t now = m_host.GetCurrentTime();
    // Times count whole seconds: a pass ending at 100 after another that ended at 100 resumes at
    // 101, while one ending at 103 is posted at once.
    if (now == m_lastResetTime)
        m_host.ScheduleCommand(ID_RUN_COMPLETED, now + 1);
    else
        m_host.PostCommand(ID_RUN_COMPLETED);
    m_lastResetTime = now;
    return true;
}

bool CKavMacroProcedures::RunAlignment()
{
    m_host.RunAlignment();
    return true;
}

bool CKavMacroProcedures::RunNeaNoiseTest()
{
    m_host.RunNeaNoiseTest();
    return true;
}

bool CKavMacroProcedures::SetFileChangeSynchronizationTime(const SFileChangeSynchronizationTime& time)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document)
        return false;
    // The macro gives only hours and minutes, so the start falls on a full minute of today's local
    // date, even when that minute has already passed.
    document->State().scheduler.SetStartTime(LocalTimeToday(m_host.GetCurrentTime(), time.hours, time.minutes, 0));
    return true;
}

bool CKavMacroProcedures::SetupAlgorithms(const SSetupAlgorithmsArguments& arguments)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document)
        return false;
    CAlgorithmsExecution* execution = document->Reads().GetAlgorithmsExecution();
    if (!execution)
        return false;
    // The comparison with the chemical database shows no boxes while nobody watches: the
    // switch is that of the database the document's set compares with (none: nothing to quiet).
    IChemicalRecordSet* database = ChemicalDatabaseOf(execution->GetSignalProcessingInformation().GetQuestions());
    // The setting found is remembered and put back after the setup, so a database that was already
    // quiet stays quiet.
    const bool allowed = database && database->MessagesAllowed();
    if (database) database->AllowMessages(false);
    execution->Setup(arguments.processingMode, GetFullPath(arguments.backgroundFilePath),
                     GetFullPath(arguments.processingParametersFilePath), document->Reads().GetProcessingSource());
    ShowUserReport(execution->GetReport());
    if (database) database->AllowMessages(allowed);
    // With neither an analysis selected nor an interferogram source in use there is nothing to
    // process, so the document's processing is not initialized.
    if (!execution->IsAnyAnalysisSelected() && !execution->IsInterferogramSourceInUse())
        return false;
    return document->Setup().InitializeProcessing();
}

bool CKavMacroProcedures::SetupConcentrationAveraging(const SSetupConcentrationAveragingArguments& arguments)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document || !document->Reads().GetAveraging())
        return false;
    std::vector<CAvgTimeSetup> intervals;
    for (const SAveragingInterval& i : arguments.intervals)
        intervals.emplace_back(i.units, i.averagingTime, i.startIndex, i.endIndex);
    CConcentrationAverager& averaging = *document->Reads().GetAveraging();
    const bool added = averaging.AddAveragingWindow(arguments.intervalCount, arguments.averagingType,
                                                    arguments.writeFlag, arguments.averagingFilePath, intervals);
    // The report belongs to the averager and outlives this call; clearing it keeps these messages
    // from being shown again with the next window.
    ShowAndClearUserReport(averaging.GetReport());
    return added;
}

bool CKavMacroProcedures::SetupFtir(const SSetupFtirArguments& arguments)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document)
        return false;
    if (CInterferogram* interferogram = document->Reads().GetSignalInterferogram()) {
        // Starts from a setup made with the laser source, so the fields that the statement does
        // not give are taken from there.
        CFtirSetup setup = NewFtirSetup(m_laser);
        setup.coadditionCount = static_cast<uint16_t>(arguments.coAddedScans);
        setup.dataInterval = arguments.collectionStartInterval;
        setup.roundTripPathLength = arguments.pathLength;
        setup.ftirMode = arguments.ftirMode;
        setup.resolutionClass = arguments.resolution;
        // Switches reach the procedure as numbers: 0 is off and any other value is on.
        setup.stopAfterCount = arguments.automaticStop != 0;
        setup.framesToCollect = arguments.stopCount;
        setup.automaticGain = arguments.automaticGain != 0;
        setup.gain = arguments.gain;
        setup.memo = Kept(arguments.memo, 64);
        setup.alignmentMode = arguments.alignmentMode != 0;
        interferogram->ApplyFtirSetup(setup);
    }
    // Comes after the interferogram has received its new setup. It also runs for a document
    // without a signal interferogram, where the values above have nowhere to go.
    document->Setup().ApplyFtirSetup();
    return true;
}

bool CKavMacroProcedures::SetupSite(const SSetupSiteArguments& arguments)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document)
        return false;
    if (CInterferogram* interferogram = document->Reads().GetSignalInterferogram()) {
        CSiteParameters site;
        // The texts are cut to fixed lengths without a message: a state given as "Texas" is kept
        // as "Te".
        site.retroLocationName = Kept(arguments.retroLocationName, 19);
        site.location = Kept(arguments.locationName, 19);
        site.town = Kept(arguments.city, 16);
        site.stateOrProvince = Kept(arguments.state, 2);
        site.country = Kept(arguments.country, 3);
        site.barometricPressure = arguments.pressure;
        site.humidity = arguments.humidity;
        // The macro's manual weather value is stored as the precipitation.
        site.precipitation = arguments.manualWeatherValue;
        site.ambientTemperature = arguments.temperature;
        site.windDirection = arguments.windDirection;
        site.windSpeed = arguments.windSpeed;
        site.operatorName = Kept(arguments.operatorName, 9);
        site.sensorDirection = arguments.sensorDirection;
        site.weatherFromStation = arguments.useWeatherStation != 0;
        site.usePositioner = arguments.usePositioner != 0;
        site.destinationAzimuth = arguments.azimuth;
        site.destinationElevation = arguments.elevation;
        site.useLiquidNitrogenController = arguments.useLiquidNitrogenController != 0;
        interferogram->SetSiteParameters(site);
    }
    // Comes after the site is stored, so that the choices of weather station, positioner and
    // nitrogen controller are in place when the devices are attached.
    document->Setup().AttachSiteDevices();
    return true;
}

bool CKavMacroProcedures::Start()
{
    ActivateMacroDocument();
    m_host.RepaintAllWindows();
    // The macro goes on after Start whether the run started or not, as the language has it: a
    // start that was not made has said why where it was refused, and an unattended run that does
    // not start is ended by its watch.
    if (!m_host.SendCommand(ID_DOC_RUN_START))
        WriteStatusLog("The macro's Start did not start the document's run; the macro goes on");
    return true;
}

bool CKavMacroProcedures::Stop()
{
    ActivateMacroDocument();
    // The stop is posted ahead of the idle check, so OnWaitForDocumentsIdle begins polling once
    // the stop has been asked for, and the macro goes on when the documents are idle.
    m_host.PostCommand(ID_STOP_ALL);
    m_host.PostCommand(ID_WAIT_FOR_DOCUMENTS_IDLE);
    return true;
}

bool CKavMacroProcedures::TruncateSavedData(const STruncateSavedDataArguments& arguments)
{
    CKavDoc* document = RequireMacroDocument();
    if (!document)
        return false;
    CDataToSave table = document->State().dataToSave;
    // The switch and its limits are both set on the copy before it goes back, so the document
    // never holds truncation switched on with the old limits.
    table.SetTruncate(true);
    table.SetTruncateRange(arguments.lowerLimit, arguments.upperLimit);
    document->State().dataToSave = table;
    return true;
}

bool CKavMacroProcedures::Wait()
{
    // Posts and schedules nothing, unlike Delay or Stop, so this procedure does not itself bring
    // about the command that resumes the macro.
    return true;
}

std::string CKavMacroProcedures::MakeDefaultBackgroundFilePath(const std::string& name)
{
    // The :: picks the free function of the same name; without it this member would call itself
    // without end. The two below need it for the same reason.
    return ::MakeDefaultBackgroundFilePath(name);
}

std::string CKavMacroProcedures::MakeDefaultInterferogramFilePath(const std::string& name)
{
    return ::MakeDefaultInterferogramFilePath(name);
}

std::string CKavMacroProcedures::MakeDefaultResultsFilePath(const std::string& name)
{
    return ::MakeDefaultResultsFilePath(name);
}
