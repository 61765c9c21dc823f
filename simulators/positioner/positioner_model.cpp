/*
 * Turns a stream of host bytes into frames, checks and decodes each one, and builds the reply
 * together with a log line. The mount is simulated lazily: position is worked out from the time
 * passed in, so the caller's clock must be the same one, in seconds, for every call. A frame goes
 * from collection through checking to the command, and the chosen fault then bends the reply at
 * the end or stops it on the way. The frame being collected, the counters and the fault state last
 * from one call to the next.
 */
#include "simulators/positioner/positioner_model.h"

#include <cmath>
#include <cstdio>

using namespace positioner;

namespace {
const struct {
    SimFault fault;
    const char* name;
} kFaults[] = {
    {SimFault::None, "none"},       {SimFault::Nak, "nak"},       {SimFault::Silence, "silence"},
    {SimFault::Split, "split"},     {SimFault::Double, "double"}, {SimFault::Escape, "escape"},
    {SimFault::Garbage, "garbage"}, {SimFault::Short, "short"},   {SimFault::Drop, "drop"},
    {SimFault::DropByte, "dropbyte"},
};

// Returns the target itself once it is within reach, so that later comparisons for equality hold.
// From 0 to 10 in steps of 4 it gives 4, 8 and then exactly 10.
double StepToward(double from, double to, double maxStep)
{
    const double d = to - from;
    if (std::fabs(d) <= maxStep) return to;
    return from + (d > 0 ? maxStep : -maxStep);
}
} // namespace

// An unknown name leaves the output as it was.
bool ParseSimFault(const std::string& name, SimFault& out)
{
    for (const auto& f : kFaults)
        if (name == f.name) {
            out = f.fault;
            return true;
        }
    return false;
}

const char* SimFaultName(SimFault fault)
{
    for (const auto& f : kFaults)
        if (fault == f.fault) return f.name;
    return "?";
}

void CPositionerModel::SetPosition(double azimuth, double elevation, double now)
{
    // The targets move along with the position, otherwise the mount would start turning back to
    // its old target.
    m_azimuth = m_targetAzimuth = azimuth;
    m_elevation = m_targetElevation = elevation;
    m_lastTime = now;
}

void CPositionerModel::Advance(double now)
{
    const double dt = now > m_lastTime ? now - m_lastTime : 0.0;
    m_lastTime = now;
    // Both axes turn at full speed independently. At 20 degrees per second, a move from 0, 0 to
    // 40, 10 has its elevation in place after 0.5 s and its azimuth after 2 s.
    const double step = m_speed * dt;
    m_azimuth = StepToward(m_azimuth, m_targetAzimuth, step);
    m_elevation = StepToward(m_elevation, m_targetElevation, step);
}

void CPositionerModel::PositionAt(double now, double& azimuth, double& elevation, bool& moving)
{
    Advance(now);
    azimuth = m_azimuth;
    elevation = m_elevation;
    moving = m_azimuth != m_targetAzimuth || m_elevation != m_targetElevation;
}

// A frame may arrive over several calls, since the partial frame is kept in m_frame. After a
// hang-up the remaining bytes of the call are left unread.
CPositionerModel::Result CPositionerModel::Feed(const std::uint8_t* bytes, std::size_t count, double now)
{
    Result result;
    for (std::size_t i = 0; i < count && !result.hangUp; ++i) {
        const std::uint8_t b = bytes[i];
        // A start byte begins a new frame even in the middle of another. The unfinished one is
        // forgotten without being counted as bad, which works because a data byte of this value
        // has to be escaped.
        if (b == kStx) {
            m_inFrame = true;
            m_frame.assign(1, b);
            continue;
        }
        if (!m_inFrame) continue;
        m_frame.push_back(b);
        if (b == kEtx) {
            m_inFrame = false;
            HandleFrame(m_frame, now, result);
        } else if (m_frame.size() > 64) {
            // The rest of an overlong frame is skipped until the next start byte.
            m_inFrame = false;
            ++m_badFrames;
            result.events.push_back("bad frame: too long");
        }
    }
    return result;
}

ByteVector CPositionerModel::Reply(const ByteVector& body) const
{
    // body: ACK/NAK, address, command, data. Add the checksum and ETX, escape from the address on.
    ByteVector frame = body;
    // The checksum leaves out the leading ACK or NAK, so changing that byte does not affect it.
    frame.push_back(Checksum(frame.data() + 1, frame.size() - 1));
    frame.push_back(kEtx);
    ByteVector out = EscapeFrame(frame);
    if (m_fault == SimFault::Escape) {
        ByteVector all{frame[0], frame[1], frame[2]};
        // The checksum is escaped too, but the final ETX is not. A byte 0x41 goes out as 0xC1, and
        // adding 0x80 again gives 0x41 after the cut to eight bits.
        for (std::size_t i = 3; i + 1 < frame.size(); ++i) {
            all.push_back(kEsc);
            all.push_back(static_cast<std::uint8_t>(frame[i] + 0x80));
        }
        all.push_back(kEtx);
        out = all;
    }
    return out;
}

