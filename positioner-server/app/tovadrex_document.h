#pragma once
// One positioner on one serial port: the port index, the connection, the trace messages and
// the daily log, and the eight operations the station calls through the bus.

#include "positioner-server/app/reopen_clock.h"
#include "positioner-server/serial/serial_comm_helper.h"
#include "positioner-server/trace/trace_message_buffer.h"

#include <QObject>
#include <QString>

#include <memory>

class CTovadrexView;

class CTovadrexDocument : public QObject {
    Q_OBJECT
public:
    // The clock paces the opening again of a lost line (Qt's timers when none is given).
    // reportLogFailures: whether the status log may say that it cannot be opened (none: always).
    explicit CTovadrexDocument(QObject* parent = nullptr, std::unique_ptr<IReopenClock> clock = nullptr,
                               tovadrex::CStatusMessageLog::FailureReporting reportLogFailures = {});
    ~CTovadrexDocument() override;

    // The positioner view reports itself here when it is made.
    void SetView(CTovadrexView* view) { m_view = view; }
    CTovadrexView* GetView() const { return m_view; }

    // Waits before opening a failed line again: 0.5 s, doubled after each attempt that fails,
    // at most 8 s.
    static constexpr int kFirstReopenDelayMs = 500;
    static constexpr int kLastReopenDelayMs = 8000;
    static int ReopenDelayMs(int failedAttempts);

    bool ConnectSerialPort();
    // Also ends the opening again of a failed line.
    void DisconnectSerialPort();
    // The serial worker ended on a failure (the line is gone, as when an adapter is unplugged
    // or the far end closes): the text goes to the trace and the log, once for the outage; the
    // port is closed and opened again with the waits above until it opens, which is traced and
    // logged once too. The document stays connected meanwhile (the positioner reads as
    // initialised, with no position and no arrival, and moves are refused), so neither a new
    // document nor InitializePositioner is needed. A notice that outlived its port (a new
    // connection's worker runs) is ignored.
    void OnLineLost(const std::string& text);
    // Connected: the document holds its port, open or being opened again after a failure.
    bool IsConnected() const { return m_connected; }
    // Connected with the port open.
    bool IsLineUp() const { return m_connected && m_serialPort != nullptr; }
    // Attempts to open the line again in the current outage (0 while the line is up).
    int ReopenAttempts() const { return m_reopenAttempts; }
    CSerialCommHelper* GetSerialPort() const { return m_serialPort.get(); }

    short GetPortIndex() const { return m_portIndex; }
    // Only while disconnected (the menu items are disabled while connected).
    void SetPortIndex(short index);
    QString PortName() const;

    bool GetAzimuthOnlyWhileLevel() const { return m_azimuthOnlyWhileLevel; }
    void ToggleAzimuthOnlyWhileLevel() { m_azimuthOnlyWhileLevel = !m_azimuthOnlyWhileLevel; }

    CTraceMessageBuffer& GetTraceBuffer() { return m_trace; }
    void ClearTrace();
    void UpdateAllViews();

    // The automation methods.
    bool InitializePositioner(short portIndex);
    bool MoveToPosition(float azimuth, float elevation, bool flag1, bool flag2);
    bool ReadPosition() { return true; } // the view polls continuously while connected
    float GetCurrentAzimuth() const;
    float GetCurrentElevation() const;
    bool IsPositionerAtSpecifiedPosition() const;
    bool IsPositionerInitialized() const { return m_connected; }
    bool IsPositionerCommandComplete() const { return IsPositionerAtSpecifiedPosition(); }

signals:
    void ViewsNeedUpdate();
    void ConnectionChanged();

private:
    // A new serial port object with the port opened and set up (null when it did not open).
    bool OpenPort();
    void ReleasePort();
    void TryReopen();
    void ScheduleReopen();

    std::unique_ptr<CSerialCommHelper> m_serialPort;
    CTovadrexView* m_view = nullptr;
    short m_portIndex = 1;
    bool m_connected = false;
    CTraceMessageBuffer m_trace;
    bool m_azimuthOnlyWhileLevel = true;
    std::unique_ptr<IReopenClock> m_clock;
    int m_reopenAttempts = 0;
    long long m_lineDownAtMs = 0;
};
