/*
 * Keeps the entries in a plain vector that each search walks, comparing upper-cased keys. Adding
 * by path builds a fresh entry and passes it to the other overload, which puts it in the place of
 * the one with the same key or appends it.
 */
#include "app/remote/remote_view_collection.h"

#include "app/remote/mount_table.h"

#include <algorithm>
#include <cctype>

std::string CRemoteViewCollection::MakeKey(const std::string& definitionPath)
{
    std::string key = definitionPath;
    // The lambda takes unsigned char because toupper is undefined for the negative values a plain
    // char can hold.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return key;
}

CRemoteViewInformation& CRemoteViewCollection::Add(const std::string& definitionPath)
{
    auto entry = std::make_unique<CRemoteViewInformation>(false, m_mounts.GetStationComputerName(definitionPath));
    entry->key = MakeKey(definitionPath);
    entry->path = definitionPath;
    entry->held = CHeldFile("followed remote access definition file", definitionPath);
    return Add(std::move(entry));
}

CRemoteViewInformation& CRemoteViewCollection::Add(std::unique_ptr<CRemoteViewInformation> entry)
{
    // Keyed again here, since an entry made elsewhere may carry its key in any case.
    const std::string key = MakeKey(entry->key);
    for (auto& existing : m_entries) {
        if (MakeKey(existing->key) == key) {
            // This destroys the old entry, so pointers and references to it end here; the new one
            // keeps its place in the order.
            existing = std::move(entry);
            return *existing;
        }
    }
    m_entries.push_back(std::move(entry));
    return *m_entries.back();
}

CRemoteViewInformation* CRemoteViewCollection::Lookup(const std::string& definitionPath) const
{
    const std::string key = MakeKey(definitionPath);
    for (const auto& entry : m_entries)
        if (MakeKey(entry->key) == key) return entry.get();
    return nullptr;
}

void CRemoteViewCollection::Remove(const std::string& definitionPath)
{
    const std::string key = MakeKey(definitionPath);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return MakeKey(e->key) == key; }),
                    m_entries.end());
}

int CRemoteViewCollection::GetAttachedCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->attached; }));
}
