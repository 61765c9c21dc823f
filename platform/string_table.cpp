/*
 * Keeps one process-wide map from id to text, filled by registration objects and read by lookups,
 * each under the same mutex.
 */
#include "platform/string_table.h"

#include <map>
#include <mutex>

namespace {
std::map<unsigned, std::string>& Table()
{
    // Made at the first call, so static registrations in other files can run in any order.
    static std::map<unsigned, std::string> table;
    return table;
}
std::mutex& TableMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

CStringTableRegistration::CStringTableRegistration(
    std::initializer_list<std::pair<unsigned, const char*>> entries)
{
    std::lock_guard lock(TableMutex());
    for (const auto& [id, text] : entries) Table().emplace(id, text);
}

std::string LoadStringResource(unsigned id)
{
    std::lock_guard lock(TableMutex());
    auto it = Table().find(id);
    // Returned as a copy, which stays valid after the lock is released.
    return it == Table().end() ? std::string() : it->second;
}

bool HasStringResource(unsigned id)
{
    std::lock_guard lock(TableMutex());
    return Table().count(id) != 0;
}
