// Fuzz target of the positioner's replies as Tovadrex reads them from the serial line. The
// first byte of the input chooses how the rest arrives (in reads of 1 to 32 bytes, as the port
// hands them over); the rest is the received byte stream. It is cut into replies, each parsed,
// and the same bytes go through the poll machine between its ticks. Beyond not crashing: every
// reply cut from the stream runs from an ACK to an ETX, the unfinished rest stays within its
// bound, a position taken is one a positioner can stand at, and a damaged reply says why.

#include "positioner-server/protocol/positioner_poller.h"
#include "positioner-server/protocol/positioner_reply.h"
#include "fuzz/replay/fuzz_checks.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

class CSilentLine : public IPositionerLine {
public:
    bool WriteToPositioner(const ByteVector& bytes) override
    {
        if (bytes.empty()) std::abort();
        ++writes;
        return writes % 5 != 0; // now and then the line refuses a request
    }
    int writes = 0;
};

void CheckReply(const ByteVector& reply)
{
    if (reply.size() < 2 || reply.front() != positioner::kAck || reply.back() != positioner::kEtx) std::abort();
    const PositionerReply parsed = ParsePositionerReply(reply);
    switch (parsed.kind) {
    case PositionerReply::Kind::Position:
        if (!(std::fabs(parsed.azimuth) <= kReplyAzimuthLimit) ||
            !(std::fabs(parsed.elevation) <= kReplyElevationLimit))
            std::abort();
        FuzzTrace("  position %.2f %.2f%s\n", parsed.azimuth, parsed.elevation, parsed.moving ? " moving" : "");
        break;
    case PositionerReply::Kind::Damaged:
        if (parsed.damage == PositionerReply::Damage::None) std::abort();
        FuzzTrace("  damaged: %s\n", DamageText(parsed.damage));
        break;
    case PositionerReply::Kind::Ignored: std::abort(); // it starts with an ACK
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t chunk = 1 + data[0] % 32;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;

    CPositionerReplyReader reader;
    CPositionerPoller poller;
    CSilentLine line;
    int ticks = 0;
    (void)poller.QueueMove(12.5f, -3.0f);
    for (size_t at = 0; at < count; at += chunk) {
        const size_t n = std::min(chunk, count - at);
        for (const ByteVector& reply : reader.Feed(bytes + at, n)) CheckReply(reply);
        if (reader.PendingSize() > CPositionerReplyReader::kDefaultMaxPending) std::abort();

        poller.OnTick(line);
        ++ticks;
        (void)poller.OnReceived(bytes + at, n);
        const float azimuth = poller.CurrentAzimuth();
        const float elevation = poller.CurrentElevation();
        const bool unknown = azimuth == CPositionerPoller::kUnknownAngle;
        if (unknown != (elevation == CPositionerPoller::kUnknownAngle)) std::abort();
        if (!unknown && (!(std::fabs(azimuth) <= kReplyAzimuthLimit) || !(std::fabs(elevation) <= kReplyElevationLimit)))
            std::abort();
        (void)poller.IsAtRequestedPosition();
        if (ticks % 7 == 0) poller.ResetLine();
    }
    poller.LineLost();
    if (poller.CurrentAzimuth() != CPositionerPoller::kUnknownAngle) std::abort();
    return 0;
}
