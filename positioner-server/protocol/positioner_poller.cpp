/*
 * Runs the request and reply exchange with at most one request outstanding. QueueMove only records
 * a move; OnTick sends it when the line is free, or else a position query, and waits for
 * OnReceived to clear the matching flag. A request left unanswered past the tick limit is given up
 * and polling goes on. Separate flags remember silence, damage and failed writes, so each
 * condition is noted once until it clears.
 */
#include "positioner-server/protocol/positioner_poller.h"

#include <cmath>
#include <cstdio>

CPositionerPoller::MoveCheck CPositionerPoller::QueueMove(float azimuth, float elevation)
{
    // Written so that NaN fails the test as well.
    if (!(azimuth >= kAzimuthMin && azimuth <= kAzimuthMax)) return MoveCheck::AzimuthOutOfRange;
    // Both checks come before any assignment, so a refused move leaves the earlier queue and
    // target untouched.
    if (!(elevation >= kElevationMin && elevation <= kElevationMax)) return MoveCheck::ElevationOutOfRange;
    // There is one slot: a newer move replaces one that has not been sent.
    m_moveQueued = true;
    m_queuedAzimuth = azimuth;
    m_queuedElevation = elevation;
    // The caller is told the move was taken: from now on at-position answers for this target.
    m_hasTarget = true;
    m_requestedAzimuth = azimuth;
    m_requestedElevation = elevation;
    return MoveCheck::Accepted;
}

std::string CPositionerPoller::RangeMessage(MoveCheck check, float azimuth, float elevation)
{
    char buf[256];
    switch (check) {
    case MoveCheck::AzimuthOutOfRange:
        std::snprintf(buf, sizeof buf, "The azimuth value of %f is not in the legal range of %f to %f.",
                      static_cast<double>(azimuth), static_cast<double>(kAzimuthMin),
                      static_cast<double>(kAzimuthMax));
        return buf;
    case MoveCheck::ElevationOutOfRange:
        std::snprintf(buf, sizeof buf, "The elevation value of %f is not in the legal range of %f to %f.",
                      static_cast<double>(elevation), static_cast<double>(kElevationMin),
                      static_cast<double>(kElevationMax));
        return buf;
    case MoveCheck::Accepted: break;
    }
    return {};
}

void CPositionerPoller::OnTick(IPositionerLine& line)
{
    if (m_awaitingMoveAck || m_awaitingPosition) {
        // The tick that sent the request set the count to 0, so kTickLimit waiting ticks pass and
        // the one after them gives up.
        if (++m_tickCount > kTickLimit) {
            m_tickCount = 0;
            if (!m_silent) {
                m_silent = true;
                Note("No reply from the positioner.", true);
            }
            // The flags must be cleared first, or SendPositionQuery would refuse to send.
            ClearRequests();
            SendPositionQuery(line);
        }
        return;
    }
    m_tickCount = 0;
    if (m_moveQueued && SendMoveCommand(line, m_queuedAzimuth, m_queuedElevation)) m_moveQueued = false;
    SendPositionQuery(line); // does not go out while the move's acknowledgement is awaited
}

bool CPositionerPoller::OnReceived(const std::uint8_t* bytes, std::size_t count)
{
    bool taken = false;
    // One read may complete several replies, so all are applied even after one was taken.
    for (const ByteVector& reply : m_reader.Feed(bytes, count))
        if (Apply(ParsePositionerReply(reply))) taken = true;
    return taken;
}

