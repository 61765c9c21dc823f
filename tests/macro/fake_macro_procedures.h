/*
 * Lets a test see what a macro asked for without anything being carried out. An override that
 * keeps its arguments first copies them into a public field; each procedure that answers a bool
 * then ends in Call, which logs the name and decides the answer. The three default path functions
 * go round Call, so they leave no entry in the log and cannot be told to fail. Nothing here resets
 * the fields: they hold their last values until the same procedure is called again or the test
 * clears them.
 */
#pragma once
// Records each procedure the statement loop carries out, with its arguments, and answers from
// a list of procedures told to fail.

#include "macro/macro_procedures.h"

#include <set>
#include <string>
#include <vector>

class CFakeMacroProcedures : public CMacroProcedures {
public:
    // A procedure told to fail is listed too, so an entry means it was called, not that it
    // succeeded.
    std::vector<std::string> calls;  // procedure names, in order
    // A name must equal the text given to Call, letter for letter: "Delay" here leaves DelayUntil
    // succeeding.
    std::set<std::string> failing;   // procedures that answer false

    // Each holds the latest call's arguments whole. Overrides with an unnamed parameter, such as
    // SetupAlgorithms, keep none, so their name in calls is all a test can check.
    SSetupFtirArguments ftir;
    SSetupSiteArguments site;
    SConvertResultsAtFrameRateArguments atFrameRate;
    SSetupConcentrationAveragingArguments averaging;
    SNewCollectAndProcessArguments collectAndProcess;
    SFileChangeSynchronizationTime synchronizationTime;
    // Delay and DelayUntil both write this field; the last name in calls tells which one did.
    SDelayArguments delay;
    STruncateSavedDataArguments truncate;
    // Shared by CloseWindow, Open and OpenWindow, so a later one overwrites the text of an earlier
    // one.
    std::string lastText;

    bool ArrangeAllDocumentsWindows() override { return Call("ArrangeAllDocumentsWindows"); }
    bool ArrangeDocumentWindows() override { return Call("ArrangeDocumentWindows"); }
    bool AssignDcsChannel(const SAssignDcsChannelArguments&) override { return Call("AssignDcsChannel"); }
    bool Close() override { return Call("Close"); }
    bool CloseWindow(const std::string& name) override { lastText = name; return Call("CloseWindow"); }
    bool ConvertResultsToDelimitedAsciiText(const SConvertResultsToDelimitedAsciiTextArguments&) override
    {
        return Call("ConvertResultsToDelimitedAsciiText");
    }
    bool ConvertResultsToDelimitedAsciiTextAtFrameRate(const SConvertResultsAtFrameRateArguments& a) override
    {
        atFrameRate = a;
        return Call("ConvertResultsToDelimitedAsciiTextAtFrameRate");
    }
    bool ConvertToSpcWhenFilesComplete(int32_t) override { return Call("ConvertToSpcWhenFilesComplete"); }
    bool Delay(const SDelayArguments& a) override { delay = a; return Call("Delay"); }
    bool DelayUntil(const SDelayArguments& a) override { delay = a; return Call("DelayUntil"); }
    bool NewCollectAndProcess(const SNewCollectAndProcessArguments& a) override
    {
        collectAndProcess = a;
        return Call("NewCollectAndProcess");
    }
    bool NewCollectWithoutProcessing(const SNewCollectWithoutProcessingArguments&) override
    {
        return Call("NewCollectWithoutProcessing");
    }
    bool NewProcessDataFromFile(const SNewProcessDataFromFileArguments&) override { return Call("NewProcessDataFromFile"); }
    bool NextDefaultFileNumber() override { return Call("NextDefaultFileNumber"); }
    bool Open(const std::string& path) override { lastText = path; return Call("Open"); }
    bool OpenWindow(const std::string& name) override { lastText = name; return Call("OpenWindow"); }
    bool ResetMacro() override { return Call("ResetMacro"); }
    bool RunAlignment() override { return Call("RunAlignment"); }
    bool RunNeaNoiseTest() override { return Call("RunNeaNoiseTest"); }
    bool SetFileChangeSynchronizationTime(const SFileChangeSynchronizationTime& t) override
    {
        synchronizationTime = t;
        return Call("SetFileChangeSynchronizationTime");
    }
    bool SetupAlgorithms(const SSetupAlgorithmsArguments&) override { return Call("SetupAlgorithms"); }
    bool SetupConcentrationAveraging(const SSetupConcentrationAveragingArguments& a) override
    {
        averaging = a;
        return Call("SetupConcentrationAveraging");
    }
    bool SetupFtir(const SSetupFtirArguments& a) override { ftir = a; return Call("SetupFtir"); }
    bool SetupSite(const SSetupSiteArguments& a) override { site = a; return Call("SetupSite"); }
    bool Start() override { return Call("Start"); }
    bool Stop() override { return Call("Stop"); }
    bool TruncateSavedData(const STruncateSavedDataArguments& a) override { truncate = a; return Call("TruncateSavedData"); }
    bool Wait() override { return Call("Wait"); }

    // The paths are built from the name alone, so a test can predict them: "a" gives "/bg/a.bgd".
    std::string MakeDefaultBackgroundFilePath(const std::string& name) override { return "/bg/" + name + ".bgd"; }
    std::string MakeDefaultInterferogramFilePath(const std::string& name) override { return "/ifg/" + name + ".dat"; }
    std::string MakeDefaultResultsFilePath(const std::string& name) override { return "/rlt/" + name + ".rlt"; }

private:
    bool Call(const std::string& name)
    {
        // Logged before the answer is looked up, so that failing calls are recorded as well.
        calls.push_back(name);
        return failing.count(name) == 0;
    }
};
