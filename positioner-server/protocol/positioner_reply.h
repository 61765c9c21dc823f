#pragma once
// Replies of the positioner: ACK 00 cmd [data...] checksum ETX. Offsets 0 to 2 are read as
// received, the rest after unescaping.
//  '1' (position): azimuth at 3-5, elevation at 6-8, status at 11 (0x40 while moving).
//  '3' (move accepted): no data.

#include "positioner-server/protocol/positioner_frame.h"

#include <cstddef>
#include <vector>

struct PositionerReply {
    enum class Kind {
        Position, // a whole position reply
        MoveAck,  // the move was accepted
        Other,    // an ACK for a command we do not use
        Ignored,  // not an ACK, or too short to hold what its command carries
    };
    Kind kind = Kind::Ignored;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    bool moving = false;
};

// Interprets one whole reply, from its ACK up to and including its ETX.
PositionerReply ParsePositionerReply(const ByteVector& reply);

// Cuts the received byte stream into replies. Noise before an ACK is skipped; an ACK that
// meets another ACK before its ETX was cut short and is dropped; an unfinished reply is kept
// for the next bytes, up to a bound, beyond which it is dropped as noise.
class CPositionerReplyReader {
public:
    static constexpr std::size_t kDefaultMaxPending = 256;
    explicit CPositionerReplyReader(std::size_t maxPending = kDefaultMaxPending)
        : m_maxPending(maxPending) {}

    // Adds received bytes; returns every reply completed by them, in order.
    std::vector<ByteVector> Feed(const std::uint8_t* bytes, std::size_t count);
    std::size_t PendingSize() const { return m_pending.size(); }
    void Clear() { m_pending.clear(); }

private:
    std::size_t m_maxPending;
    ByteVector m_pending; // empty, or starts with an ACK
};
