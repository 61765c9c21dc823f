#pragma once
// The positioner model on the master side of a pseudo-terminal. The program under test opens
// the slave path (or a symbolic link to it) as its serial port. A thread carries the bytes;
// the model's settings may be changed while it runs. The line can be closed (the program's
// port goes dead, as when an adapter is unplugged) and opened again as a new pseudo-terminal
// behind the same link, and can carry terminator noise.

#include "simulators/positioner/positioner_model.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CPtyPositioner {
public:
    CPtyPositioner() = default;
    ~CPtyPositioner();
    CPtyPositioner(const CPtyPositioner&) = delete;
    CPtyPositioner& operator=(const CPtyPositioner&) = delete;

    // Makes the pseudo-terminal (raw) and, with a link path, a symbolic link to its slave.
    bool Open(const std::string& linkPath, std::string* error);
    std::string SlavePath() const;
    int MasterFd() const;

    void Start();
    void Stop();
    // Runs until Stop; what Start runs on its thread. While the line is closed it waits.
    void Run();
    // Closes the master: the line is dead for whoever holds the slave, and the link leads nowhere
    // until Reopen.
    void HangUp();
    // A new pseudo-terminal after HangUp, behind the same link (replaced in one step).
    bool Reopen(std::string* error);
    bool IsLineOpen() const;

    void SetFault(SimFault fault);
    void SetSpeed(double degreesPerSecond);
    void SetPosition(double azimuth, double elevation);
    void Position(double& azimuth, double& elevation, bool& moving);
    int Moves();
    int Queries();
    // Writes raw bytes to the line (tests inject what they like).
    bool Inject(const ByteVector& bytes);
    // An ETX byte on the line every intervalMs while the program holds it (0: none).
    void SetTerminatorNoise(int intervalMs) { m_noiseIntervalMs = intervalMs; }
    int NoiseBytesSent() const { return m_noiseBytes; }

    // Called on the runner's thread for each event ("line opened", "line closed", "query ...").
    std::function<void(const std::string&)> onEvent;

private:
    bool OpenPty(std::string* error);
    double Now() const;
    void Event(const std::string& text);

    int m_master = -1;
    std::string m_slavePath;
    std::string m_linkPath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_noiseIntervalMs{0};
    std::atomic<int> m_noiseBytes{0};
    mutable std::mutex m_mutex; // guards the model, the master, the slave path and writes
    CPositionerModel m_model;
};
