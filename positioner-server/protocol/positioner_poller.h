#pragma once
// The request/reply machine that the positioner view runs on its 200 ms timer: one request
// outstanding at a time, a queued move sent at the next free tick, a position query otherwise;
// the seventh tick with a request outstanding drops it (and the queued move) and queries again.
// It keeps the last position read and answers the at-position test.

#include "positioner-server/protocol/positioner_frame.h"
#include "positioner-server/protocol/positioner_reply.h"

#include <functional>
#include <string>

// Where requests go: true when every byte was written.
class IPositionerLine {
public:
    virtual ~IPositionerLine() = default;
    virtual bool WriteToPositioner(const ByteVector& bytes) = 0;
};

class CPositionerPoller {
public:
    static constexpr float kUnknownAngle = 400.0f;
    static constexpr int kTickLimit = 6;
    static constexpr int kPollInterval = 200; // milliseconds
    static constexpr float kTolerance = 0.051f;
    static constexpr float kAzimuthMin = -180.0f, kAzimuthMax = 180.0f;
    static constexpr float kElevationMin = -30.0f, kElevationMax = 30.0f;

    enum class MoveCheck { Accepted, AzimuthOutOfRange, ElevationOutOfRange };

    // Checks the range (NaN and infinities are out of range) and queues the move. A move that
    // is still queued is replaced: the latest accepted target is the one that goes out.
    MoveCheck QueueMove(float azimuth, float elevation);
    // The message for a refused move (empty for Accepted).
    static std::string RangeMessage(MoveCheck check, float azimuth, float elevation);

    // One poll tick (the caller stops its timer before and restarts it after).
    void OnTick(IPositionerLine& line);
    // Bytes taken from the receive buffer; every whole reply in them is applied in order.
    // Returns whether a reply was taken (a position or a move acknowledgement): noise, replies
    // for other commands and damaged replies count as no reply, and the first damaged reply of
    // a run of them is noted.
    bool OnReceived(const std::uint8_t* bytes, std::size_t count);
    bool OnReceived(const std::string& bytes)
    {
        return OnReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

    // FALSE while a move is queued or in progress; TRUE when no move was accepted (ever, or
    // since the position was forgotten); otherwise whether both axes are within the tolerance
    // of the last accepted target.
    bool IsAtRequestedPosition() const;

    // Forgets the outstanding request, the queued move, the in-progress flag and any
    // unfinished reply (a new connection starts clean; the angles stay as last read).
    void ResetLine();
    // The line is gone (it is being opened again): nothing is outstanding and the angles read
    // unknown (400.0), as before the first reply, so no position is reported that was not read
    // on the line that comes back. The last accepted target stays; a move to it that had not
    // finished (queued, unacknowledged or still running) is queued again, to go out on the
    // line that comes back.
    void LineLost();

    float CurrentAzimuth() const { return m_currentAzimuth; }
    float CurrentElevation() const { return m_currentElevation; }
    bool IsMoveQueued() const { return m_moveQueued; }
    bool IsAwaitingMoveAck() const { return m_awaitingMoveAck; }
    bool IsAwaitingPosition() const { return m_awaitingPosition; }
    bool IsCommandInProgress() const { return m_commandInProgress; }
    int TickCount() const { return m_tickCount; }

    // Notes for the trace window (text, whether it also goes to the status log).
    std::function<void(const std::string&, bool)> onNote;

private:
    bool SendPositionQuery(IPositionerLine& line);
    bool SendMoveCommand(IPositionerLine& line, float azimuth, float elevation);
    void ClearRequests();
    bool Apply(const PositionerReply& reply);
    void Note(const std::string& text, bool log);
    void WriteFailed(const char* what);

    float m_currentAzimuth = kUnknownAngle;
    float m_currentElevation = kUnknownAngle;
    bool m_moveQueued = false;
    float m_queuedAzimuth = 0.0f, m_queuedElevation = 0.0f;
    bool m_hasTarget = false;
    float m_requestedAzimuth = 0.0f, m_requestedElevation = 0.0f;
    bool m_awaitingMoveAck = false;
    bool m_awaitingPosition = false;
    int m_tickCount = 0;
    bool m_commandInProgress = false;
    bool m_writeFailing = false;
    bool m_silent = false;
    bool m_damaged = false; // in a run of damaged replies
    CPositionerReplyReader m_reader;
};
