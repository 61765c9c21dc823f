#pragma once
// Replies of the positioner: ACK 00 cmd [data...] checksum ETX. Offsets 0 to 2 are read as
// received, the rest after unescaping. The checksum is the XOR of address, command and data, as
// for requests.
//  '1' (position): azimuth at 3-5, elevation at 6-8, status at 11 (0x40 while moving): nine
//                   data bytes, fourteen bytes in all before escaping.
//  '3' (move accepted): no data.
// A reply whose checksum or length is wrong, or that reports an angle no positioner can stand
// at, is damaged: nothing in it is used.

#include "positioner-server/protocol/positioner_frame.h"

#include <cstddef>
#include <vector>

struct PositionerReply {
    enum class Kind {
        Position, // a whole position reply
        MoveAck,  // the move was accepted
        Other,    // an ACK for a command we do not use
        Ignored,  // does not start with ACK (a refusal, or noise)
        Damaged,  // starts with ACK, but cannot be trusted (see damage)
    };
    enum class Damage {
        None,
        Address,         // not addressed from the positioner (00)
        Length,          // bytes missing (or too many) for its command, or no ETX
        Checksum,        // the checksum does not match
        ImpossibleAngle, // an azimuth beyond -360 to 360 or an elevation beyond -90 to 90
    };
    Kind kind = Kind::Ignored;
    Damage damage = Damage::None;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    bool moving = false;
};

// The angles a positioner can report, limits included.
constexpr float kReplyAzimuthLimit = 360.0f;
constexpr float kReplyElevationLimit = 90.0f;

// Interprets one whole reply, from its ACK up to and including its ETX.
PositionerReply ParsePositionerReply(const ByteVector& reply);
// A few words for a damage ("wrong checksum").
const char* DamageText(PositionerReply::Damage damage);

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
