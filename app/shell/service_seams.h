#pragma once
// The parts of the station that the application shell talks to but that come with later
// subsystems: documents, the chemical database, the macro interpreter and the station's own
// remote access definition file. (The FTIR server is reached through the live collection's
// driver, devices/dispatch.) Each has an interface here and a default that says plainly that it
// is not connected (none pretends to work); the station's own definition file is the real one
// from the start.

#include "app/document/open_documents_seam.h"
#include "app/station/station_definition_file.h"
#include "core/util/system_utils.h"
#include "setup/chemical-database/chemical_database_interface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
class CHardwareState;
class IDispatchFactory;
class IDeviceClock;
class CRemoteAccessDefinitionFile;
struct CBeamBlockData;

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

// The station on the session bus: the desktop hands a running Sorvane its files through it.
// The program installs the real one; without one (tests) nothing is published and no start
// hands anything over.
class IDesktopBus {
public:
    enum class EHandOver { NoRunningStation, HandedOver, Failed };
    virtual ~IDesktopBus() = default;
    // At start, before anything is built: when another Sorvane owns the bus name, asks it to
    // open the file (an absolute path); Failed with the reason.
    virtual EHandOver HandOverOpen(const std::string& path, std::string& reason) = 0;
    // Once the main frame exists: takes the bus name and answers the desktop's commands; false
    // with the reason (the station then runs without them).
    virtual bool Publish(std::string& reason) = 0;
    // Gives the bus name back (the program ends).
    virtual void Release() = 0;
};

// The station's own file as the remote access definition file class keeps it.
class CStationDefinitionFile : public IStationDefinitionFile {
public:
    CStationDefinitionFile();
    ~CStationDefinitionFile() override;
    bool OpenActiveFile(const std::string& folder) override;
    bool IsOpen() const override;
    void Close() override;
    bool WriteHeader() override;
    int WriteRecord(const std::string& path, int state, int next, int previous) override;
    bool FindRecordIndex(const std::string& path, int& index) override;
    bool UpdateRecord(const std::string& path) override;
    void SetHardwareStateSource(std::function<const CHardwareState*()> source) override;
    void SetBeamBlockLookup(std::function<bool(const std::string&, CBeamBlockData&)> lookup) override;
    CRemoteAccessDefinitionFile& GetFile() { return *m_file; }

private:
    std::unique_ptr<CRemoteAccessDefinitionFile> m_file;
};

// What the application is given; each member starts as its default above, the chemical
// database as none: the main frame's own is used.
struct CServiceSeams {
    CServiceSeams();
    std::unique_ptr<IDocumentSeam> documents;
    std::unique_ptr<IChemicalDatabase> chemicalDatabase;
    std::unique_ptr<IMacroInterpreter> macroInterpreter;
    std::unique_ptr<IStationDefinitionFile> stationDefinitionFile;
    std::unique_ptr<IDesktopBus> desktopBus;  // none: not on the bus
    // Where the station's devices and the FTIR make their servers' drivers, kept by the caller
    // (none: no server is there; the program's is the session bus's).
    IDispatchFactory* dispatch = nullptr;
    // What starts the file server (none: LaunchProcess; tests give a stand-in).
    ProcessLauncher launchProcess;
    // The clock the local machine's devices run on, kept by the caller (none: the system's).
    IDeviceClock* deviceClock = nullptr;
};