void CPositionerModel::HandleFrame(const ByteVector& raw, double now, Result& result)
{
    // Escapes must name one of the five control bytes.
    ByteVector frame{raw.front()};
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        if (raw[i] == kEsc) {
            // An escape right before the ETX has no byte left to stand for, and the first test
            // catches it.
            if (i + 2 >= raw.size() || !IsControlByte(static_cast<std::uint8_t>(raw[i + 1] + 0x80))) {
                ++m_badFrames;
                result.events.push_back("bad frame: escape");
                return;
            }
            frame.push_back(static_cast<std::uint8_t>(raw[i + 1] + 0x80));
            ++i;
        } else if (IsControlByte(raw[i])) {
            ++m_badFrames;
            result.events.push_back("bad frame: unescaped control byte");
            return;
        } else {
            frame.push_back(raw[i]);
        }
    }
    frame.push_back(kEtx);
    // STX addr cmd data... cksum ETX
    if (frame.size() < 5 || frame[1] != kAddress ||
        Checksum(frame.data() + 1, frame.size() - 3) != frame[frame.size() - 2]) {
        ++m_badFrames;
        result.events.push_back("bad frame: " + std::string(frame.size() < 5 ? "short" : "checksum or address"));
        return;
    }
    const std::uint8_t command = frame[2];
    const std::size_t dataSize = frame.size() - 5;
    // Only a frame that passed the checks drops the line, and it is not counted as a query or a
    // move.
    if (m_fault == SimFault::Drop) {
        result.events.push_back("line dropped");
        result.hangUp = true;
        return;
    }

    ByteVector body{kAck, kAddress, command};
    if (command == kCommandQuery && dataSize == 7) {
        ++m_queries;
        double az, el;
        bool moving;
        PositionAt(now, az, el, moving);
        AppendAngle(body, static_cast<float>(az));
        AppendAngle(body, static_cast<float>(el));
        body.insert(body.end(), {0x00, 0x00, static_cast<std::uint8_t>(moving ? 0x40 : 0x00)});
        char text[96];
        std::snprintf(text, sizeof text, "query at %.2f %.2f%s", az, el, moving ? " moving" : "");
        result.events.push_back(text);
        // Nine bytes keep the header and the two angles. The checksum is added afterwards, so the
        // short reply is still consistent in itself.
        if (m_fault == SimFault::Short) body.resize(9);
    } else if (command == kCommandMove && dataSize == 6) {
        ++m_moves;
        const double az = DecodeAngle(&frame[3]);
        const double el = DecodeAngle(&frame[6]);
        char text[96];
        std::snprintf(text, sizeof text, "move %.2f %.2f", az, el);
        result.events.push_back(text);
        if (m_fault != SimFault::Nak && m_fault != SimFault::Silence) {
            // The time up to now belongs to the old target. Without this step, a mount idle for 10
            // s at 20 degrees per second would jump up to 200 degrees toward the new one.
            Advance(now);
            m_targetAzimuth = az;
            m_targetElevation = el;
        }
    } else {
        // Such a frame passed its checksum, so it gets a NAK, while the frames rejected above get
        // no answer at all.
        ++m_badFrames;
        result.events.push_back("bad frame: unknown command");
        body[0] = kNak;
    }

    switch (m_fault) {
    case SimFault::Silence: return;
    case SimFault::Nak: body[0] = kNak; break;
    default: break;
    }
    ByteVector reply = Reply(body);
    if (m_fault == SimFault::DropByte) {
        // Neither the ACK nor the ETX: the reply still reaches the host whole in its framing.
        const std::size_t inside = reply.size() - 2;
        // The position runs from 1 to the last byte before the ETX. A five-byte reply loses byte
        // 1, 2, 3 and then 1 again.
        const std::size_t at = 1 + m_droppedBytes++ % inside;
        reply.erase(reply.begin() + static_cast<std::ptrdiff_t>(at));
        result.events.push_back("reply byte " + std::to_string(at) + " dropped");
    }
    if (m_fault == SimFault::Split) {
        const std::size_t half = reply.size() / 2;
        result.outputs.push_back({ByteVector(reply.begin(), reply.begin() + half), 0});
        result.outputs.push_back({ByteVector(reply.begin() + half, reply.end()), 30});
    } else if (m_fault == SimFault::Double) {
        ByteVector twice = reply;
        twice.insert(twice.end(), reply.begin(), reply.end());
        result.outputs.push_back({twice, 0});
    } else if (m_fault == SimFault::Garbage) {
        ByteVector noisy;
        for (int i = 0; i < 5; ++i) {
            // The seed starts at a fixed value, so each new model produces the same sequence of
            // noise.
            m_noiseSeed = m_noiseSeed * 1103515245u + 12345u;
            std::uint8_t b = static_cast<std::uint8_t>(m_noiseSeed >> 16);
            if (b == kAck) b = 0x55; // noise never looks like the start of a reply
            noisy.push_back(b);
        }
        noisy.push_back(kEtx);
        noisy.insert(noisy.end(), reply.begin(), reply.end());
        result.outputs.push_back({noisy, 0});
    } else {
        result.outputs.push_back({reply, 0});
    }
}
