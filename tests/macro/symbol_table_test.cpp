/*
 * Checks the macro symbol table: adding and finding symbols by exact name, the built-in constants,
 * the built-in functions with their parameters, and what is to follow each procedure. Except for
 * the first and last tests, each starts from a new table filled by AddBuiltInSymbols and reads it
 * through Find. A function's parameters are symbols of their own in the same table, stored under a
 * key made of the function's name and the parameter's index, so a test can walk them by counting
 * up from 0. The last test leaves the table aside and asks FindMacroProcedure directly.
 */
#include "macro/built_in_symbols.h"
#include "macro/symbol_table.h"

#include <gtest/gtest.h>

namespace {

// Looks a name up and reads it as an integer. A missing name or a symbol that refuses GetInt is
// recorded as a failure without ending the test, and the caller then gets -999, which no case here
// expects.
int32_t ValueOf(const CSymbolTable& table, const std::string& name)
{
    const CSymbol* s = table.Find(name);
    int32_t v = -999;
    EXPECT_TRUE(s && s->GetInt(v)) << name;
    return v;
}

CSymbolTable BuiltIns()
{
    CSymbolTable table;
    table.AddBuiltInSymbols();
    return table;
}

} // namespace

TEST(SymbolTable, AddKeepsTheFirstDefinitionAndNamesAreCaseSensitive)
{
    CSymbolTable table;
    EXPECT_TRUE(table.Add(CSymbol::Integer("Limit", kScopeConstant, 1)));
    // The refused second Add must leave the stored 1 alone; the reads below tell the two apart by
    // value.
    EXPECT_FALSE(table.Add(CSymbol::Integer("Limit", kScopeConstant, 2)));
    EXPECT_TRUE(table.Add(CSymbol::Integer("limit", kScopeConstant, 3)));
    EXPECT_EQ(ValueOf(table, "Limit"), 1);
    EXPECT_EQ(ValueOf(table, "limit"), 3);
    EXPECT_EQ(table.Find("LIMIT"), nullptr);
    EXPECT_EQ(CSymbolTable::MakeParameterKey("Delay", 2), "@@Delay@@2");
    // The index is written in plain decimal without padding, so two digits simply follow the last
    // "@@".
    EXPECT_EQ(CSymbolTable::MakeParameterKey("DataToSave", 11), "@@DataToSave@@11");
}

TEST(SymbolTable, BuiltInConstants)
{
    const CSymbolTable table = BuiltIns();
    struct Case { const char* name; int32_t value; };
    // The averaging times count half hours from midnight: 07_30 is 7 * 2 + 1 = 15 and 23_30 is 23
    // * 2 + 1 = 47.
    const Case cases[] = {
        {"False", 0}, {"True", 1}, {"HalfWaveNumber", 0}, {"ThirtyTwoWaveNumber", 6}, {"Mertz", 0},
        {"Forman2Pass", 2}, {"AutomaticFileNameFrequencyUnits_Seconds", 1},
        {"ConcentrationAveragingWindowType_Continuous", 1}, {"ConcentrationAveragingWindowType_Interval", 2},
        {"ConcentrationAveragingUnits_Hours", 1}, {"ConcentrationAveragingTime_00_00", 0},
        {"ConcentrationAveragingTime_00_30", 1}, {"ConcentrationAveragingTime_07_30", 15},
        {"ConcentrationAveragingTime_23_30", 47}, {"FramesToSave_None", 3}, {"DataToSave_Results", 5},
        {"ConcentrationUnits_Mgram", 7}, {"WeatherUnits_English", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueOf(table, c.name), c.value) << c.name;
        EXPECT_EQ(table.Find(c.name)->GetScope(), kScopeConstant) << c.name;
    }
    // 23_30 is the last half hour of the day, and the hour is spelled with two digits, so neither
    // of these names exists.
    EXPECT_EQ(table.Find("ConcentrationAveragingTime_24_00"), nullptr);
    EXPECT_EQ(table.Find("ConcentrationAveragingTime_7_30"), nullptr);
}

