/*
 * Steps the poller by hand, with OnTick in place of a timer, a fake line that records what is
 * written, and replies built byte by byte. The cycle under test is that a tick sends a queued move
 * or else a position query, then nothing more goes out until the reply arrives or the seventh tick
 * gives the request up. A move counts as reached when a valid reply says the positioner has
 * stopped close enough to the last accepted target. The rest bends that cycle with silence,
 * refusals, failed writes, damaged bytes and a lost line, and checks that none of these passes for
 * an arrival.
 */
#include "positioner-server/protocol/positioner_poller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace positioner;
using MoveCheck = CPositionerPoller::MoveCheck;

namespace {

// Records what goes on the line; can be told to fail.
class CFakeLine : public IPositionerLine {
public:
    // A failed write leaves no entry, so sent.size() counts just the frames that went out.
    bool WriteToPositioner(const ByteVector& bytes) override
    {
        if (fail) return false;
        sent.push_back(bytes);
        return true;
    }
    std::vector<ByteVector> sent;
    bool fail = false;
};

// Builds a reply as the positioner would send it. For 12.5 and -30, stopped, that is 06 00 31, E2
// 04 00, 48 F4 FF, 00 00 00, checksum 94, then 03. Angles lose what lies beyond hundredths, so a
// test value such as 0.061 arrives as 0.06.
ByteVector PositionReply(float azimuth, float elevation, bool moving)
{
    ByteVector frame{0x02, 0x00, 0x31};
    AppendAngle(frame, azimuth);
    AppendAngle(frame, elevation);
    // Bit 0x40 of the third byte tells a moving positioner from a stopped one.
    frame.insert(frame.end(), {0x00, 0x00, static_cast<std::uint8_t>(moving ? 0x40 : 0x00)});
    // The checksum is not in the frame yet, so size() - 1 bytes from offset 1 are exactly those
    // after STX.
    frame.push_back(Checksum(frame.data() + 1, frame.size() - 1));
    frame.push_back(0x03);
    ByteVector reply = EscapeFrame(frame);
    // The first byte lies outside the checksum, so STX can still be exchanged for the 0x06 that
    // opens a reply.
    reply[0] = 0x06;
    return reply;
}
// It carries no data, so the checksum equals the command byte: 00 ^ 33 = 33.
const ByteVector kMoveAck{0x06, 0x00, 0x33, 0x33, 0x03};

class PositionerPollerTest : public testing::Test {
protected:
    void Reply(const ByteVector& bytes) { poller.OnReceived(bytes.data(), bytes.size()); }
    // The command sits at offset 2, after STX and a zero byte, neither of which is lengthened by
    // escaping.
    bool LastWasMove() const { return !line.sent.empty() && line.sent.back()[2] == kCommandMove; }
    bool LastWasQuery() const { return !line.sent.empty() && line.sent.back() == PositionQuery(); }

