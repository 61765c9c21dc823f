/*
 * Drives the simulated positioner with raw command bytes and checks both its raw answers and what
 * the server's own reply reader makes of them. Time goes into Feed as a number of seconds, so
 * motion is exact and no test waits. A model keeps its position, fault and counters between calls,
 * so cases that must not influence each other get a model of their own.
 */
#include "simulators/positioner/positioner_model.h"

#include "positioner-server/protocol/positioner_reply.h"

#include <gtest/gtest.h>

#include <string>

using namespace positioner;

namespace {

ByteVector Joined(const CPositionerModel::Result& r)
{
    ByteVector out;
    for (const auto& o : r.outputs) out.insert(out.end(), o.bytes.begin(), o.bytes.end());
    return out;
}

// Joins the outputs first, so a reply sent in two pieces still reads as one. The size check does
// not stop the test; the default reply keeps an empty result from being indexed.
PositionerReply OnlyReply(const CPositionerModel::Result& r)
{
    const ByteVector bytes = Joined(r);
    CPositionerReplyReader reader;
    const auto replies = reader.Feed(bytes.data(), bytes.size());
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? PositionerReply{} : ParsePositionerReply(replies[0]);
}

TEST(PositionerModelTest, AnswersQueriesAndMovesAtItsSpeed)
{
    CPositionerModel model;
    model.SetSpeed(10.0);
    model.SetPosition(12.5, -30.0, 0.0);
    const ByteVector& query = PositionQuery();
    auto r = model.Feed(query.data(), query.size(), 0.0);
    // Angles travel as hundredths of a degree in three bytes, low byte first: 12.5 is 1250 =
    // 0x0004E2, and -30 is -3000 = 0xFFF448. The byte before the closing 0x03 is the XOR of those
    // between it and the opening 0x06, here 0x94.
    EXPECT_EQ(Joined(r), (ByteVector{0x06, 0x00, 0x31, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0xFF, 0x00, 0x00, 0x00, 0x94, 0x03}));

    const ByteVector move = EncodeMoveCommand(22.5f, -25.0f);
    r = model.Feed(move.data(), move.size(), 0.0);
    EXPECT_EQ(Joined(r), (ByteVector{0x06, 0x00, 0x33, 0x33, 0x03}));
    EXPECT_EQ(model.Moves(), 1);

    r = model.Feed(query.data(), query.size(), 0.5); // 5 degrees later
    // Both axes run at once: elevation has just covered its 5 degrees while azimuth is halfway,
    // and moving stays true until the later axis arrives.
    PositionerReply p = OnlyReply(r);
    ASSERT_EQ(p.kind, PositionerReply::Kind::Position);
    EXPECT_FLOAT_EQ(p.azimuth, 17.5f);
    EXPECT_FLOAT_EQ(p.elevation, -25.0f);
    EXPECT_TRUE(p.moving);
    p = OnlyReply(model.Feed(query.data(), query.size(), 2.0));
    EXPECT_FLOAT_EQ(p.azimuth, 22.5f);
    EXPECT_FALSE(p.moving);
}

TEST(PositionerModelTest, DamagedFramesAreRefused)
{
    // The second and fourth frames carry correct checksums (0x01 ^ 0x31 = 0x30, 0x33 ^ 0x06 =
    // 0x35), so only the address or the bare control byte can get them refused.
    const struct {
        const char* name;
        ByteVector frame;
    } cases[] = {
        {"checksum", {0x02, 0x00, 0x31, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x03}},
        {"address", {0x02, 0x01, 0x31, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x03}},
        {"bad escape", {0x02, 0x00, 0x33, 0x1B, 0x10, 0, 0, 0, 0, 0, 0x33, 0x03}},
        {"unescaped control byte", {0x02, 0x00, 0x33, 0x06, 0, 0, 0, 0, 0, 0x35, 0x03}},
    };
    for (const auto& c : cases) {
        CPositionerModel model;
        model.Feed(c.frame.data(), c.frame.size(), 0.0);
        EXPECT_EQ(model.BadFrames(), 1) << c.name;
        EXPECT_EQ(model.Moves() + model.Queries(), 0) << c.name;
    }
}

TEST(PositionerModelTest, FaultsShapeTheReplies)
{
    const ByteVector& query = PositionQuery();
    const struct {
        SimFault fault;
        std::size_t outputs;
        PositionerReply::Kind kind;
    } cases[] = {
        {SimFault::Split, 2, PositionerReply::Kind::Position},
        {SimFault::Escape, 1, PositionerReply::Kind::Position},
        {SimFault::Garbage, 1, PositionerReply::Kind::Position},
        {SimFault::Short, 1, PositionerReply::Kind::Damaged},
    };
    for (const auto& c : cases) {
        CPositionerModel model;
        // As hundredths these are 700 = 0x02BC and 27 = 0x1B, which puts the command start byte
        // and the escape byte into the data.
        model.SetPosition(7.0, 0.27, 0.0);
        model.SetFault(c.fault);
        const auto r = model.Feed(query.data(), query.size(), 0.0);
        EXPECT_EQ(r.outputs.size(), c.outputs) << SimFaultName(c.fault);
        const PositionerReply p = OnlyReply(r);
        EXPECT_EQ(p.kind, c.kind) << SimFaultName(c.fault);
        if (p.kind == PositionerReply::Kind::Position) {
            EXPECT_FLOAT_EQ(p.azimuth, 7.0f);
            EXPECT_FLOAT_EQ(p.elevation, 0.27f);
        }
    }
    CPositionerModel model;
    model.SetFault(SimFault::Double);
    ByteVector both = Joined(model.Feed(query.data(), query.size(), 0.0));
    CPositionerReplyReader reader;
    // OnlyReply would fail here, as two whole replies are expected.
    EXPECT_EQ(reader.Feed(both.data(), both.size()).size(), 2u);

    const ByteVector move = EncodeMoveCommand(20.0f, 5.0f);
    for (SimFault fault : {SimFault::Nak, SimFault::Silence}) {
        CPositionerModel m;
        m.SetFault(fault);
        const auto r = m.Feed(move.data(), move.size(), 0.0);
        if (fault == SimFault::Nak) {
            ASSERT_FALSE(Joined(r).empty());
            EXPECT_EQ(Joined(r)[0], kNak);
        } else {
            EXPECT_TRUE(r.outputs.empty());
        }
        double az, el;
        bool moving;
        m.PositionAt(10.0, az, el, moving);
        EXPECT_FALSE(moving) << "a refused move is not carried out";
    }
    CPositionerModel dropping;
    dropping.SetFault(SimFault::Drop);
    EXPECT_TRUE(dropping.Feed(query.data(), query.size(), 0.0).hangUp);
}

TEST(PositionerModelTest, DroppedReplyByteWalksThroughEveryPlaceInside)
{
    const ByteVector whole{0x06, 0x00, 0x31, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0xFF, 0x00, 0x00, 0x00, 0x94, 0x03};
    CPositionerModel model;
    model.SetPosition(12.5, -30.0, 0.0);
    SimFault fault = SimFault::None;
    ASSERT_TRUE(ParseSimFault("dropbyte", fault));
    EXPECT_EQ(fault, SimFault::DropByte);
    model.SetFault(fault);
    const ByteVector& query = PositionQuery();
    // Goes twice over the 12 inner places: the lost byte runs from 1 to 12, then starts again at
    // 1. The model itself counts the places, so one model serves every round. The first and last
    // bytes stay, so the reader still finds one frame, which then parses as damaged.
    for (std::size_t round = 0; round < 2 * (whole.size() - 2); ++round) {
        const std::size_t lost = 1 + round % (whole.size() - 2);
        SCOPED_TRACE("byte " + std::to_string(lost));
        const auto r = model.Feed(query.data(), query.size(), 0.0);
        ByteVector expected = whole;
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(lost));
        EXPECT_EQ(Joined(r), expected);
        EXPECT_EQ(r.events.back(), "reply byte " + std::to_string(lost) + " dropped");
        EXPECT_EQ(OnlyReply(r).kind, PositionerReply::Kind::Damaged);
    }
}

} // namespace