TEST(SymbolTable, ProceduresAndValueFunctionsWithTheirParameters)
{
    const CSymbolTable table = BuiltIns();
    EXPECT_EQ(MacroProcedures().size(), 28u);

    struct Case { const char* name; int required; int optional; int32_t result; };
    const Case cases[] = {
        {"Start", 0, 0, kResultNone},
        {"Delay", 3, 0, kResultNone},
        {"AssignDcsChannel", 3, 0, kResultNone},
        {"ConvertResultsToDelimitedAsciiTextAtFrameRate", 1, 13, kResultNone},
        {"NewCollectAndProcess", 2, 5, kResultNone},
        {"SetupConcentrationAveraging", 8, 8, kResultNone},
        {"SetupFtir", 11, 0, kResultNone},
        {"SetupSite", 13, 5, kResultNone},
        {"SetFileChangeSynchronizationTime", 1, 0, kResultString},
        {"DataToSave", 0, 12, kResultString},
        {"DefaultResultsFilePath", 1, 0, kResultString},
    };
    for (const auto& c : cases) {
        const CSymbol* s = table.Find(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        SFunctionInfo info;
        ASSERT_TRUE(s->GetFunctionInfo(info)) << c.name;
        // Functions that return a string, such as DataToSave, share the procedure scope; only
        // resultType sets them apart.
        EXPECT_EQ(s->GetScope(), kScopeProcedure);
        EXPECT_EQ(info.requiredCount, c.required) << c.name;
        EXPECT_EQ(info.optionalCount, c.optional) << c.name;
        EXPECT_EQ(info.resultType, c.result) << c.name;
        // Indexes run from 0 through count - 1 over required and optional parameters together.
        // SetupSite has 13 + 5 = 18, so key 17 must exist and key 18 must not. For Start, with
        // none, only the absence of key 0 is checked.
        const int count = c.required + c.optional;
        if (count > 0) {
            EXPECT_NE(table.Find(CSymbolTable::MakeParameterKey(c.name, count - 1)), nullptr) << c.name;
        }
        EXPECT_EQ(table.Find(CSymbolTable::MakeParameterKey(c.name, count)), nullptr) << c.name;
    }

    // DataToSave alternates kinds (default -1) and paths (default empty).
    for (int i = 0; i < 12; ++i) {
        const CSymbol* p = table.Find(CSymbolTable::MakeParameterKey("DataToSave", i));
        ASSERT_NE(p, nullptr);
        if (i % 2 == 0) {
            EXPECT_EQ(p->GetType(), kTypeInteger);
            // Finding the parameter again by its own name also shows that a parameter symbol is
            // named by its full key.
            EXPECT_EQ(ValueOf(table, p->GetName()), -1);
        } else {
            // Starts non-empty so that a GetString that wrote nothing could not pass for an empty
            // default.
            std::string text = "x";
            EXPECT_TRUE(p->GetString(text));
            EXPECT_EQ(text, "");
        }
    }
    EXPECT_EQ(ValueOf(table, "@@ConvertToSpcWhenFilesComplete@@0"), -1);
    EXPECT_EQ(ValueOf(table, "@@NewCollectAndProcess@@2"), 0);
    // SetupSite: strings, the pressure a float, then 16-bit integers; azimuth and elevation floats.
    const char* const siteTypes = "sssssfiiiiisiiiffi";
    for (int i = 0; i < 18; ++i) {
        const CSymbol* p = table.Find(CSymbolTable::MakeParameterKey("SetupSite", i));
        ASSERT_NE(p, nullptr);
        const int32_t expected = siteTypes[i] == 's' ? kTypeString : siteTypes[i] == 'f' ? kTypeFloat : kTypeInteger;
        EXPECT_EQ(p->GetType(), expected) << i;
    }
}

TEST(SymbolTable, WhatFollowsEachProcedure)
{
    struct Case { const char* name; EAfterProcedure after; };
    const Case cases[] = {
        {"Close", EAfterProcedure::Wait}, {"Delay", EAfterProcedure::Wait}, {"DelayUntil", EAfterProcedure::Wait},
        {"Stop", EAfterProcedure::Wait}, {"Wait", EAfterProcedure::Wait}, {"ResetMacro", EAfterProcedure::FromFirst},
        {"SetupAlgorithms", EAfterProcedure::NextOrEnd}, {"AssignDcsChannel", EAfterProcedure::NextOrEnd},
        {"NewProcessDataFromFile", EAfterProcedure::NextOrEnd}, {"Start", EAfterProcedure::Next},
        {"SetupFtir", EAfterProcedure::Next},
    };
    for (const auto& c : cases) {
        const auto* d = FindMacroProcedure(c.name);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->after, c.after) << c.name;
    }
    // DataToSave is in the symbol table as a function but is not among the macro procedures, and
    // the lookup is case-sensitive: "Start" is found above, "start" is not.
    EXPECT_EQ(FindMacroProcedure("DataToSave"), nullptr);
    EXPECT_EQ(FindMacroProcedure("start"), nullptr);
}
