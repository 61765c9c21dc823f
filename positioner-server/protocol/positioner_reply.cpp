/*
 * Cuts the received byte stream into pieces that run from ACK to ETX and turns a piece into a
 * typed result. Feed keeps an unfinished piece in m_pending between calls, so a reply may arrive
 * spread over several reads. ParsePositionerReply keeps no state: it tests framing, address, data
 * length, checksum and angle range in that order, and the first test that fails decides the damage
 * reported.
 */
#include "positioner-server/protocol/positioner_reply.h"

using namespace positioner;

namespace {
// ACK 00 cmd, then (unescaped) the data and the checksum; the ETX is not counted.
constexpr std::size_t kHeadSize = 3;
constexpr std::size_t kPositionDataSize = 9; // azimuth 3, elevation 3, two bytes, status
// Index after unescaping: 3 head bytes, then 3 + 3 + 2 data bytes come before it, so it is the
// last of the nine.
constexpr std::size_t kStatusOffset = 11;

PositionerReply Damaged(PositionerReply::Damage damage)
{
    PositionerReply out;
    out.kind = PositionerReply::Kind::Damaged;
    out.damage = damage;
    return out;
}

bool IsPossibleAngle(float value, float limit)
{
    return value >= -limit && value <= limit; // NaN cannot come out of three bytes, but fails too
}
} // namespace

PositionerReply ParsePositionerReply(const ByteVector& reply)
{
    using Damage = PositionerReply::Damage;
    PositionerReply out;
    if (reply.empty() || reply[0] != kAck) return out;
    if (reply.size() < kHeadSize + 2 || reply.back() != kEtx) return Damaged(Damage::Length);
    if (reply[1] != kAddress) return Damaged(Damage::Address);

    ByteVector body(reply.begin(), reply.begin() + kHeadSize);
    const ByteVector tail = Unescape(reply.data() + kHeadSize, reply.size() - kHeadSize - 1);
    body.insert(body.end(), tail.begin(), tail.end());
    // Should unescaping leave nothing of the tail, the unsigned subtraction below would wrap round
    // to a huge size.
    if (body.size() < kHeadSize + 1) return Damaged(Damage::Length); // no checksum
    const std::size_t dataSize = body.size() - kHeadSize - 1;
    const std::uint8_t command = body[2];
    if ((command == kCommandQuery && dataSize != kPositionDataSize) || (command == kCommandMove && dataSize != 0))
        return Damaged(Damage::Length);
    // A position body has 13 bytes: the sum covers the 11 from index 1 to 11 and is compared with
    // the one at 12.
    if (Checksum(body.data() + 1, body.size() - 2) != body.back()) return Damaged(Damage::Checksum);

    if (command == kCommandMove) {
        out.kind = PositionerReply::Kind::MoveAck;
        return out;
    }
    if (command != kCommandQuery) {
        out.kind = PositionerReply::Kind::Other;
        return out;
    }
    out.azimuth = DecodeAngle(&body[3]);
    out.elevation = DecodeAngle(&body[6]);
    if (!IsPossibleAngle(out.azimuth, kReplyAzimuthLimit) || !IsPossibleAngle(out.elevation, kReplyElevationLimit))
        return Damaged(Damage::ImpossibleAngle);
    out.kind = PositionerReply::Kind::Position;
    out.moving = (body[kStatusOffset] & 0x40) != 0;
    return out;
}

const char* DamageText(PositionerReply::Damage damage)
{
    switch (damage) {
    case PositionerReply::Damage::None: return "not damaged";
    case PositionerReply::Damage::Address: return "wrong address";
    case PositionerReply::Damage::Length: return "wrong length";
    case PositionerReply::Damage::Checksum: return "wrong checksum";
    case PositionerReply::Damage::ImpossibleAngle: return "impossible angle";
    }
    return "damaged";
}

std::vector<ByteVector> CPositionerReplyReader::Feed(const std::uint8_t* bytes, std::size_t count)
{
    std::vector<ByteVector> replies;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        if (b == kAck) {
            m_pending.assign(1, b); // a new reply; an unfinished one before it is dropped
            continue;
        }
        if (m_pending.empty()) continue; // noise between replies
        m_pending.push_back(b);
        if (b == kEtx) {
            replies.push_back(std::move(m_pending));
            // A moved-from vector has no promised content, and an empty one is what makes the
            // bytes after the ETX count as noise.
            m_pending.clear();
        } else if (m_pending.size() > m_maxPending) {
            // At the default bound the 257th byte without an ETX drops the piece; what follows is
            // skipped until the next ACK.
            m_pending.clear();
        }
    }
    return replies;
}
