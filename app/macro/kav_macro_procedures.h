#pragma once
// The application's macro runner: the interpreter of the one macro that runs at a time, the
// procedures carried out on the documents and the main frame (IMacroHost), the macro document,
// the macro start and last user stop times, and the commands that start, resume and wait:
// Run macro, Complete and the wait for idle documents (their ids: macro_command_ids.h; the
// document commands it posts or sends are the document's own, kav_doc.h).
//
// Start, Stop, Close and ArrangeDocumentWindows act on the macro document when there is one
// (it is activated first), so that a click on another window cannot redirect an unattended
// run; without one they act on the active document.

#include "app/document/kav_doc.h"
#include "app/macro/macro_command_ids.h"
#include "app/macro/macro_host.h"
#include "macro/macro_interpreter.h"
#include "macro/macro_procedures.h"
#include "platform/run_fault.h"

#include <cstdint>
#include <string>

class CKavDoc;
class CLaserWaveNumberSource;
class IDataViewDocument;


// Over 60 members: one a procedure of the macro language the interpreter calls, the commands that
// start and wait, and the run's state with what it was handed (host, laser, run faults).
class CKavMacroProcedures : public CMacroProcedures {
public:
    // laser: where SetupFtir takes the laser wavenumber; faults: where the start-up macro's start
    // and the faults that end its run are told (both outlive the procedures).
    CKavMacroProcedures(IMacroHost& host, const CLaserWaveNumberSource& laser, const CRunFaults& faults = NoRunFaults());
    CKavMacroProcedures(const CKavMacroProcedures&) = delete;
    CKavMacroProcedures& operator=(const CKavMacroProcedures&) = delete;

    // --- commands -----------------------------------------------------------------------------
    void OnRunMacro();
    void OnMacroComplete();
    void OnWaitForDocumentsIdle();
    // The start-up's file argument: a name longer than 4 characters holding ".MAC" (any case)
    // runs as a macro; true when it was taken as a macro. With a user it runs without a check
    // pass; an unattended run (faults that end it) checks it whole first, and a macro that does
    // not parse or holds no statement is its fault. Without announce, the caller has shown
    // "Running macro " + the name itself.
    bool StartFromCommandLine(const std::string& fileName, bool announce = true);
    // The macro that runs starts again from its first statement, its file read again (its
    // documents so far stay open); false when it cannot be opened again (reported).
    bool StartAgain();
    // Runs statements until one waits or the macro ends.
    void ExecuteMacro();

    // --- state --------------------------------------------------------------------------------
    // A document closes: it stops being the macro document.
    void ForgetMacroDocument(const IDataViewDocument* document);
    CKavDoc* GetMacroDocument() const { return m_macroDocument; }
    // The file is open: the macro runs or waits.
    bool IsMacroUnderWay() const { return m_interpreter.IsOpen(); }
    void SetLastUserStopTime(int64_t time) { m_lastUserStopTime = time; }
    int64_t GetLastUserStopTime() const { return m_lastUserStopTime; }
    int64_t GetMacroStartTime() const { return m_macroStartTime; }
    CMacroInterpreter& GetInterpreter() { return m_interpreter; }

    // --- CMacroProcedures ---------------------------------------------------------------------
    bool ArrangeAllDocumentsWindows() override;
    bool ArrangeDocumentWindows() override;
    bool AssignDcsChannel(const SAssignDcsChannelArguments& arguments) override;
    bool Close() override;
    bool CloseWindow(const std::string& windowName) override;
    bool ConvertResultsToDelimitedAsciiText(const SConvertResultsToDelimitedAsciiTextArguments& arguments) override;
    bool ConvertResultsToDelimitedAsciiTextAtFrameRate(const SConvertResultsAtFrameRateArguments& arguments) override;
    bool ConvertToSpcWhenFilesComplete(int32_t dataKind) override;
    bool Delay(const SDelayArguments& arguments) override;
    bool DelayUntil(const SDelayArguments& arguments) override;
    bool NewCollectAndProcess(const SNewCollectAndProcessArguments& arguments) override;
    bool NewCollectWithoutProcessing(const SNewCollectWithoutProcessingArguments& arguments) override;
    bool NewProcessDataFromFile(const SNewProcessDataFromFileArguments& arguments) override;
    bool NextDefaultFileNumber() override;
    bool Open(const std::string& filePath) override;
    bool OpenWindow(const std::string& windowName) override;
    bool ResetMacro() override;
    bool RunAlignment() override;
    bool RunNeaNoiseTest() override;
    bool SetFileChangeSynchronizationTime(const SFileChangeSynchronizationTime& time) override;
    bool SetupAlgorithms(const SSetupAlgorithmsArguments& arguments) override;
    bool SetupConcentrationAveraging(const SSetupConcentrationAveragingArguments& arguments) override;
    bool SetupFtir(const SSetupFtirArguments& arguments) override;
    bool SetupSite(const SSetupSiteArguments& arguments) override;
    bool Start() override;
    bool Stop() override;
    bool TruncateSavedData(const STruncateSavedDataArguments& arguments) override;
    bool Wait() override;
    std::string MakeDefaultBackgroundFilePath(const std::string& name) override;
    std::string MakeDefaultInterferogramFilePath(const std::string& name) override;
    std::string MakeDefaultResultsFilePath(const std::string& name) override;

private:
    // Opens the file as the running macro and runs it from now.
    void RunOpenedMacro(const std::string& path);
    // The macro document, or none after the located "No document" message.
    CKavDoc* RequireMacroDocument();
    // The macro document becomes the active one (nothing without one).
    void ActivateMacroDocument();
    bool CreateMacroDocument(SNewDocumentRequest& request);
    // The start-up macro parses from its first statement to its end and holds one at least;
    // false after its fault was reported.
    bool CheckedWhole(const std::string& fileName);
    // A new document refused: the first one's refusal is the run's fault. Answers false.
    bool RefuseFirstDocument(const std::string& reason);
    // The table names a path for each kind it saves (unless they come later) and no path twice;
    // what is wrong has been shown.
    bool FilesToSaveUsable(const CDataToSave& table, bool pathsComeLater);
    // The checks of a collection document's table, then the document of that kind.
    bool CreateCollectionDocument(SNewDocumentRequest& request, int kind, const std::string& documentPath,
                                  const std::string& dataPath, const SAutomaticFileNaming& naming);
    bool WaitUntil(int64_t due);

    IMacroHost& m_host;
    const CLaserWaveNumberSource& m_laser;
    const CRunFaults& m_faults;
    CMacroInterpreter m_interpreter;
    CKavDoc* m_macroDocument = nullptr;
    bool m_documentMade = false;  // a document was made in this run
    int64_t m_macroStartTime;
    int64_t m_lastUserStopTime;
    // The second of the last ResetMacro: a pass that ends within it again has not waited.
    int64_t m_lastResetTime = INT64_MIN;
};

// Local time of day today (of the time now) at the hour, minute and second; daylight saving
// time decided by the runtime library.
int64_t LocalTimeToday(int64_t now, int hour, int minute, int second);
// "%m/%d/%y %H:%M:%S" in local time.
std::string FormatMacroWaitTime(int64_t time);