bool CPositionerPoller::Apply(const PositionerReply& reply)
{
    switch (reply.kind) {
    case PositionerReply::Kind::Position:
        m_currentAzimuth = reply.azimuth;
        m_currentElevation = reply.elevation;
        // The reply decides whether a move is still running; a finished one lets
        // IsAtRequestedPosition compare angles.
        m_commandInProgress = reply.moving;
        m_awaitingPosition = false;
        break;
    // The acknowledgement leaves m_commandInProgress set: only a later position reply that reports
    // no movement ends the move.
    case PositionerReply::Kind::MoveAck: m_awaitingMoveAck = false; break;
    case PositionerReply::Kind::Damaged:
        // Counts as no reply: the request stays outstanding and runs into the tick limit.
        if (!m_damaged) {
            m_damaged = true;
            Note(std::string("Damaged reply from the positioner ignored (") + DamageText(reply.damage) + ").", true);
        }
        return false;
    case PositionerReply::Kind::Other:
    case PositionerReply::Kind::Ignored: return false;
    }
    // Reached only by a position or an acknowledgement, so a damaged reply does not end the
    // silence.
    m_damaged = false;
    if (m_silent) {
        m_silent = false;
        Note("The positioner replies again.", true);
    }
    return true;
}

bool CPositionerPoller::IsAtRequestedPosition() const
{
    // Until the move has gone out and been reported finished, the angles may still be those from
    // before it, even if they happen to match.
    if (m_moveQueued || m_commandInProgress) return false;
    // With no move accepted yet there is nothing to wait for.
    if (!m_hasTarget) return true;
    const float dAz = std::fabs(m_requestedAzimuth - m_currentAzimuth);
    const float dEl = std::fabs(m_requestedElevation - m_currentElevation);
    return dAz <= kTolerance && dEl <= kTolerance; // NaN compares false
}

void CPositionerPoller::ResetLine()
{
    ClearRequests();
    m_tickCount = 0;
    // Bytes of a reply cut off by the old connection must not be joined to the first reply of the
    // new one.
    m_reader.Clear();
    m_writeFailing = false;
    m_silent = false;
    m_damaged = false;
}

void CPositionerPoller::LineLost()
{
    // Worked out before ResetLine, which clears these flags. A move already reported finished is
    // not sent again.
    const bool unfinished = m_hasTarget && (m_moveQueued || m_awaitingMoveAck || m_commandInProgress);
    ResetLine();
    m_currentAzimuth = kUnknownAngle;
    m_currentElevation = kUnknownAngle;
    if (unfinished) {
        // The requested angles equal those of the last accepted move, so this works whether it was
        // still queued or already sent.
        m_moveQueued = true;
        m_queuedAzimuth = m_requestedAzimuth;
        m_queuedElevation = m_requestedElevation;
    }
}

bool CPositionerPoller::SendPositionQuery(IPositionerLine& line)
{
    if (m_awaitingMoveAck || m_awaitingPosition) return false;
    if (!line.WriteToPositioner(positioner::PositionQuery())) {
        WriteFailed("position query");
        return false;
    }
    m_writeFailing = false;
    m_awaitingPosition = true;
    return true;
}

bool CPositionerPoller::SendMoveCommand(IPositionerLine& line, float azimuth, float elevation)
{
    if (m_awaitingMoveAck || m_awaitingPosition) return false;
    if (!line.WriteToPositioner(positioner::EncodeMoveCommand(azimuth, elevation))) {
        WriteFailed("move command"); // stays queued for the next free tick
        return false;
    }
    m_writeFailing = false;
    m_awaitingMoveAck = true;
    // Set at sending, not at the acknowledgement, so at-position stays false in between.
    m_commandInProgress = true;
    return true;
}

void CPositionerPoller::ClearRequests()
{
    m_awaitingMoveAck = false;
    m_awaitingPosition = false;
    // A queued move is dropped along with the requests; a caller that wants to keep it must queue
    // it again afterwards, as LineLost does.
    m_moveQueued = false;
    m_commandInProgress = false;
}

void CPositionerPoller::WriteFailed(const char* what)
{
    // Said once per run of failures: the line may stay unwritable for a long time.
    if (m_writeFailing) return;
    // Any successful write clears this. If the move and the query both fail in one tick, only the
    // move is reported.
    m_writeFailing = true;
    Note(std::string("Could not send the ") + what + " to the positioner.", true);
}

void CPositionerPoller::Note(const std::string& text, bool log)
{
    if (onNote) onNote(text, log);
}
