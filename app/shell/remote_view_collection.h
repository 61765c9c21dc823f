#pragma once
// The stations that this program follows through their remote access definition files. Remote
// viewing fills it; until then it stays empty and every question about followed stations
// answers "none".

#include "devices/site/hardware_state.h"

#include <memory>
#include <string>
#include <vector>

struct CRemoteViewEntry {
    std::string key;          // path of the station's remote access definition file
    std::string computerName; // heads the station's block in the status tips
    bool attached = false;
    CHardwareState hardwareState;
};

class CRemoteViewCollection {
public:
    virtual ~CRemoteViewCollection() = default;

    int GetAttachedCount() const;
    // The entry of that key, or null.
    CRemoteViewEntry* Lookup(const std::string& key) const;
    // The entries in the collection's order.
    const std::vector<std::unique_ptr<CRemoteViewEntry>>& Entries() const { return m_entries; }
    CRemoteViewEntry& Add(std::unique_ptr<CRemoteViewEntry> entry);
    void RemoveAll() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<CRemoteViewEntry>> m_entries;
};
