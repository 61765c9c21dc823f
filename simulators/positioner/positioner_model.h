#pragma once
// What the positioner does with the bytes it receives: it checks each frame (escapes, address,
// checksum), answers a position query with its position and moving bit, accepts moves within
// its limits and turns toward the target at a set speed. Faults change how (or whether) it
// answers. No I/O here: the pseudo-terminal runner carries the bytes.

#include "positioner-server/protocol/positioner_frame.h"

#include <string>
#include <vector>

enum class SimFault {
    None,
    Nak,     // every frame is refused
    Silence, // nothing is answered
    Split,   // each reply arrives in two pieces
    Double,  // each reply is sent twice in one write
    Escape,  // every byte after the command is escaped, needed or not
    Garbage, // noise before each reply
    Short,   // position replies are cut short (no status byte)
    Drop,    // the line goes dead at the next frame
    DropByte, // one byte inside each reply is lost, at the next place each time
};

bool ParseSimFault(const std::string& name, SimFault& out);
const char* SimFaultName(SimFault fault);

class CPositionerModel {
public:
    struct Output {
        ByteVector bytes;
        int delayMsBefore = 0;
    };
    struct Result {
        std::vector<Output> outputs;
        bool hangUp = false;
        std::vector<std::string> events; // one line per frame seen ("query", "move 10.00 5.00", "bad frame ...")
    };

    void SetFault(SimFault fault) { m_fault = fault; }
    SimFault GetFault() const { return m_fault; }
    void SetSpeed(double degreesPerSecond) { m_speed = degreesPerSecond; }
    void SetPosition(double azimuth, double elevation, double now);

    // Bytes from the host at time now (seconds).
    Result Feed(const std::uint8_t* bytes, std::size_t count, double now);

    // Position at time now.
    void PositionAt(double now, double& azimuth, double& elevation, bool& moving);

    int Queries() const { return m_queries; }
    int Moves() const { return m_moves; }
    int BadFrames() const { return m_badFrames; }

private:
    void Advance(double now);
    void HandleFrame(const ByteVector& raw, double now, Result& result);
    ByteVector Reply(const ByteVector& body) const; // body = ACK 00 cmd data...

    SimFault m_fault = SimFault::None;
    double m_speed = 20.0;
    double m_azimuth = 0.0, m_elevation = 0.0;
    double m_targetAzimuth = 0.0, m_targetElevation = 0.0;
    double m_lastTime = 0.0;
    bool m_inFrame = false;
    ByteVector m_frame;
    int m_queries = 0, m_moves = 0, m_badFrames = 0;
    unsigned m_noiseSeed = 1;
    std::size_t m_droppedBytes = 0;
};
