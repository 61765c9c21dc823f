#pragma once
// The macro language's names: built-in constants, procedures with their parameters, and value
// functions. Names compare exactly, so identifiers are case-sensitive.

#include "macro/symbol.h"

#include <map>
#include <string>

class CSymbolTable {
public:
    // Copies the symbol in when its name is new; otherwise the first definition stays and the
    // result is false.
    bool Add(const CSymbol& symbol);
    // The symbol of the name, or nullptr.
    const CSymbol* Find(const std::string& name) const;
    size_t GetCount() const { return m_symbols.size(); }

    // The key of a procedure's parameter: "@@" + name + "@@" + index (from 0).
    static std::string MakeParameterKey(const std::string& procedure, int index);

    // The constants, the procedures with their parameters and the value functions of
    // built_in_symbols.h.
    void AddBuiltInSymbols();

private:
    std::map<std::string, CSymbol> m_symbols;
};
