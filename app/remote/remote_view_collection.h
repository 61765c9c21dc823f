#pragma once
// The stations that this program follows through their remote access definition files: one
// entry per definition file, keyed by its path upper-cased (two spellings of one path differing
// in case are one entry), with the station's device states read from the file's header, the
// short name of the station and whether its file currently lists anything (attached). The
// collection owns its entries; it visits them in the order they were added. The file of each
// entry is held (platform/held_files.h) for as long as the entry is there.

#include "app/remote/mount_table.h"
#include "devices/site/hardware_state.h"
#include "platform/held_files.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRemoteViewInformation {
public:
    CRemoteViewInformation() = default;
    CRemoteViewInformation(bool attachedFlag, std::string name) : attached(attachedFlag), computerName(std::move(name)) {}

    std::string GetComputerName() const { return computerName; }

    std::string key;          // the definition file's path, upper-cased
    std::string path;         // the path as it was given (this file system tells case apart)
    bool attached = false;    // the last read of the header succeeded and the file was not empty
    std::string computerName; // heads the station's block in the status tips and its titles
    bool unreachable = false; // a refresh could not read the file (logged once until it can)
    int missingDocuments = 0; // open records naming no readable file at the last pass (said once)
    // Passes in a row that found the file shorter than its header (said once after a few).
    int shortPasses = 0;
    // The last pass found the file ending inside a record (said once to the refreshes).
    bool cutShortSaid = false;
    // Open records whose document did not open (or that name no document), with the file's size
    // then (-1: whatever its size): said once, then left alone by the refreshes while the file
    // keeps that size, until the user opens the definition file again.
    std::map<std::string, int64_t> refusedDocuments;
    // Never connected to servers: they take the states of the station's header.
    CHardwareState hardwareState;
    // The definition file, held while the station is followed: no output is written over it.
    CHeldFile held;
};
// The name under which the status bar and the status windows know an entry.
using CRemoteViewEntry = CRemoteViewInformation;

class CRemoteViewCollection {
public:
    // mounts: where the stations' files are served from (this machine's table by default).
    explicit CRemoteViewCollection(CMountTable mounts = CMountTable()) : m_mounts(std::move(mounts)) {}
    virtual ~CRemoteViewCollection() = default;

    // Replaces any entry of the path's key with a new, unattached one named after the station
    // that serves the file ("Unknown" for a local file).
    CRemoteViewInformation& Add(const std::string& definitionPath);
    // Stores an entry made elsewhere (a display's stand-in), replacing one of the same key.
    CRemoteViewInformation& Add(std::unique_ptr<CRemoteViewInformation> entry);
    // The entry of the path, whatever its case; null when none.
    CRemoteViewInformation* Lookup(const std::string& definitionPath) const;
    // Removes and deletes the path's entry.
    void Remove(const std::string& definitionPath);
    int GetAttachedCount() const;
    const std::vector<std::unique_ptr<CRemoteViewInformation>>& Entries() const { return m_entries; }
    void RemoveAll() { m_entries.clear(); }

    static std::string MakeKey(const std::string& definitionPath);

private:
    CMountTable m_mounts;
    std::vector<std::unique_ptr<CRemoteViewInformation>> m_entries;
};
