/*
 * Follows one setup of two chemicals and three regions through CClsAlgorithmParameters. It is
 * first filled from a CClsInput and queried, then edited in place, walked in order, copied and
 * emptied. The steps build on each other, so the later counts include the earlier edits.
 */
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "tests/processing/cls_setup/cls_setup_fixture.h"

#include <gtest/gtest.h>

TEST(ClsAlgorithmParameters, SummaryOfASetup)
{
    CClsInput input;
    ASSERT_TRUE(BuildSetup(input, {MakeChemical("Ozone", "/r/o3.spc", 4.5f), MakeChemical("Water")},
                           {{1000.0f, 1100.0f}, {2000.0f, 2100.0f}, {3000.0f, 3100.0f}}, {"C-I", "I-I"}));
    input.SetTo16(true);
    CClsAlgorithmParameters parameters;
    EXPECT_FALSE(parameters.SetFromClsInput(nullptr));
    const CClsInput empty;
    EXPECT_FALSE(parameters.SetFromClsInput(&empty));
    ASSERT_TRUE(parameters.SetFromClsInput(&input));

    EXPECT_TRUE(parameters.GetTo16());
    EXPECT_EQ(parameters.GetNames(), (std::vector<std::string>{"Ozone", "Water"}));
    const CClsChemicalAlgorithmParameters* ozone = parameters.LookupChemical("Ozone");
    ASSERT_NE(ozone, nullptr);
    // "C-I" becomes 1, 0, 2. With the two roles of Water's "I-I" this makes the 4 region roles
    // checked below; '-' is not counted.
    EXPECT_EQ(ozone->roles, (std::vector<unsigned>{1, 0, 2}));
    EXPECT_TRUE(ozone->anyAnalyte);
    EXPECT_EQ(ozone->referenceFile, "/r/o3.spc");
    EXPECT_FLOAT_EQ(ozone->to16DetectionLimit, 4.5f);
    EXPECT_FALSE(parameters.LookupChemical("Water")->anyAnalyte);
    EXPECT_EQ(parameters.LookupChemical("ozone"), nullptr);
    EXPECT_EQ(parameters.GetQuantifiedCount(), 1);
    EXPECT_EQ(parameters.GetRegionRoleCount(), 4);
    EXPECT_EQ(parameters.GetRegionCount(), 3);
    EXPECT_EQ(parameters.GetRegionParameters(2)->start, 3000.0f);
    EXPECT_EQ(parameters.GetRegionParameters(3), nullptr);
    // FindChemicalIndex ignores case but needs the whole name, whereas LookupChemical above does
    // not find "ozone".
    EXPECT_EQ(parameters.FindChemicalIndex("WATER"), 1);
    EXPECT_EQ(parameters.FindChemicalIndex("Wat"), -1);

    // Setting a known name replaces in place; a new one is appended; counts follow.
    CClsChemicalAlgorithmParameters water = *parameters.LookupChemical("Water");
    water.roles = {0, 1, 0};
    // Assigning roles does not touch anyAnalyte, so the flag has to be updated before the entry is
    // stored.
    water.UpdateAnalyteFlag();
    parameters.SetChemicalParameters("Water", water);
    EXPECT_EQ(parameters.GetQuantifiedCount(), 2);
    EXPECT_EQ(parameters.GetRegionRoleCount(), 3);
    parameters.SetChemicalParameters("Nitrous Oxide", CClsChemicalAlgorithmParameters());
    // Setting region 5 when there are three extends the list to six, indexes 0 to 5.
    parameters.SetRegionParameters(5, CClsRegionAlgorithmParameters(1.0f, 2.0f));
    EXPECT_EQ(parameters.GetRegionCount(), 6);

    std::vector<std::string> order;
    int position = parameters.GetFirstChemicalPosition();
    // Position 0 marks the end, and also an empty list. Water keeps its second place although it
    // was replaced.
    while (position != 0) {
        std::string name;
        const CClsChemicalAlgorithmParameters* p = nullptr;
        parameters.GetNextChemical(position, name, p);
        ASSERT_NE(p, nullptr);
        order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Ozone", "Water", "Nitrous Oxide"}));

    CClsAlgorithmParameters copy(parameters);
    parameters.RemoveAll();
    EXPECT_EQ(parameters.GetFirstChemicalPosition(), 0);
    // The copy must hold its own data: it keeps three names and 2 + 1 + 0 = 3 roles after the
    // source is emptied.
    EXPECT_EQ(copy.GetNames().size(), 3u);
    EXPECT_EQ(copy.GetRegionRoleCount(), 3);
}
