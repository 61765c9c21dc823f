/*
 * Keeps beam block records in an ordered map under upper-cased document paths. Setting, removing
 * and looking up all build the key the same way, so spellings that differ only in case reach one
 * entry.
 */
#include "devices/diagnostics/beam_block.h"

#include <cctype>
#include <ctime>

CBeamBlockInformation::CBeamBlockInformation() : m_startTime(static_cast<int64_t>(std::time(nullptr))) {}

std::string CBeamBlockCollection::MakeKey(const std::string& documentPath)
{
    std::string key = documentPath;
    // toupper needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

void CBeamBlockCollection::SetEntry(const std::string& documentPath, const CBeamBlockInformation& information)
{
    Entry& entry = m_entries[MakeKey(documentPath)];
    // Only a new entry takes the path, so a later update in another case keeps the first spelling.
    if (entry.path.empty())
        entry.path = documentPath;
    entry.information = information;
}

bool CBeamBlockCollection::RemoveEntry(const std::string& documentPath)
{
    return m_entries.erase(MakeKey(documentPath)) != 0;
}

const CBeamBlockInformation* CBeamBlockCollection::Lookup(const std::string& documentPath) const
{
    auto found = m_entries.find(MakeKey(documentPath));
    return found == m_entries.end() ? nullptr : &found->second.information;
}

std::vector<const CBeamBlockCollection::Entry*> CBeamBlockCollection::GetEntries() const
{
    // The pointers refer into the map and last until their entries are removed.
    std::vector<const Entry*> entries;
    for (const auto& [key, entry] : m_entries)
        entries.push_back(&entry);
    return entries;
}
