/*
 * Checks how a CSymbol made by one of its typed factories gives its value out again. Each getter
 * tries to deliver the value as the type asked for; when it cannot, it returns false and leaves
 * the caller's variable as it was. Numbers convert among themselves within range, strings and
 * characters never become numbers, and a function symbol yields only its parameter counts and
 * result type. The last test covers the names of the types and the report made for an unknown one.
 */
#include "macro/symbol.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cfloat>

TEST(Symbol, NumbersReadAsEachOtherWithinTheirRange)
{
    // Each getter has a flag for whether it succeeds and the value it then gives; the value beside
    // a false flag is not compared.
    struct Case {
        CSymbol symbol;
        bool shortOk; int16_t shortValue;
        bool intOk; int32_t intValue;
        bool dwordOk; uint32_t dwordValue;
        bool floatOk; float floatValue;
    };
    // Fractions are cut toward zero before the result is given: 1.9 reads as 1 and -32769.5 as
    // -32769, which fits 32 bits but not 16. 3e9 is above the signed 32-bit maximum of 2147483647
    // yet fits the unsigned one, and 1e300 is too large even for a float. The text "12" is not
    // parsed, nor is the character '1' taken for its digit or code.
    const Case cases[] = {
        {CSymbol::Integer("5", 0, 5), true, 5, true, 5, true, 5u, true, 5.0f},
        {CSymbol::Float("1.9", 0, 1.9), true, 1, true, 1, true, 1u, true, 1.9f},
        {CSymbol::Float("-1.9", 0, -1.9), true, -1, true, -1, false, 0, true, -1.9f},
        {CSymbol::Integer("-1", 0, -1), true, -1, true, -1, false, 0, true, -1.0f},
        // Out of range fails rather than wrapping: 70000 must not become 4464.
        {CSymbol::Integer("70000", 0, 70000), false, 0, true, 70000, true, 70000u, true, 70000.0f},
        {CSymbol::Integer("32767", 0, 32767), true, 32767, true, 32767, true, 32767u, true, 32767.0f},
        {CSymbol::Integer("-32768", 0, -32768), true, -32768, true, -32768, false, 0, true, -32768.0f},
        {CSymbol::Float("-32769.5", 0, -32769.5), false, 0, true, -32769, false, 0, true, -32769.5f},
        {CSymbol::Float("3e9", 0, 3e9), false, 0, false, 0, true, 3000000000u, true, 3e9f},
        {CSymbol::Float("1e300", 0, 1e300), false, 0, false, 0, false, 0, false, 0},
        {CSymbol::String("s", 0, "12"), false, 0, false, 0, false, 0, false, 0},
        {CSymbol::Character("'1'", 0, '1'), false, 0, false, 0, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        const std::string name = c.symbol.GetName();
        // 99 is no row's expected value, so both a write on failure and a missing write on success
        // would show.
        int16_t s = 99;
        int32_t i = 99;
        uint32_t d = 99;
        float f = 99;
        EXPECT_EQ(c.symbol.GetShort(s), c.shortOk) << name;
        EXPECT_EQ(s, c.shortOk ? c.shortValue : 99) << name;
        EXPECT_EQ(c.symbol.GetInt(i), c.intOk) << name;
        EXPECT_EQ(i, c.intOk ? c.intValue : 99) << name;
        EXPECT_EQ(c.symbol.GetDword(d), c.dwordOk) << name;
        EXPECT_EQ(d, c.dwordOk ? c.dwordValue : 99u) << name;
        EXPECT_EQ(c.symbol.GetFloat(f), c.floatOk) << name;
        EXPECT_EQ(f, c.floatOk ? c.floatValue : 99.0f) << name;
    }
    double d = 0;
    // The same 1e300 that GetFloat refuses comes back whole here, so the symbol must hold it in
    // double precision.
    EXPECT_TRUE(CSymbol::Float("1e300", 0, 1e300).GetDouble(d));
    EXPECT_EQ(d, 1e300);
    EXPECT_TRUE(CSymbol::Integer("7", 0, 7).GetDouble(d));
    EXPECT_EQ(d, 7.0);
}

TEST(Symbol, StringsCharactersAndFunctions)
{
    std::string text = "untouched";
    EXPECT_TRUE(CSymbol::Character("'x'", 0, 'x').GetString(text));
    EXPECT_EQ(text, "x");
    EXPECT_TRUE(CSymbol::String("\"a\"", 0, "a").GetString(text));
    EXPECT_EQ(text, "a");
    // The refusal must leave the "a" from the read before it.
    EXPECT_FALSE(CSymbol::Integer("1", 0, 1).GetString(text));
    EXPECT_EQ(text, "a");

    SFunctionInfo info;
    EXPECT_FALSE(CSymbol::String("s", 0, "").GetFunctionInfo(info));
    const CSymbol function = CSymbol::Function("DataToSave", 0, 12, kResultString);
    ASSERT_TRUE(function.GetFunctionInfo(info));
    EXPECT_EQ(info.requiredCount, 0);
    EXPECT_EQ(info.optionalCount, 12);
    EXPECT_EQ(info.resultType, kResultString);
    int32_t i = 5;
    EXPECT_FALSE(function.GetInt(i));
    EXPECT_EQ(i, 5);
    // Copies keep every field.
    CSymbol copy = CSymbol::Float("x", kScopeConstant, 2.5);
    // The target starts as a float of another name and scope, so the assignment has to replace its
    // kind as well as its value. Function takes no scope argument; it sets kScopeProcedure itself.
    copy = function;
    EXPECT_EQ(copy.GetName(), "DataToSave");
    EXPECT_EQ(copy.GetScope(), kScopeProcedure);
    EXPECT_TRUE(copy.GetFunctionInfo(info));
}

TEST(Symbol, TypeNames)
{
    CTestSandbox box;
    CUserReport report;
    EXPECT_EQ(CSymbol::GetTypeName(kTypeInteger, report), "integer");
    EXPECT_EQ(CSymbol::GetTypeName(kTypeFloat, report), "float");
    EXPECT_EQ(CSymbol::GetTypeName(kTypeCharacter, report), "character");
    EXPECT_EQ(CSymbol::GetTypeName(kTypeString, report), "string");
    EXPECT_EQ(CSymbol::GetTypeName(kTypeFunction, report), "function");
    EXPECT_TRUE(report.IsEmpty());
    // 9 is none of the known types: the caller still gets a usable word, and the message goes into
    // the report passed in, with no box recorded by the sandbox.
    EXPECT_EQ(CSymbol::GetTypeName(9, report), "unknown");
    EXPECT_EQ(ReportBoxes(report), std::vector<std::string>{"Unrecognized symbol type"});
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}
