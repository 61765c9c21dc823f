/*
 * Pins down the byte format of the commands sent to the positioner, using frames written out by
 * hand. An angle becomes a whole number of hundredths in three bytes, lowest first. The checksum
 * is then the XOR of the bytes between STX and itself, and escaping comes last, so it covers the
 * checksum too. Decoding and unescaping are checked as the way back.
 */
#include "positioner-server/protocol/positioner_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace positioner;

namespace {

// An empty line skips the comparison with the sent bytes; the check for stray control bytes still
// runs.
struct MoveCase {
    float azimuth;
    float elevation;
    ByteVector frame; // before escaping
    ByteVector line;  // as sent
};

TEST(PositionerFrameTest, MoveCommandsAreFramedAndEscaped)
{
    // First case: 12.5 is 1250 = 0x0004E2, sent as E2 04 00, and -30 is -3000 = 0xFFF448, sent as
    // 48 F4 FF. An escaped byte becomes ESC followed by the byte with its top bit set, so 0x02
    // goes out as 1B 82.
    const MoveCase cases[] = {
        {12.5f, -30.0f,
         {0x02, 0x00, 0x33, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0xFF, 0x96, 0x03},
         {0x02, 0x00, 0x33, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0xFF, 0x96, 0x03}},
        // 0.27 encodes as 27 = 0x1B (ESC) and the checksum comes out as ESC too.
        {7.0f, 0.27f,
         {0x02, 0x00, 0x33, 0xBC, 0x02, 0x00, 0x1B, 0x00, 0x00, 0x96, 0x03},
         {0x02, 0x00, 0x33, 0xBC, 0x1B, 0x82, 0x00, 0x1B, 0x9B, 0x00, 0x00, 0x96, 0x03}},
        // 0.031 encodes as 3 = ETX; the checksum 0x30 is plain.
        {0.031f, 0.0f,
         {0x02, 0x00, 0x33, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x03},
         {0x02, 0x00, 0x33, 0x1B, 0x83, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x03}},
        {-180.0f, 30.0f,
         {0x02, 0x00, 0x33, 0xB0, 0xB9, 0xFF, 0xB8, 0x0B, 0x00, 0x00 ^ 0x33 ^ 0xB0 ^ 0xB9 ^ 0xFF ^ 0xB8 ^ 0x0B, 0x03},
         {}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.azimuth << "/" << c.elevation);
        EXPECT_EQ(BuildMoveFrame(c.azimuth, c.elevation), c.frame);
        if (!c.line.empty()) {
            EXPECT_EQ(EncodeMoveCommand(c.azimuth, c.elevation), c.line);
        }
        // Whatever the angles, no control byte is left between the ends.
        const ByteVector sent = EncodeMoveCommand(c.azimuth, c.elevation);
        // ESC itself is passed over because it opens a pair; the byte after it must be harmless.
        for (std::size_t i = 1; i + 1 < sent.size(); ++i)
            if (sent[i] != kEsc) {
                EXPECT_FALSE(IsControlByte(sent[i])) << "offset " << i;
            }
    }
}

TEST(PositionerFrameTest, AnglesTruncateTowardZero)
{
    // 0.29f lies just below 0.29, so its hundredths fall short of 29 and truncate to 28. Rounding
    // the product to float first would give 29. Negative values go toward zero as well: -28, not
    // -29.
    const struct {
        float degrees;
        std::int32_t hundredths;
    } cases[] = {
        {0.29f, 28}, {0.02f, 1}, {12.5f, 1250}, {-30.0f, -3000}, {0.27f, 27}, {0.031f, 3},
        {-0.29f, -28}, {180.0f, 18000}, {-180.0f, -18000}, {0.0f, 0}, {-0.004f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeAngleHundredths(c.degrees), c.hundredths) << c.degrees;
}

TEST(PositionerFrameTest, AnglesDecodeFrom24BitTwosComplement)
{
    // The top bit of the third byte is the sign: 00 00 80 is -8388608 hundredths.
    const struct {
        ByteVector bytes;
        float degrees;
    } cases[] = {
        {{0xE2, 0x04, 0x00}, 12.5f},
        {{0x48, 0xF4, 0xFF}, -30.0f},
        {{0xFF, 0xFF, 0xFF}, -0.01f},
        {{0xFF, 0xFF, 0x7F}, 83886.07f},
        {{0x00, 0x00, 0x80}, -83886.08f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(DecodeAngle(c.bytes.data()), c.degrees);
}

TEST(PositionerFrameTest, PositionQueryIsFixed)
{
    const ByteVector expected{0x02, 0x00, 0x31, 0, 0, 0, 0, 0, 0, 0, 0x31, 0x03};
    EXPECT_EQ(PositionQuery(), expected);
    // Nine bytes are summed: the zero after STX, the command and seven zeros, which leaves the
    // command byte itself.
    EXPECT_EQ(Checksum(expected.data() + 1, 9), 0x31);
}

TEST(PositionerFrameTest, UnescapeUndoesEscapingOfEveryByte)
{
    ByteVector all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    // Filling with STX sets the first byte; the copy and the last line overwrite the rest.
    ByteVector frame(all.size() + 2, kStx);
    std::copy(all.begin(), all.end(), frame.begin() + 1);
    frame.back() = kEtx;
    const ByteVector escaped = EscapeFrame(frame);
    EXPECT_EQ(Unescape(escaped.data() + 1, escaped.size() - 2), all);
    // A lone ESC at the end stands for nothing.
    const ByteVector cut{0x10, kEsc};
    EXPECT_EQ(Unescape(cut.data(), cut.size()), ByteVector{0x10});
}

} // namespace
