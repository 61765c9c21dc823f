#pragma once
// The parts of the station that the application shell talks to but that come with later
// subsystems: documents, the chemical database, the macro interpreter and the station's own
// remote access definition file. (The FTIR server is reached through the live collection's
// driver, devices/dispatch.) Each has an interface here and a default that
// says plainly that it is not connected; none pretends to work.

#include "setup/chemical-database/chemical_database_interface.h"

#include <cstdint>
#include <memory>
#include <string>

// Open data documents and opening files.
class IDocumentSeam {
public:
    virtual ~IDocumentSeam() = default;
    virtual int CountOpenDocuments() const = 0;
    // Some open data document is busy (a step or a live run) and not waiting for the FTIR.
    virtual bool IsAnyDocumentRunning() const = 0;
    // No open data document is busy, in a run mode or waiting on its timer (also with none).
    virtual bool AreAllDocumentsIdle() const = 0;
    // Some open data document collects from the FTIR, running or not.
    virtual bool IsAnyDocumentCollecting() const = 0;
    // Opens a file as a document; reports its own failure and returns false.
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // Closes every document (each stops first); false when one refuses.
    virtual bool CloseAllDocuments() = 0;
};

// No documents yet: none open or running, and opening a file fails with "Cannot open the
// document.".
class CNoDocuments : public IDocumentSeam {
public:
    int CountOpenDocuments() const override { return 0; }
    bool IsAnyDocumentRunning() const override { return false; }
    bool AreAllDocumentsIdle() const override { return true; }
    bool IsAnyDocumentCollecting() const override { return false; }
    bool OpenDocumentFile(const std::string& path) override;
    bool CloseAllDocuments() override { return true; }
};

class IDataViewDocument;

// The macro interpreter (the station's is CStationMacroInterpreter, main_frame_macro_host.h).
class IMacroInterpreter {
public:
    virtual ~IMacroInterpreter() = default;
    // Opens and runs the macro file of the command line; reports its own failures.
    virtual bool RunMacroFile(const std::string& path) = 0;
    // Runs a command of the macro language (Run macro, Complete, the wait for idle documents,
    // the Stop without a user stop); false for another.
    virtual bool HandleCommand(unsigned /*id*/) { return false; }
    // A user stopped a run (seconds since 1970).
    virtual void SetLastUserStopTime(int64_t /*seconds*/) {}
    // A document closes.
    virtual void ForgetDocument(const IDataViewDocument* /*document*/) {}
};

// The station's own remote access definition file ("active.rad").
class IStationDefinitionFile {
public:
    virtual ~IStationDefinitionFile() = default;
    // Opens the file in the folder; reports its own failure.
    virtual bool OpenActiveFile(const std::string& folder) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};

class CUnopenedStationDefinitionFile : public IStationDefinitionFile {
public:
    bool OpenActiveFile(const std::string&) override { return false; }
    bool IsOpen() const override { return false; }
    void Close() override {}
};

// What the application is given; each member starts as its default above, the chemical
// database as none: the main frame's own is used.
struct CServiceSeams {
    CServiceSeams();
    std::unique_ptr<IDocumentSeam> documents;
    std::unique_ptr<IChemicalDatabase> chemicalDatabase;
    std::unique_ptr<IMacroInterpreter> macroInterpreter;
    std::unique_ptr<IStationDefinitionFile> stationDefinitionFile;
};
