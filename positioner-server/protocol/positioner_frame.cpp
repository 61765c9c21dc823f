/*
 * Converts between angles and line bytes. An outgoing move is built plain by BuildMoveFrame,
 * checksum included, and only then escaped by EscapeFrame, so the checksum covers the unescaped
 * values. Unescape and DecodeAngle do the reverse steps for received bytes.
 */
#include "positioner-server/protocol/positioner_frame.h"

namespace positioner {

bool IsControlByte(std::uint8_t b)
{
    return b == kStx || b == kEtx || b == kAck || b == kNak || b == kEsc;
}

std::int32_t EncodeAngleHundredths(float degrees)
{
    // Extended precision keeps the product of the float exact before the truncation.
    return static_cast<std::int32_t>(static_cast<long double>(degrees) * 100.0L);
}

void AppendAngle(ByteVector& out, float degrees)
{
    // The unsigned cast keeps the two's complement bits: -1.5 becomes -150, sent as 6A FF FF.
    const auto value = static_cast<std::uint32_t>(EncodeAngleHundredths(degrees));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 16) & 0xFF));
}

float DecodeAngle(const std::uint8_t* b)
{
    std::int32_t value = b[0] | (b[1] << 8) | (b[2] << 16);
    // Extends the sign from 24 bits: 6A FF FF reads as 16777066, less 16777216 is -150, so -1.5
    // degrees.
    if (b[2] & 0x80) value -= 1 << 24;
    return static_cast<float>(value / 100.0);
}

std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum ^= bytes[i];
    return sum;
}

ByteVector BuildMoveFrame(float azimuth, float elevation)
{
    ByteVector frame{kStx, kAddress, kCommandMove};
    AppendAngle(frame, azimuth);
    AppendAngle(frame, elevation);
    // Skips the STX. For azimuth 1 and elevation 0 the sum is 00 ^ 33 ^ 64 = 57 (hex).
    frame.push_back(Checksum(frame.data() + 1, frame.size() - 1));
    frame.push_back(kEtx);
    return frame;
}

ByteVector EscapeFrame(const ByteVector& frame)
{
    if (frame.size() < 2) return frame;
    ByteVector out;
    out.reserve(frame.size() * 2);
    out.push_back(frame.front());
    // The checksum lies inside this range, so it is escaped too when it equals a control byte.
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
        const std::uint8_t b = frame[i];
        if (IsControlByte(b)) {
            out.push_back(kEsc);
            // ETX, 03, goes out as 1B 83; Unescape adds 80 again and the carry out of the byte
            // leaves 03.
            out.push_back(static_cast<std::uint8_t>(b + 0x80));
        } else {
            out.push_back(b);
        }
    }
    out.push_back(frame.back());
    return out;
}

ByteVector EncodeMoveCommand(float azimuth, float elevation)
{
    return EscapeFrame(BuildMoveFrame(azimuth, elevation));
}

const ByteVector& PositionQuery()
{
    // The checksum 0x31 is the command byte itself, as the other covered bytes are zero. None of
    // the inner bytes is a control byte, so no escaping is needed.
    static const ByteVector kQuery{kStx, kAddress, kCommandQuery, 0, 0, 0, 0, 0, 0, 0, 0x31, kEtx};
    return kQuery;
}

ByteVector Unescape(const std::uint8_t* bytes, std::size_t count)
{
    ByteVector out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == kEsc) {
            if (i + 1 >= count) break;
            out.push_back(static_cast<std::uint8_t>(bytes[i + 1] + 0x80));
            ++i;
        } else {
            out.push_back(bytes[i]);
        }
    }
    return out;
}

} // namespace positioner