    CPositionerPoller poller;
    CFakeLine line;
};

TEST_F(PositionerPollerTest, AnglesReadUnknownUntilTheFirstReply)
{
    // 400 lies outside both axes' ranges, so it cannot be mistaken for a position that was read.
    EXPECT_FLOAT_EQ(poller.CurrentAzimuth(), 400.0f);
    EXPECT_FLOAT_EQ(poller.CurrentElevation(), 400.0f);
    // With no move accepted yet there is no target to miss, so the answer is true.
    EXPECT_TRUE(poller.IsAtRequestedPosition()) << "the client asks right after connecting";
    poller.OnTick(line);
    ASSERT_TRUE(LastWasQuery());
    Reply(PositionReply(12.5f, -3.25f, false));
    EXPECT_FLOAT_EQ(poller.CurrentAzimuth(), 12.5f);
    EXPECT_FLOAT_EQ(poller.CurrentElevation(), -3.25f);
    EXPECT_FALSE(poller.IsAwaitingPosition());
}

TEST_F(PositionerPollerTest, OneRequestAtATimeAndTheSeventhTickDropsIt)
{
    poller.OnTick(line);
    ASSERT_EQ(line.sent.size(), 1u);
    // The move is accepted while the query is outstanding, so it has to wait, and it is lost along
    // with the query when that is given up.
    ASSERT_EQ(poller.QueueMove(10.0f, 5.0f), MoveCheck::Accepted);
    for (int tick = 1; tick <= 6; ++tick) {
        poller.OnTick(line);
        EXPECT_EQ(line.sent.size(), 1u) << "tick " << tick;
        EXPECT_EQ(poller.TickCount(), tick);
    }
    poller.OnTick(line); // the seventh: request, queued move and in-progress flag go
    ASSERT_EQ(line.sent.size(), 2u);
    // Dropping the old request and sending the new query happen within the same tick, which is why
    // the count is back at 0 while a position is awaited again.
    EXPECT_TRUE(LastWasQuery());
    EXPECT_EQ(poller.TickCount(), 0);
    EXPECT_FALSE(poller.IsMoveQueued());
    EXPECT_TRUE(poller.IsAwaitingPosition());
    // The dropped move never went out, so the target it named is not reached.
    EXPECT_FALSE(poller.IsAtRequestedPosition());
}

TEST_F(PositionerPollerTest, QueuedMoveGoesOutAtTheNextFreeTick)
{
    poller.OnTick(line); // query out
    ASSERT_EQ(poller.QueueMove(12.5f, -30.0f), MoveCheck::Accepted);
    EXPECT_FALSE(poller.IsAtRequestedPosition()) << "queued is not arrived";
    poller.OnTick(line);
    EXPECT_EQ(line.sent.size(), 1u) << "still waiting for the position";
    Reply(PositionReply(0.0f, 0.0f, false));
    poller.OnTick(line);
    ASSERT_TRUE(LastWasMove());
    EXPECT_EQ(line.sent.back(), EncodeMoveCommand(12.5f, -30.0f));
    EXPECT_EQ(line.sent.size(), 2u) << "no query while the move's acknowledgement is awaited";
    EXPECT_TRUE(poller.IsCommandInProgress());
    EXPECT_FALSE(poller.IsAtRequestedPosition());

    // The acknowledgement ends the wait for the line, not the move; that takes a position reply
    // without the moving bit.
    Reply(kMoveAck);
    EXPECT_FALSE(poller.IsAwaitingMoveAck());
    EXPECT_FALSE(poller.IsAtRequestedPosition()) << "in progress until a reply says stopped";
    poller.OnTick(line);
    EXPECT_TRUE(LastWasQuery());
    Reply(PositionReply(6.0f, -15.0f, true));
    EXPECT_FALSE(poller.IsAtRequestedPosition());
    // The reply before answered the last query, so another tick is needed to ask again.
    poller.OnTick(line);
    Reply(PositionReply(12.5f, -30.0f, false));
    EXPECT_TRUE(poller.IsAtRequestedPosition());
}

TEST_F(PositionerPollerTest, LaterMoveReplacesTheQueuedOne)
{
    ASSERT_EQ(poller.QueueMove(1.0f, 1.0f), MoveCheck::Accepted);
    // There is room for one waiting move: 2/2 overwrites 1/1, which never reaches the line.
    ASSERT_EQ(poller.QueueMove(2.0f, 2.0f), MoveCheck::Accepted);
    poller.OnTick(line);
    ASSERT_EQ(line.sent.size(), 1u);
    EXPECT_EQ(line.sent[0], EncodeMoveCommand(2.0f, 2.0f));
    Reply(kMoveAck);
    poller.OnTick(line);
    // The positioner has stopped, but at the target of the replaced move, so this must not read as
    // an arrival.
    Reply(PositionReply(1.0f, 1.0f, false));
    EXPECT_FALSE(poller.IsAtRequestedPosition()) << "compares with the last accepted target";
    poller.OnTick(line);
    Reply(PositionReply(2.0f, 2.0f, false));
    EXPECT_TRUE(poller.IsAtRequestedPosition());
}

TEST_F(PositionerPollerTest, RangeCheckRefusesOutOfRangeAndNonFiniteAngles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with both limits, so the check has to ask whether a value is inside the
    // range, not whether it is outside. With both angles wrong, as in 200/40, the azimuth is the
    // one reported.
    const struct {
        float azimuth, elevation;
        MoveCheck check;
    } cases[] = {
        {180.0f, -30.0f, MoveCheck::Accepted},
        {-180.0f, 30.0f, MoveCheck::Accepted},
        {180.01f, 0.0f, MoveCheck::AzimuthOutOfRange},
        {-180.01f, 0.0f, MoveCheck::AzimuthOutOfRange},
        {0.0f, 30.01f, MoveCheck::ElevationOutOfRange},
        {0.0f, -30.01f, MoveCheck::ElevationOutOfRange},
        {nan, 0.0f, MoveCheck::AzimuthOutOfRange},
        {0.0f, nan, MoveCheck::ElevationOutOfRange},
        {inf, 0.0f, MoveCheck::AzimuthOutOfRange},
        {0.0f, -inf, MoveCheck::ElevationOutOfRange},
        {200.0f, 40.0f, MoveCheck::AzimuthOutOfRange},
    };
    for (const auto& c : cases) {
        // A fresh poller for each case, so that IsMoveQueued cannot be left over from an accepted
        // one.
        CPositionerPoller p;
        EXPECT_EQ(p.QueueMove(c.azimuth, c.elevation), c.check) << c.azimuth << "/" << c.elevation;
        EXPECT_EQ(p.IsMoveQueued(), c.check == MoveCheck::Accepted);
    }
    // The text shows 180.009995 because that is the float nearest to 180.01 printed with six
    // decimals.
    EXPECT_EQ(CPositionerPoller::RangeMessage(MoveCheck::AzimuthOutOfRange, 180.01f, 0),
              "The azimuth value of 180.009995 is not in the legal range of -180.000000 to 180.000000.");
    EXPECT_EQ(CPositionerPoller::RangeMessage(MoveCheck::ElevationOutOfRange, 0, -31.0f),
              "The elevation value of -31.000000 is not in the legal range of -30.000000 to 30.000000.");
}

TEST_F(PositionerPollerTest, AtPositionToleranceEdges)
{
    // A difference of 0.05 still counts as there and 0.06 does not. With -0.04 requested, 0.011
    // arrives as 0.01 and is 0.05 away; with -0.05 requested it is 0.06 away.
    const struct {
        float requestedAz, requestedEl, currentAz, currentEl;
        bool at;
    } cases[] = {
        {10.0f, 5.0f, 10.0f, 5.0f, true},
        {10.0f, 5.0f, 10.05f, 5.05f, true},
        {0.0f, 0.0f, 0.051f, -0.051f, true},
        // Replies carry hundredths: 0.061 arrives as 0.06, beyond the tolerance.
        {0.0f, 0.0f, 0.061f, 0.0f, false},
        {0.0f, 0.0f, 0.0f, -0.061f, false},
        {-0.04f, 0.0f, 0.011f, 0.0f, true},
        {-0.05f, 0.0f, 0.011f, 0.0f, false},
        {10.0f, 5.0f, 400.0f, 400.0f, false},
    };
    for (const auto& c : cases) {
        CPositionerPoller p;
        CFakeLine l;
        // The full exchange is needed before the comparison means anything: move out,
        // acknowledgement in, query out, then a reply that says stopped.
        ASSERT_EQ(p.QueueMove(c.requestedAz, c.requestedEl), MoveCheck::Accepted);
        p.OnTick(l);
        const ByteVector ack = kMoveAck;
        p.OnReceived(ack.data(), ack.size());
        p.OnTick(l);
        const ByteVector reply = PositionReply(c.currentAz, c.currentEl, false);
        p.OnReceived(reply.data(), reply.size());
        EXPECT_EQ(p.IsAtRequestedPosition(), c.at) << c.currentAz << "/" << c.currentEl;
    }
}

TEST_F(PositionerPollerTest, RepliesInOneReadAreAllApplied)
{
    ASSERT_EQ(poller.QueueMove(3.0f, 4.0f), MoveCheck::Accepted);
    poller.OnTick(line);
    ByteVector both = kMoveAck;
    // No query has gone out at this point, yet the position is still taken from the reply.
    const ByteVector position = PositionReply(3.0f, 4.0f, false);
    // The poller has to skip these bytes and find the start of the next reply by itself.
    both.insert(both.end(), {0x55, 0x13}); // noise between them
    both.insert(both.end(), position.begin(), position.end());
    poller.OnReceived(both.data(), both.size());
    EXPECT_FALSE(poller.IsAwaitingMoveAck());
    EXPECT_FLOAT_EQ(poller.CurrentAzimuth(), 3.0f);
}

TEST_F(PositionerPollerTest, RefusedShortAndSplitReplies)
{
    poller.OnTick(line);
    // 0x15 in place of 0x06 marks a refusal. The request stays outstanding and is left to the tick
    // limit.
    Reply({0x15, 0x00, 0x31, 0x31, 0x03});
    EXPECT_TRUE(poller.IsAwaitingPosition()) << "a refusal changes nothing";
    // The command is right, but the reply ends after the azimuth, so not even that angle may be
    // taken.
    Reply({0x06, 0x00, 0x31, 0xE2, 0x04, 0x00, 0x03});
    EXPECT_TRUE(poller.IsAwaitingPosition()) << "a short reply is ignored";
    EXPECT_FLOAT_EQ(poller.CurrentAzimuth(), 400.0f);
    const ByteVector r = PositionReply(-7.5f, 2.0f, false);
    // The first six bytes must be kept until the rest arrives, since a serial read can end
    // anywhere in a reply.
    poller.OnReceived(r.data(), 6);
    EXPECT_TRUE(poller.IsAwaitingPosition());
    poller.OnReceived(r.data() + 6, r.size() - 6);
    EXPECT_FALSE(poller.IsAwaitingPosition());
    EXPECT_FLOAT_EQ(poller.CurrentAzimuth(), -7.5f);
}

TEST_F(PositionerPollerTest, FailedWriteKeepsTheRequestUnsent)
{
    std::vector<std::string> notes;
    // Must be set before the failing ticks, or the note would go unseen.
    poller.onNote = [&](const std::string& text, bool) { notes.push_back(text); };
    ASSERT_EQ(poller.QueueMove(5.0f, 5.0f), MoveCheck::Accepted);
    line.fail = true;
    poller.OnTick(line);
    // The second failure in a row adds no note; the move is still queued and no tick is counted,
    // because nothing is on the line.
    poller.OnTick(line);
    EXPECT_TRUE(poller.IsMoveQueued());
    EXPECT_FALSE(poller.IsAwaitingMoveAck());
    EXPECT_FALSE(poller.IsCommandInProgress());
    EXPECT_EQ(poller.TickCount(), 0) << "nothing is outstanding";
    EXPECT_EQ(notes.size(), 1u) << "said once, not at every tick";
    line.fail = false;
    // The kept move goes out without being queued a second time.
    poller.OnTick(line);
    ASSERT_TRUE(LastWasMove());
    EXPECT_TRUE(poller.IsAwaitingMoveAck());
}

TEST_F(PositionerPollerTest, DamagedRepliesCountAsNoReplyAndAreNotedOncePerRun)
{
    std::vector<std::string> notes;
    // Other notes are let through unrecorded, so the counts below concern damage alone. The suffix
    // records whether the note was also meant for the log.
    poller.onNote = [&](const std::string& text, bool log) {
        if (text.rfind("Damaged", 0) == 0) notes.push_back(text + (log ? " [logged]" : ""));
    };
    poller.OnTick(line);
    ASSERT_TRUE(LastWasQuery());
    ByteVector bad = PositionReply(1.0f, 2.0f, false);
    // The byte before the closing 0x03 is the checksum; flipping its low bit turns 9D into 9C and
    // leaves the angles intact.
    bad[bad.size() - 2] ^= 0x01;
    // Three damaged replies in a row make one run and so one note.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(poller.OnReceived(bad.data(), bad.size()));
    EXPECT_EQ(notes, std::vector<std::string>{"Damaged reply from the positioner ignored (wrong checksum). [logged]"});
    EXPECT_FLOAT_EQ(poller.CurrentAzimuth(), 400.0f);

    // Noise and replies to commands not asked for are not taken either.
    const ByteVector noise{0x03, 0x55, 0x03};
    // Well formed and with a correct checksum, but for command 0x35, which the poller never sent
    // here.
    const ByteVector other{0x06, 0x00, 0x35, 0x35, 0x03};
    EXPECT_FALSE(poller.OnReceived(noise.data(), noise.size()));
    EXPECT_FALSE(poller.OnReceived(other.data(), other.size()));

    // No reply: the request runs into the tick limit and a new query goes out.
    for (int tick = 1; tick <= 6; ++tick) poller.OnTick(line);
    EXPECT_EQ(line.sent.size(), 1u);
    poller.OnTick(line);
    EXPECT_EQ(line.sent.size(), 2u);

    const ByteVector good = PositionReply(1.0f, 2.0f, false);
    // A good reply ends the run of damage, which is what allows the second note below.
    EXPECT_TRUE(poller.OnReceived(good.data(), good.size()));
    EXPECT_FLOAT_EQ(poller.CurrentAzimuth(), 1.0f);
    EXPECT_FLOAT_EQ(poller.CurrentElevation(), 2.0f);
    // A new run of damage is noted again.
    poller.OnTick(line);
    // The checksum is correct here; 95 degrees of elevation is what gives the reply away. The last
    // good angle stays in place.
    const ByteVector impossible = PositionReply(0.0f, 95.0f, false);
    EXPECT_FALSE(poller.OnReceived(impossible.data(), impossible.size()));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], "Damaged reply from the positioner ignored (impossible angle). [logged]");
    EXPECT_FLOAT_EQ(poller.CurrentElevation(), 2.0f);
}

