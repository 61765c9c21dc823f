/*
 * Keeps entries owned by unique pointers and finds them by a linear scan, so a pointer or
 * reference handed out stays good while further entries are added.
 */
#include "app/shell/remote_view_collection.h"

int CRemoteViewCollection::GetAttachedCount() const
{
    int count = 0;
    for (const auto& entry : m_entries) count += entry->attached ? 1 : 0;
    return count;
}

CRemoteViewEntry* CRemoteViewCollection::Lookup(const std::string& key) const
{
    for (const auto& entry : m_entries)
        if (entry->key == key) return entry.get();
    return nullptr;
}

CRemoteViewEntry& CRemoteViewCollection::Add(std::unique_ptr<CRemoteViewEntry> entry)
{
    m_entries.push_back(std::move(entry));
    return *m_entries.back();
}
