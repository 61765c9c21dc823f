#pragma once
// One entry of the macro symbol table, or one argument value of a parsed call: a literal, a
// built-in constant, a procedure or value function, a procedure parameter (its type and default)
// or a computed value.

#include <cstdint>
#include <string>

class CUserReport;

enum ESymbolScope : int32_t {
    kScopeValue = 0,      // literal or computed value
    kScopeConstant = 1,   // built-in constant
    kScopeProcedure = 2,  // procedure, value function or procedure parameter
};

enum ESymbolType : int32_t {
    kTypeInteger = 0,
    kTypeFloat = 1,
    kTypeCharacter = 2,
    kTypeString = 3,
    kTypeFunction = 4,
};

// Result type code of a function descriptor.
enum : int32_t {
    kResultString = 3,
    kResultNone = 5,
};

struct SFunctionInfo {
    int16_t requiredCount = 0;
    int16_t optionalCount = 0;
    int32_t resultType = kResultNone;
};

class CSymbol {
public:
    CSymbol() = default;
    static CSymbol Integer(std::string name, int32_t scope, int32_t value);
    static CSymbol Float(std::string name, int32_t scope, double value);
    static CSymbol Character(std::string name, int32_t scope, char value);
    static CSymbol String(std::string name, int32_t scope, std::string value);
    static CSymbol Function(std::string name, int16_t required, int16_t optional, int32_t resultType);

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int32_t GetScope() const { return m_scope; }
    void SetScope(int32_t scope) { m_scope = scope; }
    int32_t GetType() const { return m_type; }

    // Typed reading. Each returns false, leaving the output untouched, when the symbol's type
    // does not fit or its value does not fit the output: integers and floats read as numbers
    // (a float read as an integer truncates toward zero), but a value outside the output's
    // range fails instead of wrapping or turning infinite.
    bool GetShort(int16_t& value) const;
    bool GetDword(uint32_t& value) const;
    bool GetInt(int32_t& value) const;
    bool GetFloat(float& value) const;
    bool GetDouble(double& value) const;
    // A string gives its text, a character a one-character string.
    bool GetString(std::string& value) const;
    bool GetFunctionInfo(SFunctionInfo& info) const;

    // "integer", "float", "character", "string", "function"; any other code reports the box
    // "Unrecognized symbol type" and gives "unknown".
    static std::string GetTypeName(int32_t type, CUserReport& report);

private:
    CSymbol(std::string name, int32_t scope, int32_t type) : m_name(std::move(name)), m_scope(scope), m_type(type) {}

    // The value as a number truncated toward zero, false when it is not a number.
    bool GetWhole(double& value) const;

    std::string m_name;
    int32_t m_scope = kScopeValue;
    int32_t m_type = kTypeInteger;
    union {
        int32_t integer;
        double real;
        char character;
        SFunctionInfo function;
    } m_value{.real = 0.0};
    std::string m_string;
};
