#include "positioner-server/protocol/positioner_reply.h"

using namespace positioner;

namespace {
// A position reply holds its status byte at offset 11 (unescaped, before checksum and ETX).
constexpr std::size_t kPositionReplyMinimum = 12;
} // namespace

PositionerReply ParsePositionerReply(const ByteVector& reply)
{
    PositionerReply out;
    if (reply.size() < 3 || reply[0] != kAck || reply[1] != 0x00) return out;
    const std::uint8_t command = reply[2];
    if (command == kCommandMove) {
        out.kind = PositionerReply::Kind::MoveAck;
        return out;
    }
    if (command != kCommandQuery) {
        out.kind = PositionerReply::Kind::Other;
        return out;
    }
    std::size_t end = reply.size();
    if (reply.back() == kEtx) --end;
    ByteVector full(reply.begin(), reply.begin() + 3);
    const ByteVector tail = Unescape(reply.data() + 3, end - 3);
    full.insert(full.end(), tail.begin(), tail.end());
    if (full.size() < kPositionReplyMinimum) return out; // cut short: nothing in it can be trusted
    out.kind = PositionerReply::Kind::Position;
    out.azimuth = DecodeAngle(&full[3]);
    out.elevation = DecodeAngle(&full[6]);
    out.moving = (full[11] & 0x40) != 0;
    return out;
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
            m_pending.clear();
        } else if (m_pending.size() > m_maxPending) {
            m_pending.clear();
        }
    }
    return replies;
}
