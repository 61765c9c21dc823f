/*
 * Checks the nested tables behind the analysis: dates hold beam paths, and beam paths hold
 * chemicals. Entries are made by inserting and found by lookup, which gives null when a level is
 * missing. Walks hand a position from call to call, and the position becomes 0 after the last
 * entry. The later tests cover finishing, which has to treat the weather of a date once, and the
 * reset that empties the tables.
 */
#include "reports/statistics/summary_analysis.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StatisticsTablesTest, WalksFollowInsertionOrder)
{
    CSummaryAnalysis a;
    // These dates are neither in calendar order nor in text order, so a table that sorted its keys
    // either way would fail. The paths and chemicals below are inserted out of alphabetical order
    // for the same reason.
    const char* const dates[] = {"12/31/03", "01/01/04", "06/15/03"};
    for (const char* d : dates) {
        a.InsertStatistics(d, "Z", "Toluene");
        a.InsertStatistics(d, "A", "Benzene");
        a.InsertStatistics(d, "A", "Acetone");
    }
    std::vector<std::string> seen;
    for (int p = a.GetFirstDatePosition(); p != 0;) {
        std::string date;
        CBeamPathArray* paths = nullptr;
        a.GetNextDate(p, date, paths);
        ASSERT_NE(paths, nullptr);
        seen.push_back(date);
        EXPECT_EQ(paths->GetNames(), (std::vector<std::string>{"Z", "A"}));
        EXPECT_EQ(paths->Lookup("A")->GetNames(), (std::vector<std::string>{"Benzene", "Acetone"}));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"12/31/03", "01/01/04", "06/15/03"}));
}

TEST(StatisticsTablesTest, LookupAndInsert)
{
    CSummaryAnalysis a;
    EXPECT_EQ(a.LookupStatistics("01/01/04", "A", "Benzene"), nullptr);
    a.InsertStatistics("01/01/04", "A", "Benzene");
    CChemicalStatistics* s = a.LookupStatistics("01/01/04", "A", "Benzene");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetName(), "Benzene");
    s->Add(3, 1, 1, 10, 20, 0);
    // Each of these three lookups is wrong at one level only: beam path, chemical, then date.
    EXPECT_EQ(a.LookupStatistics("01/01/04", "B", "Benzene"), nullptr);
    EXPECT_EQ(a.LookupStatistics("01/01/04", "A", "Toluene"), nullptr);
    EXPECT_EQ(a.LookupStatistics("01/02/04", "A", "Benzene"), nullptr);

    // Inserting a present chemical empties it: callers insert only after a failed lookup.
    a.InsertStatistics("01/01/04", "A", "Benzene");
    EXPECT_EQ(a.LookupStatistics("01/01/04", "A", "Benzene")->GetMeasurementCount(), 0);
}

TEST(StatisticsTablesTest, PositionOutsideTheListThrows)
{
    CStatisticalArray chemicals;
    chemicals.AddChemical("Benzene");
    // Positions count from 1, so 2 is already past the end of a list with one entry.
    int position = 2;
    std::string name;
    CChemicalStatistics* value = nullptr;
    EXPECT_THROW(chemicals.GetNext(position, name, value), std::invalid_argument);
    position = chemicals.GetFirstPosition();
    chemicals.GetNext(position, name, value);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(name, "Benzene");
    // The walk left the position at 0, which marks the end and is not accepted as a place to
    // continue from.
    EXPECT_THROW(chemicals.GetNext(position, name, value), std::invalid_argument);
}

TEST(StatisticsTablesTest, SetAtReplacesOrAppends)
{
    CStatisticalArray chemicals;
    CChemicalStatistics filled;
    filled.SetName("Benzene");
    filled.Add(2, 1, 1, 10, 20, 0);
    chemicals.SetAt("Benzene", filled);
    filled.Add(4, 1, 1, 10, 20, 0);
    chemicals.SetAt("Benzene", filled);
    EXPECT_EQ(chemicals.GetCount(), 1);
    // The copy set last holds 2 measurements and takes the place of the first. Merging the two
    // would give 1 + 2 = 3.
    EXPECT_EQ(chemicals.Lookup("Benzene")->GetMeasurementCount(), 2);
}

TEST(StatisticsTablesTest, FinishCountsChemicalsAndWeatherOncePerInterval)
{
    CSummaryAnalysis a;
    a.weatherUnits = 0;
    // With no date in the table there is nothing to finish, and the call reports false.
    EXPECT_FALSE(a.FinishStatistics());

    a.InsertStatistics("01/01/04", "A", "Benzene");
    // A second path under the same date makes a repeated weather conversion visible: once per path
    // would give 10 + 273 + 273 = 556.
    a.InsertStatistics("01/01/04", "B", "Benzene");
    a.LookupStatistics("01/01/04", "A", "Benzene")->Add(2, 1, 1, 10, 20, 0);
    a.LookupStatistics("01/01/04", "A", "Benzene")->Add(4, 1, 1, 10, 20, 0);
    CWeatherStatistics& weather = a.LookupDate("01/01/04")->GetWeatherStatistics();
    weather.Add(10, 1000, 50, 10, 90, 5);
    EXPECT_TRUE(a.FinishStatistics());
    EXPECT_DOUBLE_EQ(a.LookupStatistics("01/01/04", "A", "Benzene")->GetConcentrationMean(), 3);
    // Finished once: 10 degrees Celsius is 283 K, not 556.
    EXPECT_DOUBLE_EQ(weather.GetTemperatureMean(), 283);

    a.ResetStatistics();
    EXPECT_EQ(a.GetFirstDatePosition(), 0);
    EXPECT_EQ(a.LookupDate("01/01/04"), nullptr);
}
