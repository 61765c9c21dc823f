/*
 * Builds typed symbol values and reads them back as C++ numbers, text or function descriptors. A
 * factory sets the type code through the private constructor, then fills the one union member, or
 * m_string, that the code stands for. The readers test m_type before they touch the value, so an
 * inactive union member is never read. The three integer readers share GetWhole, which brings both
 * numeric types to a truncated double, and then check their own range before the cast.
 */
#include "macro/symbol.h"

#include "platform/user_report.h"

#include <cfloat>
#include <cmath>
#include <limits>

CSymbol CSymbol::Integer(std::string name, int32_t scope, int32_t value)
{
    CSymbol s(std::move(name), scope, kTypeInteger);
    s.m_value.integer = value;
    return s;
}

CSymbol CSymbol::Float(std::string name, int32_t scope, double value)
{
    CSymbol s(std::move(name), scope, kTypeFloat);
    s.m_value.real = value;
    return s;
}

CSymbol CSymbol::Character(std::string name, int32_t scope, char value)
{
    CSymbol s(std::move(name), scope, kTypeCharacter);
    s.m_value.character = value;
    return s;
}

CSymbol CSymbol::String(std::string name, int32_t scope, std::string value)
{
    CSymbol s(std::move(name), scope, kTypeString);
    // The text lives outside the union, which keeps its initial real 0.0 for this type.
    s.m_string = std::move(value);
    return s;
}

CSymbol CSymbol::Function(std::string name, int16_t required, int16_t optional, int32_t resultType)
{
    // A descriptor takes no scope from the caller: it is put in the procedure scope.
    CSymbol s(std::move(name), kScopeProcedure, kTypeFunction);
    s.m_value.function = SFunctionInfo{required, optional, resultType};
    return s;
}

bool CSymbol::GetWhole(double& value) const
{
    if (m_type == kTypeInteger) {
        // A double holds every int32_t exactly, so this detour loses nothing.
        value = m_value.integer;
        return true;
    }
    // NaN must stop here: it compares false with both limits, so it would pass the callers' range
    // checks and reach an undefined cast.
    if (m_type == kTypeFloat && std::isfinite(m_value.real)) {
        value = std::trunc(m_value.real);
        return true;
    }
    return false;
}

bool CSymbol::GetShort(int16_t& value) const
{
    double whole;
    // The range is tested after truncation: 32767.9 becomes 32767 and is accepted, 32768.0 fails.
    if (!GetWhole(whole) || whole < std::numeric_limits<int16_t>::min() ||
        whole > std::numeric_limits<int16_t>::max())
        return false;
    value = static_cast<int16_t>(whole);
    return true;
}

bool CSymbol::GetDword(uint32_t& value) const
{
    double whole;
    // A float of -0.5 truncates to -0.0, which is not below 0, and so reads as 0; -1 fails.
    if (!GetWhole(whole) || whole < 0 || whole > std::numeric_limits<uint32_t>::max()) return false;
    value = static_cast<uint32_t>(whole);
    return true;
}

bool CSymbol::GetInt(int32_t& value) const
{
    double whole;
    if (!GetWhole(whole) || whole < std::numeric_limits<int32_t>::min() ||
        whole > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(whole);
    return true;
}

bool CSymbol::GetFloat(float& value) const
{
    if (m_type == kTypeInteger) {
        // Integers beyond 24 bits may be rounded here: 16777217 reads as 16777216.
        value = static_cast<float>(m_value.integer);
        return true;
    }
    // The size is checked before the cast, because narrowing a double beyond float's range is
    // undefined; 1e39 fails.
    if (m_type != kTypeFloat || !std::isfinite(m_value.real) || std::fabs(m_value.real) > FLT_MAX)
        return false;
    value = static_cast<float>(m_value.real);
    return true;
}

bool CSymbol::GetDouble(double& value) const
{
    if (m_type == kTypeInteger) {
        value = m_value.integer;
        return true;
    }
    if (m_type != kTypeFloat || !std::isfinite(m_value.real)) return false;
    value = m_value.real;
    return true;
}

bool CSymbol::GetString(std::string& value) const
{
    if (m_type == kTypeString) {
        value = m_string;
        return true;
    }
    if (m_type == kTypeCharacter) {
        value.assign(1, m_value.character);
        return true;
    }
    return false;
}

bool CSymbol::GetFunctionInfo(SFunctionInfo& info) const
{
    if (m_type != kTypeFunction) return false;
    info = m_value.function;
    return true;
}

std::string CSymbol::GetTypeName(int32_t type, CUserReport& report)
{
    switch (type) {
    case kTypeInteger: return "integer";
    case kTypeFloat: return "float";
    case kTypeCharacter: return "character";
    case kTypeString: return "string";
    case kTypeFunction: return "function";
    }
    // Result code kResultNone (5) is not a symbol type and ends up here too.
    report.Box("Unrecognized symbol type");
    return "unknown";
}
