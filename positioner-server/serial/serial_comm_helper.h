#pragma once
// One open serial port of a positioner document: sets the port up (raw, no flow control, held
// exclusively), runs a worker thread that drains received bytes into the receive buffer and
// tells the notification target when bytes and when a whole reply (the terminator byte) have
// arrived, and writes requests with a time limit.
//
// States: 1 uninitialised -> Init -> 2 initialised (port open, worker running; bytes discarded)
// -> Start -> 3 started (bytes kept; Write and ReadAvailable work) -> Stop -> 4 stopped (bytes
// discarded) -> UnInit -> 1. UnInit (and the destructor) are safe in every state.

#include "positioner-server/serial/serial_buffer.h"
#include "positioner-server/serial/serial_result.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// Receives the worker's notices. Called on the worker thread with the receive buffer locked:
// implementations only post to their own thread and return.
class ISerialNotify {
public:
    virtual ~ISerialNotify() = default;
    // New bytes were stored.
    virtual void OnSerialData() = 0;
    // The buffer holds the terminator and no such notice is outstanding (ReadAvailable re-arms).
    virtual void OnSerialTerminator() = 0;
    // Reading failed and the worker has ended (IsWorkerRunning is already false); the text
    // says why.
    virtual void OnSerialFailure(const std::string& text) = 0;
};

class CSerialCommHelper {
public:
    enum State { kUninitialised = 1, kInitialised = 2, kStarted = 3, kStopped = 4 };
    // A request is at most 20 bytes (about 10 ms at 19200 baud); a line that takes longer is stuck.
    static constexpr int kDefaultWriteTimeoutMs = 250;

    CSerialCommHelper();
    virtual ~CSerialCommHelper();
    CSerialCommHelper(const CSerialCommHelper&) = delete;
    CSerialCommHelper& operator=(const CSerialCommHelper&) = delete;

    // portName "COMn" (mapped to a device path) or a device path starting with '/'. parity:
    // 0 none, 1 odd, 2 even; stopBits: 1 one, 2 two (anything else is taken as two).
    SerialResult Init(const std::string& portName, std::uint32_t baudRate, std::uint8_t parity,
                      std::uint8_t stopBits, std::uint8_t dataBits);
    void SetNotifyWindow(ISerialNotify* target);
    void SetTerminator(std::uint8_t terminator);
    SerialResult Start();
    SerialResult Stop();
    SerialResult UnInit();

    // Writes every byte within the time limit, or fails (E_FAIL) and says so in the trace.
    SerialResult Write(const void* bytes, std::size_t count);
    // Takes every byte received so far and re-arms the terminator notice.
    SerialResult ReadAvailable(std::string& out);
    SerialResult CanProcess() const { return m_state == kStarted ? S_OK : E_FAIL; }

    State GetState() const { return static_cast<State>(m_state.load()); }
    const std::string& GetDevicePath() const { return m_devicePath; }
    void SetWriteTimeout(int milliseconds) { m_writeTimeoutMs = milliseconds; }
    bool IsWorkerRunning() const { return m_workerRunning; }

private:
    void ThreadFn();
    // One drain pass; false when reading failed (errorOut set).
    bool DrainPort(int& errorOut, bool& hungUp, std::size_t& count);

    std::atomic<int> m_state{kUninitialised};
    int m_port = -1;
    int m_wakeFd = -1;
    std::thread m_worker;
    std::atomic<bool> m_workerRunning{false};
    bool m_initialised = false;
    CSerialBuffer m_buffer;
    ISerialNotify* m_notify = nullptr; // guarded by the buffer's lock
    bool m_terminatorSet = false;
    std::uint8_t m_terminator = 0;
    bool m_terminatorNotified = false; // guarded by the buffer's lock
    std::string m_portName;
    std::string m_devicePath;
    int m_writeTimeoutMs = kDefaultWriteTimeoutMs;
};
