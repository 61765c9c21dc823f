/*
 * Checks two separate steps: judging one complete reply, and cutting a byte stream into replies.
 * In the first two tests a frame, written out by hand or built by a helper, goes through
 * ParsePositionerReply, which returns a kind, a damage and, for positions, the angles and the
 * moving flag. The last two tests feed chunks to a CPositionerReplyReader, which holds an
 * unfinished reply from one call to the next. What the reader cuts out is compared byte for byte
 * and not parsed.
 */
#include "positioner-server/protocol/positioner_reply.h"

#include <gtest/gtest.h>

using namespace positioner;
using Kind = PositionerReply::Kind;
using Damage = PositionerReply::Damage;

namespace {

// Angles are signed 24-bit hundredths, low byte first: E2 04 00 is 0x0004E2 = 1250, azimuth 12.50,
// and 48 F4 FF is 0xFFF448 = -3000, elevation -30.00. The right checksum is the XOR of the bytes
// after the ACK up to the status, 0x94 for status 0x00 and 0xD4 for 0x40. It is a parameter so
// that a test can also pass a wrong one.
ByteVector PositionReply(std::uint8_t status, std::uint8_t checksum)
{
    return {0x06, 0x00, 0x31, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0xFF, 0x00, 0x00, status, checksum, 0x03};
}

// A position reply as the positioner sends it, from raw angle bytes (any 24-bit value).
ByteVector RawPositionReply(std::int32_t azimuthHundredths, std::int32_t elevationHundredths)
{
    ByteVector frame{0x06, 0x00, 0x31};
    // Three bytes per angle, low byte first; a negative value keeps its two's complement form cut
    // to 24 bits, so -9000 is 0xFFDCD8 and goes out as D8 DC FF.
    for (std::int32_t v : {azimuthHundredths, elevationHundredths})
        for (int shift : {0, 8, 16}) frame.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
    frame.insert(frame.end(), {0x00, 0x00, 0x00});
    // The sum skips the ACK and is taken before the ETX is added and before escaping, because it
    // covers the plain values and not the ESC bytes on the wire.
    frame.push_back(Checksum(frame.data() + 1, frame.size() - 1));
    frame.push_back(0x03);
    return EscapeFrame(frame);
}

TEST(PositionerReplyTest, RepliesAreInterpreted)
{
    const struct {
        const char* name;
        ByteVector reply;
        Kind kind;
        float azimuth;
        float elevation;
        // Status bit 0x40 alone decides this: 0xBF sets the other seven bits and still has to read
        // as stopped. In the escaped case the bit arrives as 1B C0.
        bool moving;
    } cases[] = {
        {"moving", PositionReply(0x40, 0xD4), Kind::Position, 12.5f, -30.0f, true},
        {"stopped", PositionReply(0x00, 0x94), Kind::Position, 12.5f, -30.0f, false},
        {"other status bits", PositionReply(0xBF, 0x2B), Kind::Position, 12.5f, -30.0f, false},
        // Azimuth 0.27 (0x1B) and elevation 0.03 (ETX) arrive escaped, the status needlessly so.
        {"escaped angles",
         {0x06, 0x00, 0x31, 0x1B, 0x9B, 0x00, 0x00, 0x1B, 0x83, 0x00, 0x00, 0x00, 0x00, 0x1B, 0xC0, 0x69, 0x03},
         Kind::Position, 0.27f, 0.03f, true},
        {"limits of a possible angle", RawPositionReply(36000, -9000), Kind::Position, 360.0f, -90.0f, false},
        {"other limits", RawPositionReply(-36000, 9000), Kind::Position, -360.0f, 90.0f, false},
        {"move accepted", {0x06, 0x00, 0x33, 0x33, 0x03}, Kind::MoveAck, 0, 0, false},
        {"unused command", {0x06, 0x00, 0x35, 0x35, 0x03}, Kind::Other, 0, 0, false},
        {"refused", {0x15, 0x00, 0x31, 0x31, 0x03}, Kind::Ignored, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PositionerReply r = ParsePositionerReply(c.reply);
        EXPECT_EQ(r.kind, c.kind);
        // A refusal or an unused command is still an intact reply, so it must not be reported as
        // damaged.
        EXPECT_EQ(r.damage, Damage::None);
        // The other kinds carry no angles; the zeros in their rows are fillers and are not
        // compared.
        if (c.kind != Kind::Position) continue;
        EXPECT_FLOAT_EQ(r.azimuth, c.azimuth);
        EXPECT_FLOAT_EQ(r.elevation, c.elevation);
        EXPECT_EQ(r.moving, c.moving);
    }
}

TEST(PositionerReplyTest, DamagedRepliesAreNeverPositions)
{
    const struct {
        const char* name;
        ByteVector reply;
        // The cause matters, not just the rejection. Dropping or adding a zero byte leaves the XOR
        // at 0x94, so only the length gives those replies away. The wrong address comes with a
        // matching checksum (0x01 ^ 0x31 = 0x30), and so do the impossible angles, which begin one
        // hundredth past 360 and 90.
        Damage damage;
    } cases[] = {
        {"wrong checksum", PositionReply(0x00, 0x95), Damage::Checksum},
        {"checksum of a moving reply on a stopped one", PositionReply(0x00, 0xD4), Damage::Checksum},
        {"checksum taken over the ACK too", PositionReply(0x00, 0x94 ^ 0x06), Damage::Checksum},
        {"move acknowledgement with a wrong checksum", {0x06, 0x00, 0x33, 0x30, 0x03}, Damage::Checksum},
        {"move acknowledgement without checksum", {0x06, 0x00, 0x33, 0x03}, Damage::Length},
        {"unused command with a wrong checksum", {0x06, 0x00, 0x35, 0x34, 0x03}, Damage::Checksum},
        {"wrong address", {0x06, 0x01, 0x31, 0x30, 0x03}, Damage::Address},
        {"short position reply", {0x06, 0x00, 0x31, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0x03}, Damage::Length},
        {"status byte missing", {0x06, 0x00, 0x31, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0xFF, 0x00, 0x00, 0x94, 0x03},
         Damage::Length},
        {"one byte too many",
         {0x06, 0x00, 0x31, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x94, 0x03}, Damage::Length},
        {"escapes make it look long enough",
         {0x06, 0x00, 0x31, 0x1B, 0x9B, 0x1B, 0x9B, 0x1B, 0x9B, 0x1B, 0x9B, 0x03}, Damage::Length},
        {"lone ESC before the ETX", {0x06, 0x00, 0x33, 0x1B, 0x03}, Damage::Length},
        {"no ETX", {0x06, 0x00, 0x33, 0x33}, Damage::Length},
        // What one lost byte once made of a reply, sent whole by a positioner that cannot stand there.
        {"azimuth -81270.10", RawPositionReply(-8127010, 0), Damage::ImpossibleAngle},
        {"elevation 655.25", RawPositionReply(0, 65525), Damage::ImpossibleAngle},
        {"azimuth 360.01", RawPositionReply(36001, 0), Damage::ImpossibleAngle},
        {"azimuth -360.01", RawPositionReply(-36001, 0), Damage::ImpossibleAngle},
        {"elevation 90.01", RawPositionReply(0, 9001), Damage::ImpossibleAngle},
        {"elevation -90.01", RawPositionReply(0, -9001), Damage::ImpossibleAngle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PositionerReply r = ParsePositionerReply(c.reply);
        EXPECT_EQ(r.kind, Kind::Damaged);
        EXPECT_EQ(r.damage, c.damage);
    }
    EXPECT_STREQ(DamageText(Damage::Checksum), "wrong checksum");
}

TEST(PositionerReplyTest, StreamIsCutIntoReplies)
{
    const ByteVector a = PositionReply(0x40, 0xD4);
    const ByteVector ack{0x06, 0x00, 0x33, 0x33, 0x03};
    auto join = [](std::initializer_list<ByteVector> parts) {
        ByteVector out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const struct {
        const char* name;
        // Each chunk is one Feed call on the same reader, so a reply may begin in one chunk and
        // end in the next.
        std::vector<ByteVector> chunks;
        // The noise case holds a frame led by 0x15 that is not expected here: the replies handed
        // out begin with 0x06.
        std::vector<ByteVector> replies;
        // Bytes of a begun reply that wait for the rest, such as the first 7 of the 14 in a. The 6
        // bytes of the cut-short case do not count, since the 0x06 of the next reply discards
        // them.
        std::size_t pendingAfter;
    } cases[] = {
        {"one reply", {a}, {a}, 0},
        {"two in one read", {join({ack, a})}, {ack, a}, 0},
        {"noise around", {join({{0x55, 0x03, 0x15, 0x00, 0x31, 0x03}, a, {0x77, 0x03}})}, {a}, 0},
        {"terminator noise before and after", {{0x03, 0x03}, a, {0x03}}, {a}, 0},
        {"split in two", {ByteVector(a.begin(), a.begin() + 5), ByteVector(a.begin() + 5, a.end())}, {a}, 0},
        {"unfinished tail kept", {join({ack, ByteVector(a.begin(), a.begin() + 7)})}, {ack}, 7},
        {"cut short by a new reply", {join({ByteVector(a.begin(), a.begin() + 6), ack})}, {ack}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPositionerReplyReader reader;
        std::vector<ByteVector> got;
        for (const auto& chunk : c.chunks)
            for (auto& r : reader.Feed(chunk.data(), chunk.size())) got.push_back(r);
        EXPECT_EQ(got, c.replies);
        EXPECT_EQ(reader.PendingSize(), c.pendingAfter);
    }
}

TEST(PositionerReplyTest, EndlessReplyIsBounded)
{
    CPositionerReplyReader reader(32);
    // The leading 0x06 opens a reply and no ETX follows, so without the bound of 32 the reader
    // would hold all 1000 bytes.
    ByteVector flood(1000, 0x41);
    flood.front() = 0x06;
    EXPECT_TRUE(reader.Feed(flood.data(), flood.size()).empty());
    EXPECT_LE(reader.PendingSize(), 32u);
    // The reader recovers at the next whole reply.
    const ByteVector ack{0x06, 0x00, 0x33, 0x33, 0x03};
    EXPECT_EQ(reader.Feed(ack.data(), ack.size()).size(), 1u);
}

} // namespace
