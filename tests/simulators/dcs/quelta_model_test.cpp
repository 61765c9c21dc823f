/*
 * Boards and channels count from 0, and an index outside them is answered with an error value,
 * leaving the model unchanged.
 */
#include "simulators/dcs/quelta_model.h"

#include <gtest/gtest.h>

namespace {

TEST(QueltaModelTest, ChannelsHoldTheirLevels)
{
    CQueltaModel model;
    EXPECT_EQ(model.GetBoardCount(), 2);
    EXPECT_EQ(model.GetChannelCount(1), 8);
    EXPECT_EQ(model.GetChannelCount(2), 0);
    EXPECT_EQ(model.WriteLevel(1, 7, 66.6), 0);
    EXPECT_DOUBLE_EQ(model.GetLevel(1, 7), 66.6);
    EXPECT_DOUBLE_EQ(model.GetLevel(0, 7), 0.0);
    EXPECT_EQ(model.WriteLevel(2, 0, 10.0), -1);
    EXPECT_EQ(model.WriteLevel(0, 8, 10.0), -1);
    EXPECT_EQ(model.WriteLevel(0, -1, 10.0), -1);
    // The three refused writes are not counted.
    EXPECT_EQ(model.GetWriteCount(), 1);
    // -1 marks a channel that does not exist, where an unwritten one reads 0.
    EXPECT_DOUBLE_EQ(model.GetLevel(0, 8), -1.0);
}

TEST(QueltaModelTest, BoardsAndHardware)
{
    CQueltaModel model(1, 4);
    // Raised from 4, which makes channel 11 writable.
    model.SetChannelCount(0, 12);
    EXPECT_EQ(model.GetChannelCount(0), 12);
    EXPECT_EQ(model.WriteLevel(0, 11, 100.0), 0);
    EXPECT_TRUE(model.IsHardwarePresent());
    ASSERT_TRUE(model.SetFault("no-hardware", true));
    EXPECT_FALSE(model.IsHardwarePresent());
    EXPECT_FALSE(model.SetFault("smoke", true));
}

} // namespace