// Every reply with one byte lost, wherever it falls: never a position, never an arrival, and the
// next whole reply is read as sent.
TEST(PositionerPollerLossTest, OneByteMissingAnywhereIsNeverAPositionOrAnArrival)
{
    // In the third case 0.03f lies just below 0.03 and truncates to 2, which is STX, while 0.27
    // gives 27, which is ESC. Both are sent as pairs, so a loss can also split a pair.
    const struct {
        const char* name;
        float targetAzimuth, targetElevation;
        float azimuth, elevation;
        bool moving;
    } cases[] = {
        {"at the target", 12.5f, -30.0f, 12.5f, -30.0f, false},
        // Losing byte 7 (0x0A) used to read as 0.00 elevation, stopped: an arrival 25.6 degrees away.
        {"standing 25.6 degrees from the target", 0.0f, 0.0f, 0.0f, 25.6f, false},
        {"escaped angle bytes (STX and ESC)", 0.03f, 0.27f, 0.03f, 0.27f, false},
        {"moving", -100.0f, 10.0f, -60.5f, 5.25f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteVector whole = PositionReply(c.azimuth, c.elevation, c.moving);
        for (std::size_t lost = 0; lost < whole.size(); ++lost) {
            SCOPED_TRACE("byte " + std::to_string(lost) + " of " + std::to_string(whole.size()) + " lost");
            // A new poller for each lost byte keeps bytes left over from one round out of the
            // next.
            CPositionerPoller p;
            CFakeLine l;
            ASSERT_EQ(p.QueueMove(c.targetAzimuth, c.targetElevation), MoveCheck::Accepted);
            // Brings the poller to the point where a false arrival could happen: move sent and
            // acknowledged, query outstanding.
            p.OnTick(l);
            ASSERT_TRUE(p.OnReceived(kMoveAck.data(), kMoveAck.size()));
            p.OnTick(l);
            ASSERT_TRUE(p.IsAwaitingPosition());

            ByteVector damaged = whole;
            damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(lost));
            // In the 25.6 degree case, losing 0A leaves bytes that sum to 31 while the checksum
            // they carry is 3B.
            EXPECT_FALSE(p.OnReceived(damaged.data(), damaged.size()));
            EXPECT_FLOAT_EQ(p.CurrentAzimuth(), 400.0f);
            EXPECT_FLOAT_EQ(p.CurrentElevation(), 400.0f);
            EXPECT_TRUE(p.IsAwaitingPosition());
            EXPECT_FALSE(p.IsAtRequestedPosition());

            // Has to work straight after the damage, even when the lost byte was the closing 0x03
            // and this reply runs on from the unfinished one.
            EXPECT_TRUE(p.OnReceived(whole.data(), whole.size()));
            EXPECT_NEAR(p.CurrentAzimuth(), c.azimuth, 0.011f); // hundredths, truncated
            EXPECT_NEAR(p.CurrentElevation(), c.elevation, 0.011f);
        }
    }
    // The move's acknowledgement likewise: the move stays unacknowledged.
    for (std::size_t lost = 0; lost < kMoveAck.size(); ++lost) {
        SCOPED_TRACE("acknowledgement byte " + std::to_string(lost) + " lost");
        CPositionerPoller p;
        CFakeLine l;
        ASSERT_EQ(p.QueueMove(1.0f, 1.0f), MoveCheck::Accepted);
        p.OnTick(l);
        // Losing either 0x33 leaves the same bytes, 06 00 33 03, which are too few to hold both a
        // command and a checksum.
        ByteVector damaged = kMoveAck;
        damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(lost));
        EXPECT_FALSE(p.OnReceived(damaged.data(), damaged.size()));
        EXPECT_TRUE(p.IsAwaitingMoveAck());
        EXPECT_FALSE(p.IsAtRequestedPosition());
    }
}

