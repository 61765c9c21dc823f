/*
 * Checks the ring of trace messages: which ones it keeps, in what order, and which also reach the
 * log. GetMessage, GetFirst and GetLast work on slots, while Messages returns the contents from
 * oldest to newest.
 */
#include "positioner-server/trace/trace_message_buffer.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceMessageBufferTest, RingKeepsTheNewestHundredInOrder)
{
    CTestSandbox sandbox;
    CTraceMessageBuffer buffer;
    for (int i = 1; i <= 101; ++i) buffer.AddMessage("message " + std::to_string(i), false);
    ASSERT_EQ(buffer.GetCount(), 100);
    // Message 101 wraps into slot 0, which makes it the newest and leaves message 2 in slot 1 as
    // the oldest. After 250 messages the oldest is 250 - 99 = 151.
    EXPECT_EQ(buffer.GetFirst(), 1);
    EXPECT_EQ(buffer.GetLast(), 0);
    EXPECT_EQ(buffer.GetMessage(0), "message 101") << "the 101st replaces the first";
    const auto held = buffer.Messages();
    EXPECT_EQ(held.front(), "message 2");
    EXPECT_EQ(held.back(), "message 101");
    for (int i = 0; i < 100; ++i) EXPECT_EQ(held[static_cast<std::size_t>(i)], "message " + std::to_string(i + 2));
    for (int i = 102; i <= 250; ++i) buffer.AddMessage("message " + std::to_string(i), false);
    EXPECT_EQ(buffer.Messages().front(), "message 151");
    EXPECT_EQ(buffer.Messages().back(), "message 250");
}

TEST(TraceMessageBufferTest, ClearEmptiesTheRing)
{
    CTestSandbox sandbox;
    CTraceMessageBuffer buffer;
    // Going past 100 moves the oldest slot away from 0, so Clear has to reset the slots as well as
    // the count.
    for (int i = 0; i < 120; ++i) buffer.AddMessage("old", false);
    buffer.Clear();
    EXPECT_EQ(buffer.GetCount(), 0);
    buffer.AddMessage("Connecting via COM2", true);
    EXPECT_EQ(buffer.Messages(), std::vector<std::string>{"Connecting via COM2"});
    EXPECT_EQ(buffer.GetFirst(), 0);
    EXPECT_EQ(buffer.GetLast(), 0);
    // Only the logged message reached the day's log.
    const std::string log = ReadTextFile(buffer.StatusLog().GetPath());
    EXPECT_EQ(log.find("old"), std::string::npos);
    EXPECT_NE(log.find(", Connecting via COM2\r\n"), std::string::npos);
}

} // namespace
