#pragma once
// The positioner model on the master side of a pseudo-terminal. The program under test opens
// the slave path (or a symbolic link to it) as its serial port. A thread carries the bytes;
// the model's settings may be changed while it runs.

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
    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }

    void Start();
    void Stop();
    // Runs until Stop (or a dropped line); what Start runs on its thread.
    void Run();
    // Closes the master: the line is dead for whoever holds the slave.
    void HangUp();

    void SetFault(SimFault fault);
    void SetSpeed(double degreesPerSecond);
    void SetPosition(double azimuth, double elevation);
    void Position(double& azimuth, double& elevation, bool& moving);
    int Moves();
    int Queries();
    // Writes raw bytes to the line (tests inject what they like).
    bool Inject(const ByteVector& bytes);

    // Called on the runner's thread for each event ("line opened", "line closed", "query ...").
    std::function<void(const std::string&)> onEvent;

private:
    double Now() const;
    void Event(const std::string& text);

    int m_master = -1;
    std::string m_slavePath;
    std::string m_linkPath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex; // guards the model and writes
    CPositionerModel m_model;
};