TEST_F(PositionerPollerTest, SilenceNeverReadsAsArrived)
{
    ASSERT_EQ(poller.QueueMove(20.0f, 10.0f), MoveCheck::Accepted);
    // Fifty ticks run past the seven-tick limit several times, so the state after the move is
    // dropped is covered as well as the wait for its acknowledgement.
    for (int tick = 0; tick < 50; ++tick) {
        poller.OnTick(line);
        EXPECT_FALSE(poller.IsAtRequestedPosition()) << "tick " << tick;
    }
}

} // namespace

namespace {

// Where the move stands when the line goes, and what the line that comes back is to carry.
TEST_F(PositionerPollerTest, ALostLineForgetsTheAnglesAndSendsAnUnfinishedMoveAgain)
{
    // The stages follow a move's life in order; the setup below goes just as far as the case
    // needs.
    enum class Stage { Queued, Unacknowledged, Running, Arrived };
    struct Case {
        const char* name;
        Stage stage;
        bool sentAgain;
    } const cases[] = {{"queued, never sent", Stage::Queued, true},
                       {"sent, not acknowledged", Stage::Unacknowledged, true},
                       {"acknowledged, still moving", Stage::Running, true},
                       {"arrived", Stage::Arrived, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPositionerPoller p;
        CFakeLine l;
        auto reply = [&](const ByteVector& bytes) { p.OnReceived(bytes.data(), bytes.size()); };
        // Reads a real position first, so that the return to 400 after LineLost is a visible
        // change.
        p.OnTick(l);
        reply(PositionReply(1.0f, 2.0f, false));
        ASSERT_EQ(p.QueueMove(20.0f, 3.0f), MoveCheck::Accepted);
        if (c.stage != Stage::Queued) p.OnTick(l); // the move goes out
        if (c.stage == Stage::Running || c.stage == Stage::Arrived) {
            reply(kMoveAck);
            p.OnTick(l);
            // One reply has the moving bit set and is short of the target; the other stands on it,
            // stopped.
            reply(c.stage == Stage::Running ? PositionReply(10.0f, 2.5f, true) : PositionReply(20.0f, 3.0f, false));
        }
        const std::size_t movesBefore = l.sent.size();

        // Clears both waits as well as the angles, so the first tick on the new line can send at
        // once instead of sitting out the tick limit for a reply that will not come.
        p.LineLost();
        EXPECT_FLOAT_EQ(p.CurrentAzimuth(), 400.0f) << "nothing read on the line that comes back yet";
        EXPECT_FLOAT_EQ(p.CurrentElevation(), 400.0f);
        EXPECT_FALSE(p.IsAwaitingPosition());
        EXPECT_FALSE(p.IsAwaitingMoveAck());
        EXPECT_FALSE(p.IsAtRequestedPosition()) << "no position, so not at the target";
        // An unfinished move is put back in the queue even if it had been acknowledged, since no
        // arrival was ever read for it.
        EXPECT_EQ(p.IsMoveQueued(), c.sentAgain);

        // The line is back: the first tick sends the move again, or only asks where it is.
        p.OnTick(l);
        // Exactly one frame goes out: the repeated move takes the place of the query in that tick.
        ASSERT_EQ(l.sent.size(), movesBefore + 1);
        if (c.sentAgain)
            EXPECT_EQ(l.sent.back(), EncodeMoveCommand(20.0f, 3.0f));
        else
            EXPECT_EQ(l.sent.back(), PositionQuery());
        if (!c.sentAgain) {
            // LineLost kept the target, so one stopped reply at 20/3 is enough to read as arrived
            // again.
            reply(PositionReply(20.0f, 3.0f, false));
            EXPECT_TRUE(p.IsAtRequestedPosition()) << "the target it reached before is still compared";
        }
    }
}

} // namespace
