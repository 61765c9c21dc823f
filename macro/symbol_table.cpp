/*
 * Holds the macro language's names in one ordered map and fills it from the built-in declarations.
 * Constants go in first, then procedures, then value functions, and since Add keeps the first
 * definition, that order decides which one wins when names clash. A function takes one entry for
 * its descriptor and one more for each parameter, stored under a made-up key that Find looks up
 * like any other name.
 */
#include "macro/symbol_table.h"

#include "macro/built_in_symbols.h"

#include <cstdio>

bool CSymbolTable::Add(const CSymbol& symbol)
{
    // The key is the name the symbol has now; renaming a symbol later does not move its entry.
    return m_symbols.emplace(symbol.GetName(), symbol).second;
}

const CSymbol* CSymbolTable::Find(const std::string& name) const
{
    const auto it = m_symbols.find(name);
    return it == m_symbols.end() ? nullptr : &it->second;
}

std::string CSymbolTable::MakeParameterKey(const std::string& procedure, int index)
{
    return "@@" + procedure + "@@" + std::to_string(index);
}

namespace {

void AddFunction(CSymbolTable& table, const SMacroFunctionDeclaration& declaration)
{
    const std::string name = declaration.name;
    const int count = declaration.ParameterCount();
    const int required = declaration.RequiredCount();
    // With 3 parameters of which 2 are required, the descriptor says 2 required and 1 optional.
    table.Add(CSymbol::Function(name, static_cast<int16_t>(required),
                                static_cast<int16_t>(count - required), declaration.resultType));
    for (int i = 0; i < count; ++i) {
        const std::string key = CSymbolTable::MakeParameterKey(name, i);
        switch (declaration.ParameterType(i)) {
        case kTypeInteger:
            // The stored value is the parameter's default: -1 for a kind parameter, 0 for other
            // integers.
            table.Add(CSymbol::Integer(key, kScopeProcedure, declaration.IsKindParameter(i) ? -1 : 0));
            break;
        case kTypeFloat: table.Add(CSymbol::Float(key, kScopeProcedure, 0.0)); break;
        // Any type other than integer and float is entered as an empty string.
        default: table.Add(CSymbol::String(key, kScopeProcedure, {})); break;
        }
    }
}

} // namespace

void CSymbolTable::AddBuiltInSymbols()
{
    for (const auto& constant : MacroConstants()) Add(CSymbol::Integer(constant.name, kScopeConstant, constant.value));
    for (int half = 0; half < 48; ++half) {
        char name[64];
        // Half-hour 3 gives hour 3 / 2 = 1 and minute 3 % 2 * 30 = 30, so "..._01_30" has the
        // value 3; the last, 47, is "..._23_30".
        std::snprintf(name, sizeof name, "ConcentrationAveragingTime_%02d_%02d", half / 2, half % 2 * 30);
        Add(CSymbol::Integer(name, kScopeConstant, half));
    }
    for (const auto& procedure : MacroProcedures()) AddFunction(*this, procedure);
    for (const auto& function : MacroValueFunctions()) AddFunction(*this, function);
}
